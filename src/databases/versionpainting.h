#pragma once

#include <QColor>
#include <QLineF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QVector>

class QPainter;

namespace platform {
class RowList;
}

namespace databases {

class VersionListModel;

// The geometry and colours of the version list's cards, progress bars and chevrons, as pure
// functions of a cell's size and its row's state, and the drawing of a cell from the list's
// rows and the model's records. Cards are sliced per cell: the outer columns overdraw by 16
// past the clipped cell, so only the card's outer corners are rounded.
namespace VersionPainting {

enum class RowKind { ExpandedProduct, CollapsedProduct, SingleProduct, LastVersion, InnerVersion };
enum class ColumnKind { First, Middle, Last };

RowKind rowKind(bool expandable, bool expanded, bool versionRow, bool lastVersionMark);
ColumnKind columnKind(int column, int lastColumn);

struct Slice {
    QRect rect;
    bool rounded = false; // corner arcs 16 wide and 16 high
};
Slice cardSlice(RowKind kind, ColumnKind column, QSize cell);

struct ProgressRects {
    QRectF track; // also the outline
    QRectF fill;
};
ProgressRects progressRects(QSize cell, double percent);

// Two strokes: pointing right when collapsed, down when expanded.
QVector<QLineF> chevronLines(const QRect &box, bool expanded);

struct TextStyle {
    QColor color;
    bool italic = false;
    bool drawn = true;
};
TextStyle textStyle(bool selected, bool outdated, bool availableOffline, bool downloading);

QColor accent();
QColor cardColor(bool selected);
QColor chevronColor(bool selected);
QColor progressFill();

// The list's cell hooks. The painter stands at the cell's top-left corner, clipped to it; `row`
// is -1 below the last row. drawCellText answers false where the list draws the text itself.
void drawCellBackground(QPainter &g, const platform::RowList &list, const VersionListModel &model, int row,
                        int column, QSize cell);
bool drawCellText(QPainter &g, const platform::RowList &list, const VersionListModel &model, int row,
                  int column, int x, int y, QSize cell);
void drawChevron(QPainter &g, const platform::RowList &list, int row, const QRect &box);

} // namespace VersionPainting

} // namespace databases
