#pragma once

#include <QList>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <optional>

namespace browser {

// The browser window's remembered bounds as read back from the settings: every key is optional,
// and a key whose value has the wrong type counts as missing.
struct StoredBounds {
    std::optional<int> left;
    std::optional<int> top;
    std::optional<int> width;
    std::optional<int> height;
    bool maximized = false;
};

// Where the centred labels of the loading and home pages go, in the same coordinates as the area.
struct LabelPlacement {
    QRect wait;
    QRect progress;
    QRect instructions;
    // None once the search box has left the home page.
    std::optional<QRect> searchBox;
};

// The window's bounds, their stored form and the placement of its centred labels and its logo, as
// functions over rectangles so that they can be checked without a window or a display.
class WindowBounds {
public:
    // Text that is not a JSON object gives no keys at all.
    static StoredBounds parse(const QString &json);
    // The JSON text stored for a window: "left", "top", "width", "height" (limited to the
    // minimum and maximum), "maximized", "minimized", in that order.
    static QString toJson(const QRect &bounds, QSize minimum, QSize maximum, bool maximized, bool minimized);
    // The window moved, and shrunk if need be, onto the working area nearest to it; unchanged when
    // a working area already holds it whole, or when there is none.
    static QRect fitToNearestDisplay(const QRect &window, const QList<QRect> &workAreas);
    // Loading label and bar, instructions and search box centred in `area` (the page panel).
    static LabelPlacement positionLabels(const QRect &area, QSize wait, QSize progress, QSize instructions,
                                         QSize searchBox, bool searchBoxFullWidth);
    // Where a logo of `picture` pixels goes on the logo canvas of `canvas`: as large as fits with 20
    // to spare on every side, aspect kept, centred.
    static QRectF logoRect(QSize canvas, QSize picture);
    // "Cendrivox Documentation [" + the file name up to its first "." + "]".
    static QString windowTitle(const QString &fileName);
};

} // namespace browser
