#include "databases/opendecision.h"

namespace databases {

namespace OpenDecision {

namespace {

Step fetchOrReport(bool online) {
    return online ? Step::Queue : Step::ReportOffline;
}

} // namespace

Step decideOpen(const VersionRecord *record, const VersionsFolder &folder, bool online,
                bool promptForUpdate) {
    if (!record || record->filename.isEmpty()) {
        return Step::Stop;
    }
    if (online && promptForUpdate && folder.isOutdated(*record)) {
        return Step::Ask;
    }
    return folder.fileExists(record->filename) ? Step::Open : fetchOrReport(online);
}

Step decideAfterAnswer(const VersionRecord *record, const VersionsFolder &folder, bool online,
                       bool downloadAgain) {
    if (downloadAgain) {
        return record && !record->filename.isEmpty() ? fetchOrReport(online) : Step::Stop;
    }
    return decideOpen(record, folder, online, false);
}

bool takesUpAfterRun(bool waited, bool anyArrived) {
    return waited && anyArrived;
}

bool opensAfterRun(const VersionRecord *record, const VersionsFolder &folder, bool failedThisRun) {
    return record && !failedThisRun && folder.fileExists(record->filename);
}

} // namespace OpenDecision

} // namespace databases
