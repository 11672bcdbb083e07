#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace platform {

// The rows of a list box, without the box: a flat list with optional hierarchy, each row with
// its cells, tags and depth, plus which rows are expanded and selected and the rules by which
// presses and keys change the selection. Row indices are flat: they count the rows now present,
// the children of expanded rows included. Children are filled lazily: rows added while
// rowExpanded is being emitted go directly after the expanding row, one level deeper, in the
// order they are added; collapsing removes every deeper row after it.
// Every change raises its signals synchronously, before it returns, and a slot may change the
// rows or the selection again from inside.
class RowModel : public QObject {
    Q_OBJECT
public:
    enum class SelectionMode { Single, Multiple };

    explicit RowModel(QObject *parent = nullptr);
    ~RowModel() override;

    // Rows. addRow returns the new row's index.
    int addRow(const QString &text);
    int addRow(const QStringList &cells);
    int addExpandableRow(const QString &text); // addRow, then expandable
    // Both raise selectionChanged when a selected row goes. removeRow takes the row's children.
    void removeRow(int row);
    void removeAllRows();
    int rowCount() const;
    int lastRowIndex() const { return rowCount() - 1; }
    bool isValidRow(int row) const { return row >= 0 && row < rowCount(); }

    QString cellText(int row, int column = 0) const;
    void setCellText(int row, int column, const QString &text);
    QVariant rowTag(int row) const;
    void setRowTag(int row, const QVariant &tag);
    QVariant cellTag(int row, int column) const;
    void setCellTag(int row, int column, const QVariant &tag);
    int rowDepth(int row) const;
    int parentRow(int row) const; // -1 for a root row
    bool rowExpandable(int row) const;
    void setRowExpandable(int row, bool expandable);
    bool isRowExpanded(int row) const;
    // Expanding raises rowExpanded (the owner adds the children then); collapsing removes the
    // children and raises rowCollapsed. A collapse that removes the selected row clears the
    // selection without raising selectionChanged.
    void setRowExpanded(int row, bool expanded);

    // Selection. -1 is none; setSelectedRowIndex with -1 or an index out of range clears it.
    void setSelectionMode(SelectionMode mode);
    SelectionMode selectionMode() const { return mSelectionMode; }
    // Whether the user may empty the selection: pressRow and pressBelowRows. On by default.
    void setSelectionClearable(bool clearable) { mSelectionClearable = clearable; }
    bool selectionClearable() const { return mSelectionClearable; }
    int selectedRowIndex() const; // the first selected row
    void setSelectedRowIndex(int row);
    bool isRowSelected(int row) const;
    void setRowSelected(int row, bool selected);
    QList<int> selectedRows() const; // ascending
    int selectedRowCount() const;

    // What the user's presses and keys do to the selection.
    // A press on a row. In Single mode Ctrl on the selected row empties the selection (when
    // clearable); in Multiple mode Ctrl toggles the row and Shift selects the range from the
    // last pressed or selected row. Any other press selects the row alone; when the row was
    // selected alone already, nothing changes and selectedRowPressed is raised instead.
    void pressRow(int row, Qt::KeyboardModifiers modifiers);
    // A press below the last row: empties the selection when clearable.
    void pressBelowRows();
    // Where a key moves from: the row the keys last moved to while it stays selected, or else
    // the first selected row; -1 for none.
    int currentRow() const;
    // A key move to `row` (clamped to the rows): selects it alone, or with Shift in Multiple
    // mode the range from the anchor.
    void moveCurrentTo(int row, Qt::KeyboardModifiers modifiers);
    // Selects every row in Multiple mode; answers false, and does nothing, in Single mode.
    bool selectAll();

signals:
    void rowExpanded(int row);
    void rowCollapsed(int row);
    void selectionChanged();
    // A press on the row that was selected alone, which leaves the selection as it was.
    void selectedRowPressed(int row);

    // For a view of the rows, raised before the signals above.
    void rowInserted(int row);
    void rowsRemoved(int first, int count);
    void rowsReset(); // every row has gone
    void rowChanged(int row);
    void rowsChanged(); // the selection of any number of rows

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

    const Row &rowAt(int index) const;
    Row &rowAt(int index);
    void flushBatch();
    int appendRow(QStringList cells);
    void insertRowAt(int index, Row row);
    // Erases [first, last) and returns whether a selected row was among them.
    bool eraseRows(int first, int last);
    int subtreeEnd(int row) const;
    // Selection changes that report nothing; they answer whether anything changed.
    bool clearSelectionQuietly();
    void selectOnly(int row);
    bool selectOnlyChanged(int row);
    bool selectRange(int from, int to);

    // The rows in order: mRows, with mBatch (rows just inserted together) standing at mBatchAt.
    std::vector<Row> mRows;
    std::vector<Row> mBatch;
    int mBatchAt = -1;
    std::vector<Expansion> mExpansions;
    SelectionMode mSelectionMode = SelectionMode::Single;
    bool mSelectionClearable = true;
    int mSelectedCount = 0;
    mutable int mFirstSelected = -1; // -2: to be looked up again
    int mAnchor = -1;                // where Shift ranges start
    int mCurrent = -1;               // where the keys move from
};

} // namespace platform
