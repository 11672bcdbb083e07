#pragma once

#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>

class QPainter;

namespace browser {

// How a row of the search results is drawn: stripes (continuing below the last row), the
// selection in the darkened accent, the page's name in large bold type and, under it, "in " and
// the name of its parent.
class SearchResultPainter {
public:
    // Font sizes in the layout's points, as the window's labels have theirs.
    static constexpr int kTitleSize = 18;
    static constexpr int kParentSize = 15;
    static constexpr int kRowHeight = 50;

    struct RowLook {
        bool selected = false;
        bool dark = false;
    };

    // `row` is the row's index, also for the rows below the last that the list fills in.
    static QColor backgroundColor(int row, const RowLook &look);
    static void paintBackground(QPainter &g, QSize cell, int row, const RowLook &look);
    // The fonts of the two lines, in the family of `family`.
    static QFont titleFont(const QFont &family);
    static QFont parentFont(const QFont &family);
    // An empty parent name draws the title alone.
    static void paintText(QPainter &g, QSize cell, const QFont &family, const QString &title,
                          const QString &parentName, const RowLook &look);
    // What a row shows as one line, for a screen reader.
    static QString spokenText(const QString &title, const QString &parentName);
};

} // namespace browser
