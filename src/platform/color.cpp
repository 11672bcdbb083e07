#include "platform/color.h"

#include "platform/darkmode.h"

namespace platform {

Color Color::fromText(const QString &text) {
    QString hex = text.trimmed();
    if (hex.startsWith(QLatin1String("&c"), Qt::CaseInsensitive)) {
        hex = hex.mid(2);
    }
    bool ok = false;
    const uint value = hex.toUInt(&ok, 16);
    if (!ok || (hex.size() != 6 && hex.size() != 8)) {
        return {};
    }
    if (hex.size() == 6) {
        return rgb(value);
    }
    return rgb(value >> 8, std::uint8_t(value & 0xFF));
}

Color Color::fromQColor(const QColor &color) {
    return Color{std::uint8_t(color.red()), std::uint8_t(color.green()), std::uint8_t(color.blue()),
                 std::uint8_t(255 - color.alpha())};
}

QString Color::toText() const {
    return QStringLiteral("&c%1%2%3%4")
        .arg(red, 2, 16, QLatin1Char('0'))
        .arg(green, 2, 16, QLatin1Char('0'))
        .arg(blue, 2, 16, QLatin1Char('0'))
        .arg(transparency, 2, 16, QLatin1Char('0'))
        .toUpper()
        .replace(QLatin1String("&C"), QLatin1String("&c"));
}

QColor ColorGroup::current() const {
    return DarkMode::isDark() ? dark : light;
}

} // namespace platform
