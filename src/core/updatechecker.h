#pragma once

#include <QString>

namespace core {

// What the application object needs of an update check. The updater provides the real one;
// the application object only creates it through the factory it was given.
class UpdateChecker {
public:
    virtual ~UpdateChecker() = default;

    virtual void setDownloadLocation(const QString &folder) = 0;
    virtual void setUseActualFilename(bool useActualFilename) = 0;
    // The longest the check may wait for the server; a checker without its own bound ignores it.
    virtual void setRequestTimeout(int milliseconds) { (void)milliseconds; }
    // Synchronous: returns when the check, and any update window it showed, are over.
    virtual void CheckForNewVersion(bool silent) = 0;
    // Whether the last check ended because the server did not answer in time (a refused
    // connection is no such silence).
    virtual bool serverWasSilent() const { return false; }
};

} // namespace core
