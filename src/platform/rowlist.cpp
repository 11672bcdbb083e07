#include "platform/rowlist.h"

#include "platform/rowlistaccessible.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>
#include <iterator>
#include <utility>

namespace platform {

namespace {
constexpr int kTextGap = 4;
constexpr int kLeftMargin = 4; // before the chevron of a root row
} // namespace

bool RowListHooks::paintCellBackground(RowList &, QPainter &, int, int, QSize) {
    return false;
}
bool RowListHooks::paintCellText(RowList &, QPainter &, int, int, int, int, QSize) {
    return false;
}
bool RowListHooks::paintDisclosureWidget(RowList &, QPainter &, int, const QRect &) {
    return false;
}
bool RowListHooks::keyDown(RowList &, QKeyEvent &) {
    return false;
}
bool RowListHooks::keyUp(RowList &, QKeyEvent &) {
    return false;
}
bool RowListHooks::mouseDown(RowList &, QMouseEvent &) {
    return false;
}

RowList::RowList(QWidget *parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    // Rows and the area below them cover every pixel of the viewport.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    static const bool accessibilityInstalled = [] {
        QAccessible::installFactory(&RowListAccessible::create);
        return true;
    }();
    Q_UNUSED(accessibilityInstalled)
    connect(this, &RowList::selectionChanged, this, [this] {
        if (QAccessible::isActive()) {
            QAccessibleEvent event(this, QAccessible::SelectionWithin);
            QAccessible::updateAccessibility(&event);
        }
    });
    verticalScrollBar()->setSingleStep(1);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (mSettingScrollBar) {
            return;
        }
        mTop = value;
        viewport()->update();
    });
}

RowList::~RowList() = default;

const RowList::Row &RowList::rowAt(int index) const {
    if (!mBatch.empty() && index >= mBatchAt) {
        const int inBatch = index - mBatchAt;
        return inBatch < int(mBatch.size()) ? mBatch[size_t(inBatch)] : mRows[size_t(index) - mBatch.size()];
    }
    return mRows[size_t(index)];
}

RowList::Row &RowList::rowAt(int index) {
    return const_cast<Row &>(std::as_const(*this).rowAt(index));
}

void RowList::flushBatch() {
    if (mBatch.empty()) {
        return;
    }
    mRows.insert(mRows.begin() + mBatchAt, std::make_move_iterator(mBatch.begin()),
                 std::make_move_iterator(mBatch.end()));
    mBatch.clear();
    mBatchAt = -1;
}

// ---- layout -------------------------------------------------------------------------------

void RowList::setColumnCount(int columns) {
    mColumns = std::max(1, columns);
    viewport()->update();
}

int RowList::columnCount() const {
    return mColumns;
}

void RowList::setColumnWidths(const QList<int> &widths) {
    mColumnWidths = widths;
    viewport()->update();
}

std::vector<int> RowList::columnLefts() const {
    std::vector<int> lefts(size_t(mColumns) + 1, 0);
    const int total = viewport()->width();
    int fixed = 0;
    int shared = 0;
    for (int c = 0; c < mColumns; ++c) {
        const int given = mColumnWidths.value(c, -1);
        if (given >= 0) {
            fixed += given;
        } else {
            ++shared;
        }
    }
    const int rest = std::max(0, total - fixed);
    int sharedSoFar = 0;
    int x = 0;
    for (int c = 0; c < mColumns; ++c) {
        lefts[size_t(c)] = x;
        const int given = mColumnWidths.value(c, -1);
        if (given >= 0) {
            x += given;
        } else {
            x += rest * (sharedSoFar + 1) / shared - rest * sharedSoFar / shared;
            ++sharedSoFar;
        }
    }
    // The last column takes whatever the fixed widths leave over, so no pixel stays unpainted.
    lefts[size_t(mColumns)] = std::max(x, total);
    return lefts;
}

int RowList::columnWidth(int column) const {
    if (column < 0 || column >= mColumns) {
        return 0;
    }
    const std::vector<int> lefts = columnLefts();
    return lefts[size_t(column) + 1] - lefts[size_t(column)];
}

void RowList::setRowHeight(int height) {
    mRowHeight = std::max(1, height);
    mTop = std::clamp(mTop, 0, maximumScrollPosition());
    updateScrollRange();
    viewport()->update();
}

