#include "animation/animatortarget.h"

#include "animation/animatormath.h"

#include <QWidget>

#include <cmath>

namespace animation::target {

Axis axisOf(const QString &operationName) {
    const qsizetype underscore = operationName.indexOf(QLatin1Char('_'));
    const QStringView word =
        underscore < 0 ? QStringView(operationName) : QStringView(operationName).left(underscore);
    if (word == QLatin1String("left")) {
        return Axis::Left;
    }
    if (word == QLatin1String("top")) {
        return Axis::Top;
    }
    if (word == QLatin1String("width")) {
        return Axis::Width;
    }
    if (word == QLatin1String("height")) {
        return Axis::Height;
    }
    return Axis::None;
}

double read(const QWidget &widget, Axis axis) {
    switch (axis) {
    case Axis::Left:
        return widget.x();
    case Axis::Top:
        return widget.y();
    case Axis::Width:
        return widget.width();
    case Axis::Height:
        return widget.height();
    case Axis::None:
        break;
    }
    return 0;
}

void write(QWidget &widget, Axis axis, double value) {
    if (axis == Axis::None || !std::isfinite(value)) {
        return;
    }
    const int whole = math::truncateToCoordinate(value);
    switch (axis) {
    case Axis::Left:
        widget.move(whole, widget.y());
        break;
    case Axis::Top:
        widget.move(widget.x(), whole);
        break;
    case Axis::Width:
        widget.resize(whole, widget.height());
        break;
    case Axis::Height:
        widget.resize(widget.width(), whole);
        break;
    case Axis::None:
        break;
    }
}

} // namespace animation::target
