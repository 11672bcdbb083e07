#include "databases/versionpainting.h"

#include "controls/morvantacolors.h"
#include "databases/versionlistmodel.h"
#include "platform/rowlist.h"

#include <QPainter>

namespace databases {

namespace VersionPainting {

RowKind rowKind(bool expandable, bool expanded, bool versionRow, bool lastVersionMark) {
    if (expandable) {
        return expanded ? RowKind::ExpandedProduct : RowKind::CollapsedProduct;
    }
    if (!versionRow) {
        return RowKind::SingleProduct;
    }
    return lastVersionMark ? RowKind::LastVersion : RowKind::InnerVersion;
}

ColumnKind columnKind(int column, int lastColumn) {
    if (column == 0) {
        return ColumnKind::First;
    }
    return column == lastColumn ? ColumnKind::Last : ColumnKind::Middle;
}

Slice cardSlice(RowKind kind, ColumnKind column, QSize cell) {
    const int w = cell.width();
    const int h = cell.height();
    int top = 2;
    int height = h - 4;
    switch (kind) {
    case RowKind::CollapsedProduct:
    case RowKind::SingleProduct:
        break;
    case RowKind::ExpandedProduct:
        height = h + 16;
        break;
    case RowKind::InnerVersion:
        return {QRect(0, 0, w, h), false};
    case RowKind::LastVersion:
        top = -16;
        height = h + 14;
        break;
    }
    switch (column) {
    case ColumnKind::First:
        return {QRect(0, top, w + 16, height), true};
    case ColumnKind::Middle:
        return {QRect(0, top, w, height), false};
    case ColumnKind::Last:
        return {QRect(-16, top, w + 16, height), true};
    }
    return {};
}

ProgressRects progressRects(QSize cell, double percent) {
    const double t = (cell.height() - 16) / 2.0;
    const double width = cell.width() - 16;
    return {QRectF(4, t, width, 16), QRectF(4, t, width / 100.0 * percent, 16)};
}

QVector<QLineF> chevronLines(const QRect &box, bool expanded) {
    if (!expanded) {
        const QRectF r(box.x() + 0.3 * box.width(), box.y() + 2, 0.3 * box.width(), box.height() - 4);
        const QPointF tip(r.right(), r.center().y());
        return {QLineF(r.topLeft(), tip), QLineF(tip, r.bottomLeft())};
    }
    const QRectF r(box.x() + 2, box.y() + 0.3 * box.height(), box.width() - 4, 0.3 * box.height());
    const QPointF tip(r.center().x(), r.bottom());
    return {QLineF(r.topLeft(), tip), QLineF(tip, r.topRight())};
}

TextStyle textStyle(bool selected, bool outdated, bool availableOffline, bool downloading) {
    TextStyle style;
    style.color = selected ? QColor(0xFF, 0xFF, 0xFE) : QColor(0x33, 0x33, 0x33);
    if (outdated) {
        style.color = QColor(0xAA, 0x00, 0x00);
    }
    style.italic = availableOffline;
    style.drawn = availableOffline || !downloading;
    return style;
}

QColor accent() {
    return QColor(0x25, 0x96, 0xBE);
}

QColor cardColor(bool selected) {
    return selected ? controls::MorvantaColors::Darken(accent(), 20) : QColor(0xFF, 0xFF, 0xFF);
}

QColor chevronColor(bool selected) {
    return selected ? QColor(0xFF, 0xFF, 0xFF) : QColor(0x33, 0x33, 0x33);
}

QColor progressFill() {
    return QColor(0x19, 0x87, 0x54);
}

void drawCellBackground(QPainter &g, const platform::RowList &list, const VersionListModel &model, int row,
                        int column, QSize cell) {
    g.fillRect(QRect(QPoint(0, 0), cell), accent());
    if (row < 0 || row > list.lastRowIndex()) {
        return;
    }
    const Slice slice = cardSlice(rowKind(list.rowExpandable(row), list.isRowExpanded(row),
                                          model.isVersionRow(row), model.isLastVersionRow(row)),
                                  columnKind(column, list.columnCount() - 1), cell);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(cardColor(list.isRowSelected(row)));
    if (slice.rounded) {
        g.drawRoundedRect(slice.rect, 8, 8);
    } else {
        g.drawRect(slice.rect);
    }
    const std::optional<double> percent = column == 2 ? model.progressAt(row) : std::nullopt;
    if (percent) {
        const ProgressRects bar = progressRects(cell, *percent);
        g.setBrush(QColor(0xFF, 0xFF, 0xFF));
        g.drawRoundedRect(bar.track, 8, 8);
        g.setBrush(progressFill());
        g.drawRoundedRect(bar.fill, 8, 8);
        g.setBrush(Qt::NoBrush);
        g.setPen(QColor(0xFF, 0xFF, 0xFF));
        g.drawRoundedRect(bar.track, 8, 8);
    }
}

bool drawCellText(QPainter &g, const platform::RowList &list, const VersionListModel &model, int row,
                  int column, int x, int y, QSize cell) {
    if (row < 0 || row > list.lastRowIndex()) {
        return false;
    }
    const TextStyle style = textStyle(list.isRowSelected(row), model.isOutdated(row),
                                      model.isAvailableOffline(row), model.isDownloading(row));
    if (!style.drawn) {
        return true;
    }
    QFont font = list.font();
    font.setBold(true);
    font.setItalic(style.italic);
    g.setFont(font);
    g.setPen(style.color);
    // Whole when it fits between x and the cell's right edge, else cut with an ellipsis.
    const QString text = list.cellText(row, column);
    g.drawText(x, y, g.fontMetrics().elidedText(text, Qt::ElideRight, qMax(0, cell.width() - x)));
    return true;
}

void drawChevron(QPainter &g, const platform::RowList &list, int row, const QRect &box) {
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(chevronColor(list.isRowSelected(row)), 2, Qt::SolidLine, Qt::RoundCap));
    g.drawLines(chevronLines(box, list.isRowExpanded(row)));
}

} // namespace VersionPainting

} // namespace databases
