#pragma once

#include "browser/windowbounds.h"

#include <QString>

#include <optional>

namespace core {
class SettingsKit;
} // namespace core

namespace browser {

// The browser window's two settings, read so that a missing, unreadable or malformed value never
// keeps a window from opening, and bounds written so that a store that cannot be written is
// reported once per run rather than once per mouse step.
class BrowserSettings {
public:
    static constexpr const char *kColorMode = "colorMode";
    static constexpr const char *kBounds = "windowMain.bounds";

    explicit BrowserSettings(core::SettingsKit *store) : mStore(store) {}

    // "Auto" when there is no value or the store cannot be read.
    QString colorMode() const;
    // Raises the store's error: a colour mode chosen by the user that cannot be kept is reported.
    void setColorMode(const QString &mode);
    // None when there are no stored bounds or the store cannot be read.
    std::optional<StoredBounds> bounds() const;
    void storeBounds(const QString &json);

    static bool hasReportedWriteFailure();
    static void resetWriteFailureReportForTesting();

private:
    core::SettingsKit *mStore;
};

} // namespace browser
