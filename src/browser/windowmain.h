#pragma once

#include "animation/morvantaanimator.h"
#include "browser/boundskeeper.h"
#include "browser/browsernavigator.h"
#include "browser/browsersettings.h"
#include "browser/categorytree.h"
#include "browser/navigationtarget.h"
#include "browser/pageprinter.h"
#include "browser/rowlisthandlers.h"
#include "browser/searchcontroller.h"
#include "browser/windowcontrols.h"
#include "core/docstore/documentationobject.h"

#include <QImage>
#include <QMainWindow>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QStackedWidget;
class QTimer;
class QWebEngineLoadingInfo;

namespace animation {
class MorvantaAnimatorContainer;
class MorvantaAnimatorControl;
} // namespace animation

namespace controls {
class MorvantaMaterialIconsButton;
} // namespace controls

namespace core {
class DocumentationDatabase;
class SettingsKit;
} // namespace core

namespace platform {
class EdgeLockLayout;
class RowList;
} // namespace platform

namespace browser {

class DocumentViewer;
class HeaderRectangle;
class HomeSearch;
class LogoCanvas;
class PageLoader;
class ViewerPage;

// The documentation browser window of one database file: the category tree on the left, the
// header with breadcrumb and buttons, and the page panel with its loading, home, document and
// search result pages. It loads its tree on the store's thread, deletes itself when closed and
// keeps everything it started (loader, animations, timers, page file) from outliving it.
//
// It owns the controls, which WindowControls makes and the window binds to its handlers, its
// start-up and closing and its colour mode, and carries out what its navigator answers. The tree's
// rows, painting, keys and selection are CategoryTree's, keeping the bounds is BoundsKeeper's,
// printing PagePrinter's, the settings menu SettingsMenu's and the search SearchController's; the
// window's handlers of those names call them.
//
// Controls sit at the coordinates of the window's client area (the widget below the menu bar).
class windowMain : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize kDesignSize{886, 676};
    static constexpr QSize kMinimumSize{950, 675};
    static constexpr QSize kMaximumSize{32000, 32000};
    static constexpr int kSwitchHalfMs = 250;

    // Neither shows the window nor opens the file: the window starts its load as it opens. Its
    // colour mode and bounds are read from and kept in the program's settings store.
    explicit windowMain(const QString &databasePath, QWidget *parent = nullptr);
    // The same with the settings in `settingsStore`, which must outlive the window; null keeps
    // none, as a store that cannot be read.
    windowMain(const QString &databasePath, core::SettingsKit *settingsStore, QWidget *parent = nullptr);
    ~windowMain() override;
    void setVisible(bool visible) override;

    // ---- controls ----
    QWidget *client() const { return mClient; }
    HeaderRectangle *rectHeader() const { return mControls.rectHeader; }
    QLabel *labelBreadcrumb() const { return mControls.labelBreadcrumb; }
    QLabel *labelTitle() const { return mControls.labelTitle; }
    controls::MorvantaMaterialIconsButton *buttonSettings() const { return mControls.buttonSettings; }
    controls::MorvantaMaterialIconsButton *buttonPrint() const { return mControls.buttonPrint; }
    platform::RowList *listCategories() const { return mControls.listCategories; }
    QStackedWidget *pages() const { return mControls.pages; }
    QLabel *labelWait() const { return mControls.labelWait; }
    DocumentViewer *viewer() const { return mControls.viewer; }
    ViewerPage *viewerPage() const { return mControls.viewerPage; }
    QLabel *labelInstructions() const { return mControls.labelInstructions; }
    QProgressBar *progressWait() const { return mControls.progressWait; }
    HomeSearch *HomeSearch1() const { return mControls.HomeSearch1; }
    platform::RowList *listSearchResults() const { return mControls.listSearchResults; }
    LogoCanvas *canvasLogo() const { return mControls.canvasLogo; }
    // The locks of the controls placed on the client area. Placing a control again (in the
    // coordinates of the design size, kDesignSize) moves it for good: the last placement wins.
    platform::EdgeLockLayout *clientLocks() const { return mControls.clientLocks; }
    // The one deferred re-render of the shown page while the user types; stops with the window.
    QTimer *searchRenderTimer() const { return mSearchRenderTimer; }

    // What the window keeps of its own, by the names it has always had; read-only from outside.
    // The tree's four icons are among them (iconFolderDark, iconFolderLight, iconItemDark,
    // iconItemLight): the tree renders and draws them, the window keeps them.
    struct Properties : CategoryTree::Icons {
        QString colorMode;
        bool isMaximized = false;
        bool isMinimized = false;
        std::shared_ptr<animation::MorvantaAnimatorControl> panelAnimator;
        std::shared_ptr<animation::MorvantaAnimatorContainer> searchAnimator;
        QString path;
        QString tempPath;
    };
    const Properties &properties() const { return mProperties; }
    // The navigation's state; the window and the search change it only through its events.
    const BrowserNavigator &navigator() const { return mNavigator; }

    // True while the window changes the tree's selection itself: no navigation follows.
    bool ignoreSelection = false;
    // False until start-up, the first showing included, is over: until then nothing is stored.
    bool isReadyForBounds = false;

    // The animators of the page panel and of the search box, made when first asked for.
    animation::MorvantaAnimatorControl &panelAnimation();
    animation::MorvantaAnimatorContainer &searchAnimation();
    // Forgets a rendered tree icon, as when the renderer failed it.
    void dropTreeIconForTesting(QImage Properties::*icon) { mProperties.*icon = QImage(); }

    core::DocumentationDatabase *ddb() const { return mDdb; }
    // Whether the window draws itself dark: "Dark", or "Auto" while the desktop is dark.
    bool darkAppearance() const;

