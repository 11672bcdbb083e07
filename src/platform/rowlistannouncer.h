#pragma once

#include <QAccessible>
#include <QObject>

#include <vector>

namespace platform {

class RowList;

// Tells assistive technology what happens to the rows of a RowList, as Qt's own item views do:
// the row that takes the focus, the rows that become selected or unselected, and the rows that
// expand or collapse. It also notes whether the list's rows nest, for the levels they report.
class RowListAnnouncer : public QObject {
    Q_OBJECT
public:
    // A child of the list.
    explicit RowListAnnouncer(RowList &list);

    // Whether the list has held a row that expands or lies below another since it last emptied.
    bool rowsNest() const { return mRowsNest; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void handleSelectionChanged();
    void handleRowInserted(int row);
    void handleRowsRemoved(int first, int count);
    void handleRowsReset();
    void announceState(int row, QAccessible::State changed);
    void announceSelection(int row);
    // The current row, when the list has the focus and that row has not been announced yet.
    void announceFocus();

    RowList &mList;
    // The selected rows as last announced, ascending; unknown after a change while assistive
    // technology did not listen.
    std::vector<int> mSelected;
    bool mSelectionKnown = true;
    int mFocused = -1; // the row last announced as focused, while the list keeps the focus
    bool mRowsNest = false;
};

} // namespace platform