int RowList::rowHeight() const {
    return mRowHeight;
}

void RowList::setIndentation(int pixels) {
    mIndentation = std::max(0, pixels);
    viewport()->update();
}

int RowList::indentation() const {
    return mIndentation;
}

QRect RowList::disclosureBox(int row) const {
    if (!validRow(row) || !rowAt(row).expandable) {
        return {};
    }
    return QRect(kLeftMargin + rowAt(row).depth * mIndentation, (mRowHeight - mIndentation) / 2, mIndentation,
                 mIndentation);
}

int RowList::textX(int row, int column) const {
    if (column != 0) {
        return kTextGap;
    }
    const int depth = validRow(row) ? rowAt(row).depth : 0;
    return kLeftMargin + (depth + 1) * mIndentation + kTextGap;
}

int RowList::textBaseline() const {
    const QFontMetrics metrics = fontMetrics();
    return (mRowHeight - metrics.height()) / 2 + metrics.ascent();
}

// ---- rows ---------------------------------------------------------------------------------

int RowList::addRow(const QString &text) {
    return appendRow(QStringList{text});
}

int RowList::addRow(const QStringList &cells) {
    return appendRow(cells);
}

int RowList::addExpandableRow(const QString &text) {
    const int row = addRow(text);
    setRowExpandable(row, true);
    return row;
}

int RowList::appendRow(QStringList cells) {
    Row row;
    row.cells = std::move(cells);
    if (!mExpansions.empty() && mExpansions.back().row >= 0) {
        const Expansion &expansion = mExpansions.back();
        row.depth = expansion.depth;
        const int at = expansion.insertAt;
        insertRowAt(at, std::move(row));
        return at;
    }
    insertRowAt(rowCount(), std::move(row));
    return rowCount() - 1;
}

void RowList::insertRowAt(int index, Row row) {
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
        if (expansion.insertAt >= index) {
            ++expansion.insertAt;
        }
    }
    for (int *position : {&mAnchor, &mCurrent, &mFirstSelected}) {
        if (*position >= index) {
            ++*position;
        }
    }
    scheduleScrollRangeUpdate();
    if (index <= scrollPosition() + visibleRowCount()) {
        viewport()->update();
    }
}

bool RowList::eraseRows(int first, int last) {
    if (first >= last) {
        return false;
    }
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
            expansion.insertAt = first;
        }
    }
    shift(mAnchor);
    shift(mCurrent);
    mFirstSelected = mSelectedCount > 0 ? -2 : -1;
    mTop = std::clamp(mTop, 0, maximumScrollPosition());
    scheduleScrollRangeUpdate();
    viewport()->update();
    return removedSelected;
}

int RowList::subtreeEnd(int row) const {
    const int depth = rowAt(row).depth;
    int end = row + 1;
    while (end < rowCount() && rowAt(end).depth > depth) {
        ++end;
    }
    return end;
}

void RowList::removeRow(int row) {
    if (!validRow(row)) {
        return;
    }
    if (eraseRows(row, subtreeEnd(row))) {
        emit selectionChanged();
    }
}

void RowList::removeAllRows() {
    const bool hadSelection = mSelectedCount > 0;
    mRows.clear();
    mBatch.clear();
    mBatchAt = -1;
    for (Expansion &expansion : mExpansions) {
        expansion.row = -1;
        expansion.insertAt = 0;
    }
    mSelectedCount = 0;
    mFirstSelected = -1;
    mAnchor = -1;
    mCurrent = -1;
    mTop = 0;
    if (QAccessible::isActive()) {
        if (auto *accessible =
                dynamic_cast<RowListAccessible *>(QAccessible::queryAccessibleInterface(this))) {
            accessible->forgetRows();
        }
        mRangeUpdatePending = true; // reported by the update below
    }
    updateScrollRange();
    viewport()->update();
    if (hadSelection) {
        emit selectionChanged();
    }
}

int RowList::rowCount() const {
    return int(mRows.size() + mBatch.size());
}

QString RowList::cellText(int row, int column) const {
    return validRow(row) ? rowAt(row).cells.value(column) : QString();
}

