/*
 * Drives real web engine views through PageLoader and ViewerPage and checks what a page, its
 * scripts and the user's input can bring about: highlighting, search marks, section reports,
 * links, history, context menu, logging and printing. Most tests share one view: show() loads
 * their content and returns once the page can call window.morvantaHost, then the test clicks or
 * runs a script and waits in an event loop for the effect. Addresses the viewer opens normally
 * land in mOpened, while a stub records calls of the desktop's own opener, and cleanup() compares
 * those after each test.
 */
#include "browser/documentviewer.h"
#include "browser/pageassembler.h"
#include "browser/pagefile.h"
#include "browser/pageloader.h"
#include "browser/pagescript.h"
#include "browser/useractivation.h"
#include "browser/viewerpage.h"
#include "browser/weblibraries.h"
#include "common/testmain.h"
#include "common/xdgopenstub.h"
#include "platform/clock.h"
#include "platform/desktop.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using browser::PageAssembler;
using browser::PageLoader;
using browser::ViewerPage;

namespace {

// These are upper limits and not delays: waitUntil() returns as soon as its condition holds, so a
// generous value costs time only when a test is about to fail.
constexpr int kLoadTimeoutMs = 20000;
constexpr int kScriptTimeoutMs = 10000;

// Waits in an event loop, never in sleeps: the engine's browser side runs on this thread, so
// every sleep stalls a page load.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = kScriptTimeoutMs) {
    // Asked before the loop starts, so a condition that already holds returns without waiting for
    // a timer tick.
    if (done()) {
        return true;
    }
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    poll.start(5);
    // The loop is the context object of the timeout. When the condition ends the wait early, the
    // loop is destroyed and the pending timeout goes with it, so it can't reach into a later wait.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    // Asked once more after the loop, so a condition that came true between the last poll and the
    // timeout still counts, and a plain timeout gives false.
    return done();
}

// Lets the page run for a while, for checks that something does not happen.
void settle(int ms) {
    (void)waitUntil([] { return false; }, ms);
}

// The value is that of the script's last expression. Scripts run only for their effect therefore
// end in "; 0", which gives back a plain number instead of, for example, the window object that
// window.open returns.
QVariant evaluate(QWebEnginePage *page, const QString &script) {
    return cvxtest::evaluateScript(page, script, kScriptTimeoutMs);
}

// Asks the page again at each poll. A script that gives undefined or fails yields a variant that
// converts to false, so the wait simply goes on until the condition holds or time runs out.
bool waitForScript(QWebEnginePage *page, const QString &condition, int timeoutMs = kScriptTimeoutMs) {
    return waitUntil([&] { return evaluate(page, condition).toBool(); }, timeoutMs);
}

// Sections tall enough that each anchor can be brought to the top of the view alone.
QByteArray sectionedContent() {
    QByteArray content;
    // The apostrophe in the second id makes the tests that scroll to it depend on correct quoting
    // in the scripts that carry it.
    for (const char *id : {"first", "what's-new", "third"}) {
        content += "<a id=\"" + QByteArray(id) + "\"></a><h2>" + id + "</h2>";
        content += "<div style=\"height:1600px\">text of " + QByteArray(id) + "</div>";
    }
    return content;
}

// A frame's page whose script link fills it and, like the page's own links, marks the top page.
QByteArray scriptFrame() {
    // Two flags keep two things apart: top.clicked shows that the click arrived at the link, and
    // top.ran would show that the javascript: address was run. In the page around the frame they
    // are the window.clicked and window.ran that scriptLinksDoNothing() reads. The body has no
    // margin, so a click at the middle of the frame meets the link.
    return "<body style=\"margin:0\"><a id=\"framed\" href=\"javascript:top.ran = true\" "
           "onclick=\"top.clicked = true\" style=\"display:block;width:300px;height:60px\">run</a></body>";
}

// Messages whose text holds a marker, in the order they came; everything else goes on as before.
struct MessageCatch {
    struct Message {
        QtMsgType type;
        QString category;
        QString text;
    };
    // A Qt message handler is a plain function without an object, so what it needs has to be
    // static. That allows one MessageCatch at a time: a second one would empty the list and
    // replace the marker of the first.
    static inline QList<Message> caught;
    static inline QtMessageHandler previous = nullptr;
    static inline QString marker;

    explicit MessageCatch(const QString &wanted) {
        caught.clear();
        marker = wanted;
        // Installed last, because messages can reach handle() from here on and it reads the marker
        // and the list at once.
        previous = qInstallMessageHandler(&MessageCatch::handle);
    }
    ~MessageCatch() { qInstallMessageHandler(previous); }

    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (text.contains(marker)) {
            caught.append({type, QString::fromUtf8(context.category), text});
        } else if (previous) {
            previous(type, context, text);
        }
    }
};

// The browser window's own view, with a page of text, a link and an image, and its context menu.
struct MenuViewer {
    // The view is declared first because the initializer of page takes its address. Members are
    // destroyed in reverse order, so the loader is gone before the view is.
    browser::DocumentViewer view;
    ViewerPage *page = new ViewerPage(&view);
    PageLoader loader{nullptr};
    QUrl url;

    bool load() {
        view.setPage(page);
        view.resize(600, 400);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view)) {
            return false;
        }
        // The spy has to exist before the load begins, or an early end could be missed.
        QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
        url = loader.load(&view,
                          "<p id=\"text\" style=\"height:60px\">text</p><a id=\"link\" "
                          "href=\"https://example.com/menu\" style=\"display:block;height:60px\">link</a>"
                          "<img id=\"image\" width=\"100\" height=\"60\" src=\"data:image/gif;base64,"
                          "R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7\">",
                          QStringLiteral("light"), QString());
        // Two waits in a row: first the load has to end, then the picture has to report itself
        // complete, so that a right click on it finds an image and not an empty box. The second
        // wait is not started when the first times out.
        return waitUntil([&] { return !loaded.isEmpty(); }, kLoadTimeoutMs) && waitUntil([&] {
                   return cvxtest::evaluateScript(page,
                                                  QStringLiteral("document.getElementById('image').complete"))
                       .toBool();
               });
    }

    // The menu of a right click on the element, once it shows.
    QMenu *openMenuOn(const QString &id) {
        // The point is 20 pixels in from the left edge and halfway down, which lies inside all
        // three elements. For the image, 100 by 60 pixels, at left 8 and top 130 that gives 28 and
        // 160.
        const QVariantList box =
            cvxtest::evaluateScript(
                page, QStringLiteral("(function(){var r=document.getElementById(%1).getBoundingClientRect();"
                                     "return [r.left + 20, r.top + r.height / 2];})()")
                          .arg(PageAssembler::javaScriptStringLiteral(id)))
                .toList();
        // An unknown id makes the script throw, so no pair of numbers comes back.
        if (box.size() != 2) {
            return nullptr;
        }
        // The web engine view takes its input through a child widget, which it names as its focus
        // proxy. Mouse events sent to the view itself would not reach the page.
        QWidget *surface = view.focusProxy();
        const QPoint point(box.at(0).toInt(), box.at(1).toInt());
        QTest::mouseMove(surface, point);
        QTest::mouseClick(surface, Qt::RightButton, {}, point);
        QMenu *menu = nullptr;
        waitUntil([&] {
            menu = view.findChild<QMenu *>();
            return menu && menu->isVisible();
        });
        // Checked again because the wait may have timed out with a menu that exists but is hidden;
        // callers then get null.
        return menu && menu->isVisible() ? menu : nullptr;
    }
};

} // namespace

// Qt Test calls the private slots in their declared order: initTestCase() once at the start,
// init() and cleanup() around each data row, and a function ending in _data before the test it
// fills. The view is shared, so a test finds whatever page the one before it left and has to load
// its own before it looks at content.
class TestViewerPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void userAgentReadBack();
    void highlightedAfterLoad();
    void everyBlockOfALargePageGetsHighlighted();
    void marksSurviveHighlighting();
    void relativeAddressesResolveAgainstPageFolder();
    void carouselAdvances();
    void sectionReportReachesHost();
    void anchorWithoutIdReportsOnlyAfterASection();
    void scrollScriptReachesPage();
    void themeScriptReachesPage();
    void requestsReachHostInOrder();
    void requestHandling_data();
    void requestHandling();
    void searchTextIsMarkedAndInjectsNothing();
    void searchPiecesAreMarked_data();
    void searchPiecesAreMarked();
    void clickedLinksOpenExternally_data();
    void clickedLinksOpenExternally();
    void scriptLinksDoNothing_data();
    void scriptLinksDoNothing();
    void localPageAskedInNewWindowShowsHere();
    void localFilesLoadInPageAndFrames();
    void scriptedNewWindowOpensNothing();
    void scriptedNavigationKeepsPage();
    void onlyTheUsersOwnInputOpensTheDesktopBrowser_data();
    void onlyTheUsersOwnInputOpensTheDesktopBrowser();
    void theViewsHistoryLeavesThePageShown_data();
    void theViewsHistoryLeavesThePageShown();
    void theContextMenuOffersOnlyWhatWorks_data();
    void theContextMenuOffersOnlyWhatWorks();
    void aLinkChosenFromTheContextMenuOpensOutside();
    void pageAddressesNeverReachTheDesktop_data();
    void pageAddressesNeverReachTheDesktop();
    void consoleMessagesAreLoggedOnlyWhenTurnedOn_data();
    void consoleMessagesAreLoggedOnlyWhenTurnedOn();
    void highlighterWarningsAreLoggedAtInfoLevel_data();
    void highlighterWarningsAreLoggedAtInfoLevel();
    void printToPdf();
    void twoViewersAtOnce();

