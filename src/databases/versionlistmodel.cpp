#include "databases/versionlistmodel.h"

#include "databases/versionrows.h"
#include "platform/rowmodel.h"

#include <algorithm>

namespace databases {

namespace {

constexpr int statusColumn = 2;
constexpr int lastVersionColumn = 1;

} // namespace

VersionListModel::VersionListModel(platform::RowModel &rows, VersionsFolder folder, QObject *parent)
    : QObject(parent), mRows(rows), mFolder(std::move(folder)) {}

void VersionListModel::setFolder(VersionsFolder folder) {
    mFolder = std::move(folder);
}

void VersionListModel::clear() {
    mProgress.clear();
    mRows.removeAllRows();
}

void VersionListModel::addProducts(const std::vector<Product> &products) {
    for (const Product &product : products) {
        const int row = mRows.addRow(VersionRows::productTexts(product, mFolder));
        mRows.setRowTag(row, QVariant::fromValue(product.versions));
        if (product.versions->size() > 1) {
            mRows.setRowExpandable(row, true);
        }
    }
}

int VersionListModel::addVersionRows(int row) {
    const ProductVersionsPtr product = productOfRow(row);
    int last = row;
    if (!product) {
        return last;
    }
    for (const VersionRows::VersionRow &version : VersionRows::versionRows(*product)) {
        const int added = mRows.addRow(version.texts);
        mRows.setRowTag(added, QVariant::fromValue(version.record));
        mRows.setCellTag(added, lastVersionColumn, version.last);
        last = qMax(last, added);
    }
    return last;
}

ProductVersionsPtr VersionListModel::productOfRow(int row) const {
    const QVariant tag = mRows.rowTag(row);
    return tag.metaType() == QMetaType::fromType<ProductVersionsPtr>() ? tag.value<ProductVersionsPtr>()
                                                                       : nullptr;
}

VersionRecordPtr VersionListModel::recordOfRow(int row) const {
    const QVariant tag = mRows.rowTag(row);
    if (tag.metaType() == QMetaType::fromType<VersionRecordPtr>()) {
        return tag.value<VersionRecordPtr>();
    }
    if (const ProductVersionsPtr product = productOfRow(row)) {
        return product->representative();
    }
    return nullptr;
}

bool VersionListModel::isVersionRow(int row) const {
    return mRows.isValidRow(row) && !productOfRow(row);
}

bool VersionListModel::isLastVersionRow(int row) const {
    return isVersionRow(row) && mRows.cellTag(row, lastVersionColumn).toBool();
}

bool VersionListModel::isOutdated(int row) const {
    if (const ProductVersionsPtr product = productOfRow(row)) {
        return mFolder.isOutdated(*product);
    }
    const VersionRecordPtr record = recordOfRow(row);
    return record && mFolder.isOutdated(*record);
}

bool VersionListModel::isAvailableOffline(int row) const {
    return mRows.cellText(row, statusColumn) == VersionRows::availableOffline();
}

std::optional<RowMenu::RowState> VersionListModel::menuState(int row, bool online) const {
    const VersionRecordPtr record = recordOfRow(row);
    if (!record) {
        return std::nullopt;
    }
    const ProductVersionsPtr product = productOfRow(row);
    RowMenu::RowState state;
    state.online = online;
    state.versionRow = !product;
    state.versionCount = product ? product->size() : 1;
    state.presentCount = int(presentFiles(row).size());
    return state;
}

QStringList VersionListModel::presentFiles(int row) const {
    QStringList files;
    if (const ProductVersionsPtr product = productOfRow(row)) {
        for (const ProductVersions::Entry &entry : product->entries()) {
            if (mFolder.fileExists(entry.second->filename)) {
                files << entry.second->filename;
            }
        }
    } else if (const VersionRecordPtr record = recordOfRow(row);
               record && mFolder.fileExists(record->filename)) {
        files << record->filename;
    }
    return files;
}

bool VersionListModel::isShown(const VersionRecord &record) const {
    return mRows.isValidRow(record.rowIndex);
}

bool VersionListModel::setProgress(const VersionRecordPtr &record, double percent) {
    if (!isShown(*record)) {
        return false;
    }
    const auto entry = std::find_if(mProgress.begin(), mProgress.end(),
                                    [&record](const auto &progress) { return progress.first == record; });
    if (entry != mProgress.end()) {
        entry->second = percent;
    } else {
        mProgress.emplace_back(record, percent);
    }
    emit progressChanged(record->rowIndex);
    return true;
}

bool VersionListModel::clearProgress(const VersionRecordPtr &record) {
    mProgress.erase(std::remove_if(mProgress.begin(), mProgress.end(),
                                   [&record](const auto &entry) { return entry.first == record; }),
                    mProgress.end());
    if (!isShown(*record)) {
        return false;
    }
    emit progressCleared();
    return true;
}

void VersionListModel::clearAllProgress() {
    mProgress.clear();
    emit progressCleared();
}

std::optional<double> VersionListModel::progressAt(int row) const {
    if (!mRows.isValidRow(row)) {
        return std::nullopt;
    }
    for (const auto &entry : mProgress) {
        if (entry.first->rowIndex == row) {
            return entry.second;
        }
    }
    return std::nullopt;
}

void VersionListModel::markDownloaded(const VersionRecordPtr &record) {
    if (isShown(*record)) {
        mRows.setCellText(record->rowIndex, statusColumn, VersionRows::availableOffline());
    }
}

} // namespace databases
