/*
 * Turns the window's stored JSON into optional numbers and back, moves a rectangle onto a display,
 * and computes where labels and logo go. The functions keep no state, so they can be called in any
 * order. Edges are compared through rightOf and bottomOf, and fractions are cut towards zero
 * wherever a result must be whole.
 */
#include "browser/windowbounds.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>
#include <cstdlib>

namespace browser {

namespace {

// No widget can be placed or sized beyond this (QWIDGETSIZE_MAX, which only Qt Widgets defines); a
// larger value would overflow the window's edges.
constexpr double kLargestCoordinate = (1 << 24) - 1;

std::optional<int> integerOf(const QJsonObject &object, const QString &key) {
    const QJsonValue value = object.value(key);
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double number = value.toDouble();
    // Checked before the cast, since converting a double that int cannot hold is undefined. Within
    // the range the fraction is dropped: 12.9 gives 12 and -12.9 gives -12.
    if (!std::isfinite(number) || std::fabs(number) > kLargestCoordinate) {
        return std::nullopt;
    }
    return int(std::trunc(number));
}

// Rectangles as left, top, width and height, with right and bottom edges one past the last pixel.
int rightOf(const QRect &r) {
    // QRect::right() is one less: left 0 and width 100 give 99 there and 100 here.
    return r.left() + r.width();
}
int bottomOf(const QRect &r) {
    return r.top() + r.height();
}

// Touching edges count as inside, so a window exactly as large as the area is held.
bool holds(const QRect &area, const QRect &window) {
    return window.left() >= area.left() && window.top() >= area.top() && rightOf(window) <= rightOf(area) &&
           bottomOf(window) <= bottomOf(area);
}

} // namespace

StoredBounds WindowBounds::parse(const QString &json) {
    StoredBounds bounds;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return bounds;
    }
    const QJsonObject object = document.object();
    bounds.left = integerOf(object, QStringLiteral("left"));
    bounds.top = integerOf(object, QStringLiteral("top"));
    bounds.width = integerOf(object, QStringLiteral("width"));
    bounds.height = integerOf(object, QStringLiteral("height"));
    // A missing key or a value that is not a boolean, such as 1, reads as false.
    bounds.maximized = object.value(QStringLiteral("maximized")).toBool(false);
    return bounds;
}

QString WindowBounds::toJson(const QRect &bounds, QSize minimum, QSize maximum, bool maximized,
                             bool minimized) {
    // The minimum is applied last, so it wins if it exceeds the maximum. Left and top are stored
    // unlimited.
    const int width = qMax(minimum.width(), qMin(maximum.width(), bounds.width()));
    const int height = qMax(minimum.height(), qMin(maximum.height(), bounds.height()));
    // Written by hand: the reader does not care, but the keys keep their documented order.
    return QStringLiteral(
               "{\"left\":%1,\"top\":%2,\"width\":%3,\"height\":%4,\"maximized\":%5,\"minimized\":%6}")
        .arg(bounds.left())
        .arg(bounds.top())
        .arg(width)
        .arg(height)
        .arg(maximized ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(minimized ? QStringLiteral("true") : QStringLiteral("false"));
}

QRect WindowBounds::fitToNearestDisplay(const QRect &window, const QList<QRect> &workAreas) {
    int chosen = -1;
    qint64 chosenDistance = 0;
    const double windowX = window.left() + window.width() / 2.0;
    const double windowY = window.top() + window.height() / 2.0;
    for (int i = 0; i < workAreas.size(); ++i) {
        const QRect &area = workAreas.at(i);
        // Tested for each area before distances matter, so a later area that holds the window
        // still wins over a nearer one chosen earlier.
        if (holds(area, window)) {
            return window;
        }
        const double areaX = area.left() + area.width() / 2.0;
        const double areaY = area.top() + area.height() / 2.0;
        // Horizontal plus vertical distance between the two centres, not the straight line.
        const auto distance = qint64(std::trunc(std::fabs(areaX - windowX) + std::fabs(areaY - windowY)));
        // Strictly smaller, so the earlier area in the list wins a tie.
        if (chosen < 0 || distance < chosenDistance) {
            chosen = i;
            chosenDistance = distance;
        }
    }
    if (chosen < 0) {
        return window;
    }
    const QRect &area = workAreas.at(chosen);
    QRect fitted = window;
    // Shrinking comes before moving: once the size fits, pulling the right or bottom edge in
    // cannot push the left or top edge out. In an area of 1920 by 1040 at 0,0, a 400 by 300 window
    // at 1800,900 ends at 1520,740.
    if (fitted.width() > area.width()) {
        fitted.setWidth(area.width());
    }
    if (fitted.height() > area.height()) {
        fitted.setHeight(area.height());
    }
    if (fitted.left() < area.left()) {
        fitted.moveLeft(area.left());
    }
    if (rightOf(fitted) > rightOf(area)) {
        fitted.moveLeft(rightOf(area) - fitted.width());
    }
    if (fitted.top() < area.top()) {
        fitted.moveTop(area.top());
    }
    if (bottomOf(fitted) > bottomOf(area)) {
        fitted.moveTop(bottomOf(area) - fitted.height());
    }
    return fitted;
}

LabelPlacement WindowBounds::positionLabels(const QRect &area, QSize wait, QSize progress, QSize instructions,
                                            QSize searchBox, bool searchBoxFullWidth) {
    const double centre = area.top() + area.height() / 2.0;
    const auto whole = [](double value) { return int(std::trunc(value)); };
    LabelPlacement placement;
    // The wait label ends near the centre line and the bar starts one bar height below it. In a
    // 653 by 633 area at 0,0 the centre is 316.5, so a label 38 high starts at 278 and a bar 20
    // high at 336.
    placement.wait = QRect(area.left(), whole(centre - wait.height()), area.width(), wait.height());
    placement.progress = QRect(whole(area.left() + (area.width() - progress.width()) / 2.0),
                               whole(centre + progress.height()), progress.width(), progress.height());
    // Instructions and search box are centred as one block, even when no search box is placed.
    // Heights 53 and 60 in that same area put the instructions at 260 and the box at 313.
    placement.instructions =
        QRect(area.left() + 20, whole(centre - (instructions.height() + searchBox.height()) / 2.0),
              area.width() - 40, instructions.height());
    if (!searchBoxFullWidth) {
        // A box wider than the area starts at the area's left edge and runs over on the right
        // only.
        const int left = qMax(area.left(), whole(area.left() + (area.width() - searchBox.width()) / 2.0));
        placement.searchBox = QRect(left, placement.instructions.top() + placement.instructions.height(),
                                    searchBox.width(), searchBox.height());
    }
    return placement;
}

QRectF WindowBounds::logoRect(QSize canvas, QSize picture) {
    // Also keeps the divisions below from dividing by zero.
    if (picture.isEmpty()) {
        return {};
    }
    // The tighter side decides. A 400 by 200 picture on a 234 by 134 canvas has ratios 0.485 and
    // 0.47, so it becomes 188 by 94 at 23,20.
    const double scale =
        qMin(double(canvas.width() - 40) / picture.width(), double(canvas.height() - 40) / picture.height());
    const double w = picture.width() * scale;
    const double h = picture.height() * scale;
    return {(canvas.width() - w) / 2.0, (canvas.height() - h) / 2.0, w, h};
}

// "guide.v2.html" shows as "guide"; a name without a dot is shown whole.
QString WindowBounds::windowTitle(const QString &fileName) {
    return QStringLiteral("Cendrivox Documentation [") + fileName.section(QLatin1Char('.'), 0, 0) +
           QStringLiteral("]");
}

} // namespace browser