private:
    // Both helpers for input and this one report failure through their result, so callers wrap
    // them in QVERIFY; otherwise a test would go on with a page that is not there.
    bool show(const QByteArray &content, const QString &search = QString(),
              const QString &theme = QStringLiteral("light"));
    bool clickElement(const QString &id, Qt::MouseButton button = Qt::LeftButton);
    bool pressEnterOn(const QString &id);

    // Owns the view that the shared page and loader belong to. The two raw pointers below are of
    // no use once cleanupTestCase() has reset it.
    std::unique_ptr<QWebEngineView> mView;
    ViewerPage *mPage = nullptr;
    PageLoader *mLoader = nullptr;
    // Filled by the handler set in initTestCase() and emptied by init(), so it holds the addresses
    // of the current data row only.
    QList<QUrl> mOpened;
    // The desktop's opener as the engine would start it by itself; our own opening goes to mOpened.
    std::unique_ptr<cvxtest::XdgOpenStub> mDesktopOpener;
    // The number of calls the stub had recorded when the current row began. Its list is not
    // emptied between tests, so checks look at the part from this index on: with 3 calls before
    // and 4 now, just the fourth is compared.
    int mDesktopCalls = 0;
};

void TestViewerPage::initTestCase() {
    // First on PATH before anything can look for the opener: Qt keeps the path it found.
    mDesktopOpener = std::make_unique<cvxtest::XdgOpenStub>();
    // The handler captures this object, so it has to be taken out again before the object goes;
    // cleanupTestCase() does that.
    platform::Desktop::setUrlHandlerForTesting([this](const QUrl &url) { mOpened.append(url); });
    mView = std::make_unique<QWebEngineView>();
    mPage = new ViewerPage(mView.get());
    mView->setPage(mPage);
    mLoader = new PageLoader(mView.get());
    mView->resize(900, 700);
    mView->show();
    // Clicks need a window that is really on the screen. A failure in initTestCase() makes Qt Test
    // skip all the tests, which is better than each of them timing out.
    QVERIFY(QTest::qWaitForWindowExposed(mView.get()));
}

void TestViewerPage::init() {
    mOpened.clear();
    // Sets the mark from which cleanup() counts, so that calls belonging to earlier rows are not
    // blamed on this one.
    mDesktopCalls = mDesktopOpener->calls().size();
}

void TestViewerPage::cleanup() {
    // Whatever a test does in the page, the engine never hands an address to the desktop itself.
    if (!QTest::currentTestFailed()) {
        // With nothing new, mid() starts at the end of the list and gives an empty one, which is
        // what is expected. After a failed test the check is left out, so that the report shows
        // the first cause alone.
        QCOMPARE(mDesktopOpener->calls().mid(mDesktopCalls), QStringList());
    }
}

void TestViewerPage::cleanupTestCase() {
    // The view goes first, so that no page is left to ask for an address while the handler and the
    // stub are taken down.
    mView.reset();
    platform::Desktop::setUrlHandlerForTesting({});
    mDesktopOpener.reset();
}

// Loads the content into the shared view and waits until it is usable. The result is false when
// the load times out, fails or is stopped, and also when the host function does not appear in
// time.
bool TestViewerPage::show(const QByteArray &content, const QString &search, const QString &theme) {
    // A link the page refused ends a load of its own, unsuccessfully, and that end can come after
    // its test has moved on: only the end of this page's load counts.
    QUrl url;
    // Empty means that the load has not ended yet, which keeps waiting apart from an end with a
    // bad status.
    std::optional<QWebEngineLoadingInfo::LoadStatus> ended;
    const QMetaObject::Connection watch =
        connect(mPage, &QWebEnginePage::loadingChanged, this, [&](const QWebEngineLoadingInfo &info) {
            // The lambda sees url by reference. It is empty until load() returns and holds this
            // page's address afterwards, so the end of some other load does not match. The started
            // status is no end and is passed over.
            if (info.url() == url && info.status() != QWebEngineLoadingInfo::LoadStartedStatus) {
                ended = info.status();
            }
        });
    // The lambda refers to local variables, so the connection has to be cut on every way out, the
    // early return included. A later load in the shared page would otherwise write into variables
    // that no longer exist.
    const auto stopWatching = qScopeGuard([&] { disconnect(watch); });
    url = mLoader->load(mView.get(), content, theme, search);
    // The order of the two conditions matters: the status is read only after the wait has
    // succeeded, when the optional is sure to hold a value.
    if (!waitUntil([&] { return ended.has_value(); }, kLoadTimeoutMs) ||
        *ended != QWebEngineLoadingInfo::LoadSucceededStatus) {
        return false;
    }
    // The host bridge connects during the load; the page is usable once it is up.
    return waitForScript(mPage, QStringLiteral("typeof window.morvantaHost === 'function'"));
}

// Clicks the middle of the element: one at left 10 and top 50, 300 by 60 pixels, is clicked at 160
// and 80. True means that the click was sent and not that the page has reacted, so callers still
// have to wait for the effect. The element must lie in the visible part of the page, since nothing
// is scrolled here.
bool TestViewerPage::clickElement(const QString &id, Qt::MouseButton button) {
    const QVariantList box =
        evaluate(mPage,
                 QStringLiteral("(function(){var r=document.getElementById(%1).getBoundingClientRect();"
                                "return [r.left + r.width / 2, r.top + r.height / 2];})()")
                     .arg(PageAssembler::javaScriptStringLiteral(id)))
            .toList();
    // No element of that id, no box: the script throws and the list comes back empty.
    if (box.size() != 2) {
        return false;
    }
    QWidget *target = mView->focusProxy() ? mView->focusProxy() : mView.get();
    const QPoint point(box.at(0).toInt(), box.at(1).toInt());
    QTest::mouseMove(target, point);
    QTest::mouseClick(target, button, {}, point);
    return true;
}

// A key press goes to whatever has the focus, so three things are set in turn: the active window,
// the input widget inside it, and the element inside the page. If one of them is missing, the key
// would land elsewhere and the test would prove nothing.
bool TestViewerPage::pressEnterOn(const QString &id) {
    QApplication::setActiveWindow(mView.get());
    mView->setFocus();
    QWidget *target = mView->focusProxy() ? mView->focusProxy() : mView.get();
    if (!QTest::qWaitFor([target] { return target->hasFocus(); }, kScriptTimeoutMs)) {
        return false;
    }
    // Sets the focus and reads it back in one script. An element that can't take the focus leaves
    // another one active, the ids differ and the helper returns false.
    const QString focus = QStringLiteral("document.getElementById(%1).focus(); document.activeElement.id")
                              .arg(PageAssembler::javaScriptStringLiteral(id));
    if (evaluate(mPage, focus).toString() != id) {
        return false;
    }
    QTest::keyClick(target, Qt::Key_Return);
    return true;
}

void TestViewerPage::userAgentReadBack() {
    QCOMPARE(ViewerPage::userAgent(), QStringLiteral("MorvantaDocsViewer 1.0.17 (BUILD 32)"));
    QVERIFY(show("<p>agent</p>"));
    // The text has to be the same in three places: the static function, what scripts in the page
    // read, and what the profile sends with requests. The page is asked itself because a setting
    // on the wrong profile would show only there.
    QCOMPARE(evaluate(mPage, QStringLiteral("navigator.userAgent")).toString(), ViewerPage::userAgent());
    QCOMPARE(mPage->profile()->httpUserAgent(), ViewerPage::userAgent());
    // An off-the-record profile keeps cookies and cache in memory and writes neither to disk.
    QVERIFY(mPage->profile()->isOffTheRecord());
}