void RowList::setCellText(int row, int column, const QString &text) {
    if (!validRow(row) || column < 0) {
        return;
    }
    QStringList &cells = rowAt(row).cells;
    while (cells.size() <= column) {
        cells.append(QString());
    }
    cells[column] = text;
    viewport()->update(rowRect(row));
}

QVariant RowList::rowTag(int row) const {
    return validRow(row) ? rowAt(row).tag : QVariant();
}

void RowList::setRowTag(int row, const QVariant &tag) {
    if (validRow(row)) {
        rowAt(row).tag = tag;
    }
}

QVariant RowList::cellTag(int row, int column) const {
    return validRow(row) ? rowAt(row).cellTags.value(column) : QVariant();
}

void RowList::setCellTag(int row, int column, const QVariant &tag) {
    if (!validRow(row) || column < 0) {
        return;
    }
    QList<QVariant> &tags = rowAt(row).cellTags;
    while (tags.size() <= column) {
        tags.append(QVariant());
    }
    tags[column] = tag;
}

int RowList::rowDepth(int row) const {
    return validRow(row) ? rowAt(row).depth : 0;
}

bool RowList::rowExpandable(int row) const {
    return validRow(row) && rowAt(row).expandable;
}

void RowList::setRowExpandable(int row, bool expandable) {
    if (!validRow(row) || rowAt(row).expandable == expandable) {
        return;
    }
    if (!expandable) {
        setRowExpanded(row, false);
    }
    if (validRow(row)) {
        rowAt(row).expandable = expandable;
        viewport()->update(rowRect(row));
    }
}

bool RowList::isRowExpanded(int row) const {
    return validRow(row) && rowAt(row).expanded;
}

