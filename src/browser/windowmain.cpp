/*
 * Runs one documentation window from construction to shutdown: it lays out the client area, binds
 * the controls, starts the database load and carries out navigation. The constructor's steps
 * depend on each other: Layout makes the client, the bounds keeper refers to it, CreateControls
 * fills it and Event_Opening uses all three. User input, page turns and load results go to
 * mNavigator, whose answer is a list of actions that carryOut performs in order. A switch with
 * animation takes a detour, since its target rides on a keyframe and comes back through
 * onPanelSwitchKeyframe. stopEverything sets mClosed once, and handlers that may still be called
 * afterwards test that flag first.
 */
#include "browser/windowmain.h"

#include "animation/morvantaanimatorcontainer.h"
#include "animation/morvantaanimatorcontrol.h"
#include "animation/morvantaanimatorkeyframe.h"
#include "browser/documentviewer.h"
#include "browser/headerrectangle.h"
#include "browser/homesearch.h"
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
#include "platform/darkmode.h"
#include "platform/deferred.h"
#include "platform/desktop.h"
#include "platform/errors.h"
#include "platform/rowlist.h"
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

namespace browser {

using animation::MorvantaAnimator;
using animation::MorvantaAnimatorControl;
using animation::MorvantaAnimatorKeyframe;
using core::DocumentationObjectPtr;

namespace {

const QColor accent(0x25, 0x96, 0xBE);
// Names the keyframe only; onPanelSwitchKeyframe goes by the keyframe's tag, not by this name.
const QString panelSwitchName = QStringLiteral("panelSwitch");

// A sunken frame draws its inner line along the left and top edges, and its outer line along the
// right and bottom ones, in the palette's light colour: the application's white around light rows,
// the window's dark background around dark ones.
void shadeFrame(QWidget *framed, bool dark) {
    // A default palette sets no roles, so in light mode the widget falls back on the inherited
    // colours. That is what undoes the dark shade after a change from dark to light.
    QPalette palette;
    if (dark) {
        palette.setColor(QPalette::Light, QColor(0x12, 0x12, 0x12));
    }
    framed->setPalette(palette);
}

} // namespace

// =============================================================================================
// Construction and layout
// =============================================================================================

windowMain::windowMain(const QString &databasePath, QWidget *parent)
    : windowMain(databasePath, core::App::instance() ? core::App::instance()->settings() : nullptr, parent) {}

windowMain::windowMain(const QString &databasePath, core::SettingsKit *settingsStore, QWidget *parent)
    : QMainWindow(parent), mSettingsStore(settingsStore) {
    // Set before Event_Opening, which takes both the window title and the database to open from
    // it.
    mProperties.path = databasePath;
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("windowMain"));
    Layout();
    // Needs mClient, so it follows Layout(), and must exist before Event_Opening applies the
    // stored bounds. Until it is made, the move and state handlers find mBounds null and pass the
    // event by.
    mBounds =
        std::make_unique<BoundsKeeper>(*this, *mClient, settings(), kMinimumSize, kMaximumSize,
                                       mProperties.isMaximized, mProperties.isMinimized, isReadyForBounds);
    CreateControls();
    platform::WindowRegistry::instance().track(this);
    Event_Opening();
}

windowMain::~windowMain() {
    // Does the shutdown for a window that is deleted without a close event. After a normal close
    // it returns at once, because mClosed is already set.
    stopEverything();
    // The lists go with the window's children, after the handlers they call.
    mControls.listCategories->setHooks(nullptr);
    mControls.listSearchResults->setHooks(nullptr);
}

// Makes a new BrowserSettings around the same store pointer at each call, so there is no copy in
// the window to keep up to date. The pointer may be null.
BrowserSettings windowMain::settings() const {
    return BrowserSettings(mSettingsStore);
}

