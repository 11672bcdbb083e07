#pragma once

#include "databases/rowmenu.h"
#include "databases/versionrecord.h"
#include "databases/versionsfolder.h"

#include <QObject>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace platform {
class RowModel;
}

namespace databases {

// The manager's list as records: which product or version each row stands for, whether its
// files are here, whether its local copy is outdated, and how far its download has come. The
// rows live in the list's row model, whose tags carry the very records the download queue
// holds; presence and modification times are read from the folder each time they are asked for.
// The rows' own changes reach the view through the row model; the downloads' progress, kept
// here, through this model's signals.
class VersionListModel : public QObject {
    Q_OBJECT
public:
    VersionListModel(platform::RowModel &rows, VersionsFolder folder, QObject *parent = nullptr);

    void setFolder(VersionsFolder folder);
    const VersionsFolder &folder() const { return mFolder; }

    // Drops every row and every download's progress.
    void clear();
    // One row per product, expandable when it has several versions.
    void addProducts(const std::vector<Product> &products);
    // The product's version rows, highest number first; to be called while its row expands, so
    // that they go below it. Answers the last row added, or `row` when none was.
    int addVersionRows(int row);

    // A product row's versions; null for a version row.
    ProductVersionsPtr productOfRow(int row) const;
    // The record a row stands for: its own, or its product's representative version.
    VersionRecordPtr recordOfRow(int row) const;
    bool isVersionRow(int row) const;
    // The product's lowest version: the bottom of its card.
    bool isLastVersionRow(int row) const;
    bool isOutdated(int row) const;
    bool isAvailableOffline(int row) const;
    // What the row's menu is built from; nothing for a row that stands for no record.
    std::optional<RowMenu::RowState> menuState(int row, bool online) const;
    // The files of the row's record, or of every version of a product row, that are here now.
    QStringList presentFiles(int row) const;

    // A queued record's download shows on the row it was queued from (its rowIndex). The
    // answer tells whether that row is in the list; only then is the change signalled.
    bool setProgress(const VersionRecordPtr &record, double percent);
    bool clearProgress(const VersionRecordPtr &record);
    void clearAllProgress();
    // How far the download shown on the row has come, in percent; nothing when none is.
    std::optional<double> progressAt(int row) const;
    bool isDownloading(int row) const { return progressAt(row).has_value(); }
    // The record's file has arrived: its row says so until the next reload.
    void markDownloaded(const VersionRecordPtr &record);

signals:
    // A download shown on the row has moved on.
    void progressChanged(int row);
    // Bars have gone: one row's by clearProgress, every row's by clearAllProgress.
    void progressCleared();

private:
    bool isShown(const VersionRecord &record) const;

    platform::RowModel &mRows;
    VersionsFolder mFolder;
    std::vector<std::pair<VersionRecordPtr, double>> mProgress;
};

} // namespace databases
