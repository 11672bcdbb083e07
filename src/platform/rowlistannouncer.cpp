/*
 * Turns the row model's signals and the list's focus events into accessibility events that name
 * the list and a child index. Selection changes are found by comparing the current selection with
 * the one remembered from last time, so the remembered indices must follow row insertions and
 * removals between two comparisons. The focused row is remembered in the same way, to keep it from
 * being announced twice. While accessibility is inactive no events are sent, and the next
 * selection change after that only sets a new starting point.
 */
#include "platform/rowlistannouncer.h"

#include "platform/rowlist.h"

#include <QEvent>

#include <algorithm>
#include <iterator>

namespace platform {

namespace {
// A change of more rows than this (a range, select all) is told as a change within the list only.
constexpr size_t kMostRowsAnnounced = 32;
} // namespace

RowListAnnouncer::RowListAnnouncer(RowList &list) : QObject(&list), mList(list) {
    RowModel &model = list.model();
    connect(&model, &RowModel::selectionChanged, this, &RowListAnnouncer::handleSelectionChanged);
    connect(&model, &RowModel::rowInserted, this, &RowListAnnouncer::handleRowInserted);
    connect(&model, &RowModel::rowsRemoved, this, &RowListAnnouncer::handleRowsRemoved);
    connect(&model, &RowModel::rowsReset, this, &RowListAnnouncer::handleRowsReset);
    // setRowExpandable() in the model emits rowChanged, so a row that becomes expandable is
    // noticed here. The flag is only raised, so a change to a plain row cannot lower it.
    connect(&model, &RowModel::rowChanged, this,
            [this](int row) { mRowsNest = mRowsNest || mList.rowExpandable(row); });
    QAccessible::State expansion;
    // A state change event carries the bits that changed, not their new values. Expanding and
    // collapsing each flip both bits, so one mask serves both signals.
    expansion.expanded = true;
    expansion.collapsed = true;
    connect(&model, &RowModel::rowExpanded, this,
            [this, expansion](int row) { announceState(row, expansion); });
    connect(&model, &RowModel::rowCollapsed, this,
            [this, expansion](int row) { announceState(row, expansion); });
    list.installEventFilter(this);
}

bool RowListAnnouncer::eventFilter(QObject *watched, QEvent *event) {
    if (watched == &mList) {
        if (event->type() == QEvent::FocusIn) {
            // Qt announces the list itself once the focus has moved; its current row comes after.
            QMetaObject::invokeMethod(this, &RowListAnnouncer::announceFocus, Qt::QueuedConnection);
        } else if (event->type() == QEvent::FocusOut) {
            // Forgetting the row lets announceFocus() report it again when the focus comes back to
            // the same row.
            mFocused = -1;
        }
    }
    return QObject::eventFilter(watched, event);
}

void RowListAnnouncer::handleSelectionChanged() {
    if (!QAccessible::isActive()) {
        // Nobody listens: keep no rows to shift while the list fills.
        mSelected.clear();
        // Without this, the first change heard later would be compared with an empty list and
        // report long-selected rows as new.
        mSelectionKnown = false;
        return;
    }
    QAccessibleEvent within(&mList, QAccessible::SelectionWithin);
    QAccessible::updateAccessibility(&within);
    const QList<int> selected = mList.selectedRows();
    std::vector<int> now(selected.begin(), selected.end());
    if (mSelectionKnown) {
        std::vector<int> changed;
        // Both inputs must be ascending. Moving the selection from row 2 to row 5 compares {2}
        // with {5} and yields {2, 5}: one row to report as removed, one as added.
        std::set_symmetric_difference(mSelected.begin(), mSelected.end(), now.begin(), now.end(),
                                      std::back_inserter(changed));
        if (changed.size() <= kMostRowsAnnounced) {
            for (const int row : changed) {
                announceSelection(row);
            }
        }
    }
    mSelected = std::move(now);
    mSelectionKnown = true;
    announceFocus();
}

void RowListAnnouncer::handleRowInserted(int row) {
    mRowsNest = mRowsNest || mList.rowDepth(row) > 0;
    for (int &known : mSelected) {
        // Inserting at row 3 moves a remembered 3 to 4 and leaves 2 alone. Skipping this would
        // make the next comparison report rows whose selection never changed.
        known += known >= row ? 1 : 0;
    }
    mFocused += mFocused >= row ? 1 : 0;
}

void RowListAnnouncer::handleRowsRemoved(int first, int count) {
    const auto shifted = [first, count](int known) {
        // Removing 3 rows from row 2 keeps 1, turns 3 into -1 because that row is gone, and moves
        // 6 to 3.
        return known < first ? known : known >= first + count ? known - count : -1;
    };
    std::vector<int> kept;
    for (const int known : mSelected) {
        if (shifted(known) >= 0) {
            kept.push_back(shifted(known));
        }
    }
    mSelected = std::move(kept);
    mFocused = mFocused < 0 ? -1 : shifted(mFocused);
}

void RowListAnnouncer::handleRowsReset() {
    // The model emits rowsReset before selectionChanged, so with this cleared first the comparison
    // that follows does not report rows that no longer exist.
    mSelected.clear();
    mFocused = -1;
    mRowsNest = false;
}

void RowListAnnouncer::announceState(int row, QAccessible::State changed) {
    if (!QAccessible::isActive() || row < 0 || row >= mList.rowCount()) {
        return;
    }
    QAccessibleStateChangeEvent event(&mList, changed);
    event.setChild(row);
    QAccessible::updateAccessibility(&event);
}

void RowListAnnouncer::announceSelection(int row) {
    // announceState() checks the range for its own event only; the second event below needs the
    // check here.
    if (row >= mList.rowCount()) {
        return;
    }
    QAccessible::State selection;
    selection.selected = true;
    announceState(row, selection);
    // Qt's AT-SPI bridge passes on no change of the selected state, only these, as that change.
    QAccessibleEvent event(&mList, mList.isRowSelected(row) ? QAccessible::SelectionAdd
                                                            : QAccessible::SelectionRemove);
    event.setChild(row);
    QAccessible::updateAccessibility(&event);
}

void RowListAnnouncer::announceFocus() {
    const int current = mList.model().currentRow();
    // Both a queued call after FocusIn and a selection change lead here, so the conditions are
    // tested at the time of the call, and whichever comes second finds the row already announced.
    if (!QAccessible::isActive() || !mList.hasFocus() || current < 0 || current == mFocused) {
        return;
    }
    mFocused = current;
    QAccessibleEvent event(&mList, QAccessible::Focus);
    event.setChild(current);
    QAccessible::updateAccessibility(&event);
}

} // namespace platform