void windowMain::Layout() {
    setWindowTitle(QStringLiteral("Untitled"));
    // Replaces the whole set of flags. Qt hides a visible window when its flags change, so this
    // belongs here, before the first showing.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setMenuBar(core::MainMenuBar::instance().createFor(this));
    mClient = new QWidget(this);
    mClient->setObjectName(QStringLiteral("client"));
    // Must stay ahead of mControls.build: Qt asks the filter installed last first, and
    // Event_Resized counts on the locks having placed the controls already.
    mClient->installEventFilter(this);
    setCentralWidget(mClient);
    // The limits are on the client area and not on the window, so the height of the menu bar comes
    // on top of them.
    mClient->setMinimumSize(kMinimumSize);
    mClient->setMaximumSize(kMaximumSize);
    const int bar = menuBar()->sizeHint().height();
    // Takes the larger of design and minimum size in each direction: max(886, 950) = 950 wide and
    // max(676, 675) = 676 high, plus the menu bar. A bar of 24 pixels gives a window of 950 x 700.
    resize(qMax(kDesignSize.width(), kMinimumSize.width()),
           qMax(kDesignSize.height(), kMinimumSize.height()) + bar);
    // Centres the window in the part of the screen that task bars leave free; without a screen it
    // stays where it is. With 1920 x 1080 free from (0, 0), a window of 950 x 700 goes to (485,
    // 190). Event_Opening applies the stored bounds after this.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // Lays out the menu bar and the client now instead of at a later layout event, so that this is
    // done before controls are placed on the client.
    if (layout()) {
        layout()->activate();
    }
}

// The controls come first, since the steps after it use their pointers. The search controller
// comes last because it takes references to the controls and to the timer, which must exist by
// then.
void windowMain::CreateControls() {
    mControls.build(mClient, kDesignSize);
    pages_Opening();
    mControls.chainFocus();
    bindControls();

    mSearchRenderTimer = new QTimer(this);
    mSearchRenderTimer->setObjectName(QStringLiteral("searchRenderTimer"));
    // Starting a running QTimer begins its 750 ms again, so several starts in quick succession end
    // in a single timeout.
    mSearchRenderTimer->setSingleShot(true);
    mSearchRenderTimer->setInterval(750);
    connect(mSearchRenderTimer, &QTimer::timeout, this, [this] { onSearchTextChanged(); });

    mPageLoader = new PageLoader(this);
    mPagePrinter = new PagePrinter(*mControls.viewer, *this);
    const SearchController::Controls searched{*mClient,
                                              *mControls.clientLocks,
                                              *mControls.HomeSearch1,
                                              *mControls.labelBreadcrumb,
                                              *mControls.pages,
                                              *mControls.listSearchResults,
                                              *mSearchRenderTimer,
                                              [this] { return &searchAnimation(); },
                                              [this] { return &panelAnimation(); }};
    // The database is handed over as a function because mDdb is still null here, is set in
    // Event_Opening and becomes null again in stopEverything. The two animators are functions as
    // well, so that they are made only when the search asks for them.
    mSearch = new SearchController(
        searched, mNavigator, [this] { return darkAppearance(); }, [this] { return mDdb; }, this);
    connect(mSearch, &SearchController::answered, this, &windowMain::carryOut);
    // onDatabaseLoaded emits storeLoaded before it fills the tree, so the index is prepared ahead
    // of the first rows.
    connect(this, &windowMain::storeLoaded, mSearch, &SearchController::prepareIndex);
}

// The controls' events to the window's handlers, in the order the controls are made.
void windowMain::bindControls() {
    using Button = controls::MorvantaMaterialIconsButton;
    connect(mControls.buttonSettings, &Button::Opening, this, &windowMain::buttonSettings_Opening);
    connect(mControls.buttonSettings, &Button::Pressed, this, [this] { showSettingsMenu(QCursor::pos()); });
    connect(mControls.buttonPrint, &Button::Opening, this, &windowMain::buttonPrint_Opening);
    connect(mControls.buttonPrint, &Button::Pressed, this, &windowMain::printPage);

    // The tree fills, paints and keys its list.
    mTree = new CategoryTree(
        *mControls.listCategories, mNavigator, ignoreSelection, mProperties,
        [this] { return darkAppearance(); }, this);
    connect(mTree, &CategoryTree::pageFocusRequested, this,
            [this] { mControls.viewer->setFocus(Qt::OtherFocusReason); });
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
    // The list is given the address of a member, not a child object. Members are destroyed before
    // the window's child widgets, which is why the destructor must take the hooks off again.
    mControls.listCategories->setHooks(&mTreeHandlers);
    connect(mControls.listCategories, &platform::RowList::rowExpanded, this,
            &windowMain::listCategories_RowExpanded);
    connect(mControls.listCategories, &platform::RowList::selectionChanged, this,
            &windowMain::listCategories_SelectionChanged);
    // The page's own row, pressed once a link has taken the viewer elsewhere, brings the page back.
    connect(mControls.listCategories, &platform::RowList::selectedRowPressed, this,
            [this](int row) { carryOut(mTree->selectedRowPressed(row)); });

    // This also fires for page turns made by carryOut itself, so the navigator can be called in
    // the middle of a list of actions. Setting the page that is already current emits nothing.
    connect(mControls.pages, &QStackedWidget::currentChanged, this,
            [this](int page) { mNavigator.pageShown(page); });

    connect(mControls.viewerPage, &ViewerPage::javaScriptRequest, this,
            &windowMain::viewer_JavaScriptRequest);
    connect(mControls.viewerPage, &QWebEnginePage::loadingChanged, this, &windowMain::onViewerLoadingChanged);
    // A followed link or an error page takes the viewer off the page that the tree names.
    connect(mControls.viewerPage, &QWebEnginePage::urlChanged, this,
            [this](const QUrl &url) { mNavigator.viewerAddressChanged(url); });

    connect(mControls.HomeSearch1, &HomeSearch::EnterPressed, this, &windowMain::HomeSearch1_EnterPressed);
    connect(mControls.HomeSearch1, &HomeSearch::TextChanged, this, &windowMain::HomeSearch1_TextChanged);
}

