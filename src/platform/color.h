#pragma once

#include <QColor>
#include <QString>

#include <cstdint>

namespace platform {

// A colour as the stored layouts write it: &cRRGGBB or &cRRGGBBTT, where TT is the
// transparency (0 = opaque, 255 = invisible), the inverse of Qt's alpha.
struct Color {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t transparency = 0;

    static constexpr Color rgb(std::uint32_t rrggbb, std::uint8_t transparency = 0) {
        return Color{std::uint8_t((rrggbb >> 16) & 0xFF), std::uint8_t((rrggbb >> 8) & 0xFF),
                     std::uint8_t(rrggbb & 0xFF), transparency};
    }
    // Parses "&cRRGGBB" or "&cRRGGBBTT" ("&c" optional); anything else gives black.
    static Color fromText(const QString &text);
    static Color fromQColor(const QColor &color);

    QColor toQColor() const { return QColor(red, green, blue, 255 - transparency); }
    QString toText() const;

    friend constexpr bool operator==(const Color &a, const Color &b) {
        return a.red == b.red && a.green == b.green && a.blue == b.blue && a.transparency == b.transparency;
    }
    friend constexpr bool operator!=(const Color &a, const Color &b) { return !(a == b); }
};

// A light and a dark colour; the one for the appearance in force is used when drawing.
// A fixed colour holds the same colour twice and does not follow the dark mode.
struct ColorGroup {
    QColor light;
    QColor dark;

    ColorGroup() = default;
    ColorGroup(const QColor &both) : light(both), dark(both) {} // NOLINT: a fixed colour converts implicitly
    ColorGroup(const QColor &lightColor, const QColor &darkColor) : light(lightColor), dark(darkColor) {}
    ColorGroup(Color both) : ColorGroup(both.toQColor()) {} // NOLINT

    QColor current() const;
    QColor forAppearance(bool darkAppearance) const { return darkAppearance ? dark : light; }

    friend bool operator==(const ColorGroup &a, const ColorGroup &b) {
        return a.light == b.light && a.dark == b.dark;
    }
    friend bool operator!=(const ColorGroup &a, const ColorGroup &b) { return !(a == b); }
};

} // namespace platform