void TestViewerPage::highlightedAfterLoad() {
    // One block without a language and one that names it, because the highlighter has to guess for
    // the first and is told for the second.
    QVERIFY(
        show("<pre>int main() {\n    return 0;\n}</pre><pre class=\"language-python\">def f(): pass</pre>"));
    // A small page is highlighted before its load completes: no waiting needed.
    QCOMPARE(evaluate(mPage, QStringLiteral("document.querySelectorAll('pre.hljs').length")).toInt(), 2);
    // The class alone could be set without any colouring, so the spans that carry the colours are
    // looked for too.
    QVERIFY(
        evaluate(mPage, QStringLiteral("document.querySelector('pre').querySelectorAll('span').length > 0"))
            .toBool());
    QCOMPARE(
        evaluate(mPage, QStringLiteral("document.documentElement.getAttribute('data-bs-theme')")).toString(),
        QStringLiteral("light"));
}

void TestViewerPage::everyBlockOfALargePageGetsHighlighted() {
    // More blocks than one slice of the highlighter handles, most of them of an undetected language.
    QByteArray content;
    for (int i = 0; i < 300; ++i) {
        // Blocks 0, 3, 6 and so on name their language, which is 100 of the 300; the other 200
        // leave it to detection, the slower way.
        content += i % 3 ? "<pre>" : "<pre class=\"language-cpp\">";
        for (int line = 0; line < 20; ++line) {
            content += "for (int i = 0; i &lt; " + QByteArray::number(line) + "; ++i) { list.addRow(i); }\n";
        }
        content += "</pre>";
    }
    content += "<pre id=\"last\">SELECT name FROM items WHERE parent = 5;</pre>";
    QVERIFY(show(content));
    // The load can end while blocks are still waiting their turn, so the test waits until no block
    // without the class is left. The limit is far above the usual one because detection runs for
    // each of the many blocks.
    QVERIFY(waitForScript(mPage, QStringLiteral("document.querySelectorAll('pre:not(.hljs)').length === 0"),
                          60000));
    // The 300 blocks of the loop and the one with the id "last".
    QCOMPARE(evaluate(mPage, QStringLiteral("document.querySelectorAll('pre.hljs').length")).toInt(), 301);
    // The block at the very end shows that the work did not stop part of the way.
    QVERIFY(
        evaluate(mPage, QStringLiteral("document.getElementById('last').querySelectorAll('span').length > 0"))
            .toBool());
}

void TestViewerPage::marksSurviveHighlighting() {
    // Enough blocks that highlighting them takes many slices, each block holding the term twice.
    QByteArray content;
    for (int i = 0; i < 300; ++i) {
        content += i % 3 ? "<pre>" : "<pre class=\"language-cpp\">";
        for (int line = 0; line < 20; ++line) {
            content += "for (int i = 0; i &lt; " + QByteArray::number(line) + "; ++i) { list.addRow(i); }\n";
        }
        // Holds the search term twice, once as a variable name and once in a comment. Highlighting
        // usually puts the two in different kinds of spans, so marks are tried in both places.
        content += "int needle = " + QByteArray::number(i) + "; // the needle of this block\n</pre>";
    }
    const QString search = QStringLiteral("needle");
    QVERIFY(show(content, search));
    QVERIFY(waitForScript(
        mPage,
        QStringLiteral("!!window.markInstance && document.querySelectorAll('pre:not(.hljs)').length === 0"),
        60000));
    // Counts for each block and not in total, so that marks lost in one block can't be made up for
    // by extra ones in another.
    const QString marksPerBlock = QStringLiteral("Array.from(document.querySelectorAll('pre')).map(function "
                                                 "(b) { return b.querySelectorAll('mark').length; })");
    // Has to be read before the marks are removed and set again below; the comparison is between
    // what the page did by itself and this second run on finished blocks.
    const QVariantList marked = evaluate(mPage, marksPerBlock).toList();
    // The marks the same options give once every block is highlighted.
    evaluate(mPage, QStringLiteral(
                        "var o = %1; window.markInstance.unmark(); window.markInstance.mark(o.keyword, o); 0")
                        .arg(QString::fromUtf8(PageAssembler::markOptionsJson(search))));
    const QVariantList expected = evaluate(mPage, marksPerBlock).toList();
    QCOMPARE(expected.size(), 300);
    // Checks the reference itself. Without this, a page with no marks at all would agree with a
    // second run that also found none, and the test would pass.
    QVERIFY(std::all_of(expected.begin(), expected.end(), [](const QVariant &n) { return n.toInt() == 2; }));
    QCOMPARE(marked, expected);
}

void TestViewerPage::relativeAddressesResolveAgainstPageFolder() {
    const QString picturePath =
        QDir(browser::PageFile::pageFolder()).filePath(QStringLiteral("tst-relative.png"));
    // The odd width is the proof: an image that could not be loaded also reports complete, but its
    // natural width is 0. Only a width of 7 shows that the relative address led to this file.
    QImage picture(7, 5, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(picturePath));
    QVERIFY(show("<img id=\"picture\" src=\"tst-relative.png\">"));
    QVERIFY(waitForScript(mPage, QStringLiteral("document.getElementById('picture').complete")));
    QCOMPARE(evaluate(mPage, QStringLiteral("document.getElementById('picture').naturalWidth")).toInt(), 7);
    QFile::remove(picturePath);
}

void TestViewerPage::carouselAdvances() {
    // With two items the second stays active from about 2000 ms to about 4000 ms and then gives
    // way to the first again. The condition is therefore polled during that time; a single look at
    // the end could come too late.
    QVERIFY(show("<div id=\"carouselPreview\" class=\"carousel slide\"><div class=\"carousel-inner\">"
                 "<div class=\"carousel-item active\" id=\"one\">one</div>"
                 "<div class=\"carousel-item\" id=\"two\">two</div></div></div>"));
    // Every 2000 ms, from the load on, without a click.
    QVERIFY(waitForScript(
        mPage, QStringLiteral("document.getElementById('two').classList.contains('active')"), 4000));
}

void TestViewerPage::sectionReportReachesHost() {
    QVERIFY(show(sectionedContent()));
    // Made after show(), so that a report sent while the page was loading is not counted.
    QSignalSpy reported(mPage, &ViewerPage::sectionReported);
    evaluate(mPage, QStringLiteral("window.scrollTo(0, document.getElementById('third').offsetTop); 0"));
    QVERIFY(waitUntil([&] { return reported.size() == 1; }, kScriptTimeoutMs));
    QCOMPARE(reported.last().at(0).toString(), QStringLiteral("third"));

    // Within one section nothing more is sent.
    evaluate(mPage, QStringLiteral("window.scrollBy(0, 200); 0"));
    // Waits until the page has really moved. Silence measured before that would say nothing about
    // scrolling within a section.
    QVERIFY(
        waitForScript(mPage, QStringLiteral("window.scrollY > document.getElementById('third').offsetTop")));
    settle(200);
    QCOMPARE(reported.size(), 1);

    evaluate(mPage, QStringLiteral("window.scrollTo(0, 0); 0"));
    QVERIFY(waitUntil([&] { return reported.size() == 2; }, kScriptTimeoutMs));
    // At the very top the page reports the fixed id of the top anchor and neither an empty string
    // nor "first", the first section of the content.
    QCOMPARE(reported.last().at(0).toString(), PageAssembler::topAnchorId());
    QCOMPARE(reported.size(), 2);
}

void TestViewerPage::anchorWithoutIdReportsOnlyAfterASection() {
    // The first anchor has an address but no id, the second an id but no address. Tall blocks
    // around them let each be scrolled to the top of the view.
    QVERIFY(
        show("<div style=\"height:1600px\"></div><a href=\"#x\">link</a>"
             "<div style=\"height:1600px\"></div><a id=\"later\"></a><div style=\"height:1600px\"></div>"));
    QSignalSpy reported(mPage, &ViewerPage::sectionReported);
    const QString toLink =
        QStringLiteral("window.scrollTo(0, document.querySelector('a[href]').offsetTop); 0");
    evaluate(mPage, toLink);
    settle(200);
    // Nothing has been reported yet, so an anchor without an id is no change and stays silent.
    QCOMPARE(reported.size(), 0);
    evaluate(mPage, QStringLiteral("window.scrollTo(0, document.getElementById('later').offsetTop); 0"));
    QVERIFY(waitUntil([&] { return reported.size() == 1; }));
    QCOMPARE(reported.at(0).at(0).toString(), QStringLiteral("later"));
    evaluate(mPage, toLink);
    QVERIFY(waitUntil([&] { return reported.size() == 2; }));
    // The same position as before, but now "later" was the last one reported, so leaving it is a
    // change and an empty string is sent. The number of reports goes 0, 1, 2 over the three steps.
    QCOMPARE(reported.at(1).at(0).toString(), QString());
}

