#include "browser/categorytreepainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace browser {

const QColor CategoryTreePainter::kAccent(0x25, 0x96, 0xBE);

namespace {
const QColor white(0xFF, 0xFF, 0xFF);
const QColor ink(0x33, 0x33, 0x33);
const QColor sectionLight(0xDD, 0xDD, 0xDD);
const QColor sectionDark(0x12, 0x12, 0x12);
} // namespace

void CategoryTreePainter::paintEmptyArea(QPainter &g, QSize cell) {
    g.fillRect(QRect(0, 0, cell.width() + 10, cell.height()), kAccent);
}

void CategoryTreePainter::paintBackground(QPainter &g, QSize cell, const RowLook &look) {
    QColor background = kAccent;
    if (look.section) {
        background = look.dark ? sectionDark : sectionLight;
    }
    g.fillRect(QRect(QPoint(0, 0), cell), background);
    if (look.selected) {
        g.save();
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(Qt::NoPen);
        g.setBrush(look.section ? kAccent : white);
        // Arcs of 16 are corners of radius 8; the pill runs past the right edge so only its left end shows.
        g.drawRoundedRect(QRectF(look.depth * 10, 2, cell.width() + 16, cell.height() - 4), 8, 8);
        g.restore();
    }
}

QColor CategoryTreePainter::textColor(const RowLook &look) {
    if (look.section) {
        return look.dark ? white : ink;
    }
    return look.selected ? ink : white;
}

QColor CategoryTreePainter::chevronColor(const RowLook &look) {
    return textColor(look);
}

void CategoryTreePainter::paintText(QPainter &g, QSize cell, int x, int y, const QString &text,
                                    const RowLook &look, const QImage &icon) {
    g.save();
    QFont font = g.font();
    font.setBold(!look.section);
    g.setFont(font);
    if (!look.section && !icon.isNull()) {
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        g.drawImage(QRect(x, (cell.height() - 16) / 2, 16, 16), icon);
        x += 22;
    } else if (look.section) {
        x += 22;
    }
    const QFontMetrics metrics(font);
    const int available = qMax(0, cell.width() - x);
    g.setPen(textColor(look));
    g.drawText(QPoint(x, y), metrics.elidedText(text, Qt::ElideRight, available));
    g.restore();
}

void CategoryTreePainter::paintChevron(QPainter &g, const QRect &box, bool expanded, const RowLook &look) {
    g.save();
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(chevronColor(look), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    g.setBrush(Qt::NoBrush);
    const double x = box.x();
    const double y = box.y();
    const double w = box.width();
    const double h = box.height();
    QPainterPath path;
    if (expanded) {
        const QRectF r(x + 2, y + 0.3 * h, w - 4, 0.3 * h);
        path.moveTo(r.topLeft());
        path.lineTo(r.center().x(), r.bottom());
        path.lineTo(r.topRight());
    } else {
        const QRectF r(x + 0.3 * w, y + 2, 0.3 * w, h - 4);
        path.moveTo(r.topLeft());
        path.lineTo(r.right(), r.center().y());
        path.lineTo(r.bottomLeft());
    }
    g.drawPath(path);
    g.restore();
}

} // namespace browser
