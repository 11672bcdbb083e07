#include "platform/darkmode.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QPalette>

namespace platform {

namespace {
constexpr auto portalService = "org.freedesktop.portal.Desktop";
constexpr auto portalPath = "/org/freedesktop/portal/desktop";
constexpr auto portalInterface = "org.freedesktop.portal.Settings";
constexpr auto appearanceNamespace = "org.freedesktop.appearance";
constexpr auto colorSchemeKey = "color-scheme";
constexpr int portalPrefersDark = 1;
constexpr int portalPrefersLight = 2;

int unwrapScheme(QVariant value) {
    // The portal nests the value in one or two variants depending on its version.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    return value.toInt();
}
} // namespace

DarkMode &DarkMode::instance() {
    static DarkMode *mode = new DarkMode;
    return *mode;
}

DarkMode::DarkMode() {
    mPortalScheme = readPortalScheme();
    QDBusConnection::sessionBus().connect(QLatin1String(portalService), QLatin1String(portalPath),
                                          QLatin1String(portalInterface), QStringLiteral("SettingChanged"),
                                          this, SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
    if (qApp) {
        qApp->installEventFilter(this);
    }
    mLast = query();
}

std::optional<int> DarkMode::readPortalScheme() const {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return std::nullopt;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(portalService), QLatin1String(portalPath),
                                       QLatin1String(portalInterface), QStringLiteral("Read"));
    call << QLatin1String(appearanceNamespace) << QLatin1String(colorSchemeKey);
    const QDBusMessage reply = bus.call(call, QDBus::Block, 500);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    return unwrapScheme(reply.arguments().constFirst());
}

bool DarkMode::query() const {
    if (mOverride) {
        return *mOverride;
    }
    if (mPortalScheme == portalPrefersDark) {
        return true;
    }
    if (mPortalScheme == portalPrefersLight) {
        return false;
    }
    return QApplication::palette().color(QPalette::Window).lightness() < 128;
}

bool DarkMode::isDark() {
    return instance().query();
}

void DarkMode::setOverride(std::optional<bool> dark) {
    instance().mOverride = dark;
    instance().refresh();
}

void DarkMode::refresh() {
    const bool now = query();
    if (now != mLast) {
        mLast = now;
        emit changed(now);
    }
}

bool DarkMode::eventFilter(QObject *watched, QEvent *event) {
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
        refresh();
    }
    return QObject::eventFilter(watched, event);
}

void DarkMode::portalSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value) {
    if (nameSpace == QLatin1String(appearanceNamespace) && key == QLatin1String(colorSchemeKey)) {
        mPortalScheme = unwrapScheme(value.variant());
        refresh();
    }
}

} // namespace platform
