#include "databases/releaselisting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>

#include <cmath>

namespace databases {

namespace {

struct Unusable {};

QJsonValue required(const QJsonObject &object, const char *key) {
    const auto it = object.constFind(QLatin1String(key));
    if (it == object.constEnd()) {
        throw Unusable{};
    }
    return *it;
}

QString textForm(const QJsonValue &value) {
    if (value.isString()) {
        return value.toString();
    }
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (std::trunc(d) == d && std::fabs(d) < 9.0e15) {
            return QString::number(qint64(d));
        }
        return QString::number(d, 'g', 17);
    }
    if (value.isBool()) {
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    // A null has the empty text form; one such entry must not cost the whole listing.
    if (value.isNull()) {
        return QString();
    }
    throw Unusable{};
}

qint64 versionKey(const QJsonValue &value) {
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (!std::isfinite(d) || std::fabs(d) > 9.0e18) {
            throw Unusable{};
        }
        return qint64(std::trunc(d));
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 whole = value.toString().trimmed().toLongLong(&ok);
        if (ok) {
            return whole;
        }
        const double d = QLocale::c().toDouble(value.toString().trimmed(), &ok);
        if (ok && std::isfinite(d) && std::fabs(d) <= 9.0e18) {
            return qint64(std::trunc(d));
        }
    }
    throw Unusable{};
}

QString requiredString(const QJsonObject &object, const char *key) {
    const QJsonValue value = required(object, key);
    if (!value.isString()) {
        throw Unusable{};
    }
    return value.toString();
}

qint64 localOffsetMs(qint64 instantMs) {
    return qint64(QDateTime::fromMSecsSinceEpoch(instantMs, Qt::LocalTime).offsetFromUtc()) * 1000;
}

// A wall-clock time in the local time zone, the same every time: of a time the clocks showed
// twice, the first; a time they skipped moves forward by the gap's length, as it is read with the
// offset that held before the gap.
QDateTime localMoment(const QDate &day, const QTime &time) {
    const qint64 wall = QDateTime(day, time, Qt::UTC).toMSecsSinceEpoch();
    const qint64 dayMs = qint64(24) * 3600 * 1000;
    // The clocks change at most once within a day of it.
    const qint64 withOffsetBefore = wall - localOffsetMs(wall - dayMs);
    const qint64 withOffsetAfter = wall - localOffsetMs(wall + dayMs);
    for (const qint64 instant : {withOffsetBefore, withOffsetAfter}) {
        if (instant + localOffsetMs(instant) == wall) {
            return QDateTime::fromMSecsSinceEpoch(instant, Qt::LocalTime);
        }
    }
    return QDateTime::fromMSecsSinceEpoch(withOffsetBefore, Qt::LocalTime);
}

} // namespace

QDateTime ReleaseListing::parseDate(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.size() == 10) {
        const QDate day = QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd"));
        return day.isValid() ? day.startOfDay(Qt::LocalTime) : QDateTime();
    }
    const QDateTime moment = QDateTime::fromString(trimmed, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (moment.isValid()) {
        return localMoment(moment.date(), moment.time());
    }
    // The reading above refuses a time the clocks skipped; the text itself is fine.
    const QDate day = QDate::fromString(trimmed.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(trimmed.mid(11), QStringLiteral("HH:mm:ss"));
    if (trimmed.size() != 19 || trimmed.at(10) != QLatin1Char(' ') || !day.isValid() || !time.isValid()) {
        return QDateTime();
    }
    return localMoment(day, time);
}

bool ReleaseListing::isNumeric(const QString &text) {
    bool ok = false;
    QLocale::c().toDouble(text.trimmed(), &ok);
    return ok;
}

std::optional<std::vector<Product>> ReleaseListing::parse(const QByteArray &text,
                                                          const VersionsFolder &folder) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        return std::nullopt;
    }
    std::vector<Product> products;
    try {
        for (const QJsonValue &entryValue : document.array()) {
            if (!entryValue.isObject()) {
                throw Unusable{};
            }
            const QJsonObject entry = entryValue.toObject();
            const QString name = textForm(required(entry, "name"));
            const QJsonValue versionsValue = required(entry, "versions");
            if (!versionsValue.isArray()) {
                throw Unusable{};
            }
            Product *product = nullptr;
            for (Product &known : products) {
                if (known.name == name) {
                    product = &known;
                    break;
                }
            }
            for (const QJsonValue &versionValue : versionsValue.toArray()) {
                if (!versionValue.isObject()) {
                    throw Unusable{};
                }
                const QJsonObject version = versionValue.toObject();
                auto record = std::make_shared<VersionRecord>();
                record->name = name;
                const QJsonValue number = required(version, "number");
                record->number = textForm(number);
                const qint64 key = versionKey(number);
                record->date = parseDate(requiredString(version, "date"));
                if (!record->date.isValid()) {
                    throw Unusable{};
                }
                record->filename = requiredString(version, "filename");
                record->url = requiredString(version, "url");
                if (!VersionsFolder::isValidFileName(record->filename)) {
                    continue; // a name that could reach outside the folder is never used
                }
                record->location = folder.fileExists(record->filename) ? QStringLiteral("Available Offline")
                                                                       : QStringLiteral("Download Required");
                if (!product) {
                    products.push_back(Product{name, std::make_shared<ProductVersions>()});
                    product = &products.back();
                }
                product->versions->insert(key, std::move(record));
            }
        }
    } catch (const Unusable &) {
        return std::nullopt;
    }
    return products;
}

} // namespace databases
