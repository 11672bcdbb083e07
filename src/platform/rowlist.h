#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class QPainter;

namespace platform {

class RowList;

// What an owner of a RowList draws and handles itself. Every hook answers true when it has
// done the job; the list then draws or does nothing of its own for it.
class RowListHooks {
public:
    virtual ~RowListHooks() = default;

    // The painter is translated to the cell's top-left corner and clipped to the cell. `row` is
    // -1 for the area below the last row, which the list paints in rows of its row height.
    virtual bool paintCellBackground(RowList &list, QPainter &g, int row, int column, QSize cell);
    // `x` is where the list would start the text (after indentation and chevron), `y` its baseline.
    virtual bool paintCellText(RowList &list, QPainter &g, int row, int column, int x, int y, QSize cell);
    // The chevron box of an expandable row, in cell coordinates of column 0.
    virtual bool paintDisclosureWidget(RowList &list, QPainter &g, int row, const QRect &box);
    // A key press while the list has the focus; true consumes it.
    virtual bool keyDown(RowList &list, QKeyEvent &event);
    // A mouse press on the viewport (any button), before the list acts on it; true consumes it.
    virtual bool mouseDown(RowList &list, QMouseEvent &event);
};

// A flat, uniformly tall list of rows with optional hierarchy, the shared list box of the
// category tree, the search results and the version list. Row indices are flat: they count
// the rows now present, the children of expanded rows included. Children are filled lazily:
// rows added while rowExpanded is being emitted go directly after the expanding row, one level
// deeper, in the order they are added; collapsing removes every deeper row after it.
// Setters raise their signals synchronously, before they return.
class RowList : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class SelectionMode { Single, Multiple };

    explicit RowList(QWidget *parent = nullptr);
    ~RowList() override;

    void setHooks(RowListHooks *hooks) { mHooks = hooks; }

    // Layout.
    void setColumnCount(int columns);
    int columnCount() const;
    // Columns share the width equally unless widths are given; -1 entries share what is left.
    void setColumnWidths(const QList<int> &widths);
    int columnWidth(int column) const;
    void setRowHeight(int height);
    int rowHeight() const;
    // Horizontal indentation per depth level and the size of the chevron box.
    void setIndentation(int pixels);
    int indentation() const;
    QRect disclosureBox(int row) const; // in the cell coordinates of column 0; empty if none

    // Rows. addRow returns the new row's index.
    int addRow(const QString &text);
    int addRow(const QStringList &cells);
    int addExpandableRow(const QString &text); // addRow, then expandable
    void removeRow(int row);                   // with its descendants
    // Raises selectionChanged when a row was selected.
    void removeAllRows();
    int rowCount() const;
    int lastRowIndex() const { return rowCount() - 1; }

    QString cellText(int row, int column = 0) const;
    void setCellText(int row, int column, const QString &text);
    QVariant rowTag(int row) const;
    void setRowTag(int row, const QVariant &tag);
    QVariant cellTag(int row, int column) const;
    void setCellTag(int row, int column, const QVariant &tag);
    int rowDepth(int row) const;
    bool rowExpandable(int row) const;
    void setRowExpandable(int row, bool expandable);
    bool isRowExpanded(int row) const;
    // Expanding raises rowExpanded (the owner adds the children then); collapsing removes the
    // children and raises rowCollapsed. A collapse that removes the selected row clears the
    // selection without raising selectionChanged.
    void setRowExpanded(int row, bool expanded);

    // Selection. -1 is none.
    void setSelectionMode(SelectionMode mode);
    int selectedRowIndex() const; // the first selected row
    void setSelectedRowIndex(int row);
    bool isRowSelected(int row) const;
    void setRowSelected(int row, bool selected);
    QList<int> selectedRows() const; // ascending
    int selectedRowCount() const;

    // Scrolling and hit tests, in the viewport's coordinates.
    int scrollPosition() const; // the top visible row
    void setScrollPosition(int topRow);
    int rowFromPoint(QPoint point) const; // -1 where there is no row
    int columnFromPoint(QPoint point) const;
    QRect rowRect(int row) const; // viewport coordinates
    int visibleRowCount() const;  // rows that fit, a partly shown one included

    // Text drawn by the list itself when no hook paints it.
    void setTextColor(const QColor &color);

signals:
    void rowExpanded(int row);
    void rowCollapsed(int row);
    void selectionChanged();
    // A double press on a row (not on its chevron).
    void rowDoublePressed(int row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    struct Row;
    void updateScrollRange();
    void insertRowAt(int index, Row row);

    std::vector<Row> mRows;
    RowListHooks *mHooks = nullptr;
    int mColumns = 1;
    QList<int> mColumnWidths;
    int mRowHeight = 22;
    int mIndentation = 16;
    SelectionMode mSelectionMode = SelectionMode::Single;
    QColor mTextColor;
    // While rowExpanded is emitted: where the next added row goes, and its depth.
    int mInsertAt = -1;
    int mInsertDepth = 0;
};

} // namespace platform
