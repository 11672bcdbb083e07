#pragma once

#include <QList>
#include <QSize>

class QColor;
class QLabel;
class QProgressBar;
class QStackedWidget;
class QWidget;

namespace controls {
class MorvantaMaterialIconsButton;
} // namespace controls

namespace platform {
class EdgeLockLayout;
class RowList;
} // namespace platform

namespace browser {

class DocumentViewer;
class HeaderRectangle;
class HomeSearch;
class LogoCanvas;
class ViewerPage;

// The controls of a browser window, made on its client area with their looks, places and locks,
// in the order that stacks them and makes their focus chain. What they do is bound by the window,
// which owns them through the client area.
class WindowControls {
public:
    platform::EdgeLockLayout *clientLocks = nullptr;
    HeaderRectangle *rectHeader = nullptr;
    QLabel *labelBreadcrumb = nullptr;
    QLabel *labelTitle = nullptr;
    controls::MorvantaMaterialIconsButton *buttonSettings = nullptr;
    controls::MorvantaMaterialIconsButton *buttonPrint = nullptr;
    platform::RowList *listCategories = nullptr;
    QStackedWidget *pages = nullptr;
    QLabel *labelWait = nullptr;
    QProgressBar *progressWait = nullptr;
    DocumentViewer *viewer = nullptr;
    ViewerPage *viewerPage = nullptr;
    QLabel *labelInstructions = nullptr;
    HomeSearch *HomeSearch1 = nullptr;
    platform::RowList *listSearchResults = nullptr;
    LogoCanvas *canvasLogo = nullptr;

    // Makes every control on `client`, placed in the coordinates of `designSize`, with the loading
    // page up.
    void build(QWidget *client, QSize designSize);
    // Locks the viewer and the result list to fill their pages from the panel's top to its bottom.
    void fillPages();
    // The focus chain, with the keyboard in the tree from the start.
    void chainFocus();

    static void setTextColor(QLabel *label, const QColor &color);

private:
    // The groups of controls, in the order they are made.
    void createHeader();
    void createTree();
    QList<QWidget *> createPages();
    void createLoadingPage(QWidget *page);
    void createDocumentPage(QWidget *page);
    void createHomePage(QWidget *page);
    void createResultsPage(QWidget *page);

    QWidget *mClient = nullptr;
};

} // namespace browser
