/*
 * Holds the rows of a list as one flat sequence in which a row's children follow it with a greater
 * depth, together with the selection, the anchor and the current row. Rows inserted in the middle
 * first gather in a batch that rowAt() and rowCount() present as already in place; code that works
 * on the row vector directly must flush it first. Expanding a row emits a signal during which
 * added rows become its children, and collapsing deletes them. Insertions and removals adjust the
 * stored positions before they are signalled, so slots see consistent indices.
 */
#include "platform/rowmodel.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace platform {

RowModel::RowModel(QObject *parent) : QObject(parent) {}

RowModel::~RowModel() = default;

const RowModel::Row &RowModel::rowAt(int index) const {
    // The batch lies logically in front of the stored row at mBatchAt. With mBatchAt 5 and 3
    // batched rows, index 4 is stored row 4, index 6 is batched row 1 and index 9 is stored row 6.
    if (!mBatch.empty() && index >= mBatchAt) {
        const int inBatch = index - mBatchAt;
        return inBatch < int(mBatch.size()) ? mBatch[size_t(inBatch)] : mRows[size_t(index) - mBatch.size()];
    }
    return mRows[size_t(index)];
}

RowModel::Row &RowModel::rowAt(int index) {
    // The cast is sound because this overload runs on a non-const model. The reference lasts only
    // until rows are inserted, flushed or erased.
    return const_cast<Row &>(std::as_const(*this).rowAt(index));
}

void RowModel::flushBatch() {
    if (mBatch.empty()) {
        return;
    }
    // Row indices mean the same before and after, since rowAt() already counted the batch at this
    // place; no stored position needs to shift and no signal is due.
    mRows.insert(mRows.begin() + mBatchAt, std::make_move_iterator(mBatch.begin()),
                 std::make_move_iterator(mBatch.end()));
    mBatch.clear();
    mBatchAt = -1;
}

// ---- rows ---------------------------------------------------------------------------------

int RowModel::addRow(const QString &text) {
    return appendRow(QStringList{text});
}

int RowModel::addRow(const QStringList &cells) {
    return appendRow(cells);
}

int RowModel::addExpandableRow(const QString &text) {
    const int row = addRow(text);
    setRowExpandable(row, true);
    return row;
}

int RowModel::appendRow(QStringList cells) {
    Row row;
    row.cells = std::move(cells);
    // While a row is being expanded, new rows go below it, into the innermost expansion. If that
    // row has been removed meanwhile, its record holds -1 and the new row goes to the end of the
    // list.
    if (!mExpansions.empty() && mExpansions.back().row >= 0) {
        const Expansion &expansion = mExpansions.back();
        row.depth = expansion.depth;
        // Copied before the call, because insertRowAt() advances insertAt in this very record.
        const int at = expansion.insertAt;
        insertRowAt(at, std::move(row));
        return at;
    }
    insertRowAt(rowCount(), std::move(row));
    return rowCount() - 1;
}

void RowModel::insertRowAt(int index, Row row) {
    // The next row directly behind the batch joins it: a batch of 2 at row 5 grows by an insertion
    // at 7. An insertion anywhere else flushes first, so there is at most one batch.
    if (!mBatch.empty() && index == mBatchAt + int(mBatch.size())) {
        mBatch.push_back(std::move(row));
    } else {
        flushBatch();
        if (index == int(mRows.size())) {
            mRows.push_back(std::move(row));
        } else {
            // Children of an expansion arrive one by one at the same place: gather them and
            // splice them in once rather than moving the rows below for each.
            mBatchAt = index;
            mBatch.push_back(std::move(row));
        }
    }
    for (Expansion &expansion : mExpansions) {
        if (expansion.row >= index) {
            ++expansion.row;
        }
        // Moving on at equality keeps children in the order they are added: after an insertion at
        // 5 the next goes to 6. An outer expansion that would insert at the same place moves
        // along, so its next child lands behind the inner one's children.
        if (expansion.insertAt >= index) {
            ++expansion.insertAt;
        }
    }
    // The markers -1 and -2 are below any valid index, so they pass through unshifted.
    for (int *position : {&mAnchor, &mCurrent, &mFirstSelected}) {
        if (*position >= index) {
            ++*position;
        }
    }
    emit rowInserted(index);
}

