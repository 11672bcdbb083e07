/*
 * Presents a row list to Qt's accessibility framework as a list with one child item per row.
 * create() makes the interface for the list; child() makes a row item on first request, registers
 * it with Qt and keeps its id, so a later request for that index finds the same item. An item
 * stores the list and an index but no row data, so after rows shift it speaks for whatever row now
 * sits at its index. forgetRows() gives the items back, at the latest when the list's interface is
 * destroyed.
 */
#include "platform/rowlistaccessible.h"

#include "platform/rowlist.h"

#include <QPointer>

namespace platform {

namespace {

// One row, by its index; everything it reports is read from the list when asked.
class RowItemAccessible : public QAccessibleInterface {
public:
    RowItemAccessible(RowList *list, int row) : mList(list), mRow(row) {}

    int row() const { return mRow; }

    // An item can outlast its row: with 5 rows left, the item for row 7 is invalid, and it becomes
    // valid again once the list holds 8. The QPointer turns null when the list is destroyed, hence
    // the test on it first.
    bool isValid() const override { return mList && mRow < mList->rowCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return mList ? mList->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(mList); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    void setText(QAccessible::Text, const QString &) override {}

    QString text(QAccessible::Text which) const override {
        if (!isValid()) {
            return {};
        }
        if (which == QAccessible::Description) {
            // Qt 6.4 hands a screen reader no level of its own, so the row says it.
            return mList->rowsNest() ? QStringLiteral("Level %1").arg(mList->rowDepth(mRow) + 1) : QString();
        }
        if (which != QAccessible::Name) {
            return {};
        }
        QString named;
        // A hook that returns true decides the name, even an empty one. Otherwise the non-empty
        // cells are joined, so the cells "a", "" and "b" read as "a b".
        if (RowListHooks *hooks = mList->hooks(); hooks && hooks->accessibleRowName(*mList, mRow, named)) {
            return named;
        }
        QStringList cells;
        for (int column = 0; column < mList->columnCount(); ++column) {
            const QString cell = mList->cellText(mRow, column);
            if (!cell.isEmpty()) {
                cells << cell;
            }
        }
        return cells.join(QLatin1Char(' '));
    }

    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        const QRect row = mList->rowRect(mRow);
        // The row's rectangle is relative to the viewport, while accessibility clients expect
        // screen coordinates; childAt() maps the other way.
        return QRect(mList->viewport()->mapToGlobal(row.topLeft()), row.size());
    }

    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.selected = mList->isRowSelected(mRow);
        state.focusable = true;
        state.focused = mList->hasFocus() && mRow == mList->model().currentRow();
        state.expandable = mList->rowExpandable(mRow);
        state.expanded = state.expandable && mList->isRowExpanded(mRow);
        // A row that cannot expand reports neither expanded nor collapsed.
        state.collapsed = state.expandable && !state.expanded;
        const int top = mList->scrollPosition();
        // With the top at 10 and 5 visible rows, rows 10 to 14 count as on screen and row 15 as
        // offscreen.
        state.offscreen = mRow < top || mRow >= top + mList->visibleRowCount();
        return state;
    }

private:
    QPointer<RowList> mList;
    int mRow;
};

} // namespace

RowListAccessible::RowListAccessible(RowList *list) : QAccessibleWidget(list, QAccessible::List) {}

RowListAccessible::~RowListAccessible() {
    forgetRows();
}

QAccessibleInterface *RowListAccessible::create(const QString &, QObject *object) {
    auto *list = qobject_cast<RowList *>(object);
    // Null tells Qt that this factory does not handle the object, so it can try another.
    return list ? new RowListAccessible(list) : nullptr;
}

RowList *RowListAccessible::list() const {
    return static_cast<RowList *>(widget());
}

void RowListAccessible::forgetRows() {
    for (const auto &[row, id] : mRowItems) {
        // Registration in child() gave the items to Qt, so they are deleted through their ids,
        // which also takes them out of its registry.
        QAccessible::deleteAccessibleInterface(id);
    }
    mRowItems.clear();
}

int RowListAccessible::childCount() const {
    return list()->rowCount();
}

QAccessibleInterface *RowListAccessible::child(int index) const {
    if (index < 0 || index >= list()->rowCount()) {
        return nullptr;
    }
    const auto known = mRowItems.find(index);
    if (known != mRowItems.end()) {
        return QAccessible::accessibleInterface(known->second);
    }
    auto *item = new RowItemAccessible(list(), index);
    mRowItems.emplace(index, QAccessible::registerAccessibleInterface(item));
    return item;
}

int RowListAccessible::indexOfChild(const QAccessibleInterface *child) const {
    const auto *item = dynamic_cast<const RowItemAccessible *>(child);
    // A stale item answers -1 rather than an index past the end. The parent test rejects items of
    // another list, and comparing pointers works because Qt keeps one interface per object.
    return item && item->isValid() && item->parent() == this ? item->row() : -1;
}

QAccessibleInterface *RowListAccessible::focusChild() const {
    const int current = list()->model().currentRow();
    return list()->hasFocus() && current >= 0 ? child(current) : nullptr;
}

QAccessibleInterface *RowListAccessible::childAt(int x, int y) const {
    const QPoint inViewport = list()->viewport()->mapFromGlobal(QPoint(x, y));
    const int row = list()->rowFromPoint(inViewport);
    return row < 0 ? nullptr : child(row);
}

} // namespace platform
