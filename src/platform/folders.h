#pragma once

#include <QString>

namespace platform {

// The user's application-data folder (~/.local/share on Linux; a test location in test mode).
QString applicationDataFolder();

// The program's own temporary folder: a per-user folder of mode 0700 inside the system's
// temporary folder, created on first use. Another user's folder, a symbolic link or a folder
// that cannot be made private raises IOException.
QString privateTempFolder();

} // namespace platform