// Removes the rows from first up to but not including last and answers whether a selected one was
// among them. It emits rowsRemoved but leaves selectionChanged to the caller, because collapsing
// does not report it.
bool RowModel::eraseRows(int first, int last) {
    if (first >= last) {
        return false;
    }
    // The erase below works on mRows by index, which matches the row indices only when no batch is
    // pending.
    flushBatch();
    bool removedSelected = false;
    for (int i = first; i < last; ++i) {
        if (rowAt(i).selected) {
            removedSelected = true;
            --mSelectedCount;
        }
    }
    mRows.erase(mRows.begin() + first, mRows.begin() + last);
    const int count = last - first;
    // Removing rows 2 to 4 (first 2, last 5) moves position 7 to 4, turns 3 into -1 and leaves 1
    // alone.
    const auto shift = [&](int &position) {
        if (position >= last) {
            position -= count;
        } else if (position >= first) {
            position = -1;
        }
    };
    for (Expansion &expansion : mExpansions) {
        shift(expansion.row);
        if (expansion.insertAt >= last) {
            expansion.insertAt -= count;
        } else if (expansion.insertAt > first) {
            // An insertion point inside the removed range falls back to its start instead of
            // becoming -1, so an expansion under way can still add rows there.
            expansion.insertAt = first;
        }
    }
    shift(mAnchor);
    shift(mCurrent);
    // With selected rows left, -2 makes selectedRowIndex() search again; -1 stands for no
    // selection.
    mFirstSelected = mSelectedCount > 0 ? -2 : -1;
    emit rowsRemoved(first, count);
    return removedSelected;
}

// Depths of 0, 1, 2, 1, 0 give 4 for row 0, which covers rows 0 to 3. A row without children gives
// row + 1.
int RowModel::subtreeEnd(int row) const {
    const int depth = rowAt(row).depth;
    int end = row + 1;
    while (end < rowCount() && rowAt(end).depth > depth) {
        ++end;
    }
    return end;
}

void RowModel::removeRow(int row) {
    if (!isValidRow(row)) {
        return;
    }
    if (eraseRows(row, subtreeEnd(row))) {
        emit selectionChanged();
    }
}

void RowModel::removeAllRows() {
    // Read before the count is reset, so that selectionChanged goes out only if a selection was
    // lost.
    const bool hadSelection = mSelectedCount > 0;
    mRows.clear();
    mBatch.clear();
    mBatchAt = -1;
    // The records stay on the stack because setRowExpanded() pops its own when its signal returns.
    // The -1 makes rows added until then ordinary rows at the end.
    for (Expansion &expansion : mExpansions) {
        expansion.row = -1;
        expansion.insertAt = 0;
    }
    mSelectedCount = 0;
    mFirstSelected = -1;
    mAnchor = -1;
    mCurrent = -1;
    emit rowsReset();
    if (hadSelection) {
        emit selectionChanged();
    }
}

int RowModel::rowCount() const {
    return int(mRows.size() + mBatch.size());
}

QString RowModel::cellText(int row, int column) const {
    return isValidRow(row) ? rowAt(row).cells.value(column) : QString();
}

void RowModel::setCellText(int row, int column, const QString &text) {
    if (!isValidRow(row) || column < 0) {
        return;
    }
    QStringList &cells = rowAt(row).cells;
    // Setting column 2 on a row with one cell first appends two empty cells.
    while (cells.size() <= column) {
        cells.append(QString());
    }
    cells[column] = text;
    emit rowChanged(row);
}

QVariant RowModel::rowTag(int row) const {
    return isValidRow(row) ? rowAt(row).tag : QVariant();
}

void RowModel::setRowTag(int row, const QVariant &tag) {
    if (isValidRow(row)) {
        rowAt(row).tag = tag;
    }
}

QVariant RowModel::cellTag(int row, int column) const {
    return isValidRow(row) ? rowAt(row).cellTags.value(column) : QVariant();
}

// Pads the list as setCellText() does, but emits nothing, and neither does setRowTag().
void RowModel::setCellTag(int row, int column, const QVariant &tag) {
    if (!isValidRow(row) || column < 0) {
        return;
    }
    QList<QVariant> &tags = rowAt(row).cellTags;
    while (tags.size() <= column) {
        tags.append(QVariant());
    }
    tags[column] = tag;
}

int RowModel::rowDepth(int row) const {
    return isValidRow(row) ? rowAt(row).depth : 0;
}

// The parent is the nearest row above with a smaller depth: with depths 0, 1, 1 the parent of row
// 2 is row 0. Top-level and invalid rows have depth 0 here and give -1.
int RowModel::parentRow(int row) const {
    const int depth = rowDepth(row);
    for (int parent = row - 1; parent >= 0 && depth > 0; --parent) {
        if (rowAt(parent).depth < depth) {
            return parent;
        }
    }
    return -1;
}

bool RowModel::rowExpandable(int row) const {
    return isValidRow(row) && rowAt(row).expandable;
}

