#include "browser/windowmain.h"

#include "animation/morvantaanimatorcontainer.h"
#include "animation/morvantaanimatorcontrol.h"
#include "animation/morvantaanimatorkeyframe.h"
#include "browser/breadcrumblabel.h"
#include "browser/documentviewer.h"
#include "browser/headerrectangle.h"
#include "browser/homesearch.h"
#include "browser/logocanvas.h"
#include "browser/pageassembler.h"
#include "browser/pagefile.h"
#include "browser/pageloader.h"
#include "browser/searchcontroller.h"
#include "browser/settingsmenu.h"
#include "browser/treerows.h"
#include "browser/viewerpage.h"
#include "browser/windowbounds.h"
#include "controls/icons/morvantasvg.h"
#include "controls/morvantacolors.h"
#include "controls/morvantamaterialiconsbutton.h"
#include "core/app.h"
#include "core/docstore/documentationdatabase.h"
#include "core/mainmenubar.h"
#include "core/settings/settingskit.h"
#include "platform/darkmode.h"
#include "platform/deferred.h"
#include "platform/desktop.h"
#include "platform/edgelocks.h"
#include "platform/errors.h"
#include "platform/layoutfont.h"
#include "platform/rowlist.h"
#include "platform/unhandled.h"
#include "platform/windowregistry.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWindow>