void windowMain::pages_Opening() {
    mControls.fillPages();
}

// =============================================================================================
// Start-up and closing
// =============================================================================================

void windowMain::Event_Opening() {
    const BrowserSettings store = settings();
    mProperties.colorMode = store.colorMode();
    updateColorMode();
    mBounds->applyStored();
    // Uses the file name without its folder: a path ending in "docs/guide.db" hands over
    // "guide.db". An empty path hands over an empty name.
    setWindowTitle(WindowBounds::windowTitle(QFileInfo(mProperties.path).fileName()));
    mControls.labelTitle->setText(windowTitle());
    positionLabels();
    createPageFile();
    // With an empty path no database is made and mDdb stays null, so onDatabaseLoaded does not
    // come to turn from the loading page to the home page.
    if (!mProperties.path.isEmpty()) {
        mDdb = new core::DocumentationDatabase(mProperties.path, this);
        connect(mDdb, &core::DocumentationDatabase::Loaded, this, [this] { onDatabaseLoaded(); });
        connect(mDdb, &core::DocumentationDatabase::LoadFailed, this,
                [this](const QString &message) { onDatabaseLoadFailed(message); });
        // Comes after both connections, so that neither result can be missed. With the window as
        // their context, the handlers run on its thread even if the signal is emitted on another
        // one.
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
            mControls.listCategories->viewport()->update();
            shadeFrame(mControls.listSearchResults, darkAppearance());
            mControls.listSearchResults->viewport()->update();
        }
    });
    // Start-up goes on into the first showing, whose moves and resizes store nothing either:
    // bounds are stored once the window is on the screen (see setVisible).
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
    // A result that comes after stopEverything finds the window closed and mDdb null, and must not
    // fill the tree.
    if (mClosed || !mDdb) {
        return;
    }
    emit storeLoaded();
    mTree->showRoots(mDdb->Items());
    mControls.pages->setCurrentIndex(pageHome);
    // Follows the page turn because turning can hide the control that has the focus; the test has
    // to see what is visible afterwards.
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
        // setVisible calls this method again with the kept message once the outermost showing has
        // returned.
        return;
    }
    const QString file = QDir::toNativeSeparators(mProperties.path);
    // Runs from the event loop and not inside the database's signal or setVisible. The close at
    // its end goes through closeEvent and, by WA_DeleteOnClose, deletes the window, so nothing may
    // use the window after it. File and message are captured by value because the caller's strings
    // may be gone by then.
    platform::callLater(0, this, [this, file, message] {
        platform::showMessage(this,
                              QStringLiteral("The documentation database \"%1\" could not be opened.\n\n%2")
                                  .arg(file, message));
        close();
    });
}

