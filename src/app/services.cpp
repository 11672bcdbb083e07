#include "app/services.h"

#include "browser/windowmain.h"
#include "databases/windowdatabases.h"
#include "updater/versionchecker.h"

namespace app {

namespace {
// Every opening makes a new window, also for a file that another window shows; each one
// deletes itself when closed.
void openBrowserWindow(const QString &path) {
    (new browser::windowMain(path))->show();
}
} // namespace

core::App::Services programServices() {
    core::App::Services services;
    services.createDatabaseWindow = [] {
        auto *window = new databases::windowDatabases;
        window->setOpener(openBrowserWindow);
        return window;
    };
    services.createVersionChecker = [](const QString &appName, const QString &serverAddress,
                                       const QImage &logo) {
        return std::make_unique<updater::VersionChecker>(appName, serverAddress, logo);
    };
    return services;
}

} // namespace app
