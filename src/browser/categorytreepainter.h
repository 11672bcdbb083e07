#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

namespace browser {

// How the category tree draws its rows: the accent sidebar, the section band, the selection pill
// with its rounded left end, the icons and the two-stroke chevrons.
class CategoryTreePainter {
public:
    struct RowLook {
        bool section = false; // a table-of-contents row rather than a document row
        bool selected = false;
        bool dark = false; // the window's dark rule, for section rows
        int depth = 0;
    };

    static const QColor kAccent;

    // The area below the last row.
    static void paintEmptyArea(QPainter &g, QSize cell);
    static void paintBackground(QPainter &g, QSize cell, const RowLook &look);
    // Draws the icon (when there is one) and the title from (x, baseline y), elided to the cell.
    static void paintText(QPainter &g, QSize cell, int x, int y, const QString &text, const RowLook &look,
                          const QImage &icon);
    static void paintChevron(QPainter &g, const QRect &box, bool expanded, const RowLook &look);

    static QColor textColor(const RowLook &look);
    static QColor chevronColor(const RowLook &look);
};

} // namespace browser
