#pragma once

#include <QString>

// The maker's update server. The address is fixed at build time (CMake's CVX_UPDATE_SERVER);
// tests point it at a local server.
class ServerAddress {
public:
    // Scheme and host, without a trailing "/".
    static QString base();
    // The update path of this program: the base followed by "/updater/docsviewer".
    static QString updatePath();
    static void setBaseForTesting(const QString &base); // empty restores the built-in address
};
