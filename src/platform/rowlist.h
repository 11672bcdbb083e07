#pragma once

#include "platform/rowmodel.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QList>

#include <optional>
#include <vector>

class QPainter;

namespace platform {

class RowList;
class RowListAnnouncer;

// What an owner of a RowList draws, names and handles itself. Every hook answers true when it has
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
    // What a screen reader reads for a row, where the row shows more than its cells' texts.
    virtual bool accessibleRowName(RowList &list, int row, QString &name);
};

// A flat, uniformly tall list box of rows with optional hierarchy, the shared list box of the
// category tree, the search results and the version list. It shows and scrolls the rows of its
// RowModel and turns presses and keys into the model's selection rules; the row and selection
// functions below are the model's, and its signals are raised as this list's, synchronously,
// before the call returns.
class RowList : public QAbstractScrollArea {
    Q_OBJECT
public:
    using SelectionMode = RowModel::SelectionMode;

    explicit RowList(QWidget *parent = nullptr);
    ~RowList() override;

    RowModel &model() { return mModel; }
    const RowModel &model() const { return mModel; }

    // Not owned; it must outlive the list or be reset to nullptr first.
    void setHooks(RowListHooks *hooks) { mHooks = hooks; }
    RowListHooks *hooks() const { return mHooks; }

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

    // Rows; see RowModel.
    int addRow(const QString &text) { return mModel.addRow(text); }
    int addRow(const QStringList &cells) { return mModel.addRow(cells); }
    int addExpandableRow(const QString &text) { return mModel.addExpandableRow(text); }
    void removeRow(int row) { mModel.removeRow(row); }
    void removeAllRows() { mModel.removeAllRows(); }
    int rowCount() const { return mModel.rowCount(); }
    int lastRowIndex() const { return mModel.lastRowIndex(); }
    // Whether the rows nest: the list has held a row that expands or lies below another since it
    // last emptied. Their levels are read out then.
    bool rowsNest() const;

    QString cellText(int row, int column = 0) const { return mModel.cellText(row, column); }
    void setCellText(int row, int column, const QString &text) { mModel.setCellText(row, column, text); }
    QVariant rowTag(int row) const { return mModel.rowTag(row); }
    void setRowTag(int row, const QVariant &tag) { mModel.setRowTag(row, tag); }
    QVariant cellTag(int row, int column) const { return mModel.cellTag(row, column); }
    void setCellTag(int row, int column, const QVariant &tag) { mModel.setCellTag(row, column, tag); }
    int rowDepth(int row) const { return mModel.rowDepth(row); }
    bool rowExpandable(int row) const { return mModel.rowExpandable(row); }
    void setRowExpandable(int row, bool expandable) { mModel.setRowExpandable(row, expandable); }
    bool isRowExpanded(int row) const { return mModel.isRowExpanded(row); }
    void setRowExpanded(int row, bool expanded) { mModel.setRowExpanded(row, expanded); }

    // Selection; see RowModel. In Multiple mode, Ctrl+click toggles a row and Shift+click or
    // Shift+arrows select a range. A left click below the last row, and in Single mode a
    // Ctrl+click on the selected row, empty the selection while it is clearable.
    void setSelectionMode(SelectionMode mode) { mModel.setSelectionMode(mode); }
    void setSelectionClearable(bool clearable) { mModel.setSelectionClearable(clearable); }
    bool selectionClearable() const { return mModel.selectionClearable(); }
    int selectedRowIndex() const { return mModel.selectedRowIndex(); }
    void setSelectedRowIndex(int row) { mModel.setSelectedRowIndex(row); }
    bool isRowSelected(int row) const { return mModel.isRowSelected(row); }
    void setRowSelected(int row, bool selected) { mModel.setRowSelected(row, selected); }
    QList<int> selectedRows() const { return mModel.selectedRows(); }
    int selectedRowCount() const { return mModel.selectedRowCount(); }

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

    // What the list itself does with a key when no hook takes it; true when it used the key.
    bool handleKey(QKeyEvent &event);

    // Text drawn by the list itself when no hook paints it.
    void setTextColor(const QColor &color);

    // While the area below the last row is painted: the index that row would have
    // (rowCount(), rowCount() + 1, ...); -1 at any other time.
    int fillerRowIndex() const { return mFillerRow; }

signals:
    void rowExpanded(int row);
    void rowCollapsed(int row);
    void selectionChanged();
    // A press on the row selected alone; see RowModel::pressRow.
    void selectedRowPressed(int row);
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
    // What both presses do first: offer the press to the hooks, then let a chevron toggle its row.
    // Answers the row the press still acts on, -1 for a left press below the last row, or
    // nothing when the press has been used up.
    std::optional<int> rowOfPress(QMouseEvent &event);
    // What the view does when the model's rows come or go.
    void handleRowInserted(int row);
    void handleRowsRemoved();
    void handleRowsReset();
    int maximumScrollPosition() const;
    int fullyVisibleRowCount() const;
    std::vector<int> columnLefts() const;
    void updateScrollRange();
    void scheduleScrollRangeUpdate();
    void paintCell(QPainter &painter, int row, int column, int left, int top, int width);
    void paintFillerCell(QPainter &painter, int column, int left, int top, int width);
    void paintDefaultDisclosure(QPainter &painter, int row, const QRect &box);
    void moveCurrentTo(int row, Qt::KeyboardModifiers modifiers);

    RowModel mModel;
    RowListHooks *mHooks = nullptr;
    RowListAnnouncer *mAnnouncer = nullptr;
    int mColumns = 1;
    QList<int> mColumnWidths;
    int mRowHeight = 22;
    int mIndentation = 16;
    QColor mTextColor;
    int mTop = 0;
    int mFillerRow = -1;
    bool mRangeUpdatePending = false;
    bool mSettingScrollBar = false;
};

} // namespace platform
