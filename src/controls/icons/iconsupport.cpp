#include "controls/icons/iconsupport.h"

#include "platform/errors.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QPainter>

#include <cmath>

namespace controls {

namespace iconsupport {

QImage tint(const QImage &raster, const QColor &color) {
    const QSize size = raster.size();
    QImage mask(size, QImage::Format_RGB32);
    mask.fill(Qt::white);
    {
        QPainter painter(&mask);
        painter.drawImage(0, 0, raster);
    }
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    const QRgb opaque = color.rgb();
    for (int y = 0; y < size.height(); ++y) {
        const auto *maskLine = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int alpha = 255 - qGray(maskLine[x]);
            line[x] = qPremultiply(qRgba(qRed(opaque), qGreen(opaque), qBlue(opaque), alpha));
        }
    }
    return result;
}

qint64 truncatedSize(double size) {
    if (std::isnan(size)) {
        return 0;
    }
    constexpr double kBound = 1'000'000'000.0;
    return qint64(std::trunc(std::clamp(size, -kBound, kBound)));
}

QString plainNumber(double value) {
    if (std::isnan(value)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    }
    if (value == 0) {
        return QStringLiteral("0");
    }
    if (std::trunc(value) == value && std::fabs(value) < 1e15) {
        return QString::number(qint64(value));
    }
    QString text = QString::number(value, 'f', 10);
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    return text;
}

QJsonObject parseTable(const QByteArray &text, const QString &tableName) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        throw platform::RuntimeException(
            QStringLiteral("The %1 icon table could not be read: %2 at offset %3.")
                .arg(tableName, error.errorString())
                .arg(error.offset));
    }
    if (!document.isObject()) {
        throw platform::RuntimeException(
            QStringLiteral("The %1 icon table is not a JSON object.").arg(tableName));
    }
    return document.object();
}

QByteArray embeddedTable(const QString &resourcePath) {
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly)) {
        throw platform::IOException(
            QStringLiteral("The icon table %1 is missing from the program.").arg(resourcePath));
    }
    return file.readAll();
}

} // namespace iconsupport

} // namespace controls