void RowModel::setRowExpandable(int row, bool expandable) {
    if (!isValidRow(row) || rowAt(row).expandable == expandable) {
        return;
    }
    if (!expandable) {
        // Collapsing first removes the children, which would otherwise stay below a row that can
        // no longer be collapsed through its expandable state.
        setRowExpanded(row, false);
    }
    // A slot of rowCollapsed may have taken the row.
    if (isValidRow(row)) {
        rowAt(row).expandable = expandable;
        emit rowChanged(row);
    }
}

bool RowModel::isRowExpanded(int row) const {
    return isValidRow(row) && rowAt(row).expanded;
}

void RowModel::setRowExpanded(int row, bool expanded) {
    if (!isValidRow(row)) {
        return;
    }
    Row &target = rowAt(row);
    if (expanded) {
        if (!target.expandable || target.expanded) {
            return;
        }
        target.expanded = true;
        emit rowChanged(row);
        // From here until the signal returns, addRow() inserts below this row: for row 4 at depth
        // 1 the record is row 4, insertion at 5, depth 2. Slots have to add the children during
        // the emission, as a queued one would run after the record is popped. An expansion started
        // inside a slot stacks its own record on top.
        mExpansions.push_back({row, row + 1, rowAt(row).depth + 1});
        // Pops the record even when a slot throws through the emission.
        struct Pop {
            std::vector<Expansion> &stack;
            ~Pop() { stack.pop_back(); }
        } pop{mExpansions};
        emit rowExpanded(row);
        return;
    }
    if (!target.expanded) {
        return;
    }
    // Cleared before the signals, so a slot that reads the row sees it collapsed. The children are
    // deleted rather than hidden, and the next expansion has to supply them again.
    target.expanded = false;
    emit rowChanged(row);
    // The page that is shown stays shown: losing the selected row here reports nothing.
    eraseRows(row + 1, subtreeEnd(row));
    emit rowCollapsed(row);
}

// ---- selection ----------------------------------------------------------------------------

void RowModel::setSelectionMode(SelectionMode mode) {
    mSelectionMode = mode;
    if (mode == SelectionMode::Single && mSelectedCount > 1) {
        // Of several selected rows the topmost is kept.
        selectOnly(selectedRowIndex());
        emit selectionChanged();
    }
}

int RowModel::selectedRowIndex() const {
    if (mSelectedCount == 0) {
        return -1;
    }
    // The first selected row is looked up only when asked for and then remembered, so a series of
    // toggles does not scan the rows each time.
    if (mFirstSelected < 0) {
        mFirstSelected = -1;
        for (int i = 0; i < rowCount(); ++i) {
            if (rowAt(i).selected) {
                mFirstSelected = i;
                break;
            }
        }
    }
    return mFirstSelected;
}

void RowModel::setSelectedRowIndex(int row) {
    // An invalid index such as -1 clears the selection but leaves the anchor and current row as
    // they were.
    const bool changed = isValidRow(row) ? selectOnlyChanged(row) : clearSelectionQuietly();
    if (isValidRow(row)) {
        mAnchor = mCurrent = row;
    }
    if (changed) {
        emit selectionChanged();
    }
}

bool RowModel::isRowSelected(int row) const {
    return isValidRow(row) && rowAt(row).selected;
}

void RowModel::setRowSelected(int row, bool selected) {
    if (!isValidRow(row) || rowAt(row).selected == selected) {
        return;
    }
    // Single mode goes through setSelectedRowIndex(), which deselects the previous row as well.
    if (selected && mSelectionMode == SelectionMode::Single) {
        setSelectedRowIndex(row);
        return;
    }
    rowAt(row).selected = selected;
    mSelectedCount += selected ? 1 : -1;
    mFirstSelected = mSelectedCount > 0 ? -2 : -1;
    if (selected) {
        mAnchor = mCurrent = row;
    }
    emit rowChanged(row);
    emit selectionChanged();
}

QList<int> RowModel::selectedRows() const {
    QList<int> rows;
    rows.reserve(mSelectedCount);
    // The scan stops once the known number of rows is found. The result is ascending, which the
    // announcer's comparison depends on.
    for (int i = 0; i < rowCount() && rows.size() < mSelectedCount; ++i) {
        if (rowAt(i).selected) {
            rows.append(i);
        }
    }
    return rows;
}

int RowModel::selectedRowCount() const {
    return mSelectedCount;
}

// Quiet means without selectionChanged, which the caller emits once its own change is complete;
// rowsChanged is still emitted. Answers false if nothing was selected.
bool RowModel::clearSelectionQuietly() {
    if (mSelectedCount == 0) {
        return false;
    }
    flushBatch();
    for (auto row = mRows.begin(); row != mRows.end() && mSelectedCount > 0; ++row) {
        if (row->selected) {
            row->selected = false;
            --mSelectedCount;
        }
    }
    mSelectedCount = 0;
    mFirstSelected = -1;
    emit rowsChanged();
    return true;
}

