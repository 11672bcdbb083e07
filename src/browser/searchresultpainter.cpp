#include "browser/searchresultpainter.h"

#include "controls/morvantacolors.h"
#include "platform/layoutfont.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace browser {

namespace {

const QColor white(0xFF, 0xFF, 0xFF);

QString secondLine(const QString &parentName) {
    return QStringLiteral("in ") + parentName;
}

// One line of text from (x, baseline), cut with an ellipsis when it is wider than the whole cell
// (the indent is not taken off). Text that fits is drawn as it is: eliding it to its own measured
// width can cut its last letters.
void drawLine(QPainter &g, const QFont &font, int x, int baseline, int cellWidth, const QString &text) {
    const QFontMetrics metrics(font, g.device());
    g.setFont(font);
    const bool fits = metrics.horizontalAdvance(text) <= cellWidth;
    g.drawText(QPoint(x, baseline), fits ? text : metrics.elidedText(text, Qt::ElideRight, cellWidth));
}

} // namespace

QColor SearchResultPainter::backgroundColor(int row, const RowLook &look) {
    if (look.selected) {
        return controls::MorvantaColors::Darken(QColor(0x34, 0x89, 0xDB), 20);
    }
    if (row % 2 == 0) {
        return look.dark ? QColor(0x33, 0x33, 0x33) : white;
    }
    return look.dark ? QColor(0x22, 0x22, 0x22) : QColor(0xEE, 0xEE, 0xEE);
}

void SearchResultPainter::paintBackground(QPainter &g, QSize cell, int row, const RowLook &look) {
    g.fillRect(QRect(QPoint(0, 0), cell), backgroundColor(row, look));
}

QFont SearchResultPainter::titleFont(const QFont &family) {
    QFont font = family;
    platform::setLayoutFontSize(font, kTitleSize);
    font.setBold(true);
    return font;
}

QFont SearchResultPainter::parentFont(const QFont &family) {
    QFont font = family;
    platform::setLayoutFontSize(font, kParentSize);
    font.setBold(false);
    return font;
}

void SearchResultPainter::paintText(QPainter &g, QSize cell, const QFont &family, const QString &title,
                                    const QString &parentName, const RowLook &look) {
    g.save();
    const QFont first = titleFont(family);
    const QFontMetrics firstMetrics(first, g.device());
    const int height = firstMetrics.height();
    const int baseline = std::max(4, height);
    g.setPen(look.selected || look.dark ? white : QColor(0x00, 0x00, 0x00));
    drawLine(g, first, 4, baseline, cell.width(), title);
    if (!parentName.isEmpty()) {
        const QFont second = parentFont(family);
        const QFontMetrics secondMetrics(second, g.device());
        // Its line starts where the title's ends: 10 pixels less than the title's height below the
        // title's baseline puts its capitals into the title's descenders. Its own descenders stay
        // inside the row.
        const int secondBaseline = std::min(baseline + firstMetrics.descent() + secondMetrics.ascent(),
                                            cell.height() - secondMetrics.descent());
        g.setPen(look.selected ? white : look.dark ? QColor(0xBB, 0xBB, 0xBB) : QColor(0x55, 0x55, 0x55));
        drawLine(g, second, 14, secondBaseline, cell.width(), secondLine(parentName));
    }
    g.restore();
}

QString SearchResultPainter::spokenText(const QString &title, const QString &parentName) {
    return parentName.isEmpty() ? title : title + QLatin1Char(' ') + secondLine(parentName);
}

} // namespace browser