void windowMain::setVisible(bool visible) {
    // A counter and not a flag, since a nested event loop inside the base call may show or hide
    // the window again. A show counts 1, a hide nested in it 2 and then 1 again, and only the
    // return of the outer call reaches 0 and lets a pending failure through.
    ++mShowing;
    QMainWindow::setVisible(visible);
    --mShowing;
    if (visible) {
        mBounds->windowShown();
    }
    if (mShowing == 0 && mPendingFailure) {
        // Copied and cleared before the call, so that another showing started from there cannot
        // report the same failure twice.
        const QString message = *mPendingFailure;
        mPendingFailure.reset();
        onDatabaseLoadFailed(message);
    }
}

void windowMain::closeEvent(QCloseEvent *event) {
    // The close is accepted in any case. The shutdown runs first, while the window is whole;
    // WA_DeleteOnClose then has Qt delete it.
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
    // Set before the first step, so that a handler called by one of the steps below already sees a
    // closed window, and a second call returns at the top.
    mClosed = true;
    mBounds->stop();
    if (mSearchRenderTimer) {
        mSearchRenderTimer->stop();
    }
    if (mSearch) {
        mSearch->stop();
    }
    // A switch still queued must neither call back into this window nor outlive it.
    const auto silence = [](auto &animator) {
        // The handlers come off before Destroy(), so that nothing it sets off can reach them. The
        // pointer is null if the animation was never asked for.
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
        // Disconnected before Close(), so that no load result reaches the window during the
        // shutdown. The object is deleted later rather than here because this can run below one of
        // its own signals. Clearing mDdb makes the search's function return null from now on.
        disconnect(mDdb, nullptr, this, nullptr);
        mDdb->Close();
        mDdb->deleteLater();
        mDdb = nullptr;
    }
    mNavigator.reset();
}

// =============================================================================================
// Bounds and labels
// =============================================================================================

void windowMain::positionLabels() {
    // Once the first search has taken the box off the home page, the home page no longer centres it,
    // also while it is still on its way to the bar.
    const bool boxOffHome =
        mControls.HomeSearch1->isFullWidth() || mControls.HomeSearch1->parentWidget() == mClient;
    const LabelPlacement placement = WindowBounds::positionLabels(
        mControls.pages->geometry(), mControls.labelWait->size(), mControls.progressWait->size(),
        mControls.labelInstructions->size(), mControls.HomeSearch1->size(), boxOffHome);
    // The placement is computed in the coordinates of the panel's parent, while these controls sit
    // inside the panel, so its position is taken off. With the panel at (300, 60), a label placed
    // at (500, 300) goes to (200, 240).
    const QPoint origin = mControls.pages->pos();
    mControls.labelWait->setGeometry(placement.wait.translated(-origin));
    mControls.progressWait->setGeometry(placement.progress.translated(-origin));
    mControls.labelInstructions->setGeometry(placement.instructions.translated(-origin));
    // Without a rectangle for the box it stays where it is, so a resize does not pull it back to
    // the home page's centre.
    if (placement.searchBox) {
        mControls.HomeSearch1->setGeometry(placement.searchBox->translated(-origin));
    }
}

void windowMain::focusTreeUnlessFocusShows() {
    // A control that the user put the keyboard on keeps it, as long as it is in sight.
    const QWidget *focus = focusWidget();
    // focusWidget() names the child that last took the focus, even while the window is inactive.
    // Before the first showing no child is visible, so the tree gets the keyboard whatever was set
    // before.
    if (!focus || !focus->isVisible()) {
        mControls.listCategories->setFocus(Qt::OtherFocusReason);
    }
}

void windowMain::changeEvent(QEvent *event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !mClosed) {
        // Runs before Qt hands the keyboard back, which would fall back on the settings button.
        focusTreeUnlessFocusShows();
    }
    if (event->type() == QEvent::WindowStateChange && mBounds && !mClosed) {
        const Qt::WindowStates state = windowState();
        // Tested first because a maximized window that is minimized carries both flags; the other
        // order would report it as maximized.
        if (state & Qt::WindowMinimized) {
            Event_Minimized();
        } else if (state & Qt::WindowMaximized) {
            Event_Maximized();
        } else {
            Event_Restored();
        }
    }
}

void windowMain::moveEvent(QMoveEvent *event) {
    QMainWindow::moveEvent(event);
    // mBounds is null until Layout() has returned. The test of mClosed keeps moves during the
    // shutdown away from the stopped keeper.
    if (mBounds && !mClosed) {
        Event_Moved();
    }
}

