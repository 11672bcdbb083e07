#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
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
    // -1 for the area below the last row, which the list paints in rows of its row height;
    // RowList::fillerRowIndex() then tells which of those rows it is (for stripes).
    virtual bool paintCellBackground(RowList &list, QPainter &g, int row, int column, QSize cell);
    // `x` is where the list would start the text (after indentation and chevron), `y` its baseline.
    // Called for rows only. Per cell the list calls background, chevron (column 0), then text,
    // and restores the painter's state between them.
    virtual bool paintCellText(RowList &list, QPainter &g, int row, int column, int x, int y, QSize cell);
    // The chevron box of an expandable row, in cell coordinates of column 0.
    virtual bool paintDisclosureWidget(RowList &list, QPainter &g, int row, const QRect &box);
    // A key press while the list has the focus; true consumes it.
    virtual bool keyDown(RowList &list, QKeyEvent &event);
    // A key release while the list has the focus; true consumes it.
    virtual bool keyUp(RowList &list, QKeyEvent &event);
    // A mouse press on the viewport (any button; also the second press of a double press, as a
    // MouseButtonDblClick event), before the list acts on it; true consumes it.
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

    // Not owned; it must outlive the list or be reset to nullptr first.
    void setHooks(RowListHooks *hooks) { mHooks = hooks; }

    // Layout.
    void setColumnCount(int columns);
    int columnCount() const;
    // Columns share the width equally unless widths are given; -1 entries share what is left,
    // and the last column takes whatever fixed widths leave over.
    void setColumnWidths(const QList<int> &widths);
    int columnWidth(int column) const;
    void setRowHeight(int height);
    int rowHeight() const;
    // Horizontal indentation per depth level and the size of the chevron box.
    void setIndentation(int pixels);
    int indentation() const;
    QRect disclosureBox(int row) const; // in the cell coordinates of column 0; empty if none
    // Where the list starts a cell's text (after indentation and chevron in column 0), and the
    // baseline it uses, in cell coordinates.
    int textX(int row, int column) const;
    int textBaseline() const;

    // Rows. addRow returns the new row's index.
    int addRow(const QString &text);
    int addRow(const QStringList &cells);
    int addExpandableRow(const QString &text); // addRow, then expandable
    // Both raise selectionChanged when a selected row goes. removeRow takes the row's children.
    void removeRow(int row);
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

    // Selection. -1 is none; setSelectedRowIndex with -1 or an index out of range clears it.
    // In Multiple mode, Ctrl+click toggles a row and Shift+click or Shift+arrows select a range.
    void setSelectionMode(SelectionMode mode);
    // Whether the user may empty the selection: a left click below the last row, and in Single
    // mode a Ctrl+click on the selected row. On by default; either raises selectionChanged.
    void setSelectionClearable(bool clearable) { mSelectionClearable = clearable; }
    bool selectionClearable() const { return mSelectionClearable; }
    int selectedRowIndex() const; // the first selected row
    void setSelectedRowIndex(int row);
    bool isRowSelected(int row) const;
    void setRowSelected(int row, bool selected);
    QList<int> selectedRows() const; // ascending
    int selectedRowCount() const;

    // Scrolling and hit tests, in the viewport's coordinates.
    // The top visible row. Kept between 0 and the position that shows the last row at the
    // bottom, for the present rows and viewport height.
    int scrollPosition() const;
    void setScrollPosition(int topRow);
    void ensureRowVisible(int row);       // scrolls as little as needed
    int rowFromPoint(QPoint point) const; // -1 where there is no row
    int columnFromPoint(QPoint point) const;
    QRect rowRect(int row) const; // viewport coordinates
    int visibleRowCount() const;  // rows that fit, a partly shown one included

    // Text drawn by the list itself when no hook paints it.
    void setTextColor(const QColor &color);

    // While the area below the last row is painted: the index that row would have
    // (rowCount(), rowCount() + 1, ...); -1 at any other time.
    int fillerRowIndex() const { return mFillerRow; }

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
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    struct Row {
        QStringList cells;
        QVariant tag;
        QList<QVariant> cellTags;
        int depth = 0;
        bool expandable = false;
        bool expanded = false;
        bool selected = false;
    };
    // One expansion whose rowExpanded is being emitted; nested expansions stack up.
    struct Expansion {
        int row;      // the expanding row, -1 once it is gone
        int insertAt; // where its next child goes
        int depth;    // its children's depth
    };

    bool validRow(int row) const { return row >= 0 && row < rowCount(); }
    // What both presses do first: offer the press to the hooks, then let a chevron toggle its row.
    // Answers the row the press still acts on, -1 for a left press below the last row, or
    // nothing when the press has been used up.
    std::optional<int> rowOfPress(QMouseEvent &event);
    const Row &rowAt(int index) const;
    Row &rowAt(int index);
    void flushBatch();
    int appendRow(QStringList cells);
    void insertRowAt(int index, Row row);
    // Erases [first, last) and returns whether a selected row was among them.
    bool eraseRows(int first, int last);
    int subtreeEnd(int row) const;
    int maximumScrollPosition() const;
    int fullyVisibleRowCount() const;
    std::vector<int> columnLefts() const;
    void updateScrollRange();
    void scheduleScrollRangeUpdate();
    void paintCell(QPainter &painter, int row, int column, int left, int top, int width);
    void paintFillerCell(QPainter &painter, int column, int left, int top, int width);
    void paintDefaultDisclosure(QPainter &painter, int row, const QRect &box);
    // Selection changes that report nothing; they answer whether anything changed.
    bool clearSelectionQuietly();
    void selectOnly(int row);
    bool selectOnlyChanged(int row);
    bool selectRange(int from, int to);
    void moveCurrentTo(int row, Qt::KeyboardModifiers modifiers);
    bool handleKey(QKeyEvent &event);

    // The rows in order: mRows, with mBatch (rows just inserted together) standing at mBatchAt.
    std::vector<Row> mRows;
    std::vector<Row> mBatch;
    int mBatchAt = -1;
    RowListHooks *mHooks = nullptr;
    int mColumns = 1;
    QList<int> mColumnWidths;
    int mRowHeight = 22;
    int mIndentation = 16;
    SelectionMode mSelectionMode = SelectionMode::Single;
    bool mSelectionClearable = true;
    QColor mTextColor;
    std::vector<Expansion> mExpansions;
    int mSelectedCount = 0;
    mutable int mFirstSelected = -1; // -2: to be looked up again
    int mAnchor = -1;                // where Shift ranges start
    int mCurrent = -1;               // where the keys move from
    int mTop = 0;
    int mFillerRow = -1;
    bool mRangeUpdatePending = false;
    bool mSettingScrollBar = false;
};

} // namespace platform