void RowList::setRowExpanded(int row, bool expanded) {
    if (!validRow(row)) {
        return;
    }
    Row &target = rowAt(row);
    if (expanded) {
        if (!target.expandable || target.expanded) {
            return;
        }
        target.expanded = true;
        viewport()->update(rowRect(row));
        mExpansions.push_back({row, row + 1, target.depth + 1});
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
    target.expanded = false;
    viewport()->update(rowRect(row));
    // The page that is shown stays shown: losing the selected row here reports nothing.
    eraseRows(row + 1, subtreeEnd(row));
    emit rowCollapsed(row);
}

// ---- selection ----------------------------------------------------------------------------

void RowList::setSelectionMode(SelectionMode mode) {
    mSelectionMode = mode;
    if (mode == SelectionMode::Single && mSelectedCount > 1) {
        selectOnly(selectedRowIndex());
        emit selectionChanged();
    }
}

int RowList::selectedRowIndex() const {
    if (mSelectedCount == 0) {
        return -1;
    }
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

void RowList::setSelectedRowIndex(int row) {
    const bool changed = validRow(row) ? selectOnlyChanged(row) : clearSelectionQuietly();
    if (validRow(row)) {
        mAnchor = mCurrent = row;
    }
    if (changed) {
        emit selectionChanged();
    }
}

bool RowList::isRowSelected(int row) const {
    return validRow(row) && rowAt(row).selected;
}

void RowList::setRowSelected(int row, bool selected) {
    if (!validRow(row) || rowAt(row).selected == selected) {
        return;
    }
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
    viewport()->update(rowRect(row));
    emit selectionChanged();
}

QList<int> RowList::selectedRows() const {
    QList<int> rows;
    rows.reserve(mSelectedCount);
    for (int i = 0; i < rowCount() && rows.size() < mSelectedCount; ++i) {
        if (rowAt(i).selected) {
            rows.append(i);
        }
    }
    return rows;
}

int RowList::selectedRowCount() const {
    return mSelectedCount;
}

bool RowList::clearSelectionQuietly() {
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
    viewport()->update();
    return true;
}

// Selects `row` alone; answers whether that changed anything.
bool RowList::selectOnlyChanged(int row) {
    if (mSelectedCount == 1 && rowAt(row).selected) {
        return false;
    }
    selectOnly(row);
    return true;
}

void RowList::selectOnly(int row) {
    clearSelectionQuietly();
    rowAt(row).selected = true;
    mSelectedCount = 1;
    mFirstSelected = row;
    viewport()->update();
}

bool RowList::selectRange(int from, int to) {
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
    mSelectedCount = last - first + 1;
    mFirstSelected = first;
    viewport()->update();
    return changed;
}

void RowList::moveCurrentTo(int row, Qt::KeyboardModifiers modifiers) {
    row = std::clamp(row, 0, lastRowIndex());
    bool changed = false;
    if (mSelectionMode == SelectionMode::Multiple && (modifiers & Qt::ShiftModifier) && validRow(mAnchor)) {
        changed = selectRange(mAnchor, row);
    } else {
        changed = selectOnlyChanged(row);
        mAnchor = row;
    }
    mCurrent = row;
    ensureRowVisible(row);
    if (changed) {
        emit selectionChanged();
    }
}

// ---- scrolling and hit tests --------------------------------------------------------------

int RowList::fullyVisibleRowCount() const {
    return std::max(1, viewport()->height() / mRowHeight);
}

int RowList::maximumScrollPosition() const {
    return std::max(0, rowCount() - fullyVisibleRowCount());
}

int RowList::scrollPosition() const {
    return std::clamp(mTop, 0, maximumScrollPosition());
}

void RowList::setScrollPosition(int topRow) {
    mTop = std::clamp(topRow, 0, maximumScrollPosition());
    updateScrollRange();
    viewport()->update();
}

void RowList::ensureRowVisible(int row) {
    if (!validRow(row)) {
        return;
    }
    const int top = scrollPosition();
    if (row < top) {
        setScrollPosition(row);
    } else if (row >= top + fullyVisibleRowCount()) {
        setScrollPosition(row - fullyVisibleRowCount() + 1);
    }
}

int RowList::rowFromPoint(QPoint point) const {
    if (point.x() < 0 || point.y() < 0 || point.x() >= viewport()->width() ||
        point.y() >= viewport()->height()) {
        return -1;
    }
    const int row = scrollPosition() + point.y() / mRowHeight;
    return row < rowCount() ? row : -1;
}

int RowList::columnFromPoint(QPoint point) const {
    const std::vector<int> lefts = columnLefts();
    for (int c = 0; c < mColumns; ++c) {
        if (point.x() >= lefts[size_t(c)] && point.x() < lefts[size_t(c) + 1]) {
            return c;
        }
    }
    return -1;
}

QRect RowList::rowRect(int row) const {
    return QRect(0, (row - scrollPosition()) * mRowHeight, viewport()->width(), mRowHeight);
}

int RowList::visibleRowCount() const {
    return (viewport()->height() + mRowHeight - 1) / mRowHeight;
}

void RowList::setTextColor(const QColor &color) {
    mTextColor = color;
    viewport()->update();
}

void RowList::updateScrollRange() {
    if (mRangeUpdatePending && QAccessible::isActive()) {
        // Rows came or went since the last update: one notice for all of them.
        QAccessibleEvent event(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
    mRangeUpdatePending = false;
    QScrollBar *bar = verticalScrollBar();
    mSettingScrollBar = true;
    bar->setRange(0, maximumScrollPosition());
    bar->setPageStep(fullyVisibleRowCount());
    bar->setValue(scrollPosition());
    mSettingScrollBar = false;
}

// Filling many rows would otherwise relayout the scroll bar once per row.
void RowList::scheduleScrollRangeUpdate() {
    if (mRangeUpdatePending) {
        return;
    }
    mRangeUpdatePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (mRangeUpdatePending) {
                updateScrollRange();
            }
        },
        Qt::QueuedConnection);
}

// ---- painting -----------------------------------------------------------------------------

void RowList::paintEvent(QPaintEvent *event) {
    QPainter painter(viewport());
    const QRect area = event->rect();
    const int top = scrollPosition();
    const std::vector<int> lefts = columnLefts();
    const int firstSlot = std::max(0, area.top() / mRowHeight);
    const int lastSlot = area.bottom() / mRowHeight;
    for (int slot = firstSlot; slot <= lastSlot; ++slot) {
        const int row = top + slot;
        const int y = slot * mRowHeight;
        for (int c = 0; c < mColumns; ++c) {
            const int left = lefts[size_t(c)];
            const int right = lefts[size_t(c) + 1];
            if (right <= area.left() || left > area.right() || right <= left) {
                continue;
            }
            if (row < rowCount()) {
                paintCell(painter, row, c, left, y, right - left);
            } else {
                mFillerRow = row;
                paintFillerCell(painter, c, left, y, right - left);
                mFillerRow = -1;
            }
        }
    }
}

void RowList::paintCell(QPainter &painter, int row, int column, int left, int top, int width) {
    const Row &shown = rowAt(row);
    const QSize cell(width, mRowHeight);
    const QRect cellRect(QPoint(0, 0), cell);
    painter.save();
    painter.translate(left, top);
    painter.setClipRect(cellRect);

    painter.save();
    if (!(mHooks && mHooks->paintCellBackground(*this, painter, row, column, cell))) {
        painter.fillRect(cellRect, shown.selected ? palette().highlight() : palette().base());
    }
    painter.restore();

    if (column == 0 && shown.expandable) {
        const QRect box = disclosureBox(row);
        painter.save();
        if (!(mHooks && mHooks->paintDisclosureWidget(*this, painter, row, box))) {
            paintDefaultDisclosure(painter, row, box);
        }
        painter.restore();
    }

    const int x = textX(row, column);
    const int y = textBaseline();
    if (!(mHooks && mHooks->paintCellText(*this, painter, row, column, x, y, cell))) {
        const QColor color = shown.selected         ? palette().color(QPalette::HighlightedText)
                             : mTextColor.isValid() ? mTextColor
                                                    : palette().color(QPalette::Text);
        painter.setPen(color);
        const QString text = shown.cells.value(column);
        if (!text.isEmpty()) {
            painter.drawText(x, y, fontMetrics().elidedText(text, Qt::ElideRight, width - x - kTextGap));
        }
    }
    painter.restore();
}

void RowList::paintFillerCell(QPainter &painter, int column, int left, int top, int width) {
    const QSize cell(width, mRowHeight);
    painter.save();
    painter.translate(left, top);
    painter.setClipRect(QRect(QPoint(0, 0), cell));
    if (!(mHooks && mHooks->paintCellBackground(*this, painter, -1, column, cell))) {
        painter.fillRect(QRect(QPoint(0, 0), cell), palette().base());
    }
    painter.restore();
}

void RowList::paintDefaultDisclosure(QPainter &painter, int row, const QRect &box) {
    const bool selected = rowAt(row).selected;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text), 1.5));
    const QRectF r =
        QRectF(box).adjusted(box.width() * 0.3, box.height() * 0.3, -box.width() * 0.3, -box.height() * 0.3);
    QPainterPath chevron;
    if (rowAt(row).expanded) {
        chevron.moveTo(r.left(), r.top() + r.height() * 0.25);
        chevron.lineTo(r.center().x(), r.bottom() - r.height() * 0.25);
        chevron.lineTo(r.right(), r.top() + r.height() * 0.25);
    } else {
        chevron.moveTo(r.left() + r.width() * 0.25, r.top());
        chevron.lineTo(r.right() - r.width() * 0.25, r.center().y());
        chevron.lineTo(r.left() + r.width() * 0.25, r.bottom());
    }
    painter.drawPath(chevron);
}

