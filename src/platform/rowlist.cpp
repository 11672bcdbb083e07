/*
 * Paints a scrolling list of equally tall rows and turns mouse and key input into calls on the row
 * model. The model's signals lead back here, where they repaint, adjust the scroll position or are
 * passed on as the list's own. The shared state is the top row, mTop, which painting and hit tests
 * read through scrollPosition(). Row changes mark the scroll bar as out of date, and one queued
 * call then brings it up to date for a whole batch. Painting and input offer the work to the
 * owner's hooks first and fall back to the defaults here when a hook answers false.
 */
#include "platform/rowlist.h"

#include "platform/rowlistaccessible.h"
#include "platform/rowlistannouncer.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>

namespace platform {

namespace {
// Used on both sides of a text: before its start, and as the margin kept free at the cell's right
// edge when the text is elided.
constexpr int kTextGap = 4;
constexpr int kLeftMargin = 4; // before the chevron of a root row
} // namespace

// The base hooks all answer false, so an owner overrides just those it needs, and a hook left
// alone has the same effect as having no hooks set.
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
bool RowListHooks::accessibleRowName(RowList &, int, QString &) {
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
        // The initialiser of a function-local static runs once per process, so the factory is
        // installed with the first list and not again for later ones.
        QAccessible::installFactory(&RowListAccessible::create);
        return true;
    }();
    Q_UNUSED(accessibilityInstalled)
    mAnnouncer = new RowListAnnouncer(*this);
    // The model raises these before its events, so the owner's slots find the view up to date.
    connect(&mModel, &RowModel::rowInserted, this, &RowList::handleRowInserted);
    connect(&mModel, &RowModel::rowsRemoved, this, &RowList::handleRowsRemoved);
    connect(&mModel, &RowModel::rowsReset, this, &RowList::handleRowsReset);
    connect(&mModel, &RowModel::rowChanged, this, [this](int row) { viewport()->update(rowRect(row)); });
    connect(&mModel, &RowModel::rowsChanged, this, [this] { viewport()->update(); });
    connect(&mModel, &RowModel::rowExpanded, this, &RowList::rowExpanded);
    connect(&mModel, &RowModel::rowCollapsed, this, &RowList::rowCollapsed);
    connect(&mModel, &RowModel::selectionChanged, this, &RowList::selectionChanged);
    connect(&mModel, &RowModel::selectedRowPressed, this, &RowList::selectedRowPressed);
    // The scroll bar counts in rows, not pixels: its value is the index of the top row.
    verticalScrollBar()->setSingleStep(1);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Changes that updateScrollRange() makes itself are skipped; what remains is scrolling
        // through the bar, whose value becomes the new top row.
        if (mSettingScrollBar) {
            return;
        }
        mTop = value;
        viewport()->update();
    });
}

RowList::~RowList() = default;

bool RowList::rowsNest() const {
    return mAnnouncer->rowsNest();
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

// Gives the left edge of each column plus one closing entry, so column c spans lefts[c] up to but
// not including lefts[c + 1]. A column without an entry in mColumnWidths counts as -1 and shares
// the rest. Fixed widths wider than the viewport leave a rest of 0, which makes the sharing
// columns empty.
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
            // Taking the difference of two rounded-down running totals spreads the remainder
            // without losing pixels: a rest of 100 over 3 columns gives 33, 33 and 34. The divisor
            // cannot be 0 here, since this column was itself counted in the first loop.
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
    // The height is a divisor in the hit tests, painting and scroll arithmetic, so it must stay at
    // least 1. It is set before mTop is clamped because the highest scroll position depends on it.
    mRowHeight = std::max(1, height);
    mTop = std::clamp(mTop, 0, maximumScrollPosition());
    updateScrollRange();
    viewport()->update();
}

int RowList::rowHeight() const {
    return mRowHeight;
}

void RowList::setIndentation(int pixels) {
    // With 0 the chevron box is empty, and rowOfPress() then finds no chevron to press; rows can
    // still be toggled with the keys.
    mIndentation = std::max(0, pixels);
    viewport()->update();
}

int RowList::indentation() const {
    return mIndentation;
}

QRect RowList::disclosureBox(int row) const {
    if (!rowExpandable(row)) {
        return {};
    }
    // Centred vertically in the row. With a row height of 22 and an indentation of 16, a row at
    // depth 2 gets its box at x = 4 + 2 * 16 = 36, y = 3, 16 pixels wide and tall.
    return QRect(kLeftMargin + rowDepth(row) * mIndentation, (mRowHeight - mIndentation) / 2, mIndentation,
                 mIndentation);
}