void TestViewerPage::scrollScriptReachesPage() {
    QVERIFY(show(sectionedContent()));
    QSignalSpy reported(mPage, &ViewerPage::sectionReported);
    // The id holds an apostrophe, which would end a string in single quotes if the script were put
    // together without escaping it.
    mPage->runJavaScript(PageAssembler::scrollToSectionScript(QStringLiteral("what's-new")));
    // The scroll position can be fractional while offsetTop is a whole number, so a difference
    // below 2 pixels counts as arrived.
    QVERIFY(waitForScript(
        mPage,
        QStringLiteral("Math.abs(window.scrollY - document.getElementById(\"what's-new\").offsetTop) < 2")));
    QVERIFY(waitUntil([&] { return !reported.isEmpty(); }, kScriptTimeoutMs));
    QCOMPARE(reported.last().at(0).toString(), QStringLiteral("what's-new"));

    mPage->runJavaScript(PageAssembler::backToTopScript());
    QVERIFY(waitForScript(mPage, QStringLiteral("window.scrollY === 0")));
}

void TestViewerPage::themeScriptReachesPage() {
    QVERIFY(show("<p>theme</p>"));
    // The page was loaded as light and is not loaded again: the script has to change the attribute
    // of the document that is already shown.
    mPage->runJavaScript(PageAssembler::themeScript(QStringLiteral("dark")));
    QVERIFY(waitForScript(
        mPage, QStringLiteral("document.documentElement.getAttribute('data-bs-theme') === 'dark'")));
}

void TestViewerPage::requestsReachHostInOrder() {
    QVERIFY(show("<p>requests</p>"));
    QSignalSpy requests(mPage, &ViewerPage::javaScriptRequest);
    QSignalSpy reported(mPage, &ViewerPage::sectionReported);
    // Three calls in one script, so that they leave the page without a pause and their order on
    // arrival is put to the test.
    evaluate(mPage, QStringLiteral("window.morvantaHost('other', 'x'); window.morvantaHost('currentSection');"
                                   "window.morvantaHost('currentSection', 'last'); 0"));
    QVERIFY(waitUntil([&] { return requests.size() == 3; }, kScriptTimeoutMs));
    QCOMPARE(requests.at(0).at(0).toString(), QStringLiteral("other"));
    QCOMPARE(requests.at(0).at(1).toList(), QVariantList{QStringLiteral("x")});
    QCOMPARE(requests.at(1).at(1).toList(), QVariantList());
    QCOMPARE(requests.at(2).at(1).toList(), QVariantList{QStringLiteral("last")});
    // Out of three requests only the last becomes a section report: the first has another name,
    // and the second has the right name but no argument.
    QCOMPARE(reported.size(), 1);
    QCOMPARE(reported.at(0).at(0).toString(), QStringLiteral("last"));
}

void TestViewerPage::requestHandling_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("reported"); // empty: nothing reported
    QTest::newRow("section") << "currentSection" << QVariantList{"intro"} << "intro";
    // The first argument is the section; further ones are ignored and do not make the request
    // invalid.
    QTest::newRow("section, extra arguments") << "currentSection" << QVariantList{"a", "b"} << "a";
    QTest::newRow("no argument") << "currentSection" << QVariantList() << QString();
    QTest::newRow("other name") << "somethingElse" << QVariantList{"intro"} << QString();
}

void TestViewerPage::requestHandling() {
    QFETCH(QString, name);
    QFETCH(QVariantList, args);
    QFETCH(QString, reported);
    QSignalSpy spy(mPage, &ViewerPage::sectionReported);
    // Called directly on the page object, without the script side in between, so a report is there
    // as soon as the call returns and no wait is needed. The answer is an empty string in all
    // rows, those that report nothing included.
    QCOMPARE(mPage->handleJavaScriptRequest(name, args), QString());
    QCOMPARE(spy.size(), reported.isEmpty() ? 0 : 1);
    if (!reported.isEmpty()) {
        QCOMPARE(spy.at(0).at(0).toString(), reported);
    }
}

void TestViewerPage::searchTextIsMarkedAndInjectsNothing() {
    // Each part of this text could break out of where it is placed: the closing tag would end the
    // script element that carries it, the quotes and the backslash would end or bend a string
    // literal, and the b tags would become an element if taken for markup.
    const QString search = QStringLiteral("</script><b>x</b>\"'\\");
    QVERIFY(show("<p id=\"target\">before &lt;/script&gt;&lt;b&gt;x&lt;/b&gt;\"'\\ after</p>", search));
    QVERIFY(
        waitForScript(mPage, QStringLiteral("document.querySelectorAll('mark.text-bg-warning').length > 0")));
    // The match may be spread over several mark elements, so their texts are joined before the
    // comparison with the search text.
    const QString marked =
        evaluate(mPage, QStringLiteral("Array.from(document.querySelectorAll('mark.text-bg-warning'))"
                                       ".map(function(m){return m.textContent;}).join('')"))
            .toString();
    QCOMPARE(marked, search);
    QVERIFY(evaluate(mPage, QStringLiteral("!!window.markInstance")).toBool());
    // The paragraph and the search both hold b tags as text, so a single b element in the document
    // would mean that one of them was read as markup.
    QCOMPARE(evaluate(mPage, QStringLiteral("document.getElementsByTagName('b').length")).toInt(), 0);
    // Compares all script elements with those in the places where the page template may have them:
    // the head, and directly below the body. An extra one anywhere deeper would raise the first
    // number alone.
    QCOMPARE(evaluate(mPage, QStringLiteral("document.getElementsByTagName('script').length")).toInt(),
             evaluate(mPage, QStringLiteral("document.querySelectorAll('head script, body > script').length"))
                 .toInt());
}

void TestViewerPage::searchPiecesAreMarked_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("marked"); // in document order
    // The result follows the order in the page and not in the search: "gamma,alpha" still gives
    // alpha first. In the rows below, commas separate pieces, blanks around a piece are dropped,
    // empty pieces are passed over, and the words of one piece are looked for separately.
    QTest::newRow("two pieces") << "gamma,alpha" << QStringList{"alpha", "gamma"};
    QTest::newRow("blank after comma") << "alpha, gamma" << QStringList{"alpha", "gamma"};
    QTest::newRow("empty pieces") << ",,beta,," << QStringList{"beta"};
    QTest::newRow("words of a piece") << "gamma alpha" << QStringList{"alpha", "gamma"};
    QTest::newRow("only blanks") << "  " << QStringList();
}

void TestViewerPage::searchPiecesAreMarked() {
    QFETCH(QString, search);
    QFETCH(QStringList, marked);
    QVERIFY(show("<p>alpha beta gamma</p><p id=\"done\"></p>", search));
    // The instance is made and used in one task of the page, 100 ms after the load.
    QVERIFY(waitForScript(mPage, QStringLiteral("!!window.markInstance")));
    // The texts are read without another wait, because the marks are already there when the
    // instance can be seen.
    const QStringList found =
        evaluate(mPage, QStringLiteral("Array.from(document.querySelectorAll('mark.text-bg-warning'))"
                                       ".map(function(m){return m.textContent;})"))
            .toStringList();
    QCOMPARE(found, marked);
}

void TestViewerPage::clickedLinksOpenExternally_data() {
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<QString>("opened"); // empty: nothing opened
    const QByteArray style = " style=\"display:block;width:300px;height:60px\"";
    QTest::newRow("web link") << "<a id=\"link\" href=\"https://example.com/page\"" + style + ">web</a>"
                              << "https://example.com/page";
    QTest::newRow("mail link") << "<a id=\"link\" href=\"mailto:someone@example.com\"" + style + ">mail</a>"
                               << "mailto:someone@example.com";
    // A scheme that is neither web nor mail is not handed on, even though the user clicked it.
    QTest::newRow("other scheme") << "<a id=\"link\" href=\"smb://server/share\"" + style + ">smb</a>"
                                  << QString();
    // This row and the next one ask for a new window, by attribute and by script, which reaches
    // the page object by another way than an ordinary link does. The outcome has to be the same.
    QTest::newRow("new window") << "<a id=\"link\" target=\"_blank\" href=\"https://example.com/blank\"" +
                                       style + ">blank</a>"
                                << "https://example.com/blank";
    QTest::newRow("window.open on click")
        << "<button id=\"link\" onclick=\"window.open('http://example.com/open')\"" + style + ">open</button>"
        << "http://example.com/open";
}

void TestViewerPage::clickedLinksOpenExternally() {
    QFETCH(QByteArray, element);
    QFETCH(QString, opened);
    QVERIFY(show("<p>links</p>" + element));
    const QUrl pageUrl = mPage->url();
    QVERIFY(clickElement(QStringLiteral("link")));
    if (opened.isEmpty()) {
        // That something does not happen can't be waited for, so the page gets 300 ms in which an
        // address could still turn up.
        settle(300);
        QVERIFY(mOpened.isEmpty());
    } else {
        QVERIFY(waitUntil([&] { return !mOpened.isEmpty(); }, kScriptTimeoutMs));
        // Compares the whole list, so an address opened twice for one click fails too.
        QCOMPARE(mOpened, QList<QUrl>{QUrl(opened)});
    }
    // The viewer keeps its page.
    QCOMPARE(mPage->url(), pageUrl);
    // The address could stay the same while the document behind it was replaced, so an element of
    // the page is looked for as well.
    QVERIFY(evaluate(mPage, QStringLiteral("!!document.getElementById('link')")).toBool());
}