// ---- input --------------------------------------------------------------------------------

std::optional<int> RowList::rowOfPress(QMouseEvent &event) {
    event.accept();
    if (mHooks && mHooks->mouseDown(*this, event)) {
        return std::nullopt;
    }
    if (event.button() != Qt::LeftButton) {
        return std::nullopt;
    }
    const QPoint point = event.position().toPoint();
    const int row = rowFromPoint(point);
    if (row < 0) {
        return -1;
    }
    const QRect box = disclosureBox(row);
    if (!box.isEmpty() && point.x() >= box.left() && point.x() <= box.right()) {
        // A press on the chevron toggles its row, and so does the second press of a double press.
        setRowExpanded(row, !isRowExpanded(row));
        return std::nullopt;
    }
    return row;
}

void RowList::mousePressEvent(QMouseEvent *event) {
    setFocus(Qt::MouseFocusReason);
    const std::optional<int> pressed = rowOfPress(*event);
    if (!pressed) {
        return;
    }
    const int row = *pressed;
    if (row < 0) {
        if (mSelectionClearable && clearSelectionQuietly()) {
            emit selectionChanged();
        }
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    bool changed = false;
    if (mSelectionMode == SelectionMode::Single && (modifiers & Qt::ControlModifier) && mSelectionClearable &&
        rowAt(row).selected) {
        changed = clearSelectionQuietly();
        mAnchor = row;
    } else if (mSelectionMode == SelectionMode::Multiple && (modifiers & Qt::ShiftModifier) &&
               validRow(mAnchor)) {
        changed = selectRange(mAnchor, row);
    } else if (mSelectionMode == SelectionMode::Multiple && (modifiers & Qt::ControlModifier)) {
        Row &clicked = rowAt(row);
        clicked.selected = !clicked.selected;
        mSelectedCount += clicked.selected ? 1 : -1;
        mFirstSelected = mSelectedCount > 0 ? -2 : -1;
        mAnchor = row;
        viewport()->update(rowRect(row));
        changed = true;
    } else {
        changed = selectOnlyChanged(row);
        mAnchor = row;
    }
    mCurrent = row;
    if (changed) {
        emit selectionChanged();
    }
}

void RowList::mouseDoubleClickEvent(QMouseEvent *event) {
    const std::optional<int> row = rowOfPress(*event);
    if (row && *row >= 0) {
        emit rowDoublePressed(*row);
    }
}

void RowList::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
}