int RowList::textX(int row, int column) const {
    if (column != 0) {
        return kTextGap;
    }
    const int depth = rowDepth(row);
    // One indentation step more than the depth keeps the chevron's place free even on rows that
    // have none, so texts of the same depth line up. At depth 0 with an indentation of 16 the text
    // starts at 4 + 16 + 4 = 24.
    return kLeftMargin + (depth + 1) * mIndentation + kTextGap;
}

int RowList::textBaseline() const {
    const QFontMetrics metrics = fontMetrics();
    // Centres the font's full height in the row, then goes down by the ascent: a row height of 22
    // with a font height of 16 and an ascent of 12 gives 3 + 12 = 15.
    return (mRowHeight - metrics.height()) / 2 + metrics.ascent();
}

// ---- following the rows -------------------------------------------------------------------

void RowList::handleRowInserted(int row) {
    scheduleScrollRangeUpdate();
    // A row inserted below the visible part changes no pixel, so filling a long list does not ask
    // for a repaint per row. A row inserted above the top does need one: mTop stays as it is and
    // the rows on screen move down by one.
    if (row <= scrollPosition() + visibleRowCount()) {
        viewport()->update();
    }
}

void RowList::handleRowsRemoved() {
    mTop = std::clamp(mTop, 0, maximumScrollPosition());
    scheduleScrollRangeUpdate();
    viewport()->update();
}

void RowList::handleRowsReset() {
    mTop = 0;
    if (QAccessible::isActive()) {
        if (auto *accessible =
                dynamic_cast<RowListAccessible *>(QAccessible::queryAccessibleInterface(this))) {
            accessible->forgetRows();
        }
        // Set by hand because a reset does not go through scheduleScrollRangeUpdate(); without it
        // updateScrollRange() would send no reorder notice.
        mRangeUpdatePending = true; // reported by the update below
    }
    updateScrollRange();
    viewport()->update();
}

// ---- scrolling and hit tests --------------------------------------------------------------

int RowList::fullyVisibleRowCount() const {
    // Counts whole rows, but at least 1, so that a viewport shorter than one row can still be
    // scrolled to the last row. A height of 100 with rows of 22 gives 4, where visibleRowCount()
    // gives 5.
    return std::max(1, viewport()->height() / mRowHeight);
}

int RowList::maximumScrollPosition() const {
    return std::max(0, rowCount() - fullyVisibleRowCount());
}

int RowList::scrollPosition() const {
    // Clamped on reading as well, so the result fits the present rows even if they have changed
    // and mTop has not been adjusted yet.
    return std::clamp(mTop, 0, maximumScrollPosition());
}

void RowList::setScrollPosition(int topRow) {
    mTop = std::clamp(topRow, 0, maximumScrollPosition());
    updateScrollRange();
    viewport()->update();
}

void RowList::ensureRowVisible(int row) {
    if (!mModel.isValidRow(row)) {
        return;
    }
    const int top = scrollPosition();
    if (row < top) {
        setScrollPosition(row);
    } else if (row >= top + fullyVisibleRowCount()) {
        // Puts the row at the bottom: with 4 full rows showing from row 0, asking for row 6
        // scrolls to 6 - 4 + 1 = 3, which shows rows 3 to 6.
        setScrollPosition(row - fullyVisibleRowCount() + 1);
    }
}

int RowList::rowFromPoint(QPoint point) const {
    // The test for negative values has to come before the division, which rounds towards zero: y =
    // -5 would otherwise land on the top row.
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
    // Rounds up, so that a row cut off at the bottom edge is counted.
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
    // setRange() may pull the bar's old value into the new range and report it at once. Say the
    // bar is at 20, mTop at 3 and the new maximum is 6: unguarded, the slot would store 6 in mTop
    // and the wanted position 3 would be lost before setValue() reads it.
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
            // Another path, such as setScrollPosition() or a wheel event, may have done the update
            // since this call was queued; the cleared flag then makes it do nothing.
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
    // Slots are row-high strips counted from the viewport's top, and just those touching the dirty
    // area are painted: y from 30 to 70 with rows of 22 covers slots 1 to 3.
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
                // The hook is given row -1 for filler cells, so the index is published through
                // fillerRowIndex() for the length of this call. With 3 rows and the list at the
                // top, slot 5 reports 5.
                mFillerRow = row;
                paintFillerCell(painter, c, left, y, right - left);
                mFillerRow = -1;
            }
        }
    }
}

