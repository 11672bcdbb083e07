#include "databases/downloadchoice.h"

#include <algorithm>

namespace databases {

namespace DownloadChoice {

std::vector<Queued> recordsToQueue(const std::vector<SelectedRow> &rows, bool all,
                                   const std::function<bool(const VersionRecordPtr &)> &isQueued) {
    std::vector<Queued> chosen;
    auto take = [&](const VersionRecordPtr &record, int row) {
        const bool given = std::any_of(chosen.begin(), chosen.end(),
                                       [&record](const Queued &queued) { return queued.record == record; });
        if (record && !given && !isQueued(record)) {
            chosen.push_back({record, row});
        }
    };
    for (const SelectedRow &selected : rows) {
        if (all && selected.product) {
            for (const ProductVersions::Entry &entry : selected.product->entries()) {
                take(entry.second, selected.row);
            }
        } else {
            take(selected.record, selected.row);
        }
    }
    return chosen;
}

} // namespace DownloadChoice

} // namespace databases
