#include "app/services.h"

#include "databases/windowdatabases.h"
#include "updater/versionchecker.h"

namespace {
// Opens a documentation browser window on a database file; the browser window connects here.
void openBrowserWindow(const QString &) {}
} // namespace

App::Services programServices() {
    App::Services services;
    services.createDatabaseWindow = [] {
        auto *window = new windowDatabases;
        window->setOpener(openBrowserWindow);
        return window;
    };
    services.createVersionChecker = [](const QString &appName, const QString &serverAddress,
                                       const QImage &logo) {
        return std::make_unique<VersionChecker>(appName, serverAddress, logo);
    };
    return services;
}