void TestViewerPage::scriptLinksDoNothing_data() {
    QTest::addColumn<QByteArray>("element"); // "link" is activated, "target" is clicked
    QTest::addColumn<QString>("how");        // "click", "middle" or "enter"
    QTest::addColumn<bool>("onclickRuns");   // the page's own click handler
    const QByteArray block = " style=\"display:block;width:300px;height:60px\"";
    const QByteArray handler = " onclick=\"window.clicked = true\"";
    const QByteArray script = "window.ran = true";
    const QByteArray link =
        "<a id=\"link\" href=\"javascript:" + script + "\"" + block + handler + ">run</a>";
    QTest::newRow("click") << link << "click" << true;
    // Browsers send a click event for the main button only; the middle button gives an auxclick.
    // The page's own handler therefore stays silent in this row.
    QTest::newRow("middle click") << link << "middle" << false;
    QTest::newRow("enter") << link << "enter" << true;
    // The entity is a tab character. Browsers drop tabs while they read an address, so this is
    // still a script link, although a plain comparison with "javascript:" would not see it.
    QTest::newRow("tab inside the scheme")
        << "<a id=\"link\" href=\"java&#9;script:" + script + "\"" + block + handler + ">run</a>"
        << "click" << true;
    // Browsers also ignore leading blanks and the case of the scheme, so this one counts as a
    // script link as well.
    QTest::newRow("upper case, leading blanks")
        << "<a id=\"link\" href=\"  JavaScript:" + script + "\"" + block + handler + ">run</a>"
        << "click" << true;
    QTest::newRow("new window") << "<a id=\"link\" target=\"_blank\" href=\"javascript:" + script + "\"" +
                                       block + handler + ">run</a>"
                                << "click" << true;
    // The click lands on the span, and the address belongs to the element around it, so looking at
    // the clicked element alone would not be enough.
    QTest::newRow("inside the link") << "<a id=\"link\" href=\"javascript:" + script + "\"" + handler +
                                            "><span" + block + ">run</span></a>"
                                     << "click" << true;
    // The clicked image has no address of its own. It belongs to the area laid over it, whose
    // coordinates cover the full 300 by 60 pixels of the image.
    QTest::newRow("image map area")
        << "<img id=\"link\" usemap=\"#map\" width=\"300\" height=\"60\" src=\"data:image/gif;base64,"
           "R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7\"><map name=\"map\"><area "
           "shape=\"rect\" "
           "coords=\"0,0,300,60\" href=\"javascript:" +
               script + "\"" + handler + "></map>"
        << "click" << true;
    // In SVG the href of a link is an object in scripts and not a string as in HTML, so this row
    // needs its own trial.
    QTest::newRow("svg link") << "<svg width=\"300\" height=\"60\"><a href=\"javascript:" + script + "\"" +
                                     handler + "><rect id=\"link\" width=\"300\" height=\"60\"/></a></svg>"
                              << "click" << true;
    // The frame's link fills it, so a click on the frame lands on the link.
    const QByteArray frameBlock = " style=\"display:block;width:300px;height:60px;border:0\"";
    QTest::newRow("inside a frame") << "<iframe id=\"link\" src=\"tst-script-frame.html\"" + frameBlock +
                                           "></iframe>"
                                    << "click" << true;
    // The frame's markup has quotes of its own, so it is escaped before it goes into the quoted
    // attribute.
    QTest::newRow("inside a srcdoc frame")
        << "<iframe id=\"link\" srcdoc=\"" + QString::fromUtf8(scriptFrame()).toHtmlEscaped().toUtf8() +
               "\"" + frameBlock + "></iframe>"
        << "click" << true;
}

void TestViewerPage::scriptLinksDoNothing() {
    QFETCH(QByteArray, element);
    QFETCH(QString, how);
    QFETCH(bool, onclickRuns);
    // The page of the rows whose link sits in a local file's frame.
    const QString framePath =
        QDir(browser::PageFile::pageFolder()).filePath(QStringLiteral("tst-script-frame.html"));
    // Declared before the file is written, so that the file is removed on every way out, a failed
    // check included.
    const auto remove = qScopeGuard([&] { QFile::remove(framePath); });
    {
        // The inner scope closes the file, which writes out its buffer, before the page can ask
        // for it.
        QFile frame(framePath);
        QVERIFY(frame.open(QIODevice::WriteOnly));
        frame.write(scriptFrame());
    }
    // Rows without a frame pass the wait that follows at once, because every() is true for an
    // empty list.
    QVERIFY(show("<p>links</p>" + element));
    // A frame's link can be clicked once the frame's document holds it.
    QVERIFY(waitForScript(mPage, QStringLiteral("Array.from(document.querySelectorAll('iframe')).every("
                                                "function (f) { return !!f.contentDocument.getElementById("
                                                "'framed'); })")));
    const QUrl pageUrl = mPage->url();
    if (how == QLatin1String("enter")) {
        QVERIFY(pressEnterOn(QStringLiteral("link")));
    } else {
        QVERIFY(clickElement(QStringLiteral("link"),
                             how == QLatin1String("middle") ? Qt::MiddleButton : Qt::LeftButton));
    }
    if (onclickRuns) {
        // Shows that the click or key arrived. Without it, a missed click would look the same as a
        // link that was held back, and the checks below would pass for the wrong reason.
        QVERIFY(waitForScript(mPage, QStringLiteral("window.clicked === true")));
    }
    settle(300);
    QCOMPARE(evaluate(mPage, QStringLiteral("window.ran === true")).toBool(), false);
    QVERIFY(mOpened.isEmpty());
    QCOMPARE(mPage->url(), pageUrl);
}

void TestViewerPage::localPageAskedInNewWindowShowsHere() {
    const QString otherPath =
        QDir(browser::PageFile::pageFolder()).filePath(QStringLiteral("tst-other.html"));
    {
        QFile other(otherPath);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("<p id=\"other\">other page</p>");
    }
    QVERIFY(show("<a id=\"link\" target=\"_blank\" href=\"tst-other.html\" "
                 "style=\"display:block;width:300px;height:60px\">other</a>"));
    QSignalSpy finished(mPage, &QWebEnginePage::loadFinished);
    QVERIFY(clickElement(QStringLiteral("link")));
    QVERIFY(waitUntil([&] { return finished.size() == 1; }, kLoadTimeoutMs));
    // The request for a new window ends as an ordinary load in the same page object: one
    // loadFinished, the address of the other file and nothing handed to the desktop.
    QCOMPARE(mPage->url(), QUrl::fromLocalFile(otherPath));
    QVERIFY(mOpened.isEmpty());
    QFile::remove(otherPath);
}