void RowList::keyPressEvent(QKeyEvent *event) {
    if ((mHooks && mHooks->keyDown(*this, *event)) || handleKey(*event)) {
        event->accept();
        return;
    }
    event->ignore();
}

void RowList::keyReleaseEvent(QKeyEvent *event) {
    if (mHooks && mHooks->keyUp(*this, *event)) {
        event->accept();
        return;
    }
    QAbstractScrollArea::keyReleaseEvent(event);
}

bool RowList::handleKey(QKeyEvent &event) {
    if (rowCount() == 0) {
        return false;
    }
    const int current = isRowSelected(mCurrent) ? mCurrent : selectedRowIndex();
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const int page = std::max(1, fullyVisibleRowCount() - 1);
    switch (event.key()) {
    case Qt::Key_Up:
        if (current > 0) {
            moveCurrentTo(current - 1, modifiers);
        } else if (current < 0) {
            moveCurrentTo(0, modifiers);
        }
        return true;
    case Qt::Key_Down:
        if (current < lastRowIndex()) {
            moveCurrentTo(current < 0 ? 0 : current + 1, modifiers);
        }
        return true;
    case Qt::Key_PageUp:
        moveCurrentTo(current < 0 ? 0 : current - page, modifiers);
        return true;
    case Qt::Key_PageDown:
        moveCurrentTo(current < 0 ? 0 : current + page, modifiers);
        return true;
    case Qt::Key_Home:
        moveCurrentTo(0, modifiers);
        return true;
    case Qt::Key_End:
        moveCurrentTo(lastRowIndex(), modifiers);
        return true;
    case Qt::Key_Left:
        if (current < 0) {
            return false;
        }
        if (isRowExpanded(current)) {
            setRowExpanded(current, false);
        } else {
            const int depth = rowDepth(current);
            for (int parent = current - 1; parent >= 0 && depth > 0; --parent) {
                if (rowDepth(parent) < depth) {
                    moveCurrentTo(parent, Qt::NoModifier);
                    break;
                }
            }
        }
        return true;
    case Qt::Key_Right:
        if (current < 0 || !rowExpandable(current) || isRowExpanded(current)) {
            return false;
        }
        setRowExpanded(current, true);
        return true;
    case Qt::Key_Space:
        if (current < 0 || !rowExpandable(current)) {
            return false;
        }
        setRowExpanded(current, !isRowExpanded(current));
        return true;
    case Qt::Key_A:
        if (mSelectionMode == SelectionMode::Multiple && (modifiers & Qt::ControlModifier)) {
            if (selectRange(0, lastRowIndex())) {
                emit selectionChanged();
            }
            return true;
        }
        return false;
    default:
        return false;
    }
}

void RowList::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    mTop = std::clamp(mTop, 0, maximumScrollPosition());
    updateScrollRange();
}

bool RowList::viewportEvent(QEvent *event) {
    // A wheel step right after filling must see the new scroll range.
    if (event->type() == QEvent::Wheel && mRangeUpdatePending) {
        updateScrollRange();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace platform