void RowList::paintCell(QPainter &painter, int row, int column, int left, int top, int width) {
    const bool selected = isRowSelected(row);
    const QSize cell(width, mRowHeight);
    const QRect cellRect(QPoint(0, 0), cell);
    // The outer save and restore confine the cell's translation and clip; the inner pairs keep
    // what one hook changes on the painter from reaching the next step.
    painter.save();
    painter.translate(left, top);
    painter.setClipRect(cellRect);

    painter.save();
    // A hook that answers true must fill the entire cell: the viewport is marked opaque and
    // nothing is erased beforehand, so a gap would keep old pixels.
    if (!(mHooks && mHooks->paintCellBackground(*this, painter, row, column, cell))) {
        painter.fillRect(cellRect, selected ? palette().highlight() : palette().base());
    }
    painter.restore();

    if (column == 0 && rowExpandable(row)) {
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
        const QColor color = selected               ? palette().color(QPalette::HighlightedText)
                             : mTextColor.isValid() ? mTextColor
                                                    : palette().color(QPalette::Text);
        painter.setPen(color);
        const QString text = cellText(row, column);
        if (!text.isEmpty()) {
            // The room for the text is the cell less its start and the right margin: a cell 100
            // wide with x = 24 leaves 72 pixels before the text is elided.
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
    const bool selected = isRowSelected(row);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text), 1.5));
    // Insets the box by 30 percent on each side, so a 16 pixel box leaves a square of 6.4 for the
    // chevron. It points down for an expanded row and right for a collapsed one. The pen and
    // render hint set here are undone by the restore in paintCell().
    const QRectF r =
        QRectF(box).adjusted(box.width() * 0.3, box.height() * 0.3, -box.width() * 0.3, -box.height() * 0.3);
    QPainterPath chevron;
    if (isRowExpanded(row)) {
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
    // Accepted whatever follows, so a press does not travel on to the parent widget.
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
    // Only x is compared, so the full height of the row within the chevron's columns of pixels
    // toggles it. The box is in cell coordinates, which match the viewport's here because column 0
    // starts at x = 0.
    if (!box.isEmpty() && point.x() >= box.left() && point.x() <= box.right()) {
        // A press on the chevron toggles its row, and so does the second press of a double press.
        setRowExpanded(row, !isRowExpanded(row));
        return std::nullopt;
    }
    return row;
}

void RowList::mousePressEvent(QMouseEvent *event) {
    setFocus(Qt::MouseFocusReason);
    // No value and -1 mean different things: the first is a press already used up, the second a
    // left press below the rows, which the model still has to hear of.
    const std::optional<int> pressed = rowOfPress(*event);
    if (!pressed) {
        return;
    }
    if (*pressed < 0) {
        mModel.pressBelowRows();
    } else {
        mModel.pressRow(*pressed, event->modifiers());
    }
}

void RowList::mouseDoubleClickEvent(QMouseEvent *event) {
    // Qt sends this event in place of the second press, so the model sees one press for a double
    // press and its selection rules do not run twice. A double press below the rows has no effect
    // beyond the hook.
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
    // An ignored key goes on to the parent widget. The base class is not called, so the scroll
    // area's own key scrolling does not compete with moving the current row.
    event->ignore();
}

void RowList::keyReleaseEvent(QKeyEvent *event) {
    if (mHooks && mHooks->keyUp(*this, *event)) {
        event->accept();
        return;
    }
    QAbstractScrollArea::keyReleaseEvent(event);
}

void RowList::moveCurrentTo(int row, Qt::KeyboardModifiers modifiers) {
    // Scrolled first, so the model's report finds the row in view.
    ensureRowVisible(std::clamp(row, 0, lastRowIndex()));
    mModel.moveCurrentTo(row, modifiers);
}

bool RowList::handleKey(QKeyEvent &event) {
    if (rowCount() == 0) {
        return false;
    }
    const int current = mModel.currentRow();
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // One row less than fits, so a row of the old page stays in view: 4 full rows give a step of
    // 3. The minimum of 1 keeps the keys working in a very low viewport.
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
        // The first press collapses an expanded row, the next goes to its parent. Modifiers are
        // dropped for that move, so Shift or Ctrl has no influence on it. A root row uses up the
        // key without moving.
        if (isRowExpanded(current)) {
            setRowExpanded(current, false);
        } else {
            const int parent = mModel.parentRow(current);
            if (parent >= 0) {
                moveCurrentTo(parent, Qt::NoModifier);
            }
        }
        return true;
    case Qt::Key_Right:
        // Answering false when there is nothing to expand lets the key go on to the parent widget,
        // unlike Left, which is used up whenever there is a current row.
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
        return (modifiers & Qt::ControlModifier) && mModel.selectAll();
    default:
        return false;
    }
}

void RowList::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    // A taller viewport lowers the highest scroll position: with 10 rows, going from 4 full rows
    // to 6 lowers it from 6 to 4, and a list at its end must follow or mTop would stay too high.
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
