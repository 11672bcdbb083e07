#pragma once

#include "databases/versionrecord.h"
#include "databases/versionsfolder.h"

namespace databases {

// What opening one selected row comes to, decided from the row's record, the versions folder
// and whether the listing came from the server. Nothing is shown or changed here; the manager
// window carries the answer out, asking the user first when it says so.
namespace OpenDecision {

enum class Step {
    Open,          // the local copy is here: open it and go on with the next row
    Ask,           // an outdated local copy: offer to download it again, then decideAfterAnswer
    Queue,         // download first and open when it arrives; the walk ends here
    ReportOffline, // the file is missing and the server gave no answer; the walk ends here
    Stop,          // the row stands for no file; the walk ends here without a word
};

// `promptForUpdate` false never asks: the queue reopening its rows, or a "No" already given.
// The outdated test runs only when a prompt could follow it.
Step decideOpen(const VersionRecord *record, const VersionsFolder &folder, bool online, bool promptForUpdate);

// After the offer: "Yes" downloads again, the old copy staying until the new one has replaced
// it; "No" goes on as if no offer had been made.
Step decideAfterAnswer(const VersionRecord *record, const VersionsFolder &folder, bool online,
                       bool downloadAgain);

// Once a download run is over: whether the opening that waited for it is taken up. A run in
// which nothing arrived brings nothing new to open.
bool takesUpAfterRun(bool waited, bool anyArrived);
// Then each selected row in turn: whether its record opens. Only a copy that is here now and
// whose download did not fail in this run; nothing is asked or downloaded again.
bool opensAfterRun(const VersionRecord *record, const VersionsFolder &folder, bool failedThisRun);

} // namespace OpenDecision

} // namespace databases
