#pragma once

#include <QDBusVariant>
#include <QObject>

#include <optional>

namespace platform {

// Whether the desktop is in dark mode. Reads the desktop portal's colour-scheme setting
// where there is one, else judges by the lightness of the application palette's window colour.
class DarkMode : public QObject {
    Q_OBJECT
public:
    static DarkMode &instance();

    static bool isDark();
    // Tests fix the answer; std::nullopt returns to the desktop's.
    static void setOverride(std::optional<bool> dark);

signals:
    void changed(bool dark);

private:
    DarkMode();
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool query() const;
    void refresh();
    std::optional<int> readPortalScheme() const;

    std::optional<bool> mOverride;
    std::optional<int> mPortalScheme;
    bool mLast = false;

private slots:
    void portalSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);
};

} // namespace platform
