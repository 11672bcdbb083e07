#include "core/serveraddress.h"

#include "platform/networkrules.h"

#include <QUrl>

namespace core {

namespace {
QString &overrideSlot() {
    static QString base;
    return base;
}

// The address in the environment when it is one the program may talk to; otherwise empty.
QString environmentBase() {
    const QString value = qEnvironmentVariable("CVX_UPDATE_SERVER").trimmed();
    if (value.isEmpty()) {
        return {};
    }
    if (platform::isFetchableAddress(QUrl(value, QUrl::StrictMode))) {
        return value;
    }
    // Said once per value: the address is read for every request.
    static QString refused;
    if (refused != value) {
        refused = value;
        qWarning("CVX_UPDATE_SERVER \"%s\" is refused: only https, or http to a loopback host, is accepted. "
                 "Using %s.",
                 qPrintable(value), CVX_UPDATE_SERVER);
    }
    return {};
}
} // namespace

QString ServerAddress::base() {
    QString base = overrideSlot();
    if (base.isEmpty()) {
        base = environmentBase();
    }
    if (base.isEmpty()) {
        base = QStringLiteral(CVX_UPDATE_SERVER);
    }
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    return base;
}

QString ServerAddress::updatePath() {
    return base() + QStringLiteral("/updater/docsviewer");
}

void ServerAddress::setBaseForTesting(const QString &base) {
    overrideSlot() = base;
}

} // namespace core
