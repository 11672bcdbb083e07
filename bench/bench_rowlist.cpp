// Fills a shown list box with 100,000 rows and repaints it at every page while scrolling
// through all of them, once with the list's own painting and once with hooks that draw a
// tree-like look; then expands the first of them into 10,000 children. Prints the figures
// and PASS or FAIL against the targets. Run it with a display (or under xvfb-run).

#include "platform/rowlist.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

using platform::RowList;

namespace {

constexpr int kRows = 100000;
constexpr int kChildren = 10000;
constexpr double kFillTargetMs = 200;
constexpr double kRepaintTargetMs = 16;
constexpr double kExpandTargetMs = 100;

double msSince(const QElapsedTimer &timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Figures {
    double median = 0;
    double p95 = 0;
    double max = 0;
};

Figures figuresOf(std::vector<double> ms) {
    Figures f;
    if (ms.empty()) {
        return f;
    }
    std::sort(ms.begin(), ms.end());
    f.median = ms[ms.size() / 2];
    f.p95 = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.95))];
    f.max = ms.back();
    return f;
}

// Sidebar colours, a selection pill, bold titles and two-stroke chevrons.
class TreeLook : public platform::RowListHooks {
public:
    bool paintCellBackground(RowList &list, QPainter &g, int row, int, QSize cell) override {
        g.fillRect(QRect(QPoint(), cell), row >= 0 && row % 7 == 3 ? QColor(0xDDDDDD) : QColor(0x2596BE));
        if (row >= 0 && list.isRowSelected(row)) {
            g.setRenderHint(QPainter::Antialiasing);
            g.setPen(Qt::NoPen);
            g.setBrush(Qt::white);
            g.drawRoundedRect(QRect(list.rowDepth(row) * 10, 2, cell.width() + 16, cell.height() - 4), 8, 8);
        }
        return true;
    }
    bool paintCellText(RowList &list, QPainter &g, int row, int column, int x, int y, QSize cell) override {
        QFont bold = g.font();
        bold.setBold(true);
        g.setFont(bold);
        g.setPen(list.isRowSelected(row) ? QColor(0x333333) : Qt::white);
        const QString text = list.cellText(row, column);
        g.drawText(x + 22, y, g.fontMetrics().elidedText(text, Qt::ElideRight, cell.width() - x - 22));
        return true;
    }
    bool paintDisclosureWidget(RowList &, QPainter &g, int, const QRect &box) override {
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::SquareCap));
        const QRectF r(box.x() + 0.3 * box.width(), box.y() + 2, 0.3 * box.width(), box.height() - 4);
        g.drawPolyline(QPolygonF{r.topLeft(), QPointF(r.right(), r.center().y()), r.bottomLeft()});
        return true;
    }
};

// Repaints the viewport at every page from the top to the bottom of the list.
std::vector<double> scrollThrough(RowList &list) {
    std::vector<double> ms;
    const int step = std::max(1, list.visibleRowCount() - 1);
    for (int top = 0; top <= list.rowCount(); top += step) {
        list.setScrollPosition(top);
        QElapsedTimer timer;
        timer.start();
        list.viewport()->repaint();
        ms.push_back(msSince(timer));
    }
    return ms;
}

void print(const char *what, const Figures &f) {
    std::printf("%-44s median %6.2f ms   p95 %6.2f ms   worst %6.2f ms\n", what, f.median, f.p95, f.max);
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    RowList list;
    list.resize(400, 900);
    list.setRowHeight(28);
    list.show();
    app.processEvents();

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kRows; ++i) {
        const int row = list.addRow(QStringLiteral("Documentation page number %1").arg(i));
        list.setRowTag(row, i);
        if (i % 5 == 0) {
            list.setRowExpandable(row, true);
        }
    }
    app.processEvents();
    const double fillMs = msSince(timer);
    std::printf("%-44s %8.1f ms (target < %.0f)\n", "fill 100,000 rows (shown, with tags)", fillMs,
                kFillTargetMs);

    list.setSelectedRowIndex(kRows / 2);
    const Figures plain = figuresOf(scrollThrough(list));
    print("repaint per page, list's own painting", plain);

    TreeLook look;
    list.setHooks(&look);
    const Figures hooked = figuresOf(scrollThrough(list));
    print("repaint per page, tree-look hooks", hooked);
    std::printf("%-44s %8d\n", "rows visible per repaint", list.visibleRowCount());

    // The first of the 100,000 rows expanded into 10,000 children, and painted.
    QObject::connect(&list, &RowList::rowExpanded, &list, [&list](int) {
        for (int i = 0; i < kChildren; ++i) {
            list.setRowTag(list.addRow(QStringLiteral("Child page %1").arg(i)), i);
        }
    });
    list.setScrollPosition(0);
    app.processEvents();
    timer.restart();
    list.setRowExpanded(0, true);
    list.viewport()->repaint();
    app.processEvents();
    const double expandMs = msSince(timer);
    std::printf("%-44s %8.1f ms (target < %.0f)\n", "expand row 0 of 100,000 into 10,000 children", expandMs,
                kExpandTargetMs);
    timer.restart();
    list.setRowExpanded(0, false);
    list.viewport()->repaint();
    std::printf("%-44s %8.1f ms\n", "collapse it", msSince(timer));

    timer.restart();
    list.removeAllRows();
    std::printf("%-44s %8.1f ms\n", "remove all 100,000 rows", msSince(timer));

    const bool pass = fillMs < kFillTargetMs && plain.max < kRepaintTargetMs &&
                      hooked.max < kRepaintTargetMs && expandMs < kExpandTargetMs && list.rowCount() == 0;
    std::printf("%s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