    // ---- navigation ----
    void navigateTo(const NavigationTarget &target);
    // Carries out what the navigator answered, in its order.
    void carryOut(const NavigationActions &actions);
    void onPanelSwitchKeyframe(const animation::MorvantaAnimator::KeyframePtr &keyframe);
    // The tree's selection brought to what is shown; the tree does it.
    void selectItem(const NavigationTarget &item) { mTree->selectItem(item); }
    // A section of the shown page by its anchor id (or the page's top anchor).
    void selectItem(const QString &sectionId) { mTree->selectItem(sectionId); }
    void selectParent(int row) { mTree->selectParent(row); }
    int findItemIndex(const core::DocumentationObjectPtr &item) const { return mTree->findItemIndex(item); }
    bool isRowVisible(int row) const { return mTree->isRowVisible(row); }

    // ---- page ----
    // Assembles the page around the node's content, loads it and shows the document page.
    void loadContent(const QByteArray &content);
    // What the page asks of the window; the answer is always empty.
    QString viewer_JavaScriptRequest(const QString &method, const QVariantList &parameters);
    // The latest page has loaded: the theme chosen meanwhile reaches it, then what the load's end does.
    void viewer_DocumentComplete(const NavigationActions &actions);
    // Runs a script in the shown page without waiting for it.
    void runPageScript(const QString &script);
    // The print button's press: the page shown, after the system's print dialog.
    void printPage() { mPagePrinter->printPage(); }

    // ---- search ----
    SearchController *searchController() const { return mSearch; }
    void executeSearch() { mSearch->executeSearch(); }
    void HomeSearch1_EnterPressed(HomeSearch *) { mSearch->HomeSearch1_EnterPressed(); }
    void HomeSearch1_TextChanged(HomeSearch *) { mSearch->HomeSearch1_TextChanged(); }
    void onSearchTextChanged() { mSearch->onSearchTextChanged(); }

    // ---- look, bounds ----
    void updateColorMode();
    void loadIcons() { mTree->loadIcons(); }
    void positionLabels();
    void updateBounds() { mBounds->store(); }
    void moveToNearestDisplay() { mBounds->moveToNearestDisplay(); }
    void showSettingsMenu(const QPoint &globalPosition);
    // The settings menu's choice, by item text and tag.
    void settingsMenuChosen(const QString &text, const QString &tag);

    // ---- the window's own events ----
    void Event_Maximized() { mBounds->maximized(); }
    void Event_Minimized() { mBounds->minimized(); }
    void Event_Moved() { updateBounds(); }
    void Event_Resized() {
        positionLabels();
        updateBounds();
    }
    void Event_Restored() { mBounds->restored(); }

    // ---- tree handlers: the list's events, handled by the tree ----
    void listCategories_RowExpanded(int row) { mTree->rowExpanded(row); }
    void listCategories_SelectionChanged() { carryOut(mTree->selectionChanged()); }
    bool listCategories_KeyDown(int key) { return mTree->keyDown(key); }

signals:
    // The store has its whole tree in memory; the tree is filled next.
    void storeLoaded();
    // The tree of the store is shown (the home page is up).
    void treeShown();
    // The viewer has finished loading a page (after the pending scroll was sent). A load that a
    // newer page of the window replaced does not count.
    void documentLoaded(bool ok);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Layout();
    void CreateControls();
    void bindControls();
    void Event_Opening();
    void Event_Closing();
    void Event_Paint(QPainter &g);
    void onDatabaseLoaded();
    void onDatabaseLoadFailed(const QString &message);
    void buttonSettings_Opening();
    void buttonPrint_Opening();
    void styleHeaderButton(controls::MorvantaMaterialIconsButton *button, const QString &iconName);
    void pages_Opening();
    void onViewerLoadingChanged(const QWebEngineLoadingInfo &info);
    void startPanelSwitch(const NavigationTarget &target);
    void showPage(const core::DocumentationObjectPtr &page);
    static QString getBreadcrumb(const core::DocumentationObject *item);
    // Gives the tree the keyboard when no control in sight of the window holds it.
    void focusTreeUnlessFocusShows();
    void createPageFile();
    void stopEverything();
    BrowserSettings settings() const;

    bool listCategories_PaintCellBackground(platform::RowList &, QPainter &g, int row, QSize cell) {
        return mTree->paintCellBackground(g, row, cell);
    }
    bool listCategories_PaintCellText(platform::RowList &, QPainter &g, int row, int x, int y, QSize cell) {
        return mTree->paintCellText(g, row, x, y, cell);
    }
    bool listCategories_PaintDisclosureWidget(platform::RowList &, QPainter &g, int row, const QRect &box) {
        return mTree->paintDisclosureWidget(g, row, box);
    }

    QWidget *mClient = nullptr;
    WindowControls mControls;
    QTimer *mSearchRenderTimer = nullptr;

    // The tree list's hooks. The list is a child of the window and so outlives its members:
    // ~windowMain takes the hooks off both lists (the result list's are the search's).
    RowListHandlers mTreeHandlers;
    core::SettingsKit *mSettingsStore = nullptr;
    core::DocumentationDatabase *mDdb = nullptr;
    PageLoader *mPageLoader = nullptr;
    SearchController *mSearch = nullptr;
    CategoryTree *mTree = nullptr;
    PagePrinter *mPagePrinter = nullptr;
    bool mClosed = false;
    // The theme chosen since the page in the viewer was assembled; its load may still be running,
    // so the theme goes to the page again when the load completes.
    QString mThemeSinceAssembly;
    Properties mProperties;
    // A member rather than a child, so that it goes before the flags it keeps.
    std::unique_ptr<BoundsKeeper> mBounds;
    BrowserNavigator mNavigator;
    int mShowing = 0;
    std::optional<QString> mPendingFailure;
};

} // namespace browser