bool windowMain::eventFilter(QObject *watched, QEvent *event) {
    if (watched == mClient) {
        if (event->type() == QEvent::Paint) {
            // A painter on another widget is allowed here because the filter runs while that
            // widget's paint event is being delivered. Returning true ends the event, so the
            // client does no painting of its own over the background.
            QPainter g(mClient);
            Event_Paint(g);
            return true;
        }
        // The pages are null until the controls are built, and positionLabels reads them. The
        // event is not consumed, so the client still gets its resize.
        if (event->type() == QEvent::Resize && !mClosed && mControls.pages) {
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
    // Any mode other than these two counts as light, the empty one before Event_Opening included.
    // The comparison is case-sensitive.
    return mProperties.colorMode == QLatin1String("Dark") ||
           (mProperties.colorMode == QLatin1String("Auto") && platform::DarkMode::isDark());
}

void windowMain::updateColorMode() {
    // Read again from the store, so a caller that changes the mode must store it first, as
    // settingsMenuChosen does.
    mProperties.colorMode = settings().colorMode();
    const bool dark = darkAppearance();
    WindowControls::setTextColor(mControls.labelBreadcrumb,
                                 dark ? QColor(0xEE, 0xEE, 0xEE) : QColor(0x22, 0x22, 0x22));
    const QColor labelColor = dark ? QColor(0xFF, 0xFF, 0xFE) : QColor(0x00, 0x00, 0x01);
    WindowControls::setTextColor(mControls.labelInstructions, labelColor);
    WindowControls::setTextColor(mControls.labelTitle, labelColor);
    WindowControls::setTextColor(mControls.labelWait, labelColor);
    mControls.rectHeader->setFillColor(dark ? QColor(0x33, 0x33, 0x33) : QColor(0xEE, 0xEE, 0xEE));
    mClient->update();
    mControls.listCategories->viewport()->update();
    shadeFrame(mControls.listSearchResults, dark);
    mControls.listSearchResults->viewport()->update();
    // Recorded as well as sent below, because a script sent during a load may run in the page
    // being replaced. If a page assembled as light is loading when "Dark" is chosen,
    // viewer_DocumentComplete finds "dark" here and sends it again.
    mThemeSinceAssembly = dark ? QStringLiteral("dark") : QStringLiteral("light");
    mControls.viewerPage->setBackgroundColor(QColor(PageAssembler::pageBackground(mThemeSinceAssembly)));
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
    styleHeaderButton(mControls.buttonSettings, QStringLiteral("settings"));
}

void windowMain::buttonPrint_Opening() {
    styleHeaderButton(mControls.buttonPrint, QStringLiteral("print"));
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
    // `alive` has to be tested before any member is used, since settings() and updateColorMode()
    // would otherwise run on a deleted window. A choice that yields no mode leaves the colours
    // alone.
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
    // The order matters and the loop can be re-entered: a step may change the tree's selection or
    // the page, whose signals lead back to the navigator or to this method. The list must
    // therefore stay unchanged and alive until the loop ends; callers pass their own copy or a
    // temporary.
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
            // Clearing the selection makes the list report a change, which
            // listCategories_SelectionChanged would take for a user's choice and answer with
            // navigation. The flag has to be up before the call and down right after it, or later
            // clicks would be ignored.
            ignoreSelection = true;
            mControls.listCategories->setSelectedRowIndex(-1);
            ignoreSelection = false;
            break;
        case NavigationAction::Kind::StartPanelSwitch:
            startPanelSwitch(action.target);
            break;
        case NavigationAction::Kind::LoadPage:
            showPage(action.page());
            break;
        case NavigationAction::Kind::ShowHome:
            mControls.labelBreadcrumb->setText(getBreadcrumb(action.page().get()));
            mControls.buttonPrint->setVisible(false);
            mControls.pages->setCurrentIndex(pageHome);
            break;
        case NavigationAction::Kind::ShowResults:
            mControls.labelBreadcrumb->setText(QStringLiteral("Search > '") +
                                               mControls.HomeSearch1->SearchText() + QStringLiteral("']"));
            // The target must hold an int, the index of the page to show; std::get throws for any
            // other alternative.
            mControls.pages->setCurrentIndex(std::get<int>(action.target));
            mControls.buttonPrint->setVisible(false);
            break;
        case NavigationAction::Kind::RunSearch:
            executeSearch();
            break;
        case NavigationAction::Kind::TurnToResults:
            mControls.pages->setCurrentIndex(pageSearchResults);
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
    // Made on first use and then shared by later switches. stopEverything resets the pointer, so
    // callers should ask again each time and not keep the reference.
    if (!mProperties.panelAnimator) {
        mProperties.panelAnimator = MorvantaAnimatorControl::Create(mControls.pages);
    }
    return *mProperties.panelAnimator;
}

animation::MorvantaAnimatorContainer &windowMain::searchAnimation() {
    if (!mProperties.searchAnimator) {
        mProperties.searchAnimator = animation::MorvantaAnimatorContainer::Create(mControls.HomeSearch1);
    }
    return *mProperties.searchAnimator;
}

void windowMain::startPanelSwitch(const NavigationTarget &target) {
    auto keyframe = std::make_shared<MorvantaAnimatorKeyframe>(panelSwitchName, 0);
    keyframe->Tag = target;
    const double width = mControls.pages->width();
    // Taken from the client's height and not from the panel's own, which is too small while an
    // earlier switch is still running. With a client 676 high and the panel at y = 60 it opens to
    // 616.
    const double expanded = mClient->height() - mControls.pages->y();
    QPointer<windowMain> window(this);
    // Folds the panel to height 0 in 250 ms, reaches the keyframe, then unfolds it in another 250
    // ms. The keyframe lies between the two halves so that the content changes while the panel has
    // no height. The handler checks the QPointer before mClosed, since the animator might call
    // after the window is gone.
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
    // The pointer form of any_cast gives null instead of throwing when the tag is empty or of
    // another type. The navigator then gets an empty target.
    const NavigationTarget *carried = std::any_cast<NavigationTarget>(&keyframe->Tag);
    carryOut(mNavigator.keyframeReached(carried ? *carried : NavigationTarget(std::monostate{})));
}

void windowMain::showPage(const DocumentationObjectPtr &page) {
    // `page` must not be null: its content is read without a test.
    loadContent(page->Content);
    mControls.labelBreadcrumb->setText(getBreadcrumb(page.get()));
    mControls.buttonPrint->setVisible(true);
    mControls.pages->setCurrentIndex(pageDocument);
}

QString windowMain::getBreadcrumb(const core::DocumentationObject *item) {
    return TreeRows::breadcrumb(item);
}

// =============================================================================================
// The page
// =============================================================================================

void windowMain::loadContent(const QByteArray &content) {
    const QString theme = PageAssembler::themeValue(mProperties.colorMode, platform::DarkMode::isDark());
    mControls.viewerPage->setBackgroundColor(QColor(PageAssembler::pageBackground(theme)));
    // The navigator keeps what the loader returns as the load it now waits for.
    // onViewerLoadingChanged later offers it the address of each ended load, so that one replaced
    // by a newer page can be told apart.
    mNavigator.loadStarted(
        mPageLoader->load(mControls.viewer, content, theme, mControls.HomeSearch1->SearchText()));
    // The page was just assembled in the current theme, so there is nothing to send when it
    // completes, unless updateColorMode sets a theme during the load.
    mThemeSinceAssembly.clear();
    mControls.pages->setCurrentIndex(pageDocument);
}

void windowMain::onViewerLoadingChanged(const QWebEngineLoadingInfo &info) {
    // The signal comes at the start of a load too, and only its end matters here. A stopped load
    // counts as ended without success, like a failed one.
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        return;
    }
    const bool succeeded = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
    const std::optional<NavigationActions> ended = mNavigator.loadEnded(info.url(), succeeded);
    // No value means that the load is not the one waited for, and nothing follows. An empty list
    // is different: the load counts, and documentLoaded is still emitted.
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
    // Only "currentSection" with at least one parameter has an effect. A call with the parameter
    // "intro" selects the section "intro" in the tree; further parameters are ignored.
    if (method != QLatin1String("currentSection") || parameters.isEmpty() || mClosed) {
        return QString();
    }
    selectItem(parameters.first().toString());
    return QString();
}

void windowMain::runPageScript(const QString &script) {
    // After the shutdown scripts are dropped without notice. runJavaScript returns before the
    // script has run, so code after a call cannot count on its effect.
    if (mControls.viewerPage && !mClosed) {
        mControls.viewerPage->runJavaScript(script);
    }
}

} // namespace browser
