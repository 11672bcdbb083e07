#pragma once

#include <QAccessibleWidget>

#include <unordered_map>

namespace platform {

class RowList;

// What assistive technology (and black-box tests through it) reads of a RowList: a list whose
// children are its rows, each named by its cell texts (or as the list's hooks name it), marked
// selected, focused or expanded, and described by its level where the rows nest. Rows are asked
// for by index and read live, so nothing is kept up to date while rows change.
class RowListAccessible : public QAccessibleWidget {
public:
    explicit RowListAccessible(RowList *list);
    ~RowListAccessible() override;

    // For QAccessible::installFactory.
    static QAccessibleInterface *create(const QString &className, QObject *object);
    // Drops the row items handed out so far, when every row has gone.
    void forgetRows();

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    // The current row while the list has the focus.
    QAccessibleInterface *focusChild() const override;
    QAccessibleInterface *childAt(int x, int y) const override;

private:
    RowList *list() const;

    mutable std::unordered_map<int, QAccessible::Id> mRowItems;
};

} // namespace platform
