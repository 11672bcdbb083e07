#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace databases {

// One released version of a product, as the release listing gives it. The list's rows and the
// download queue share the same record objects, so a mark written by one is seen by the other.
struct VersionRecord {
    QString name;      // the product's name
    QString number;    // the version number as the listing wrote it
    QDateTime date;    // the release date (local midnight for a date without a time)
    QString location;  // "Available Offline" or "Download Required", as found at the reload
    QString filename;  // a plain base name in the versions folder, checked by VersionsFolder
    QString url;       // the archive's address, checked before it is requested
    int rowIndex = -1; // the list row that shows the record while it is queued
};
using VersionRecordPtr = std::shared_ptr<VersionRecord>;

// A product's versions in listing order, keyed by version number. A second version with the
// same number replaces the first one's record in place. The first entry is the product's
// representative version: the one a product row opens, downloads alone and tests for being outdated.
class ProductVersions {
public:
    using Entry = std::pair<qint64, VersionRecordPtr>;

    void insert(qint64 number, VersionRecordPtr record) {
        for (Entry &entry : mEntries) {
            if (entry.first == number) {
                entry.second = std::move(record);
                return;
            }
        }
        mEntries.emplace_back(number, std::move(record));
    }
    int size() const { return int(mEntries.size()); }
    bool isEmpty() const { return mEntries.empty(); }
    VersionRecordPtr representative() const { return mEntries.empty() ? nullptr : mEntries.front().second; }
    const std::vector<Entry> &entries() const { return mEntries; }

private:
    std::vector<Entry> mEntries;
};
using ProductVersionsPtr = std::shared_ptr<ProductVersions>;

struct Product {
    QString name;
    ProductVersionsPtr versions;
};

} // namespace databases

Q_DECLARE_METATYPE(databases::VersionRecordPtr)
Q_DECLARE_METATYPE(databases::ProductVersionsPtr)