namespace browser {

using animation::MorvantaAnimator;
using animation::MorvantaAnimatorControl;
using animation::MorvantaAnimatorKeyframe;
using core::DocumentationObjectPtr;
using platform::EdgeLock;
using platform::EdgeLocks;

namespace {

core::SettingsKit *settingsOverride = nullptr;
bool settingsOverridden = false;

const QColor accent(0x25, 0x96, 0xBE);
const QString panelSwitchName = QStringLiteral("panelSwitch");

constexpr EdgeLocks lockLTR = EdgeLocks(EdgeLock::Left) | EdgeLock::Top | EdgeLock::Right;
constexpr EdgeLocks lockLTB = EdgeLocks(EdgeLock::Left) | EdgeLock::Top | EdgeLock::Bottom;
constexpr EdgeLocks lockTR = EdgeLocks(EdgeLock::Top) | EdgeLock::Right;

void setTextColor(QLabel *label, const QColor &color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// A sunken frame draws its inner line along the left and top edges, and its outer line along the
// right and bottom ones, in the palette's light colour: the application's white around light rows,
// the window's dark background around dark ones.
void shadeFrame(QWidget *framed, bool dark) {
    QPalette palette;
    if (dark) {
        palette.setColor(QPalette::Light, QColor(0x12, 0x12, 0x12));
    }
    framed->setPalette(palette);
}

// Database, node and file names are shown as they are, never read as markup.
template <class Label = QLabel>
Label *makeLabel(QWidget *parent, const QString &name, const QString &text, int pointSize, bool bold,
                 const QColor &color) {
    auto *label = new Label(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TranslucentBackground);
    QFont font = label->font();
    platform::setLayoutFontSize(font, pointSize);
    font.setBold(bold);
    label->setFont(font);
    setTextColor(label, color);
    return label;
}

// Places a control of a page of the panel, given in window coordinates.
QRect inPanel(const QRect &windowRect) {
    return windowRect.translated(-234, -43);
}

} // namespace

// =============================================================================================
// Construction and layout
// =============================================================================================

windowMain::windowMain(const QString &databasePath, QWidget *parent) : QMainWindow(parent) {
    mProperties.path = databasePath;
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("windowMain"));
    Layout();
    CreateControls();
    platform::WindowRegistry::instance().track(this);
    Event_Opening();
}

windowMain::~windowMain() {
    stopEverything();
}

void windowMain::setSettingsStoreForTesting(core::SettingsKit *store) {
    settingsOverride = store;
    settingsOverridden = store != nullptr;
}

BrowserSettings windowMain::settings() const {
    if (settingsOverridden) {
        return BrowserSettings(settingsOverride);
    }
    return BrowserSettings(core::App::instance() ? core::App::instance()->settings() : nullptr);
}

void windowMain::Layout() {
    setWindowTitle(QStringLiteral("Untitled"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setMenuBar(core::MainMenuBar::instance().createFor(this));
    mClient = new QWidget(this);
    mClient->setObjectName(QStringLiteral("client"));
    mClient->installEventFilter(this);
    setCentralWidget(mClient);
    mClient->setMinimumSize(kMinimumSize);
    mClient->setMaximumSize(kMaximumSize);
    const int bar = menuBar()->sizeHint().height();
    resize(qMax(kDesignSize.width(), kMinimumSize.width()),
           qMax(kDesignSize.height(), kMinimumSize.height()) + bar);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    if (layout()) {
        layout()->activate();
    }
}

void windowMain::CreateControls() {
    mClientLocks = new platform::EdgeLockLayout(mClient, kDesignSize);
    createHeader();
    createTree();
    const QList<QWidget *> pages = createPages();
    createLoadingPage(pages[pageLoading]);
    createDocumentPage(pages[pageDocument]);
    createHomePage(pages[pageHome]);
    createResultsPage(pages[pageSearchResults]);

    mCanvasLogo = new LogoCanvas(mClient);
    mCanvasLogo->setObjectName(QStringLiteral("canvasLogo"));
    mCanvasLogo->setAccessibleName(QStringLiteral("Cendrivox Docs")); // what the logo reads
    mClientLocks->place(mCanvasLogo, 0, 0, 234, 134, platform::lockLeftTop());

    mPages->setCurrentIndex(pageLoading);
    pages_Opening();

    setTabOrder(mListCategories, mPages);
    setTabOrder(mPages, mCanvasLogo);
    setTabOrder(mCanvasLogo, mRectHeader);
    setTabOrder(mLabelBreadcrumb, mButtonSettings);
    setTabOrder(mButtonSettings, mButtonPrint);
    setTabOrder(mButtonPrint, mLabelTitle);
    // The tree (tab order 0) holds the keyboard from the start, so that the window's activation
    // focuses it instead of the first control of the focus chain, the settings button.
    mListCategories->setFocus(Qt::OtherFocusReason);

    mSearchRenderTimer = new QTimer(this);
    mSearchRenderTimer->setObjectName(QStringLiteral("searchRenderTimer"));
    mSearchRenderTimer->setSingleShot(true);
    mSearchRenderTimer->setInterval(750);
    connect(mSearchRenderTimer, &QTimer::timeout, this, [this] { onSearchTextChanged(); });

    mPageLoader = new PageLoader(this);
    mPagePrinter = new PagePrinter(*mViewer, *this);
    mSearch = new SearchController(*this, mNavigator);
}

// rectHeader, with labelBreadcrumb, labelTitle, buttonSettings and buttonPrint.
void windowMain::createHeader() {
    mRectHeader = new HeaderRectangle(mClient);
    mRectHeader->setObjectName(QStringLiteral("rectHeader"));
    mRectHeader->setFillColor(QColor(0xEE, 0xEE, 0xEE));
    mClientLocks->place(mRectHeader, 233, 0, 653, 43, lockLTR);
    auto *headerLocks = new platform::EdgeLockLayout(mRectHeader, QSize(653, 43));

    auto *breadcrumb = makeLabel<BreadcrumbLabel>(mRectHeader, QStringLiteral("labelBreadcrumb"),
                                                  QStringLiteral("Home"), 10, true, QColor(0x22, 0x22, 0x22));
    mLabelBreadcrumb = breadcrumb;
    headerLocks->place(mLabelBreadcrumb, 0, 20, 653, 20, lockLTR);
    mLabelTitle = makeLabel(mRectHeader, QStringLiteral("labelTitle"), QStringLiteral("Untitled"), 0, true,
                            QColor(0x00, 0x00, 0x01));
    headerLocks->place(mLabelTitle, 0, 0, 653, 20, lockLTR);

    mButtonSettings = new controls::MorvantaMaterialIconsButton(mRectHeader);
    mButtonSettings->setObjectName(QStringLiteral("buttonSettings"));
    headerLocks->place(mButtonSettings, 852 - 233, 9, 24, 24, lockTR);
    mButtonPrint = new controls::MorvantaMaterialIconsButton(mRectHeader);
    mButtonPrint->setObjectName(QStringLiteral("buttonPrint"));
    headerLocks->place(mButtonPrint, 824 - 233, 9, 24, 24, lockTR);
    for (controls::MorvantaMaterialIconsButton *button : {mButtonSettings, mButtonPrint}) {
        button->setBackgroundColor(platform::ColorGroup(QColor(0x34, 0x89, 0xDB)));
        button->setBackgroundColorHover(platform::ColorGroup(QColor(0x56, 0xA3, 0xE9)));
        button->setBorderRadius(8);
        button->setPadding(8);
        button->setDefault(false);
        button->setCancel(false);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setAllowFocusRing(true);
    }
    mButtonPrint->setVisible(false);
    breadcrumb->keepClearOf({mButtonPrint, mButtonSettings});
    // Screen readers read the icons by what they stand for.
    mButtonSettings->setAccessibleName(QStringLiteral("Settings"));
    mButtonPrint->setAccessibleName(QStringLiteral("Print"));
    connect(mButtonSettings, &controls::MorvantaMaterialIconsButton::Opening, this,
            [this] { buttonSettings_Opening(); });
    connect(mButtonSettings, &controls::MorvantaMaterialIconsButton::Pressed, this,
            [this] { showSettingsMenu(QCursor::pos()); });
    connect(mButtonPrint, &controls::MorvantaMaterialIconsButton::Opening, this,
            [this] { buttonPrint_Opening(); });
    connect(mButtonPrint, &controls::MorvantaMaterialIconsButton::Pressed, this, [this] { printPage(); });
}

// listCategories, its handlers bound to the tree that fills, paints and keys it.
void windowMain::createTree() {
    mListCategories = new platform::RowList(mClient);
    mListCategories->setObjectName(QStringLiteral("listCategories"));
    mListCategories->setColumnCount(1);
    mListCategories->setRowHeight(28);
    mListCategories->setFrameShape(QFrame::NoFrame);
    mListCategories->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mListCategories->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mListCategories->setAttribute(Qt::WA_MacShowFocusRect, false);
    mListCategories->setFocusPolicy(Qt::StrongFocus);
    mListCategories->setAccessibleName(QStringLiteral("Table of Contents")); // as the home page calls it
    mClientLocks->place(mListCategories, 0, 134, 234, 542, lockLTB);
    mTree = new CategoryTree(
        *mListCategories, mNavigator, ignoreSelection, mProperties, [this] { return darkAppearance(); },
        this);
    connect(mTree, &CategoryTree::pageFocusRequested, this,
            [this] { mViewer->setFocus(Qt::OtherFocusReason); });
    mTreeHandlers.PaintCellBackground = [this](platform::RowList &list, QPainter &g, int row, int,
                                               QSize cell) {
        return listCategories_PaintCellBackground(list, g, row, cell);
    };
    mTreeHandlers.PaintCellText = [this](platform::RowList &list, QPainter &g, int row, int, int x, int y,
                                         QSize cell) {
        return listCategories_PaintCellText(list, g, row, x, y, cell);
    };
    mTreeHandlers.PaintDisclosureWidget = [this](platform::RowList &list, QPainter &g, int row,
                                                 const QRect &box) {
        return listCategories_PaintDisclosureWidget(list, g, row, box);
    };
    mTreeHandlers.KeyDown = [this](platform::RowList &, QKeyEvent &event) {
        return listCategories_KeyDown(event.key());
    };
    mListCategories->setHooks(&mTreeHandlers);
    connect(mListCategories, &platform::RowList::rowExpanded, this,
            [this](int row) { listCategories_RowExpanded(row); });
    connect(mListCategories, &platform::RowList::selectionChanged, this,
            [this] { listCategories_SelectionChanged(); });
    // The page's own row, pressed once a link has taken the viewer elsewhere, brings the page back.
    connect(mListCategories, &platform::RowList::selectedRowPressed, this,
            [this](int row) { carryOut(mTree->selectedRowPressed(row)); });
}

// pages, the page panel, with its four pages in the order of Page.
QList<QWidget *> windowMain::createPages() {
    mPages = new QStackedWidget(mClient);
    mPages->setObjectName(QStringLiteral("pages"));
    mPages->setAttribute(Qt::WA_TranslucentBackground);
    mPages->setFocusPolicy(Qt::NoFocus);
    mClientLocks->place(mPages, 234, 43, 653, 633, platform::lockAll());
    connect(mPages, &QStackedWidget::currentChanged, this, [this](int page) { mNavigator.pageShown(page); });
    const QStringList pageNames{QStringLiteral("pageLoading"), QStringLiteral("pageHome"),
                                QStringLiteral("pageDocument"), QStringLiteral("pageSearchResults")};
    QList<QWidget *> pageWidgets;
    for (const QString &name : pageNames) {
        auto *page = new QWidget(mPages);
        page->setObjectName(name);
        page->setAttribute(Qt::WA_TranslucentBackground);
        mPages->addWidget(page);
        pageWidgets << page;
    }
    return pageWidgets;
}

// labelWait over progressWait, which runs without end.
void windowMain::createLoadingPage(QWidget *page) {
    mLabelWait = makeLabel(page, QStringLiteral("labelWait"), QStringLiteral("Loading Data...Please Wait"),
                           18, true, QColor(0x00, 0x00, 0x01));
    mLabelWait->setGeometry(inPanel(QRect(254, 195, 327, 38)));
    mProgressWait = new QProgressBar(page);
    mProgressWait->setObjectName(QStringLiteral("progressWait"));
    mProgressWait->setRange(0, 0);
    mProgressWait->setValue(0);
    mProgressWait->setTextVisible(false);
    mProgressWait->setAccessibleName(mLabelWait->text());
    mProgressWait->setGeometry(inPanel(QRect(534, 245, 333, 20)));
}

// viewer, with the page that reports back to the window.
void windowMain::createDocumentPage(QWidget *page) {
    mViewer = new DocumentViewer(page);
    mViewer->setObjectName(QStringLiteral("viewer"));
    mViewerPage = new ViewerPage(mViewer);
    mViewer->setPage(mViewerPage);
    connect(mViewerPage, &ViewerPage::javaScriptRequest, this,
            [this](const QString &name, const QVariantList &args) { viewer_JavaScriptRequest(name, args); });
    connect(mViewerPage, &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo &info) { onViewerLoadingChanged(info); });
    // A followed link or an error page takes the viewer off the page that the tree names.
    connect(mViewerPage, &QWebEnginePage::urlChanged, this,
            [this](const QUrl &url) { mNavigator.viewerAddressChanged(url); });
    mViewer->setGeometry(inPanel(QRect(234, 43, 653, 625)));
}

// labelInstructions over HomeSearch1.
void windowMain::createHomePage(QWidget *page) {
    mLabelInstructions = makeLabel(page, QStringLiteral("labelInstructions"),
                                   QStringLiteral("Select an item from the Table of Contents on the left."),
                                   18, true, QColor(0x00, 0x00, 0x01));
    mLabelInstructions->setWordWrap(true);
    mLabelInstructions->setGeometry(inPanel(QRect(234, 237, 367, 53)));
    mHomeSearch1 = new HomeSearch(page);
    mHomeSearch1->setObjectName(QStringLiteral("HomeSearch1"));
    mHomeSearch1->setGeometry(inPanel(QRect(234, 309, 650, 60)));
    mHomeSearch1->setSearchText(QString());
    mHomeSearch1->setFullWidth(false);
    mHomeSearch1->isChanged = false;
    connect(mHomeSearch1, &HomeSearch::EnterPressed, this,
            [this](HomeSearch *sender) { HomeSearch1_EnterPressed(sender); });
    connect(mHomeSearch1, &HomeSearch::TextChanged, this,
            [this](HomeSearch *sender) { HomeSearch1_TextChanged(sender); });
}

// listSearchResults, whose handlers the search binds.
void windowMain::createResultsPage(QWidget *page) {
    mListSearchResults = new platform::RowList(page);
    mListSearchResults->setObjectName(QStringLiteral("listSearchResults"));
    mListSearchResults->setColumnCount(1);
    mListSearchResults->setRowHeight(50);
    mListSearchResults->setFrameShape(QFrame::Box);
    mListSearchResults->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mListSearchResults->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mListSearchResults->setHooks(&mResultHandlers);
    mListSearchResults->setAccessibleName(QStringLiteral("Search Results"));
    mListSearchResults->setGeometry(inPanel(QRect(234, 43, 653, 625)));
}

void windowMain::pages_Opening() {
    // The viewer and the result list fill their pages from the panel's top to its bottom, and
    // their locks keep them so as the window is resized.
    const QSize panel(653, 633);
    for (QWidget *control : {static_cast<QWidget *>(mViewer), static_cast<QWidget *>(mListSearchResults)}) {
        auto *locks = new platform::EdgeLockLayout(control->parentWidget(), panel);
        locks->place(control, QRect(control->pos(), QSize(control->width(), panel.height())),
                     platform::lockAll());
    }
}

// =============================================================================================
// Start-up and closing
// =============================================================================================

void windowMain::Event_Opening() {
    const BrowserSettings store = settings();
    mProperties.colorMode = store.colorMode();
    updateColorMode();
    applyBoundsFromSettings();
    setWindowTitle(WindowBounds::windowTitle(QFileInfo(mProperties.path).fileName()));
    mLabelTitle->setText(windowTitle());
    positionLabels();
    createPageFile();
    if (!mProperties.path.isEmpty()) {
        mDdb = new core::DocumentationDatabase(mProperties.path, this);
        connect(mDdb, &core::DocumentationDatabase::Loaded, this, [this] { onDatabaseLoaded(); });
        connect(mDdb, &core::DocumentationDatabase::LoadFailed, this,
                [this](const QString &message) { onDatabaseLoadFailed(message); });
        mDdb->Start();
    }
    // Icons come from the shared renderer once it is ready; rows painted before show none. Rendering
    // runs a nested event loop, so it never runs inside the constructor.
    platform::callLater(
        0, this, [this] { controls::MorvantaSVG::Initialize(this, [this] { mTree->renderIconsNow(); }); });
    // In "Auto" the background and the lists follow the desktop at their next paint.
    connect(&platform::DarkMode::instance(), &platform::DarkMode::changed, this, [this] {
        if (!mClosed) {
            mClient->update();
            mListCategories->viewport()->update();
            shadeFrame(mListSearchResults, darkAppearance());
            mListSearchResults->viewport()->update();
        }
    });
    // Start-up goes on into the first showing, whose moves and resizes store nothing either:
    // bounds are stored once the window is on the screen (see setVisible).
}

void windowMain::applyBoundsFromSettings() {
    const std::optional<StoredBounds> stored = settings().bounds();
    if (!stored) {
        return;
    }
    QRect bounds = contentBounds();
    bounds.moveLeft(stored->left.value_or(bounds.left()));
    bounds.moveTop(stored->top.value_or(bounds.top()));
    bounds.setWidth(qMax(stored->width.value_or(kMinimumSize.width()), kMinimumSize.width()));
    bounds.setHeight(qMax(stored->height.value_or(kMinimumSize.height()), kMinimumSize.height()));
    setContentBounds(bounds);
    moveToNearestDisplay();
    if (stored->maximized) {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

void windowMain::createPageFile() {
    try {
        mProperties.tempPath = PageFile::ensureIndexFile();
    } catch (const platform::RuntimeException &) {
        // Pages are loaded from the window's own page file; the shared empty one is only a courtesy.
        mProperties.tempPath.clear();
    }
}

void windowMain::onDatabaseLoaded() {
    if (mClosed || !mDdb) {
        return;
    }
    emit storeLoaded();
    mTree->showRoots(mDdb->Items());
    mPages->setCurrentIndex(pageHome);
    focusTreeUnlessFocusShows();
    emit treeShown();
}

void windowMain::onDatabaseLoadFailed(const QString &message) {
    if (mClosed) {
        return;
    }
    if (mShowing > 0) {
        // Controls that open while the window is shown may wait in nested event loops; the
        // window must not go away under them, so the failure is told once the show is over.
        mPendingFailure = message;
        return;
    }
    const QString file = QDir::toNativeSeparators(mProperties.path);
    platform::callLater(0, this, [this, file, message] {
        platform::showMessage(this,
                              QStringLiteral("The documentation database \"%1\" could not be opened.\n\n%2")
                                  .arg(file, message));
        close();
    });
}

void windowMain::setVisible(bool visible) {
    ++mShowing;
    QMainWindow::setVisible(visible);
    --mShowing;
    if (visible && !isReadyForBounds && !mClosed && windowHandle()) {
        windowHandle()->installEventFilter(this);
    }
    if (mShowing == 0 && mPendingFailure) {
        const QString message = *mPendingFailure;
        mPendingFailure.reset();
        onDatabaseLoadFailed(message);
    }
}

void windowMain::closeEvent(QCloseEvent *event) {
    Event_Closing();
    event->accept();
}

void windowMain::Event_Closing() {
    stopEverything();
}

void windowMain::stopEverything() {
    if (mClosed) {
        return;
    }
    mClosed = true;
    isReadyForBounds = false;
    if (mSearchRenderTimer) {
        mSearchRenderTimer->stop();
    }
    // A switch still queued must neither call back into this window nor outlive it.
    const auto silence = [](auto &animator) {
        if (animator) {
            animator->OnKeyframe(nullptr);
            animator->OnComplete(nullptr);
            animator->OnProgress(nullptr);
            animator->Destroy();
            animator.reset();
        }
    };
    silence(mProperties.panelAnimator);
    silence(mProperties.searchAnimator);
    if (mPagePrinter) {
        mPagePrinter->stop();
    }
    if (mDdb) {
        disconnect(mDdb, nullptr, this, nullptr);
        mDdb->Close();
        mDdb->deleteLater();
        mDdb = nullptr;
    }
    mNavigator.reset();
}

// =============================================================================================
// Bounds
// =============================================================================================

QRect windowMain::contentBounds() const {
    return QRect(geometry().topLeft(), mClient->size());
}

void windowMain::setContentBounds(const QRect &bounds) {
    const int bar = menuBar() ? menuBar()->sizeHint().height() : 0;
    setGeometry(bounds.left(), bounds.top(), bounds.width(), bounds.height() + bar);
    if (layout()) {
        layout()->activate();
    }
}

void windowMain::moveToNearestDisplay() {
    QList<QRect> areas;
    for (QScreen *screen : QGuiApplication::screens()) {
        areas << screen->availableGeometry();
    }
    const QRect current = geometry();
    const QRect fitted = WindowBounds::fitToNearestDisplay(current, areas);
    if (fitted != current) {
        setGeometry(fitted);
    }
}

void windowMain::updateBounds() {
    if (!isReadyForBounds) {
        return;
    }
    settings().storeBounds(WindowBounds::toJson(contentBounds(), kMinimumSize, kMaximumSize,
                                                mProperties.isMaximized, mProperties.isMinimized));
}

void windowMain::positionLabels() {
    // Once the first search has taken the box off the home page, the home page no longer centres it,
    // also while it is still on its way to the bar.
    const bool boxOffHome = mHomeSearch1->isFullWidth() || mHomeSearch1->parentWidget() == mClient;
    const LabelPlacement placement =
        WindowBounds::positionLabels(mPages->geometry(), mLabelWait->size(), mProgressWait->size(),
                                     mLabelInstructions->size(), mHomeSearch1->size(), boxOffHome);
    const QPoint origin = mPages->pos();
    mLabelWait->setGeometry(placement.wait.translated(-origin));
    mProgressWait->setGeometry(placement.progress.translated(-origin));
    mLabelInstructions->setGeometry(placement.instructions.translated(-origin));
    if (placement.searchBox) {
        mHomeSearch1->setGeometry(placement.searchBox->translated(-origin));
    }
}

void windowMain::Event_Maximized() {
    mProperties.isMaximized = true;
    mProperties.isMinimized = false;
    updateBounds();
}

void windowMain::Event_Minimized() {
    mProperties.isMinimized = true;
}

void windowMain::Event_Moved() {
    updateBounds();
}

void windowMain::Event_Resized() {
    positionLabels();
    updateBounds();
}

void windowMain::Event_Restored() {
    mProperties.isMaximized = false;
    mProperties.isMinimized = false;
    updateBounds();
}

void windowMain::focusTreeUnlessFocusShows() {
    // A control that the user put the keyboard on keeps it, as long as it is in sight.
    const QWidget *focus = focusWidget();
    if (!focus || !focus->isVisible()) {
        mListCategories->setFocus(Qt::OtherFocusReason);
    }
}

void windowMain::changeEvent(QEvent *event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !mClosed) {
        // Runs before Qt hands the keyboard back, which would fall back on the settings button.
        focusTreeUnlessFocusShows();
    }
    if (event->type() != QEvent::WindowStateChange || mClosed) {
        return;
    }
    const Qt::WindowStates state = windowState();
    if (state & Qt::WindowMinimized) {
        Event_Minimized();
    } else if (state & Qt::WindowMaximized) {
        Event_Maximized();
    } else {
        Event_Restored();
    }
}

void windowMain::moveEvent(QMoveEvent *event) {
    QMainWindow::moveEvent(event);
    if (!mClosed) {
        Event_Moved();
    }
}

bool windowMain::eventFilter(QObject *watched, QEvent *event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        // The window system places and sizes a new window before it first shows it; what it still
        // has queued then belongs to the showing too.
        windowHandle()->removeEventFilter(this);
        platform::callLater(0, this, [this] { isReadyForBounds = !mClosed; });
    }
    if (watched == mClient) {
        if (event->type() == QEvent::Paint) {
            QPainter g(mClient);
            Event_Paint(g);
            return true;
        }
        if (event->type() == QEvent::Resize && !mClosed && mPages) {
            // The client's locks have run by now (their filter was installed later, so it ran first).
            Event_Resized();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// =============================================================================================
// Colour mode, header buttons, icons
// =============================================================================================

bool windowMain::darkAppearance() const {
    return mProperties.colorMode == QLatin1String("Dark") ||
           (mProperties.colorMode == QLatin1String("Auto") && platform::DarkMode::isDark());
}

void windowMain::updateColorMode() {
    mProperties.colorMode = settings().colorMode();
    const bool dark = darkAppearance();
    setTextColor(mLabelBreadcrumb, dark ? QColor(0xEE, 0xEE, 0xEE) : QColor(0x22, 0x22, 0x22));
    const QColor labelColor = dark ? QColor(0xFF, 0xFF, 0xFE) : QColor(0x00, 0x00, 0x01);
    setTextColor(mLabelInstructions, labelColor);
    setTextColor(mLabelTitle, labelColor);
    setTextColor(mLabelWait, labelColor);
    mRectHeader->setFillColor(dark ? QColor(0x33, 0x33, 0x33) : QColor(0xEE, 0xEE, 0xEE));
    mClient->update();
    mListCategories->viewport()->update();
    shadeFrame(mListSearchResults, dark);
    mListSearchResults->viewport()->update();
    mThemeSinceAssembly = dark ? QStringLiteral("dark") : QStringLiteral("light");
    mViewerPage->setBackgroundColor(QColor(PageAssembler::pageBackground(mThemeSinceAssembly)));
    runPageScript(PageAssembler::themeScript(mThemeSinceAssembly));
}

void windowMain::Event_Paint(QPainter &g) {
    g.fillRect(QRect(QPoint(0, 0), mClient->size()), darkAppearance() ? QColor(0x12, 0x12, 0x12) : Qt::white);
}

void windowMain::styleHeaderButton(controls::MorvantaMaterialIconsButton *button, const QString &iconName) {
    button->setBackgroundColor(platform::ColorGroup(accent));
    button->setBackgroundColorHover(platform::ColorGroup(controls::MorvantaColors::Lighten(accent, 25)));
    button->setIconType(controls::MorvantaMaterialIcons::IconTypes::Filled);
    button->setIconCategory(controls::MorvantaMaterialIcons::IconCategories::Action);
    button->setIconName(iconName);
}

void windowMain::buttonSettings_Opening() {
    styleHeaderButton(mButtonSettings, QStringLiteral("settings"));
}

void windowMain::buttonPrint_Opening() {
    styleHeaderButton(mButtonPrint, QStringLiteral("print"));
}

void windowMain::showSettingsMenu(const QPoint &globalPosition) {
    if (const std::optional<SettingsMenu::Choice> chosen =
            SettingsMenu::exec(*this, globalPosition, mProperties.colorMode)) {
        settingsMenuChosen(chosen->text, chosen->tag);
    }
}

void windowMain::settingsMenuChosen(const QString &text, const QString &tag) {
    const QPointer<windowMain> alive(this); // the About window waits, and this window may close meanwhile
    const std::optional<QString> mode = SettingsMenu::carryOut(*this, {text, tag});
    if (alive && mode) {
        settings().setColorMode(*mode);
        updateColorMode();
    }
}

// =============================================================================================
// Navigation
// =============================================================================================

void windowMain::navigateTo(const NavigationTarget &target) {
    carryOut(mNavigator.navigateTo(target));
}

void windowMain::carryOut(const NavigationActions &actions) {
    for (const NavigationAction &action : actions) {
        switch (action.kind) {
        case NavigationAction::Kind::ScrollToTop:
            runPageScript(PageAssembler::backToTopScript());
            break;
        case NavigationAction::Kind::ScrollToSection:
            runPageScript(PageAssembler::scrollToSectionScript(action.sectionId));
            break;
        case NavigationAction::Kind::SelectInTree:
            selectItem(action.target);
            break;
        case NavigationAction::Kind::DeselectTree:
            ignoreSelection = true;
            mListCategories->setSelectedRowIndex(-1);
            ignoreSelection = false;
            break;
        case NavigationAction::Kind::StartPanelSwitch:
            startPanelSwitch(action.target);
            break;
        case NavigationAction::Kind::LoadPage:
            showPage(action.page());
            break;
        case NavigationAction::Kind::ShowHome:
            mLabelBreadcrumb->setText(getBreadcrumb(action.page().get()));
            mButtonPrint->setVisible(false);
            mPages->setCurrentIndex(pageHome);
            break;
        case NavigationAction::Kind::ShowResults:
            mLabelBreadcrumb->setText(QStringLiteral("Search > '") + mHomeSearch1->SearchText() +
                                      QStringLiteral("']"));
            mPages->setCurrentIndex(std::get<int>(action.target));
            mButtonPrint->setVisible(false);
            break;
        case NavigationAction::Kind::RunSearch:
            executeSearch();
            break;
        case NavigationAction::Kind::TurnToResults:
            mPages->setCurrentIndex(pageSearchResults);
            break;
        case NavigationAction::Kind::MoveSearchBox:
            if (mSearch) {
                mSearch->firstSearch();
            }
            break;
        }
    }
}

animation::MorvantaAnimatorControl &windowMain::panelAnimation() {
    if (!mProperties.panelAnimator) {
        mProperties.panelAnimator = MorvantaAnimatorControl::Create(mPages);
    }
    return *mProperties.panelAnimator;
}

animation::MorvantaAnimatorContainer &windowMain::searchAnimation() {
    if (!mProperties.searchAnimator) {
        mProperties.searchAnimator = animation::MorvantaAnimatorContainer::Create(mHomeSearch1);
    }
    return *mProperties.searchAnimator;
}

void windowMain::startPanelSwitch(const NavigationTarget &target) {
    auto keyframe = std::make_shared<MorvantaAnimatorKeyframe>(panelSwitchName, 0);
    keyframe->Tag = target;
    const double width = mPages->width();
    const double expanded = mClient->height() - mPages->y();
    QPointer<windowMain> window(this);
    panelAnimation()
        .Resize(width, 0, kSwitchHalfMs, MorvantaAnimator::Easings::SineOut)
        .AddKeyframe(keyframe)
        .Resize(width, expanded, kSwitchHalfMs, MorvantaAnimator::Easings::SineOut)
        .OnKeyframe([window](const MorvantaAnimator::KeyframePtr &reached) {
            if (window && !window->mClosed) {
                window->onPanelSwitchKeyframe(reached);
            }
        })
        .Play(true);
}

void windowMain::onPanelSwitchKeyframe(const MorvantaAnimator::KeyframePtr &keyframe) {
    if (!keyframe || mClosed) {
        return;
    }
    const NavigationTarget *carried = std::any_cast<NavigationTarget>(&keyframe->Tag);
    carryOut(mNavigator.keyframeReached(carried ? *carried : NavigationTarget(std::monostate{})));
}

void windowMain::showPage(const DocumentationObjectPtr &page) {
    loadContent(page->Content);
    mLabelBreadcrumb->setText(getBreadcrumb(page.get()));
    mButtonPrint->setVisible(true);
    mPages->setCurrentIndex(pageDocument);
}

QString windowMain::getBreadcrumb(const core::DocumentationObject *item) {
    return TreeRows::breadcrumb(item);
}

// =============================================================================================
// The page
// =============================================================================================

void windowMain::loadContent(const QByteArray &content) {
    const QString theme = PageAssembler::themeValue(mProperties.colorMode, platform::DarkMode::isDark());
    mViewerPage->setBackgroundColor(QColor(PageAssembler::pageBackground(theme)));
    mNavigator.loadStarted(mPageLoader->load(mViewer, content, theme, mHomeSearch1->SearchText()));
    mThemeSinceAssembly.clear();
    mPages->setCurrentIndex(pageDocument);
}

void windowMain::onViewerLoadingChanged(const QWebEngineLoadingInfo &info) {
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        return;
    }
    const bool succeeded = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
    const std::optional<NavigationActions> ended = mNavigator.loadEnded(info.url(), succeeded);
    if (!ended) {
        return;
    }
    viewer_DocumentComplete(*ended);
    emit documentLoaded(succeeded);
}

void windowMain::viewer_DocumentComplete(const NavigationActions &actions) {
    if (!mThemeSinceAssembly.isEmpty()) {
        runPageScript(PageAssembler::themeScript(mThemeSinceAssembly));
    }
    carryOut(actions);
}

QString windowMain::viewer_JavaScriptRequest(const QString &method, const QVariantList &parameters) {
    if (method != QLatin1String("currentSection") || parameters.isEmpty() || mClosed) {
        return QString();
    }
    selectItem(parameters.first().toString());
    return QString();
}

void windowMain::runPageScript(const QString &script) {
    if (mViewerPage && !mClosed) {
        mViewerPage->runJavaScript(script);
    }
}

// =============================================================================================
// Search
// =============================================================================================

void windowMain::executeSearch() {
    if (mSearch) {
        mSearch->executeSearch();
    }
}

void windowMain::HomeSearch1_EnterPressed(HomeSearch *) {
    if (mSearch) {
        mSearch->HomeSearch1_EnterPressed();
    }
}

void windowMain::HomeSearch1_TextChanged(HomeSearch *) {
    if (mSearch) {
        mSearch->HomeSearch1_TextChanged();
    }
}

void windowMain::onSearchTextChanged() {
    if (mSearch) {
        mSearch->onSearchTextChanged();
    }
}

} // namespace browser
