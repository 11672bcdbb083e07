#pragma once

#include <QString>

namespace core {

// The maker's update server. The address is fixed at build time (CMake's CVX_UPDATE_SERVER); the
// environment variable CVX_UPDATE_SERVER overrides it when it is https, or http to a loopback host
// (a refused value is reported on standard error). Unit tests set the address directly.
class ServerAddress {
public:
    // Scheme and host, without a trailing "/".
    static QString base();
    // The update path of this program: the base followed by "/updater/docsviewer".
    static QString updatePath();
    static void setBaseForTesting(const QString &base); // wins over the environment; empty clears it
};

} // namespace core