void TestViewerPage::localFilesLoadInPageAndFrames() {
    const QDir folder(browser::PageFile::pageFolder());
    const QString framePath = folder.filePath(QStringLiteral("tst-frame.html"));
    const QString otherPath = folder.filePath(QStringLiteral("tst-followed.html"));
    // Both files are removed however the test ends; set up before they are written, so that a
    // failure half way leaves none behind.
    const auto remove = qScopeGuard([&] {
        QFile::remove(framePath);
        QFile::remove(otherPath);
    });
    for (const auto &[path, text] :
         {std::pair{framePath, QByteArray("<body style=\"margin:0\"><a id=\"out\" href=\"https://example.com/"
                                          "framed\" style=\"display:block;height:60px\">out</a></body>")},
          std::pair{otherPath, QByteArray("<p id=\"other\">followed</p>")}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    const QByteArray block = " style=\"display:block;width:300px;height:60px;border:0\"";
    const QByteArray frame = "<iframe id=\"frame\" src=\"tst-frame.html\"" + block + "></iframe>";
    QVERIFY(show(frame + "<a id=\"link\" href=\"tst-followed.html\"" + block + ">followed</a>"));
    const QUrl pageUrl = mPage->url();
    // The outer load says little about what the frame shows, so the link inside it is looked for
    // before the click. The extra test for contentDocument covers the time when the frame has
    // none.
    QVERIFY(waitForScript(mPage,
                          QStringLiteral("(function () { var d = document.getElementById('frame')"
                                         ".contentDocument; return !!(d && d.getElementById('out')); })()")));
    // A web link clicked inside the frame opens in the system's browser; frame and page stay.
    QVERIFY(clickElement(QStringLiteral("frame")));
    QVERIFY(waitUntil([&] { return !mOpened.isEmpty(); }, kScriptTimeoutMs));
    QCOMPARE(mOpened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/framed"))});
    QCOMPARE(mPage->url(), pageUrl);
    // The address of the page does not tell where its frame is, so the frame is asked itself: it
    // has to be on its own file still.
    QCOMPARE(evaluate(mPage, QStringLiteral("document.getElementById('frame').contentWindow.location.href"))
                 .toUrl(),
             QUrl::fromLocalFile(framePath));
    // A link between local files is followed inside the viewer.
    QSignalSpy finished(mPage, &QWebEnginePage::loadFinished);
    QVERIFY(clickElement(QStringLiteral("link")));
    QVERIFY(waitUntil([&] { return !finished.isEmpty(); }, kLoadTimeoutMs));
    QCOMPARE(mPage->url(), QUrl::fromLocalFile(otherPath));
    QVERIFY(evaluate(mPage, QStringLiteral("!!document.getElementById('other')")).toBool());
    // Still the single web address from the click in the frame; following a local file has added
    // nothing.
    QCOMPARE(mOpened.size(), 1);
}

void TestViewerPage::scriptedNewWindowOpensNothing() {
    QVERIFY(show("<p>script</p>"));
    // Run from outside the page and without a click, so there is no input of the user that the new
    // window could be credited to.
    evaluate(mPage, QStringLiteral("window.open('https://example.com/script'); 0"));
    settle(300);
    QVERIFY(mOpened.isEmpty());
    QVERIFY(mPage->url().isLocalFile());
}

void TestViewerPage::scriptedNavigationKeepsPage() {
    // Long after any input, whatever ran before.
    platform::ManualClock clock(platform::MicrosecondClock::now() +
                                10 * browser::UserActivation::kLifespanUs);
    QVERIFY(show("<p id=\"kept\">script</p>"));
    const QUrl pageUrl = mPage->url();
    // The engine reports a scripted change of address as a link: it opens nothing, and the viewer
    // stays on its page.
    evaluate(mPage, QStringLiteral("window.location.href = 'https://example.com/moved'; 0"));
    // A navigation to another address takes a moment to begin, so the page gets a full second to
    // go wrong before the checks.
    settle(1000);
    QVERIFY(mOpened.isEmpty());
    QCOMPARE(mPage->url(), pageUrl);
    QVERIFY(evaluate(mPage, QStringLiteral("!!document.getElementById('kept')")).toBool());
}

void TestViewerPage::onlyTheUsersOwnInputOpensTheDesktopBrowser_data() {
    QTest::addColumn<QByteArray>("element"); // "link" is clicked or activated with Enter
    QTest::addColumn<QString>("how");        // "click", "enter" or "" (no input at all)
    QTest::addColumn<int>("laterMs");        // how far the clock moves on after the input
    QTest::addColumn<QStringList>("opened"); // what the desktop's opener is given
    const QByteArray block = " style=\"display:block;width:300px;height:60px\"";
    // Right after the load: a navigation begun during the load would end the load.
    QTest::newRow("a script's click at load")
        << "<a id=\"link\" href=\"https://example.com/scripted\"" + block +
               ">go</a><script>window.addEventListener('load', function () { setTimeout(function () { "
               "document.getElementById('link').click(); }, 100); });</script>"
        << QString() << 0 << QStringList();
    // No input in this row or the next, and the script runs 100 ms into the page's life. One
    // changes the address and the other asks for a window; neither may reach the desktop.
    QTest::newRow("location from a timer")
        << QByteArray("<script>setTimeout(function () { location = 'https://example.com/timer'; }, 100);"
                      "</script>")
        << QString() << 0 << QStringList();
    QTest::newRow("new window from a timer")
        << QByteArray("<script>setTimeout(function () { window.open('https://example.com/popup'); }, 100);"
                      "</script>")
        << QString() << 0 << QStringList();
    QTest::newRow("the user's click on a link")
        << "<a id=\"link\" href=\"https://example.com/link\"" + block + ">go</a>"
        << "click" << 0 << QStringList{"https://example.com/link"};
    QTest::newRow("the user's Enter on a link")
        << "<a id=\"link\" href=\"https://example.com/enter\"" + block + ">go</a>"
        << "enter" << 0 << QStringList{"https://example.com/enter"};
    // Here the script changes the address and not a link, but it does so as part of the user's
    // click, and that is what decides.
    QTest::newRow("the user's click on a button that sets location")
        << "<button id=\"link\" onclick=\"location = 'https://example.com/button'\"" + block + ">go</button>"
        << "click" << 0 << QStringList{"https://example.com/button"};
    // The page's timer runs after the test has moved the clock on.
    QTest::newRow("a timer of the user's click, past the second")
        << "<button id=\"link\" onclick=\"setTimeout(function () { location = 'https://example.com/late'; }, "
           "300)\"" +
               block + ">go</button>"
        << "click" << int(browser::UserActivation::kLifespanUs / 1000 + 1) << QStringList();
}

void TestViewerPage::onlyTheUsersOwnInputOpensTheDesktopBrowser() {
    QFETCH(QByteArray, element);
    QFETCH(QString, how);
    QFETCH(int, laterMs);
    QFETCH(QStringList, opened);
    // The real opener, so that whatever reaches the desktop reaches the stub.
    platform::Desktop::setUrlHandlerForTesting({});
    // Puts the recording handler back and moves the mark past the calls this test has caused on
    // purpose. cleanup() runs afterwards and would otherwise take the wanted calls for ones the
    // engine made by itself.
    const auto restore = qScopeGuard([this] {
        platform::Desktop::setUrlHandlerForTesting([this](const QUrl &url) { mOpened.append(url); });
        mDesktopCalls = mDesktopOpener->calls().size();
    });
    // Long after any input of the tests before; only the one below counts.
    platform::ManualClock clock(platform::MicrosecondClock::now() +
                                10 * browser::UserActivation::kLifespanUs);
    QVERIFY(show("<p id=\"kept\">kept</p>" + element));
    const QUrl pageUrl = mPage->url();
    if (how == QLatin1String("click")) {
        QVERIFY(clickElement(QStringLiteral("link")));
    } else if (how == QLatin1String("enter")) {
        QVERIFY(pressEnterOn(QStringLiteral("link")));
    }
    // Comes right after the input and well before the page's own timer of 300 ms has run. In the
    // late row the step is the lifespan in milliseconds plus one, so a lifespan of 1000000
    // microseconds would give 1001; in the other rows it is 0 and nothing changes.
    clock.advanceMilliseconds(laterMs);
    const auto calls = [this] { return mDesktopOpener->calls().mid(mDesktopCalls); };
    if (!opened.isEmpty()) {
        // Waits for at least the expected number and not for equality, as a surplus call is no
        // reason to keep waiting; the full comparison below catches it.
        QVERIFY(waitUntil([&] { return calls().size() >= opened.size(); }, kScriptTimeoutMs));
    }
    // The opener runs as a process of its own: give a second call time to show up.
    settle(1000);
    QCOMPARE(calls(), opened);
    QCOMPARE(mPage->url(), pageUrl);
    QVERIFY(evaluate(mPage, QStringLiteral("!!document.getElementById('kept')")).toBool());
}

void TestViewerPage::theViewsHistoryLeavesThePageShown_data() {
    QTest::addColumn<QList<Qt::MouseButton>>("buttons"); // pressed in turn on the view
    QTest::addColumn<QString>("script");                 // run in the page first, when not empty
    QTest::addColumn<int>("action");                     // a page action triggered first, or -1
    QTest::newRow("the mouse's Back button") << QList<Qt::MouseButton>{Qt::BackButton} << QString() << -1;
    QTest::newRow("the mouse's Back and Forward buttons")
        << QList<Qt::MouseButton>{Qt::BackButton, Qt::ForwardButton} << QString() << -1;
    QTest::newRow("the page's history.back()") << QList<Qt::MouseButton>() << "history.back(); 0" << -1;
    QTest::newRow("the page's history.go(-1)") << QList<Qt::MouseButton>() << "history.go(-1); 0" << -1;
    // The action is carried as a plain int, so that -1 can stand for none.
    QTest::newRow("the view's Back action")
        << QList<Qt::MouseButton>() << QString() << int(QWebEnginePage::Back);
}

void TestViewerPage::theViewsHistoryLeavesThePageShown() {
    QFETCH(QList<Qt::MouseButton>, buttons);
    QFETCH(QString, script);
    QFETCH(int, action);
    // Each page loads from a new file and removes the one before, so the view's history holds
    // files that are gone.
    QVERIFY(show("<p id=\"earlier\">earlier</p>"));
    const QUrl earlier = mPage->url();
    QVERIFY(show("<p id=\"shown\">shown</p>"));
    const QUrl shown = mPage->url();
    // A step back would thus lead to a missing file and an error page, which is what the rest of
    // the test watches for.
    QVERIFY(!QFile::exists(earlier.toLocalFile()));
    // The view offers no step back, in its context menu or anywhere else.
    QVERIFY(!mPage->action(QWebEnginePage::Back)->isEnabled());
    // Gone with the document if anything replaces it, an error page included.
    evaluate(mPage, QStringLiteral("window.stayed = true; 0"));
    // Made after both loads, so any change of address it sees comes from the attempts below.
    QSignalSpy urls(mPage, &QWebEnginePage::urlChanged);
    if (!script.isEmpty()) {
        evaluate(mPage, script);
    }
    // Back has the value 0 in Qt's list of page actions, so the test has to include 0.
    if (action >= 0) {
        mPage->triggerAction(QWebEnginePage::WebAction(action));
    }
    QWidget *target = mView->focusProxy() ? mView->focusProxy() : mView.get();
    const QPoint middle = target->rect().center();
    for (const Qt::MouseButton button : buttons) {
        QTest::mouseMove(target, middle);
        QTest::mouseClick(target, button, {}, middle);
        // A pause after each button, so that a step back could take effect before Forward is
        // pressed and hide it by undoing it.
        settle(300);
    }
    settle(1000);
    QCOMPARE(urls.size(), 0);
    QCOMPARE(mPage->url(), shown);
    // The flag was set by script and lives only as long as the document does. A reload of the same
    // file would bring the element back but not the flag.
    QVERIFY(evaluate(mPage, QStringLiteral("window.stayed === true && !!document.getElementById('shown')"))
                .toBool());
}

void TestViewerPage::theContextMenuOffersOnlyWhatWorks_data() {
    QTest::addColumn<QString>("id");         // the element right-clicked
    QTest::addColumn<QList<int>>("offered"); // the page actions of the menu, in their order
    QTest::newRow("the page") << "text" << QList<int>{QWebEnginePage::Reload};
    // Lists are compared as a whole and in order, so an entry that is added, dropped or moved
    // fails the row. Back, Forward and saving are among the actions that must not be offered.
    QTest::newRow("a link") << "link"
                            << QList<int>{QWebEnginePage::Reload, QWebEnginePage::OpenLinkInNewTab,
                                          QWebEnginePage::OpenLinkInNewWindow,
                                          QWebEnginePage::CopyLinkToClipboard};
    QTest::newRow("an image") << "image"
                              << QList<int>{QWebEnginePage::Reload, QWebEnginePage::CopyImageToClipboard,
                                            QWebEnginePage::CopyImageUrlToClipboard};
}

void TestViewerPage::theContextMenuOffersOnlyWhatWorks() {
    QFETCH(QString, id);
    QFETCH(QList<int>, offered);
    MenuViewer viewer;
    QVERIFY(viewer.load());
    // The menu may be deleted once it closes, by the view or by itself. QPointer then turns null,
    // so the guard below does not touch a dead object.
    QPointer<QMenu> menu = viewer.openMenuOn(id);
    QVERIFY(menu);
    const auto closeMenu = qScopeGuard([&] {
        if (menu) {
            menu->close();
        }
    });
    QList<int> actions;
    QStringList texts;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator() && action->isVisible()) {
            texts << action->text();
            // A menu entry does not say which page action it is, so the page is asked for each of
            // its actions in turn until the pointer is the same.
            for (int each = 0; each < QWebEnginePage::WebActionCount; ++each) {
                if (viewer.page->action(QWebEnginePage::WebAction(each)) == action) {
                    actions << each;
                }
            }
        }
    }
    // On a failure the texts of the entries are printed, which say more than a difference between
    // numbers would.
    QVERIFY2(actions == offered, qPrintable(texts.join(QStringLiteral(", "))));
    // An entry that is no page action adds a text but no number: two entries with one unknown give
    // 1 against 2. The comparison above alone would not notice it.
    QCOMPARE(actions.size(), texts.size());
}

void TestViewerPage::aLinkChosenFromTheContextMenuOpensOutside() {
    // Starts the clock ten lifespans ahead, so that input from earlier tests has long run out and
    // can't be what lets the link open.
    platform::ManualClock clock(platform::MicrosecondClock::now() +
                                10 * browser::UserActivation::kLifespanUs);
    MenuViewer viewer;
    QVERIFY(viewer.load());
    QPointer<QMenu> menu = viewer.openMenuOn(QStringLiteral("link"));
    QVERIFY(menu);
    // Long after the right click: only the choice in the menu is the user's input now.
    clock.advanceMilliseconds(2 * browser::UserActivation::kLifespanUs / 1000);
    QAction *open = viewer.page->action(QWebEnginePage::OpenLinkInNewWindow);
    QVERIFY(menu->actions().contains(open));
    // The entry is clicked where the menu draws it instead of being triggered from code, because
    // the link may open only if the choice counts as input of the user.
    const QPoint point = menu->actionGeometry(open).center();
    QTest::mouseMove(menu, point);
    QTest::mouseClick(menu, Qt::LeftButton, {}, point);
    QVERIFY(waitUntil([&] { return !mOpened.isEmpty(); }, kScriptTimeoutMs));
    QCOMPARE(mOpened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/menu"))});
    // The link opens outside and the viewer stays on the page that load() returned the address of.
    QCOMPARE(viewer.page->url(), viewer.url);
}

void TestViewerPage::pageAddressesNeverReachTheDesktop_data() {
    QTest::addColumn<QByteArray>("element"); // "link" is clicked; a frame with that id is clicked inside
    QTest::addColumn<QString>("script");     // run in the page instead of a click when not empty
    const QByteArray block = " style=\"display:block;width:300px;height:60px;border:0\"";
    // The frame's markup stands inside an attribute in double quotes, so what is passed in has to
    // use single quotes, or &quot; where it needs a second kind.
    const auto frame = [&](const QByteArray &inside) -> QByteArray {
        return "<iframe id=\"link\"" + block + " srcdoc=\"<body style='margin:0'>" + inside +
               "</body>\"></iframe>";
    };
    // Two schemes that are neither web, mail nor file. Each of the ten ways below is tried with
    // both, which gives 20 rows.
    for (const QByteArray &address : {QByteArray("internal:abc"), QByteArray("foo:bar")}) {
        const QByteArray link = "<a href='" + address + "' style='display:block;height:60px'>go</a>";
        const QByteArray form = "<form action='" + address +
                                "'><button style='display:block;width:300px;height:60px'>go</button></form>";
        const QByteArray moveOnClick =
            "<button id=\"link\" onclick=\"location = '" + address + "'\"" + block + ">go</button>";
        // Puts the address into the name of the row, as in "form, foo:bar", so that a failure
        // shows which of the two it was.
        const auto row = [&](const char *what) -> QTestData & {
            return QTest::addRow("%s, %s", what, address.constData());
        };
        row("link") << "<a id=\"link\" href=\"" + address + "\"" + block + ">go</a>" << QString();
        row("link in a frame") << frame(link) << QString();
        // The id is not "link", so nothing is clicked in this row: loading the frame is the
        // attempt itself.
        row("frame") << "<iframe id=\"frame\" src=\"" + address + "\"></iframe>" << QString();
        row("frame made on a click")
            << "<button id=\"link\" onclick=\"var f = document.createElement('iframe'); f.src = '" + address +
                   "'; document.body.appendChild(f)\"" + block + ">go</button>"
            << QString();
        row("form") << "<form action=\"" + address + "\"><button id=\"link\"" + block + ">go</button></form>"
                    << QString();
        row("form in a frame") << frame(form) << QString();
        row("location from a script")
            << QByteArray() << "location = '" + QString::fromLatin1(address) + "'; 0";
        row("location on a click") << moveOnClick << QString();
        // Three levels of quoting meet here: the attribute of the frame in double quotes, the
        // handler inside it in &quot;, and the address within the handler in single quotes.
        row("location on a click in a frame")
            << frame("<button onclick=&quot;location = '" + address +
                     "'&quot; style='display:block;width:300px;height:60px'>go</button>")
            << QString();
        row("new window on a click") << "<button id=\"link\" onclick=\"window.open('" + address + "')\"" +
                                            block + ">go</button>"
                                     << QString();
    }
}

void TestViewerPage::pageAddressesNeverReachTheDesktop() {
    QFETCH(QByteArray, element);
    QFETCH(QString, script);
    QVERIFY(show("<p id=\"kept\">kept</p>" + element));
    const QUrl pageUrl = mPage->url();
    // A frame's own document is there, so the click lands on what it holds.
    QVERIFY(waitForScript(mPage, QStringLiteral("(function () { var f = document.getElementById('link');"
                                                "return !f || f.tagName !== 'IFRAME' ||"
                                                "!!(f.contentDocument && f.contentDocument.body &&"
                                                "f.contentDocument.body.firstElementChild); })()")));
    if (!script.isEmpty()) {
        evaluate(mPage, script);
    } else if (element.contains("id=\"link\"")) {
        // Rows with neither a script nor this id have made their attempt while the page was
        // loading, so there is nothing left to do for them.
        QVERIFY(clickElement(QStringLiteral("link")));
    }
    // The opener runs as a process of its own: give it time to show up.
    settle(1000);
    QCOMPARE(mDesktopOpener->calls().mid(mDesktopCalls), QStringList());
    // The two ways out are checked separately: the stub above shows what the engine started by
    // itself, and this list what the viewer decided to open.
    QVERIFY(mOpened.isEmpty());
    QCOMPARE(mPage->url(), pageUrl);
    QVERIFY(evaluate(mPage, QStringLiteral("!!document.getElementById('kept')")).toBool());
}

void TestViewerPage::consoleMessagesAreLoggedOnlyWhenTurnedOn_data() {
    QTest::addColumn<QString>("rules"); // as a user writes them in QT_LOGGING_RULES
    QTest::addColumn<QList<int>>("logged");
    QTest::newRow("off by default") << QString() << QList<int>();
    QTest::newRow("warnings") << "cvx.page.warning=true" << QList<int>{QtWarningMsg};
    // The order is that of the three console calls in the page: log arrives as info, warn as
    // warning and error as critical.
    QTest::newRow("every level") << "cvx.page=true" << QList<int>{QtInfoMsg, QtWarningMsg, QtCriticalMsg};
}

void TestViewerPage::consoleMessagesAreLoggedOnlyWhenTurnedOn() {
    QFETCH(QString, rules);
    QFETCH(QList<int>, logged);
    const QLoggingCategory &category = browser::pageConsoleLog();
    // The starting point for all rows. If the category were on already, for example through the
    // environment, the row that expects silence would fail without a hint at the reason.
    QVERIFY2(!category.isInfoEnabled() && !category.isWarningEnabled() && !category.isCriticalEnabled(),
             "off unless turned on");
    QLoggingCategory::setFilterRules(rules);
    // Filter rules hold for the whole process, so they are reset on every way out, or the
    // following tests would log as well.
    const auto restore = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    // Built from the name of the row, as in "console-warnings", so that a late message from the
    // page of another row is not counted here.
    const QString marker = QStringLiteral("console-%1").arg(QString::fromUtf8(QTest::currentDataTag()));
    MessageCatch messages(marker);
    const QByteArray text = marker.toUtf8();
    QVERIFY(show("<script>console.log('" + text + " info'); console.warn('" + text +
                 " warning'); console.error('" + text + " error');</script><p>console</p>"));
    // When nothing is expected this is true at once, and the pause that follows is what gives
    // unwanted messages time to arrive.
    QVERIFY(waitUntil([&] { return MessageCatch::caught.size() >= logged.size(); }));
    settle(300);
    QList<int> types;
    for (const MessageCatch::Message &message : MessageCatch::caught) {
        types.append(message.type);
        QCOMPARE(message.category, QStringLiteral("cvx.page"));
        // Each message begins with the address of the page that sent it, followed by a colon.
        QVERIFY(message.text.startsWith(mPage->url().toString() + QLatin1Char(':')));
    }
    QCOMPARE(types, logged);
}

void TestViewerPage::highlighterWarningsAreLoggedAtInfoLevel_data() {
    QTest::addColumn<QString>("rules"); // as the README gives them
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("logged");
    QTest::newRow("info") << "cvx.page.info=true"
                          << "nosuchlanguagea" << true;
    QTest::newRow("every level") << "cvx.page=true"
                                 << "nosuchlanguageb" << true;
    // The highlighter calls its message a warning, but it comes through console.log and so has the
    // level info. Turning on warnings and errors alone must therefore not show it.
    QTest::newRow("warnings and errors") << "cvx.page.warning=true;cvx.page.critical=true"
                                         << "nosuchlanguagec" << false;
}

void TestViewerPage::highlighterWarningsAreLoggedAtInfoLevel() {
    QFETCH(QString, rules);
    QFETCH(QString, language);
    QFETCH(bool, logged);
    // The highlighter reports a language it does not know through console.log, prefixed "WARN: ".
    QLoggingCategory::setFilterRules(rules);
    const auto restore = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    // The language name is the marker and differs from row to row, so only messages about this
    // row's block are caught.
    MessageCatch messages(language);
    QVERIFY(show("<pre class=\"language-" + language.toUtf8() + "\">x = 1</pre>"));
    // The flag is cleared first and set by a callback that runs once highlighting is over. After
    // that point the message has been sent if it is sent at all.
    evaluate(mPage,
             QStringLiteral("window.highlighted = false;"
                            "window.afterHighlighting(function () { window.highlighted = true; }); 0"));
    QVERIFY(waitForScript(mPage, QStringLiteral("window.highlighted")));
    if (logged) {
        QVERIFY(waitUntil([] { return !MessageCatch::caught.isEmpty(); }));
    }
    settle(300);
    // Exactly one: the unknown language is reported once for the block and not again on a further
    // pass.
    QCOMPARE(MessageCatch::caught.size(), logged ? 1 : 0);
    for (const MessageCatch::Message &message : MessageCatch::caught) {
        QCOMPARE(message.type, QtInfoMsg);
        QCOMPARE(message.category, QStringLiteral("cvx.page"));
        QVERIFY2(message.text.contains(QStringLiteral("WARN: Could not find the language '") + language),
                 qPrintable(message.text));
    }
}

void TestViewerPage::printToPdf() {
    QVERIFY(show("<h1>Printed</h1><pre>let x = 1;</pre>"));
    // The folder and the file in it are removed when the test ends.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("page.pdf"));
    QSignalSpy finished(mPage, &QWebEnginePage::pdfPrintingFinished);
    mPage->printToPdf(path);
    // Printing goes on after printToPdf() has returned and its end comes as a signal with the path
    // and a flag for success. The file may be opened only after that.
    QVERIFY(finished.wait(kLoadTimeoutMs));
    QCOMPARE(finished.at(0).at(0).toString(), path);
    QVERIFY(finished.at(0).at(1).toBool());
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // PDF files start with these four characters, so an empty file or one with something else in
    // it is told apart from a real one.
    QVERIFY(pdf.read(4) == "%PDF");
}

void TestViewerPage::twoViewersAtOnce() {
    QWebEngineView otherView;
    auto *otherPage = new ViewerPage(&otherView);
    otherView.setPage(otherPage);
    PageLoader otherLoader(nullptr);
    otherView.resize(600, 400);
    otherView.show();
    QSignalSpy firstDone(mPage, &QWebEnginePage::loadFinished);
    QSignalSpy secondDone(otherPage, &QWebEnginePage::loadFinished);
    // Both loads are started before either is waited for, so that they overlap and anything the
    // two viewers shared by mistake could mix.
    const QUrl first =
        mLoader->load(mView.get(), "<p id=\"which\">first</p>", QStringLiteral("light"), QString());
    const QUrl second =
        otherLoader.load(&otherView, "<p id=\"which\">second</p>", QStringLiteral("dark"), QString());
    // Different addresses mean that neither page is written over the other.
    QVERIFY(first != second);
    QVERIFY(waitUntil([&] { return firstDone.size() == 1 && secondDone.size() == 1; }, kLoadTimeoutMs));
    QCOMPARE(evaluate(mPage, QStringLiteral("document.getElementById('which').textContent")).toString(),
             QStringLiteral("first"));
    QCOMPARE(evaluate(otherPage, QStringLiteral("document.getElementById('which').textContent")).toString(),
             QStringLiteral("second"));
    // This page was not loaded through show(), so the wait for the host function has to be made
    // here before it is called.
    QVERIFY(waitForScript(otherPage, QStringLiteral("typeof window.morvantaHost === 'function'")));
    QSignalSpy otherRequests(otherPage, &ViewerPage::sectionReported);
    QSignalSpy firstRequests(mPage, &ViewerPage::sectionReported);
    evaluate(otherPage, QStringLiteral("window.morvantaHost('currentSection', 'second'); 0"));
    QVERIFY(waitUntil([&] { return otherRequests.size() == 1; }, kScriptTimeoutMs));
    QCOMPARE(otherRequests.at(0).at(0).toString(), QStringLiteral("second"));
    // A report reaches the page object it came from and no other. It is checked after the second
    // viewer's report has arrived, when a stray one could have come too.
    QCOMPARE(firstRequests.size(), 0);
}

CVX_TEST_MAIN(TestViewerPage)
#include "tst_viewerpage.moc"
