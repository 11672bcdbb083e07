#include "app/services.h"

#include "databases/windowdatabases.h"
#include "updater/versionchecker.h"

App::Services programServices() {
    App::Services services;
    services.createDatabaseWindow = [] { return new windowDatabases; };
    services.createVersionChecker = [](const QString &appName, const QString &serverAddress,
                                       const QImage &logo) {
        return std::make_unique<VersionChecker>(appName, serverAddress, logo);
    };
    return services;
}
