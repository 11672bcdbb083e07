#include "controls/morvantacolors.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace controls {

namespace MorvantaColors {

namespace {

struct Hsv {
    double hue = 0;        // 0 to 1; 0 for greys
    double saturation = 0; // 0 to 1
    double value = 0;      // 0 to 1
};

// Worked out in double precision so that a zero shift gives the colour back exactly.
Hsv toHsv(const QColor &color) {
    const double r = color.red() / 255.0;
    const double g = color.green() / 255.0;
    const double b = color.blue() / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double delta = max - min;
    Hsv hsv;
    hsv.value = max;
    hsv.saturation = max > 0 ? delta / max : 0;
    if (delta > 0) {
        double sixths = 0;
        if (max == r) {
            sixths = (g - b) / delta;
        } else if (max == g) {
            sixths = 2 + (b - r) / delta;
        } else {
            sixths = 4 + (r - g) / delta;
        }
        sixths = std::fmod(sixths + 6, 6);
        hsv.hue = sixths / 6;
    }
    return hsv;
}

QColor fromHsv(const Hsv &hsv, int alpha) {
    const double v = std::clamp(hsv.value, 0.0, 1.0);
    const double s = hsv.saturation;
    const double sixths = hsv.hue * 6;
    const int sector = int(std::floor(sixths)) % 6;
    const double f = sixths - std::floor(sixths);
    const double p = v * (1 - s);
    const double q = v * (1 - s * f);
    const double t = v * (1 - s * (1 - f));
    double r = v, g = v, b = v;
    switch (sector) {
    case 0:
        r = v, g = t, b = p;
        break;
    case 1:
        r = q, g = v, b = p;
        break;
    case 2:
        r = p, g = v, b = t;
        break;
    case 3:
        r = p, g = q, b = v;
        break;
    case 4:
        r = t, g = p, b = v;
        break;
    default:
        r = v, g = p, b = q;
        break;
    }
    return QColor(qRound(r * 255), qRound(g * 255), qRound(b * 255), alpha);
}

QColor shifted(const QColor &color, double delta) {
    Hsv hsv = toHsv(color);
    hsv.value += delta;
    return fromHsv(hsv, color.alpha());
}

} // namespace

QColor Darken(const QColor &color, double amount) {
    return shifted(color, -amount / 100.0);
}

platform::Color Darken(platform::Color color, double amount) {
    return platform::Color::fromQColor(Darken(color.toQColor(), amount));
}

QColor Lighten(const QColor &color, double amount) {
    return shifted(color, amount / 100.0);
}

platform::Color Lighten(platform::Color color, double amount) {
    return platform::Color::fromQColor(Lighten(color.toQColor(), amount));
}

double GetBrightness(const QColor &color) {
    const qint64 sum = qint64(color.red()) * 299 + qint64(color.green()) * 587 + qint64(color.blue()) * 114;
    return double(sum) / 1000.0;
}

double GetBrightness(platform::Color color) {
    return GetBrightness(color.toQColor());
}

bool IsDark(const QColor &color) {
    return GetBrightness(color) < 128.0;
}

bool IsDark(platform::Color color) {
    return IsDark(color.toQColor());
}

namespace MacOS {
bool IsReducedMotion() {
    return false;
}
} // namespace MacOS

} // namespace MorvantaColors

} // namespace controls
