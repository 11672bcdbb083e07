#pragma once

#include "databases/versionrecord.h"

#include <functional>
#include <vector>

namespace databases {

// Which records a download of the selected rows queues, and from which row each is queued,
// decided from the rows alone. Nothing is queued or marked here; the manager window does both.
namespace DownloadChoice {

struct SelectedRow {
    int row = -1;
    ProductVersionsPtr product; // null for a version row
    VersionRecordPtr record;    // the row's own record, or its product's representative version
};

struct Queued {
    VersionRecordPtr record;
    int row = -1; // the record's rowIndex from now on
};

// The rows in the order they are walked. `all` takes every version of a product row, in listing
// order; otherwise each row gives its record. A record that `isQueued` already, or that an
// earlier row gave, is left out, so it keeps the row it was first queued from.
std::vector<Queued> recordsToQueue(const std::vector<SelectedRow> &rows, bool all,
                                   const std::function<bool(const VersionRecordPtr &)> &isQueued);

} // namespace DownloadChoice

} // namespace databases
