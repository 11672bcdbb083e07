#pragma once

#include "platform/color.h"

#include <QColor>

namespace controls {

// Stateless colour helpers shared by the control kit and the windows: hover, pressed and
// disabled shades made by moving a colour's HSV value, and a perceived-brightness test.
namespace MorvantaColors {

// The colour with the same hue, saturation and alpha and its HSV value (0 to 1) lowered by
// amount / 100. A negative amount lightens. The value is clamped to 0..1.
QColor Darken(const QColor &color, double amount);
platform::Color Darken(platform::Color color, double amount);

// The same with the value raised by amount / 100.
QColor Lighten(const QColor &color, double amount);
platform::Color Lighten(platform::Color color, double amount);

// Perceived brightness, 0 to 255: red, green and blue weighed 299, 587 and 114 per thousand.
// Alpha is ignored.
double GetBrightness(const QColor &color);
double GetBrightness(platform::Color color);

// True when the brightness is strictly under 128.
bool IsDark(const QColor &color);
bool IsDark(platform::Color color);

namespace MacOS {
// Whether the system asks applications to reduce motion; never on this platform.
bool IsReducedMotion();
} // namespace MacOS

} // namespace MorvantaColors

} // namespace controls
