#include "core/serveraddress.h"

namespace {
QString &overrideSlot() {
    static QString base;
    return base;
}
} // namespace

QString ServerAddress::base() {
    QString base = overrideSlot().isEmpty() ? QStringLiteral(CVX_UPDATE_SERVER) : overrideSlot();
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