// Selects `row` alone; answers whether that changed anything.
bool RowModel::selectOnlyChanged(int row) {
    if (mSelectedCount == 1 && rowAt(row).selected) {
        return false;
    }
    selectOnly(row);
    return true;
}

// The row must be valid. It is marked after the clearing, which would otherwise deselect it too.
void RowModel::selectOnly(int row) {
    clearSelectionQuietly();
    rowAt(row).selected = true;
    mSelectedCount = 1;
    mFirstSelected = row;
    emit rowsChanged();
}

// Selects exactly the rows between the two ends, in either order, and deselects the others: from 6
// to 3 selects rows 3 to 6.
bool RowModel::selectRange(int from, int to) {
    const int first = std::min(from, to);
    const int last = std::max(from, to);
    bool changed = false;
    for (int i = 0; i < rowCount(); ++i) {
        const bool wanted = i >= first && i <= last;
        Row &row = rowAt(i);
        if (row.selected != wanted) {
            row.selected = wanted;
            changed = true;
        }
    }
    // The count comes from the ends alone, so both must be valid rows; moveCurrentTo() checks the
    // anchor and clamps the row, and selectAll() passes the first and last.
    mSelectedCount = last - first + 1;
    mFirstSelected = first;
    emit rowsChanged();
    return changed;
}

void RowModel::pressRow(int row, Qt::KeyboardModifiers modifiers) {
    if (!isValidRow(row)) {
        return;
    }
    const bool control = modifiers & Qt::ControlModifier;
    // Shift extends only from a valid anchor. It takes precedence over Control, so both together
    // select a range instead of toggling.
    const bool extending =
        mSelectionMode == SelectionMode::Multiple && (modifiers & Qt::ShiftModifier) && isValidRow(mAnchor);
    bool changed = false;
    if (mSelectionMode == SelectionMode::Single && control && mSelectionClearable && rowAt(row).selected) {
        changed = clearSelectionQuietly();
    } else if (mSelectionMode == SelectionMode::Multiple && control && !extending) {
        Row &pressed = rowAt(row);
        pressed.selected = !pressed.selected;
        mSelectedCount += pressed.selected ? 1 : -1;
        mFirstSelected = mSelectedCount > 0 ? -2 : -1;
        emit rowChanged(row);
        changed = true;
    } else {
        // As a key move: the range from the anchor with Shift, else the row alone.
        const bool pressedAgain = !extending && mSelectedCount == 1 && rowAt(row).selected;
        moveCurrentTo(row, modifiers);
        if (pressedAgain) {
            emit selectedRowPressed(row);
        }
        return;
    }
    // Set before selectionChanged so slots see the new position, and also when the press
    // deselected the row, which then still serves as anchor for a Shift press.
    mAnchor = row;
    mCurrent = row;
    if (changed) {
        emit selectionChanged();
    }
}

void RowModel::pressBelowRows() {
    if (mSelectionClearable && clearSelectionQuietly()) {
        emit selectionChanged();
    }
}

int RowModel::currentRow() const {
    // The stored current row counts only while it is selected; after it is toggled off, the
    // topmost selected row stands in, or -1 if there is none.
    return isRowSelected(mCurrent) ? mCurrent : selectedRowIndex();
}

void RowModel::moveCurrentTo(int row, Qt::KeyboardModifiers modifiers) {
    if (rowCount() == 0) {
        return;
    }
    // Targets past either end stop at the edge: in a list of 10 rows, -1 becomes 0 and 12 becomes
    // 9.
    row = std::clamp(row, 0, lastRowIndex());
    bool changed = false;
    if (mSelectionMode == SelectionMode::Multiple && (modifiers & Qt::ShiftModifier) && isValidRow(mAnchor)) {
        // The anchor stays put while extending, so ranges turn around it: from anchor 3, extending
        // to 7 and then to 5 leaves rows 3 to 5 selected.
        changed = selectRange(mAnchor, row);
    } else {
        changed = selectOnlyChanged(row);
        mAnchor = row;
    }
    mCurrent = row;
    if (changed) {
        emit selectionChanged();
    }
}

// Answers whether the mode allows selecting all rows, not whether anything changed: an empty or
// fully selected list in Multiple mode still gives true. The anchor and current row are kept.
bool RowModel::selectAll() {
    if (mSelectionMode != SelectionMode::Multiple) {
        return false;
    }
    if (rowCount() > 0 && selectRange(0, lastRowIndex())) {
        emit selectionChanged();
    }
    return true;
}

} // namespace platform
