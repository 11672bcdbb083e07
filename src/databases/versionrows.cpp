#include "databases/versionrows.h"

#include "databases/releaselisting.h"

#include <QLocale>

#include <algorithm>

namespace databases {

namespace VersionRows {

QString availableOffline() {
    return QStringLiteral("Available Offline");
}

QString downloadRequired() {
    return QStringLiteral("Download Required");
}

QStringList productTexts(const Product &product, const VersionsFolder &folder) {
    QString release;
    QString status;
    if (ReleaseListing::isNumeric(product.name)) {
        release = QStringLiteral("Release ") + product.name;
        if (folder.isOutdated(*product.versions)) {
            release += QStringLiteral(" (Update Available)");
        }
    } else if (product.versions->size() == 1) {
        const VersionRecordPtr only = product.versions->representative();
        status = folder.fileExists(only->filename) ? availableOffline() : downloadRequired();
        release = QStringLiteral("Updated ") + only->date.date().toString(QStringLiteral("yyyy-MM-dd"));
    }
    return {product.name, release, status};
}

std::vector<VersionRow> versionRows(const ProductVersions &versions) {
    std::vector<ProductVersions::Entry> sorted = versions.entries();
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const ProductVersions::Entry &a, const ProductVersions::Entry &b) { return a.first > b.first; });
    std::vector<VersionRow> rows;
    for (size_t i = 0; i < sorted.size(); ++i) {
        const qint64 number = sorted[i].first;
        const VersionRecordPtr &record = sorted[i].second;
        VersionRow row;
        row.texts << (number > 0 ? QStringLiteral("Release ") + QString::number(number) : QString())
                  << QStringLiteral("On ") + dateText(record->date) << record->location;
        row.record = record;
        row.last = i + 1 == sorted.size();
        rows.push_back(std::move(row));
    }
    return rows;
}

QString dateText(const QDateTime &date) {
    return QLocale::c().toString(date, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace VersionRows

} // namespace databases
