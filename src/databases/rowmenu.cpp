#include "databases/rowmenu.h"

namespace databases {

QList<RowMenu::Item> RowMenu::items(const RowState &state) {
    const Item separator{QStringLiteral("-"), false};
    if (state.versionRow) {
        if (state.presentCount > 0) {
            return {{QStringLiteral("View"), true}, separator, {QStringLiteral("Delete"), true}};
        }
        return {{QStringLiteral("Download"), state.online}, separator, {QStringLiteral("Delete"), false}};
    }
    const bool several = state.versionCount > 1;
    const bool anyPresent = state.presentCount > 0;
    const bool anyMissing = state.presentCount < state.versionCount;
    Item view{several ? QStringLiteral("View Latest") : QStringLiteral("View"), true};
    Item download{several && anyMissing ? QStringLiteral("Download All") : QStringLiteral("Download"),
                  anyMissing && state.online};
    Item remove{several && anyPresent ? QStringLiteral("Delete All") : QStringLiteral("Delete"), anyPresent};
    return {view, download, separator, remove};
}

} // namespace databases
