#include "browser/categorytree.h"

#include "browser/categorytreepainter.h"
#include "browser/pageassembler.h"
#include "browser/treerows.h"
#include "controls/icons/morvantafontawesome.h"
#include "controls/icons/morvantasvg.h"
#include "platform/deferred.h"
#include "platform/rowlist.h"

#include <QKeyEvent>
#include <QPointer>

namespace browser {

using core::DocumentationObjectPtr;

CategoryTree::CategoryTree(platform::RowList &list, BrowserNavigator &navigator, bool &ignoreSelection,
                           Icons &icons, std::function<bool()> darkAppearance, QObject *parent)
    : QObject(parent), mList(list), mNavigator(navigator), mIgnoreSelection(ignoreSelection), mIcons(icons),
      mDarkAppearance(std::move(darkAppearance)) {}

// ---- rows ----

void CategoryTree::showRoots(const std::vector<DocumentationObjectPtr> &items) {
    for (const TreeRows::Row &row : TreeRows::rootRows(items)) {
        const int index = mList.addRow(row.text);
        mList.setRowTag(index, row.tag);
        mList.setRowExpandable(index, row.expandable);
    }
}

void CategoryTree::rowExpanded(int row) {
    // Only document rows have rows of their own; an expandable section row adds nothing.
    for (const TreeRows::Row &child : TreeRows::childRows(mList.rowTag(row))) {
        const int index = mList.addRow(child.text);
        mList.setRowTag(index, child.tag);
        mList.setRowExpandable(index, child.expandable);
    }
}

// ---- choices ----

NavigationActions CategoryTree::selectionChanged() {
    if (mIgnoreSelection) {
        return {};
    }
    const int row = mList.selectedRowIndex();
    if (row < 0) {
        return mNavigator.selectionEmptied();
    }
    const QVariant tag = mList.rowTag(row);
    if (const SectionRowTagPtr section = TreeRows::sectionOf(tag)) {
        return mNavigator.sectionChosen(*section);
    }
    const DocumentationObjectPtr node = TreeRows::nodeOf(tag);
    return mNavigator.navigateTo(node ? NavigationTarget(node) : NavigationTarget(std::monostate{}));
}

NavigationActions CategoryTree::selectedRowPressed(int row) {
    if (mIgnoreSelection || row != mList.selectedRowIndex()) {
        return {};
    }
    const QVariant tag = mList.rowTag(row);
    if (const SectionRowTagPtr section = TreeRows::sectionOf(tag)) {
        return mNavigator.selectedSectionPressed(*section);
    }
    return mNavigator.selectedRowPressed(TreeRows::nodeOf(tag));
}

bool CategoryTree::keyDown(int key) {
    const int sel = mList.selectedRowIndex();
    if (sel < 0) {
        return false;
    }
    switch (key) {
    case Qt::Key_Left:
        if (mList.rowExpandable(sel) && mList.isRowExpanded(sel)) {
            mList.setRowExpanded(sel, false);
        } else {
            selectParent(sel);
        }
        return true;
    case Qt::Key_Right:
        if (mList.rowExpandable(sel) && !mList.isRowExpanded(sel)) {
            return letTheListHandle(key);
        }
        return false;
    case Qt::Key_Up:
        return sel > 0 && letTheListHandle(key);
    case Qt::Key_Down:
        return sel < mList.lastRowIndex() && letTheListHandle(key);
    case Qt::Key_Space:
        return mList.rowExpandable(sel) && letTheListHandle(key);
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const DocumentationObjectPtr node = TreeRows::nodeOf(mList.rowTag(sel));
        if (node && !node->Content.isEmpty()) {
            emit pageFocusRequested();
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

bool CategoryTree::letTheListHandle(int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    mList.handleKey(press);
    return true;
}

// ---- keeping the selection in step ----

void CategoryTree::selectItem(const NavigationTarget &item) {
    mIgnoreSelection = true;
    const auto done = [this] { mIgnoreSelection = false; };
    if (const auto *pagePtr = std::get_if<DocumentationObjectPtr>(&item); pagePtr && *pagePtr) {
        const DocumentationObjectPtr &page = *pagePtr;
        if (!page->ParentRef.lock()) {
            done();
            return;
        }
        std::vector<DocumentationObjectPtr> ancestors;
        for (DocumentationObjectPtr parent = page->ParentRef.lock(); parent;
             parent = parent->ParentRef.lock()) {
            ancestors.insert(ancestors.begin(), parent);
        }
        for (const DocumentationObjectPtr &ancestor : ancestors) {
            const int row = findItemIndex(ancestor);
            if (row >= 0 && !mList.isRowExpanded(row)) {
                mList.setRowExpanded(row, true);
            }
        }
        const int row = findItemIndex(page);
        if (row >= 0) {
            mList.setSelectedRowIndex(row);
        }
    }
    revealSelection();
    done();
}

void CategoryTree::selectItem(const QString &sectionId) {
    mIgnoreSelection = true;
    const int row = findItemIndex(mNavigator.lastSelected());
    if (row < 0 || row > mList.lastRowIndex()) {
        mIgnoreSelection = false;
        return;
    }
    if (!mList.isRowExpanded(row)) {
        mList.setRowExpanded(row, true);
    }
    if (sectionId == PageAssembler::topAnchorId()) {
        mList.setSelectedRowIndex(row);
    } else {
        // The page's section rows come after its child pages and whatever of those is expanded.
        const int pageDepth = mList.rowDepth(row);
        for (int i = row + 1; i <= mList.lastRowIndex() && mList.rowDepth(i) > pageDepth; ++i) {
            if (mList.rowDepth(i) != pageDepth + 1) {
                continue;
            }
            const SectionRowTagPtr section = TreeRows::sectionOf(mList.rowTag(i));
            if (section && section->id == sectionId) {
                mList.setSelectedRowIndex(i);
                break;
            }
        }
    }
    revealSelection();
    mIgnoreSelection = false;
}

void CategoryTree::revealSelection() {
    const int selected = mList.selectedRowIndex();
    if (selected >= 0 && !isRowVisible(selected)) {
        mList.setScrollPosition(selected);
    }
}

void CategoryTree::selectParent(int row) {
    const QVariant tag = mList.rowTag(row);
    DocumentationObjectPtr parent;
    if (const DocumentationObjectPtr node = TreeRows::nodeOf(tag)) {
        parent = node->ParentRef.lock();
    } else if (const SectionRowTagPtr section = TreeRows::sectionOf(tag)) {
        parent = section->parentRef.lock();
    }
    if (!parent) {
        return;
    }
    int found = -1;
    for (int i = row - 1; i >= 0; --i) {
        if (TreeRows::nodeOf(mList.rowTag(i)) == parent) {
            found = i;
            break;
        }
    }
    mNavigator.parentChosen();
    mList.setSelectedRowIndex(found);
}

int CategoryTree::findItemIndex(const DocumentationObjectPtr &item) const {
    if (!item) {
        return -1;
    }
    for (int row = 0; row <= mList.lastRowIndex(); ++row) {
        if (TreeRows::nodeOf(mList.rowTag(row)) == item) {
            return row;
        }
    }
    return -1;
}

bool CategoryTree::isRowVisible(int row) const {
    const QWidget *viewport = mList.viewport();
    const int x = viewport->width() / 2;
    const int first = mList.rowFromPoint(QPoint(x, 1));
    int last = mList.rowFromPoint(QPoint(x, viewport->height() - 1));
    if (last == -1) {
        last = mList.lastRowIndex();
    }
    return first <= row && row <= last;
}

// ---- painting ----

bool CategoryTree::paintCellBackground(QPainter &g, int row, QSize cell) {
    if (row < 0 || row > mList.lastRowIndex()) {
        CategoryTreePainter::paintEmptyArea(g, cell);
        return true;
    }
    CategoryTreePainter::RowLook look;
    look.section = TreeRows::sectionOf(mList.rowTag(row)) != nullptr;
    look.selected = mList.isRowSelected(row);
    look.dark = mDarkAppearance();
    look.depth = mList.rowDepth(row);
    CategoryTreePainter::paintBackground(g, cell, look);
    return true;
}

bool CategoryTree::paintCellText(QPainter &g, int row, int x, int y, QSize cell) {
    if (row < 0 || row > mList.lastRowIndex()) {
        return false;
    }
    const bool iconMissing = mIcons.iconFolderLight.isNull() || mIcons.iconFolderDark.isNull() ||
                             mIcons.iconItemLight.isNull() || mIcons.iconItemDark.isNull();
    if (iconMissing && controls::MorvantaSVG::IsInitialized() && !mIconsPending) {
        // Rendering waits on the renderer, which must not happen inside a paint: do it right after.
        mIconsPending = true;
        platform::callLater(0, this, [this] {
            mIconsPending = false;
            renderIconsNow();
        });
    }
    CategoryTreePainter::RowLook look;
    QImage icon;
    const QVariant tag = mList.rowTag(row);
    look.selected = mList.isRowSelected(row);
    look.dark = mDarkAppearance();
    look.depth = mList.rowDepth(row);
    if (const DocumentationObjectPtr node = TreeRows::nodeOf(tag)) {
        const bool folder = !node->Children.empty();
        icon = folder ? (look.selected ? mIcons.iconFolderDark : mIcons.iconFolderLight)
                      : (look.selected ? mIcons.iconItemDark : mIcons.iconItemLight);
    } else {
        look.section = true;
    }
    CategoryTreePainter::paintText(g, cell, x, y, mList.cellText(row, 0), look, icon);
    return true;
}

bool CategoryTree::paintDisclosureWidget(QPainter &g, int row, const QRect &box) {
    CategoryTreePainter::RowLook look;
    look.section = TreeRows::sectionOf(mList.rowTag(row)) != nullptr;
    look.selected = mList.isRowSelected(row);
    look.dark = mDarkAppearance();
    CategoryTreePainter::paintChevron(g, box, mList.isRowExpanded(row), look);
    return true;
}

void CategoryTree::loadIcons() {
    // Each rendering waits in a nested event loop, in which the window and its tree may be closed
    // and deleted.
    const QPointer<CategoryTree> alive(this);
    const auto render = [&alive](QImage Icons::*icon, const char *name, const QColor &color) {
        if (!alive || !(alive.data()->mIcons.*icon).isNull()) {
            return;
        }
        const QImage picture = controls::MorvantaFontAwesome::Render(
            controls::MorvantaFontAwesome::IconTypes::Solid, QString::fromLatin1(name),
            platform::ColorGroup(color), 24, 24);
        if (alive) {
            alive.data()->mIcons.*icon = picture;
        }
    };
    render(&Icons::iconFolderLight, "folder", QColor(0xFF, 0xFF, 0xFE));
    render(&Icons::iconFolderDark, "folder", QColor(0x22, 0x22, 0x22));
    render(&Icons::iconItemLight, "cube", QColor(0xFF, 0xFF, 0xFE));
    render(&Icons::iconItemDark, "cube", QColor(0x22, 0x22, 0x22));
}

void CategoryTree::renderIconsNow() {
    const QPointer<CategoryTree> alive(this);
    loadIcons();
    if (alive) {
        mList.viewport()->update();
    }
}

} // namespace browser
