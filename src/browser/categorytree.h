#pragma once

#include "browser/browsernavigator.h"
#include "browser/navigationtarget.h"
#include "core/docstore/documentationobject.h"

#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QPainter;

namespace platform {
class RowList;
} // namespace platform

namespace browser {

// The category tree of a browser window, on the list that the window places and binds: its rows
// (the store's top-level pages, then the rows of each row expanded), how they are painted with
// their icons, its keys, and its selection kept in step with what the window shows. A change of
// the selection is put to the navigator, whose answer goes back to the window to carry out.
class CategoryTree : public QObject {
    Q_OBJECT
public:
    // The four icons of the document rows, rendered once each: the light ones on unselected rows,
    // the dark ones on the selected row's white pill.
    struct Icons {
        QImage iconFolderDark;
        QImage iconFolderLight;
        QImage iconItemDark;
        QImage iconItemLight;
    };

    // `ignoreSelection` is the flag that is true while the tree's selection is changed by the
    // program, the tree's own changes among them: no navigation follows those. The icons are kept
    // in `icons`; `darkAppearance` is the window's dark rule, asked at every paint.
    CategoryTree(platform::RowList &list, BrowserNavigator &navigator, bool &ignoreSelection, Icons &icons,
                 std::function<bool()> darkAppearance, QObject *parent);

    platform::RowList &list() const { return mList; }

    // ---- rows ----
    void showRoots(const std::vector<core::DocumentationObjectPtr> &items);
    // Adds the rows under an expanded row: a page's child pages and sections.
    void rowExpanded(int row);

    // ---- choices ----
    // What the navigator answers to the row now selected; nothing while the selection is ignored.
    NavigationActions selectionChanged();
    // What the navigator answers to a press on the row that is selected already.
    NavigationActions selectedRowPressed(int row);
    // A key typed while the tree has the focus; true when the tree has handled it.
    bool keyDown(int key);

    // ---- keeping the selection in step ----
    // Selects a page's row, its ancestors expanded; a top-level page or no page selects nothing.
    void selectItem(const NavigationTarget &item);
    // A section of the page last shown, by its anchor id, or the page's own row for its top anchor.
    void selectItem(const QString &sectionId);
    // Moves the selection to the row's parent page, which the navigation then shows anew.
    void selectParent(int row);
    int findItemIndex(const core::DocumentationObjectPtr &item) const;
    bool isRowVisible(int row) const;

    // ---- painting ----
    bool paintCellBackground(QPainter &g, int row, QSize cell);
    bool paintCellText(QPainter &g, int row, int x, int y, QSize cell);
    bool paintDisclosureWidget(QPainter &g, int row, const QRect &box);
    // Renders the icons still missing; each rendering waits on the shared renderer.
    void loadIcons();
    // Renders the missing icons and repaints the rows; safe if the tree goes meanwhile.
    void renderIconsNow();

signals:
    // Return on a page's row: the page takes the keyboard.
    void pageFocusRequested();

private:
    // Hands a key to the list's own handling; answers true.
    bool letTheListHandle(int key);
    // Brings the selected row into sight.
    void revealSelection();

    platform::RowList &mList;
    BrowserNavigator &mNavigator;
    bool &mIgnoreSelection;
    Icons &mIcons;
    std::function<bool()> mDarkAppearance;
    bool mIconsPending = false;
};

} // namespace browser
