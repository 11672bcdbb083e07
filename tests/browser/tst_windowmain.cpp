/*
 * Drives real documentation browser windows through Qt Test, on SQLite fixtures written into a
 * temporary directory, and checks the tree, the page viewer, printing, colour modes, stored bounds
 * and shutdown. One settings store is shared by the tests through a static hook on the window
 * class; before each test its colour mode and bounds are reset and a new window is opened, and
 * afterwards that window is closed and waited for until it is gone. Database reads, page loads,
 * scripts and the panel animation all finish later than the call that starts them. So a test first
 * waits for the home page, then navigates, then polls for the state it expects, and uses a fixed
 * short wait where nothing is supposed to happen.
 */
#include "browser/browsersettings.h"
#include "browser/docfixture.h"
#include "browser/documentviewer.h"
#include "browser/headerrectangle.h"
#include "browser/homesearch.h"
#include "browser/pagefile.h"
#include "browser/pagescript.h"
#include "browser/treerows.h"
#include "browser/viewerpage.h"
#include "browser/windowmain.h"
#include "common/modal.h"
#include "common/testmain.h"
#include "controls/morvantamaterialiconsbutton.h"
#include "core/docstore/documentationdatabase.h"
#include "core/settings/settingskit.h"
#include "platform/darkmode.h"
#include "platform/rowlist.h"
#include "platform/unhandled.h"

#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineLoadingInfo>

using browser::NavigationTarget;
using browser::TreeRows;
using browser::windowMain;
using core::DocumentationObjectPtr;

namespace {

// The answer describes whatever document the viewer holds at that moment. After a change of mode,
// a scroll or a navigation, callers repeat the call under QTRY_ instead of trusting one reading.
QVariant evaluate(windowMain &window, const QString &script) {
    return cvxtest::evaluateScript(window.viewerPage(), script);
}

// Lists the rows now in the tree. Children of a collapsed row are not among them: expanding a row
// inserts them below it, so a row index taken earlier may point at another row afterwards.
QStringList rowTexts(const platform::RowList &list) {
    QStringList texts;
    for (int row = 0; row <= list.lastRowIndex(); ++row) {
        texts << list.cellText(row, 0);
    }
    return texts;
}

// Gives the first match from the top, or -1 when no row has that text. Handing -1 on to
// setSelectedRowIndex() empties the selection, so the row must be present, its parents expanded,
// before this is called.
int rowOf(const platform::RowList &list, const QString &text) {
    return rowTexts(list).indexOf(text);
}

// What a poppler tool prints for a file; empty when it cannot run.
QString popplerOutput(const QString &tool, const QStringList &arguments) {
    QProcess process;
    process.start(tool, arguments);
    // A failed start, a run longer than 20 seconds and a non-zero exit code all end in the same
    // null string, so a caller needs at least one check for text that must be present.
    if (!process.waitForFinished(20000) || process.exitCode() != 0) {
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Compares channel by channel and ignores alpha. With the default tolerance a red of 0x25 (37)
// accepts 34 to 40, which absorbs small rounding differences in painting yet keeps the tree's
// colours apart.
bool near(const QColor &a, const QColor &b, int tolerance = 3) {
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

// Qt Test runs the private slots in the order of declaration, and a slot ending in _data supplies
// the rows for the slot of the same name. A failed QVERIFY or QCOMPARE returns from its function
// at once, so whatever must happen after every test belongs in cleanup() or in a scope guard, not
// at the end of a test body.
class TestWindowMain : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // The window title takes just "standard" from this file name, so the ".2024r1" part also tests
    // that the title stops at the first dot.
    QString standardPath;
    // Owned here; the window class receives a plain pointer. It is declared after the temporary
    // directory and therefore destroyed before the directory, which holds its file, is removed.
    std::unique_ptr<core::SettingsKit> store;
    // Turns null when the window object is destroyed. The tests never delete a window: they close
    // it and wait for this pointer to clear.
    QPointer<windowMain> window;

    // Shows a new window and waits until its start-up, its first showing included, is over.
    windowMain *open(const QString &path) {
        // Nothing here keeps ownership. The window deletes itself some time after it is closed, so
        // callers hold the result in a QPointer.
        auto *made = new windowMain(path);
        made->show();
        // Both waits use Qt Test's default limit. A null result means that one of them ran out,
        // and callers verify the pointer before they use it.
        if (!QTest::qWaitForWindowExposed(made) ||
            !QTest::qWaitFor([made] { return made->isReadyForBounds; })) {
            return nullptr;
        }
        return made;
    }

    // A missing key and a stored empty text both come back empty. Tests that care about the
    // difference ask HasKey() as well.
    QString storedBounds() const {
        return store->Lookup(QStringLiteral("windowMain.bounds"), QString()).toString();
    }

    // The window moves from its loading page to the home page once the database has been read. Use
    // this before navigating: on a window that already shows a document it would wait ten seconds
    // and return false.
    bool waitForTree(windowMain *w) {
        return QTest::qWaitFor([w] { return w->pages()->currentIndex() == browser::pageHome; }, 10000);
    }

    // Navigates and waits for the switch (and the page load, for a page with content) to end.
    bool show(windowMain *w, const DocumentationObjectPtr &node) {
        // The spy exists before the navigation starts, so a signal sent from within navigateTo()
        // is counted too. The target must cause a load: navigating to the page already shown sends
        // no signal, and this would return false after ten seconds. Either outcome of the load is
        // accepted, since the signal's argument is not read.
        QSignalSpy loaded(w, &windowMain::documentLoaded);
        w->navigateTo(node);
        if (!QTest::qWaitFor([&] { return loaded.count() > 0; }, 10000)) {
            return false;
        }
        // The load can end before the panel has unfolded, and a test that grabs pixels or compares
        // heights needs both. Without an animator there is nothing to wait for; with one, the
        // panel is open again at the client height less 43, for instance 657 in a client area 700
        // high.
        return QTest::qWaitFor(
            [w] {
                return !w->properties().panelAnimator || w->pages()->height() == w->client()->height() - 43;
            },
            3000);
    }

    // Counts top-level items, so in the standard database 0 is Guides and 1 is Reference. The tree
    // must have loaded and the index must exist; deeper pages are reached through Children.
    DocumentationObjectPtr item(windowMain *w, int index) { return w->ddb()->Items().at(size_t(index)); }

    // A database whose read never ends: a window on it shows its loading page until it closes.
    QString endlessDatabase() {
        const QString path = dir.filePath(QStringLiteral("endless.sqlite"));
        // The file is made on first use and reused by later calls in the same run.
        if (!QFile::exists(path)) {
            const QString connection = QStringLiteral("endless fixture");
            {
                // The inner block destroys the query and the database handle before
                // removeDatabase() is called, because Qt requires that nothing still uses a
                // connection when it is removed.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
                db.setDatabaseName(path);
                QSqlQuery query(db);
                // The recursive part counts 1, 2, 3 and on without a stopping term, while the
                // outer filter keeps only numbers below zero. Every candidate is refused, so a
                // reader gets neither a first row nor an end of data. Creating the view merely
                // stores its text, so this statement itself returns at once.
                if (!db.open() || !query.exec(QStringLiteral("CREATE VIEW objects AS WITH RECURSIVE n(i) AS "
                                                             "(SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                                                             "SELECT i AS id, 'row' AS name, '' AS content, "
                                                             "NULL AS parent, NULL AS tableofcontents "
                                                             "FROM n WHERE i < 0"))) {
                    qFatal("endless fixture: %s", qPrintable(query.lastError().text()));
                }
            }
            QSqlDatabase::removeDatabase(connection);
        }
        return path;
    }

private slots:
    // The order matters: the directory must be valid before the files are written into it, and the
    // store must be installed before the first window is constructed.
    void initTestCase() {
        QVERIFY(dir.isValid());
        standardPath = dir.filePath(QStringLiteral("standard.2024r1.sqlite"));
        cvxtest::writeStandardDocDatabase(standardPath);
        store =
            std::make_unique<core::SettingsKit>(QStringLiteral("com.example.browsertest"), QString(),
                                                QString(), dir.filePath(QStringLiteral("settings.sqlite")));
        windowMain::setSettingsStoreForTesting(store.get());
        // Pins the platform's answer to light, so that a window in Auto mode looks the same
        // whatever the desktop is set to.
        platform::DarkMode::setOverride(false);
    }

    // The two settings are put in place before the window opens, since it reads the colour mode
    // and the bounds while starting. Called with two arguments, Value() writes; Lookup() reads. If
    // opening fails here, Qt Test skips the test function.
    void init() {
        store->Value(QStringLiteral("colorMode"), QStringLiteral("Light"));
        store->RemoveKey(QStringLiteral("windowMain.bounds"));
        window = open(standardPath);
        QVERIFY(window);
    }

    // The window may already be gone, because some tests close it themselves and a failed check
    // can leave a test between two windows.
    void cleanup() {
        if (window) {
            window->close();
        }
        // Destruction follows the close through the event loop. Waiting for it keeps an old window
        // from writing its settings into the next test.
        QTRY_VERIFY(!window);
        // Puts the shared store back even when a test that installed another one stopped at a
        // failed check before restoring it.
        windowMain::setSettingsStoreForTesting(store.get());
    }

    void opensOnTheLoadingPageThenShowsTheTree() {
        // No events are processed between the constructor and show(), so the loading page can be
        // inspected however quickly the database is read.
        auto *fresh = new windowMain(standardPath);
        QPointer<windowMain> guard(fresh);
        QCOMPARE(fresh->pages()->currentIndex(), int(browser::pageLoading));
        QCOMPARE(fresh->labelWait()->text(), QStringLiteral("Loading Data...Please Wait"));
        QCOMPARE(fresh->labelBreadcrumb()->text(), QStringLiteral("Home"));
        // In a window not yet shown, isVisible() is false for every child. isVisibleTo() asks
        // whether the button would appear once the window does, which makes the check meaningful
        // here.
        QVERIFY(!fresh->buttonPrint()->isVisibleTo(fresh));
        QCOMPARE(fresh->windowTitle(), QStringLiteral("Cendrivox Documentation [standard]"));
        QCOMPARE(fresh->labelTitle()->text(), fresh->windowTitle());
        fresh->show();
        QVERIFY(waitForTree(fresh));
        // Just the top-level names appear, because nothing is expanded yet. The third one contains
        // markup on purpose and must come through unchanged.
        QCOMPARE(rowTexts(*fresh->listCategories()), QStringList({"Guides", "Reference", "Empty <b>x</b>"}));
        QVERIFY(fresh->listCategories()->rowExpandable(0));
        // The third entry has neither child pages nor sections, so there is nothing to expand.
        QVERIFY(!fresh->listCategories()->rowExpandable(2));
        fresh->close();
        QTRY_VERIFY(!guard);
    }

    void namesAreShownAsPlainText() {
        QVERIFY(waitForTree(window));
        for (QLabel *label : {window->labelBreadcrumb(), window->labelTitle(), window->labelWait(),
                              window->labelInstructions()}) {
            // With QLabel's default format a name such as "Empty <b>x</b>" would be taken for rich
            // text: its tags would vanish and the x would turn bold.
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        window->listCategories()->setSelectedRowIndex(2); // "Empty <b>x</b>": a page with neither
        QTRY_COMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Home > Empty <b>x</b>"));
        QCOMPARE(window->pages()->currentIndex(), int(browser::pageHome));
        // A row without a page changes the breadcrumb but is not recorded as the last selected
        // page, and the home page stays in view.
        QVERIFY(!window->navigator().lastSelected());
    }

    // The home page's label fits its text on one line at the window's smallest size, inside its
    // own box, so that nothing of it reaches the search box under it.
    void theHomeLabelIsOneLineClearOfTheSearchBoxAtTheMinimumSize() {
        QVERIFY(waitForTree(window));
        // A request for one pixel by one pixel is raised to the minimum size, which is what the
        // next check waits for.
        window->resize(1, 1);
        QTRY_COMPARE(window->client()->size(), windowMain::kMinimumSize);
        const QLabel *label = window->labelInstructions();
        const QWidget *box = window->HomeSearch1();
        // y() is relative to the parent widget, so the two positions below can be compared only
        // because label and box share one.
        QCOMPARE(box->parentWidget(), label->parentWidget());
        const QFontMetrics metrics(label->font());
        QVERIFY2(metrics.horizontalAdvance(label->text()) <= label->contentsRect().width(),
                 qPrintable(QStringLiteral("%1 wide in %2")
                                .arg(metrics.horizontalAdvance(label->text()))
                                .arg(label->contentsRect().width())));
        // heightForWidth() gives the height the text takes when wrapped at the label's width. If
        // the text needed a second line, this would be larger than one line of the font.
        const int textHeight = label->heightForWidth(label->width());
        QCOMPARE(textHeight, metrics.height());
        // The label centres its text: the text's bottom is its box's bottom less half the room left.
        QVERIFY(textHeight <= label->height());
        // With y 100, a label height of 40 and a text height of 16, the text ends at 100 + (40 +
        // 16) / 2 = 128: half of the 24 spare pixels, 12, lie under it.
        const int textBottom = label->y() + (label->height() + textHeight) / 2;
        QVERIFY2(textBottom <= box->y(),
                 qPrintable(QStringLiteral("text to %1, box from %2").arg(textBottom).arg(box->y())));
    }

    void treePainting() {
        QVERIFY(waitForTree(window));
        platform::RowList *list = window->listCategories();
        list->setRowExpanded(1, true); // Reference: its two sections follow
        QCOMPARE(rowTexts(*list),
                 QStringList({"Guides", "Reference", "Overview", "Properties", "Empty <b>x</b>"}));
        // While this flag is set, the window does not act on a change of selection. The row gets
        // painted as selected, but no navigation begins; clearing the flag straight afterwards
        // keeps later selections working.
        window->ignoreSelection = true;
        list->setSelectedRowIndex(0);
        window->ignoreSelection = false;
        QImage picture = list->viewport()->grab().toImage();
        // Samples are taken three pixels from the right edge, clear of chevrons, icons and titles,
        // so that they hit plain background or pill.
        const int right = list->viewport()->width() - 3;
        // Rows are 28 pixels high: row n covers 28n to 28n + 27, and 28n + 14 is its middle. At y
        // = 1 the pill of row 0 has not begun yet, so the tree's own colour shows.
        QVERIFY(near(picture.pixelColor(right, 1), QColor(0x25, 0x96, 0xBE)));           // above the pill
        QVERIFY(near(picture.pixelColor(right, 14), Qt::white));                         // the selected pill
        QVERIFY(near(picture.pixelColor(right, 28 + 14), QColor(0x25, 0x96, 0xBE)));     // an unselected row
        QVERIFY(near(picture.pixelColor(right, 2 * 28 + 14), QColor(0xDD, 0xDD, 0xDD))); // a section row
        // Five rows end at y = 140, so 6 * 28 + 14 = 182 lies in the empty part of the tree.
        QVERIFY(near(picture.pixelColor(right, 6 * 28 + 14), QColor(0x25, 0x96, 0xBE))); // below the rows
        // The point (1, 3) falls outside the rounded corner and shows the background, while (2,
        // 14), at the middle of the row's height, is already inside the pill.
        QVERIFY(near(picture.pixelColor(1, 3), QColor(0x25, 0x96, 0xBE))); // the pill's rounded left end
        QVERIFY(near(picture.pixelColor(2, 14), Qt::white));

        store->Value(QStringLiteral("colorMode"), QStringLiteral("Dark"));
        // Writing the store does not repaint anything by itself; this call makes the window take
        // up the stored mode.
        window->updateColorMode();
        window->ignoreSelection = true;
        list->setSelectedRowIndex(2);
        window->ignoreSelection = false;
        picture = list->viewport()->grab().toImage();
        // Row 2 is the section Overview, one level below Reference. Section rows have a pill that
        // is indented, which the sample at x = 4 relies on.
        const int depth = list->rowDepth(2);
        QCOMPARE(depth, 1);
        QVERIFY(near(picture.pixelColor(right, 2 * 28 + 1), QColor(0x12, 0x12, 0x12)));
        QVERIFY(near(picture.pixelColor(right, 2 * 28 + 14), QColor(0x25, 0x96, 0xBE))); // the section pill
        QVERIFY(near(picture.pixelColor(right, 3 * 28 + 14), QColor(0x12, 0x12, 0x12)));
        QVERIFY(near(picture.pixelColor(4, 2 * 28 + 14), QColor(0x12, 0x12, 0x12))); // pill starts 10 in
        // A white title is drawn somewhere on the selected dark section row.
        bool white = false;
        // Scans y from 62 to 77, the inner part of row 2. The wide tolerance of 40 admits
        // antialiased strokes with channels from 215 up, yet cannot mistake the pill for text,
        // since the pill's red is 0x25.
        for (int x = 0; x < right && !white; ++x) {
            for (int y = 2 * 28 + 6; y < 3 * 28 - 6 && !white; ++y) {
                white = near(picture.pixelColor(x, y), Qt::white, 40);
            }
        }
        // Without this, a title drawn in the pill's own colour would go unnoticed, as the samples
        // above touch only backgrounds.
        QVERIFY(white);
    }

    void aMissingTreeIconIsRenderedAtALaterPaint_data() {
        QTest::addColumn<QString>("icon");
        for (const char *name : {"iconFolderLight", "iconFolderDark", "iconItemLight", "iconItemDark"}) {
            QTest::newRow(name) << QString::fromLatin1(name);
        }
    }
    void aMissingTreeIconIsRenderedAtALaterPaint() {
        QFETCH(QString, icon);
        // Pointers to members let one test body reach any of the four icon fields by the name
        // given in the data row.
        const QMap<QString, QImage windowMain::Properties::*> icons{
            {"iconFolderLight", &windowMain::Properties::iconFolderLight},
            {"iconFolderDark", &windowMain::Properties::iconFolderDark},
            {"iconItemLight", &windowMain::Properties::iconItemLight},
            {"iconItemDark", &windowMain::Properties::iconItemDark}};
        QVERIFY(waitForTree(window));
        // All four icons must have arrived before one is dropped. A first rendering still under
        // way could otherwise fill the gap and the test would pass without the later paint having
        // asked for anything.
        QTRY_VERIFY_WITH_TIMEOUT(std::none_of(icons.begin(), icons.end(),
                                              [this](QImage windowMain::Properties::*each) {
                                                  return (window->properties().*each).isNull();
                                              }),
                                 10000);
        QImage windowMain::Properties::*missing = icons.value(icon);
        window->dropTreeIconForTesting(missing); // as when the renderer failed it once
        // repaint() paints before it returns, but the icon itself arrives later, so the next check
        // polls.
        window->listCategories()->viewport()->repaint();
        QTRY_VERIFY_WITH_TIMEOUT(!(window->properties().*missing).isNull(), 5000);
        QCOMPARE((window->properties().*missing).size(), QSize(24, 24));
    }

    void keys() {
        QVERIFY(waitForTree(window));
        platform::RowList *list = window->listCategories();
        list->setFocus();
        // The handler is called directly, and its result tells whether it dealt with the key. With
        // no row selected there is nothing to act on.
        QVERIFY(!window->listCategories_KeyDown(Qt::Key_Down)); // nothing selected
        window->ignoreSelection = true;
        list->setSelectedRowIndex(0);
        window->ignoreSelection = false;
        QVERIFY(window->listCategories_KeyDown(Qt::Key_Right));
        QVERIFY(list->isRowExpanded(0));
        // Expanding Guides puts its child directly below it, so the first two rows are enough to
        // prove the expansion.
        QCOMPARE(rowTexts(*list).mid(0, 2), QStringList({"Guides", "Controls"}));
        QVERIFY(!window->listCategories_KeyDown(Qt::Key_Right)); // already expanded
        QVERIFY(window->listCategories_KeyDown(Qt::Key_Left));
        QVERIFY(!list->isRowExpanded(0));
        QVERIFY(window->listCategories_KeyDown(Qt::Key_Left)); // a top-level row: no parent, still true
        QCOMPARE(list->selectedRowIndex(), 0);
        // Space toggles the row: it was collapsed by the Left key above, so it opens again here.
        QVERIFY(window->listCategories_KeyDown(Qt::Key_Space));
        QVERIFY(list->isRowExpanded(0));
        QVERIFY(!window->listCategories_KeyDown(Qt::Key_Up));     // first row
        QVERIFY(!window->listCategories_KeyDown(Qt::Key_Return)); // Guides has no page
        // This one is a real key event, and ignoreSelection is off, so the new selection also
        // navigates and the document page comes up.
        QTest::keyClick(list, Qt::Key_Down);                      // through the list: selects Controls
        QCOMPARE(list->selectedRowIndex(), 1);
        QTRY_COMPARE(window->pages()->currentIndex(), int(browser::pageDocument));
        QVERIFY(window->listCategories_KeyDown(Qt::Key_Return)); // Controls has a page
        // A web view passes its focus to an inner widget, so the focus may be on the viewer itself
        // or on one of its descendants.
        QTRY_VERIFY(window->focusWidget() == window->viewer() ||
                    window->viewer()->isAncestorOf(window->focusWidget()));
        // The row is looked up now, because expanding Guides has moved the last entry down.
        const int plain = rowOf(*list, QStringLiteral("Empty <b>x</b>"));
        window->ignoreSelection = true;
        list->setSelectedRowIndex(plain);
        window->ignoreSelection = false;
        QVERIFY(!window->listCategories_KeyDown(Qt::Key_Space)); // no chevron
        QVERIFY(!window->listCategories_KeyDown(Qt::Key_Down));  // last row
    }

    void navigationAndBreadcrumbs() {
        QVERIFY(waitForTree(window));
        const DocumentationObjectPtr guides = item(window, 0);
        // Buttons lies three levels down, under Guides and Controls. Its row does not exist in the
        // collapsed tree, so navigating there must also expand both parents.
        const DocumentationObjectPtr buttons = guides->Children.at(0)->Children.at(0);
        QVERIFY(show(window, buttons));
        QCOMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Home > Guides > Controls > Buttons"));
        QCOMPARE(window->pages()->currentIndex(), int(browser::pageDocument));
        QVERIFY(window->buttonPrint()->isVisible());
        QCOMPARE(window->navigator().lastSelected(), buttons);
        platform::RowList *list = window->listCategories();
        QCOMPARE(list->cellText(list->selectedRowIndex(), 0), QStringLiteral("Buttons"));
        // Looking the object up and asking for the selection must lead to the same row, which
        // shows that the navigation has brought the tree along.
        QCOMPARE(window->findItemIndex(buttons), list->selectedRowIndex());

        // Choosing the shown page again sends the top-anchor script only.
        const int fullHeight = window->pages()->height();
        // The spy is new, so the load made by show() above is not counted and any signal here
        // would be a reload.
        QSignalSpy reloaded(window.data(), &windowMain::documentLoaded);
        window->navigateTo(buttons);
        QTest::qWait(100); // nothing must follow: a switch or a reload would have begun by now
        QCOMPARE(window->pages()->height(), fullHeight);
        QCOMPARE(reloaded.count(), 0);
        QCOMPARE(window->pages()->currentIndex(), int(browser::pageDocument));

        // Left arrow on a page row below a top-level page: its parent is shown, animated.
        QVERIFY(window->listCategories_KeyDown(Qt::Key_Left));
        QTRY_COMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Home > Guides > Controls"));
        QTRY_COMPARE(window->navigator().lastSelected(), guides->Children.at(0));

        // Home: the tree's selection emptied.
        list->setSelectedRowIndex(-1);
        QTRY_COMPARE(window->pages()->currentIndex(), int(browser::pageHome));
        QCOMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Home"));
        QVERIFY(!window->buttonPrint()->isVisible());

        // The search results page by index, with the text untrimmed.
        window->HomeSearch1()->setSearchText(QStringLiteral(" button"));
        // navigateTo() also takes a page index; 3 is the search results page. The leading blank in
        // the search text has to survive into the breadcrumb.
        window->navigateTo(3);
        QTRY_COMPARE(window->pages()->currentIndex(), int(browser::pageSearchResults));
        QCOMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Search > ' button']"));
        window->HomeSearch1()->setSearchText(QString());
    }

    // A row chosen in the tree (and maybe the results shown after it), then its selection emptied
    // with the mouse: the home page under "Home" and its search box come back, the only way there
    // before a first search.
    void emptyingTheTreeSelectionShowsHome_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("results"); // the results shown after the choice
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("onTheRow"); // on the selected row, or below the last row
        QTest::newRow("a page, click below the last row")
            << "Reference" << false << int(Qt::NoModifier) << false;
        QTest::newRow("a page, ctrl+click below the last row")
            << "Reference" << false << int(Qt::ControlModifier) << false;
        QTest::newRow("a page, ctrl+click on the selected row")
            << "Reference" << false << int(Qt::ControlModifier) << true;
        QTest::newRow("a folder, click below the last row")
            << "Guides" << false << int(Qt::NoModifier) << false;
        QTest::newRow("a folder, ctrl+click on its row")
            << "Guides" << false << int(Qt::ControlModifier) << true;
        QTest::newRow("the results after a folder, click below the last row")
            << "Guides" << true << int(Qt::NoModifier) << false;
    }
    void emptyingTheTreeSelectionShowsHome() {
        QFETCH(QString, chosen);
        QFETCH(bool, results);
        QFETCH(int, modifiers);
        QFETCH(bool, onTheRow);
        QVERIFY(waitForTree(window));
        platform::RowList *list = window->listCategories();
        const int row = rowOf(*list, chosen);
        // Reference has a page of its own, Guides does not. A folder never sends documentLoaded,
        // so the two cases wait for different signs.
        const bool page = chosen == QLatin1String("Reference");
        QSignalSpy loaded(window.data(), &windowMain::documentLoaded);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(row).center());
        if (page) {
            QVERIFY(QTest::qWaitFor([&] { return loaded.count() > 0; }, 10000));
        } else {
            QTRY_COMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Home > Guides"));
        }
        // Waits for the panel to be fully open again, so that the next click does not land in a
        // switch still under way.
        QTRY_COMPARE(window->pages()->height(), window->client()->height() - 43);
        QCOMPARE(window->pages()->currentIndex(), int(page ? browser::pageDocument : browser::pageHome));
        QCOMPARE(window->navigator().lastSelected(), page ? item(window, 1) : DocumentationObjectPtr());
        // Choosing a folder leaves the home page in view, so its search box stays visible; a page
        // with content hides it.
        QCOMPARE(window->HomeSearch1()->isVisible(), !page);
        if (results) {
            window->navigateTo(3);
            QTRY_COMPARE(window->pages()->currentIndex(), int(browser::pageSearchResults));
            QTRY_COMPARE(window->pages()->height(), window->client()->height() - 43);
            // Showing the results leaves the tree's selection alone. That is what gives the click
            // below something to clear.
            QCOMPARE(list->selectedRowIndex(), row);
        }

        QSignalSpy changed(list, &platform::RowList::selectionChanged);
        // The point lies either in the middle of the selected row or 40 pixels under the last row,
        // in the empty part of the tree.
        const QPoint point = onTheRow ? list->rowRect(row).center()
                                      : QPoint(100, list->rowRect(list->lastRowIndex()).bottom() + 40);
        // A point outside the viewport would hit no part of the tree, and the test would then fail
        // for a reason unrelated to the selection.
        QVERIFY(point.y() < list->viewport()->height());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::KeyboardModifiers(modifiers), point);
        // The selection has to be emptied in one step. A second signal would mean that some other
        // row was selected in between, and the window would have navigated for it.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(list->selectedRowIndex(), -1);
        QTRY_COMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Home"));
        QTRY_COMPARE(window->pages()->currentIndex(), int(browser::pageHome));
        QTRY_VERIFY(window->HomeSearch1()->isVisible());
        QVERIFY(!window->navigator().lastSelected());
        QVERIFY(!window->buttonPrint()->isVisible());
    }

    // The page's own links are followed in the viewer. Once it has gone to another address, the
    // page's section and its row load the page anew.
    void aPageLeftThroughALinkComesBack_data() {
        QTest::addColumn<QString>("link");
        QTest::newRow("a link to a missing file") << "toMissing";
        QTest::newRow("a link to another local file") << "toOther";
    }
    void aPageLeftThroughALinkComesBack() {
        QFETCH(QString, link);
        // Beside the page files, where the page's relative addresses resolve.
        const QString stem = QStringLiteral("linked-%1-").arg(QCoreApplication::applicationPid());
        const QDir pageFolder(browser::PageFile::pageFolder());
        const QString otherPath = pageFolder.filePath(stem + QStringLiteral("other.html"));
        QFile other(otherPath);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("<h1>Other</h1>");
        other.close();
        // Deletes the file on every way out of the test, including the early return of a failed
        // check.
        const auto removeOther = qScopeGuard([&] { QFile::remove(otherPath); });
        const QString links = QStringLiteral("<p><a id=\"toMissing\" href=\"%1missing.html\">missing</a> "
                                             "<a id=\"toOther\" href=\"%1other.html\">other</a></p>")
                                  .arg(stem);
        const QString linkingPath = dir.filePath(QStringLiteral("linking.sqlite"));
        // The second data row reuses the database of the first. That works because the links in it
        // depend on the process id alone, which is the same for the whole run.
        if (!QFile::exists(linkingPath)) {
            // The links are inserted directly after the heading, so they are in view at the top of
            // the page and can be clicked without scrolling. The two sections give the page the
            // rows and the length needed for the scroll check at the end.
            cvxtest::writeDocDatabase(
                linkingPath,
                {{1, QStringLiteral("Linking"),
                  cvxtest::pageWithSections(QStringLiteral("Linking"),
                                            {QStringLiteral("overview"), QStringLiteral("properties")})
                      .replace(QStringLiteral("</h1>"), QStringLiteral("</h1>") + links),
                  QVariant(), QStringLiteral("{\"Overview\":[],\"Properties\":[]}")}});
        }
        window->close();
        QTRY_VERIFY(!window);
        window = open(linkingPath);
        QVERIFY(window);
        QVERIFY(waitForTree(window));
        platform::RowList *list = window->listCategories();
        QVERIFY(show(window, item(window, 0)));
        // Yields an empty text when the document has no heading, as an error page may not, instead
        // of failing on a null element.
        const QString heading = QStringLiteral("document.querySelector('h1') ? "
                                               "document.querySelector('h1').textContent : ''");
        const auto follow = [&] {
            // The relative link in the page resolves against the folder of the page file, so the
            // expected address is built from that same folder.
            const QUrl target = QUrl::fromLocalFile(pageFolder.filePath(
                stem + QLatin1String(link == QLatin1String("toMissing") ? "missing.html" : "other.html")));
            // Asks the page for the centre of the link. The rectangle is relative to the visible
            // area, so the numbers serve as widget coordinates for the mouse click below.
            const QVariantList box =
                evaluate(*window, QStringLiteral("(function(){var r=document.getElementById('%1')"
                                                 ".getBoundingClientRect(); return [r.left + r.width / 2, "
                                                 "r.top + r.height / 2];})()")
                                      .arg(link))
                    .toList();
            // Without the link the script returns no pair, and indexing the list would be out of
            // range.
            if (box.size() != 2) {
                return false;
            }
            // Created before the click, so that even a very quick load is recorded. The signal
            // also comes for a load that fails, which is how the missing file ends the wait.
            QSignalSpy finished(window->viewerPage(), &QWebEnginePage::loadFinished);
            // The web view hands input to an inner widget; mouse events sent to the view itself
            // would not reach the page.
            QWidget *surface = window->viewer()->focusProxy();
            const QPoint point(box.at(0).toInt(), box.at(1).toInt());
            QTest::mouseMove(surface, point);
            QTest::mouseClick(surface, Qt::LeftButton, {}, point);
            // Both conditions are needed: the address may change before the load is over, and a
            // finished load alone does not say where the viewer has gone.
            return QTest::qWaitFor(
                [&] { return window->viewerPage()->url() == target && !finished.isEmpty(); }, 10000);
        };

        // Reads the path again on each call, because loading a page anew gives its file a new
        // name.
        const auto pageFile = [&] {
            return QUrl::fromLocalFile(window->findChild<browser::PageFile *>()->path());
        };
        QCOMPARE(window->viewerPage()->url(), pageFile());

        // Its row, chosen again: the page comes back at its top.
        QVERIFY(follow());
        QCOMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Home > Linking"));
        // The page's row is still selected after the link was followed. Selecting it again would
        // change nothing and send no signal, so the selection is first cleared without the window
        // acting on it.
        window->ignoreSelection = true;
        list->setSelectedRowIndex(-1);
        window->ignoreSelection = false;
        QSignalSpy loaded(window.data(), &windowMain::documentLoaded);
        list->setSelectedRowIndex(rowOf(*list, QStringLiteral("Linking")));
        // The signal's first argument tells success. The last entry is the one examined, so an
        // earlier unsuccessful report does not end the wait.
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() && loaded.last().at(0).toBool(), 10000);
        QCOMPARE(evaluate(*window, heading).toString(), QStringLiteral("Linking"));
        QCOMPARE(window->viewerPage()->url(), pageFile());
        QCOMPARE(evaluate(*window, QStringLiteral("window.scrollY")).toDouble(), 0.0);
        QCOMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Home > Linking"));
        QCOMPARE(window->pages()->currentIndex(), int(browser::pageDocument));

        // One of its sections: the page comes back and scrolls there.
        QVERIFY(follow());
        list->setRowExpanded(rowOf(*list, QStringLiteral("Linking")), true);
        // Looked up after the expansion, since the section rows did not exist before it.
        const int properties = rowOf(*list, QStringLiteral("Properties"));
        // Drops the successful load recorded above; otherwise the wait would be satisfied at once.
        loaded.clear();
        list->setSelectedRowIndex(properties);
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() && loaded.last().at(0).toBool(), 10000);
        QCOMPARE(evaluate(*window, heading).toString(), QStringLiteral("Linking"));
        QCOMPARE(window->viewerPage()->url(), pageFile());
        QTRY_VERIFY(evaluate(*window, QStringLiteral("window.scrollY")).toDouble() > 100);
        // The page reports its visible section after scrolling. The tree must settle on the chosen
        // section's row and not fall back to the page's row.
        QTRY_COMPARE_WITH_TIMEOUT(list->selectedRowIndex(), properties, 10000);
    }

    void aSecondChoiceDuringASwitchIsWhatStays() {
        QVERIFY(waitForTree(window));
        const DocumentationObjectPtr controls = item(window, 0)->Children.at(0);
        const DocumentationObjectPtr reference = item(window, 1);
        QSignalSpy loaded(window.data(), &windowMain::documentLoaded);
        // Taken before the switch starts: any smaller height proves that the panel has begun to
        // fold.
        const int fullHeight = window->pages()->height();
        window->navigateTo(controls);
        // The second choice lands once the switch has begun to fold the panel.
        QVERIFY(QTest::qWaitFor([&] { return window->pages()->height() < fullHeight; }, 5000));
        window->navigateTo(reference);
        QTRY_COMPARE_WITH_TIMEOUT(window->navigator().lastSelected(), reference, 5000);
        QTRY_COMPARE(window->pages()->height(), window->client()->height() - 43);
        QCOMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Home > Reference"));
        QCOMPARE(window->pages()->currentIndex(), int(browser::pageDocument));
        // The labels could be right while the viewer still holds the first choice, so the
        // document's own text is checked too.
        QTRY_VERIFY(
            evaluate(*window, QStringLiteral("document.body.innerText")).toString().contains("Reference"));
    }

    void editCommandsActOnThePage() {
        QVERIFY(waitForTree(window));
        QVERIFY(show(window, item(window, 1)));
        browser::DocumentViewer *viewer = window->viewer();
        // The engine copies only from a focused frame, as when the menu routes the command here.
        QApplication::setActiveWindow(window);
        viewer->setFocus();
        // Focus is established through the event loop, and the commands below depend on it, so it
        // is waited for on the inner widget.
        QTRY_VERIFY(viewer->focusProxy() && viewer->focusProxy()->hasFocus());
        // An unknown command is declined with false, which leaves it to other handlers.
        QVERIFY(!viewer->handleEditCommand(QStringLiteral("EditNothing")));
        evaluate(*window, QStringLiteral("window.getSelection().removeAllRanges();"));
        QVERIFY(viewer->handleEditCommand(QStringLiteral("EditSelectAll")));
        // More than 100 characters can come only from the whole page having been selected, and the
        // engine carries out the command later than the call.
        QTRY_VERIFY(evaluate(*window, QStringLiteral("window.getSelection().toString().length")).toInt() >
                    100);
        // Emptied first, so that text left over from elsewhere cannot satisfy the check for the
        // copied paragraph.
        QApplication::clipboard()->clear();
        QVERIFY(viewer->handleEditCommand(QStringLiteral("EditCopy")));
        QTRY_VERIFY(QApplication::clipboard()->text().contains(QLatin1String("Paragraph 1 of overview")));
        // Clear deletes the selection; the page is not editable, so only the command is checked.
        QVERIFY(viewer->handleEditCommand(QStringLiteral("EditClear")));
    }

    void aCancelledPrintDialogPrintsNothing() {
        QVERIFY(waitForTree(window));
        QVERIFY(show(window, item(window, 1)));
        QVERIFY(window->buttonPrint()->isVisible());
        bool dialogSeen = false;
        // The reaction must be set up before printPage(), because the dialog runs its own event
        // loop inside that call and the test gets control back only when it has closed.
        cvxtest::whenModalAppears([&](QWidget *dialog) {
            dialogSeen = true;
            if (auto *modal = qobject_cast<QDialog *>(dialog)) {
                modal->reject();
            }
        });
        // Together with the final count this shows that neither of the two cancelled dialogs led
        // to a print.
        QSignalSpy printed(window->viewer(), &QWebEngineView::printFinished);
        window->printPage();
        QVERIFY(dialogSeen);
        // No print holds the window: printing asks again at once.
        bool askedAgain = false;
        cvxtest::whenModalAppears([&](QWidget *dialog) {
            askedAgain = true;
            if (auto *modal = qobject_cast<QDialog *>(dialog)) {
                modal->reject();
            }
        });
        window->printPage();
        QVERIFY(askedAgain);
        QCOMPARE(printed.count(), 0);
    }

    void printToAPdfFileKeepsTheText() {
        // Without the poppler tools the printed file cannot be read, so the test stops here with
        // the package to install instead of failing later on empty text.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                 "pdftotext and pdfinfo (Debian's poppler-utils) read the printed file");
        QVERIFY(waitForTree(window));
        QVERIFY(show(window, item(window, 1)));
        const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
        // A file left from earlier could be mistaken for the result.
        QFile::remove(pdf);
        // The dialog as a user sets it: print to a file, page 2 only.
        bool dialogSeen = false;
        QPageLayout layout;
        cvxtest::whenModalAppears([&](QWidget *modal) {
            auto *dialog = qobject_cast<QPrintDialog *>(modal);
            // These are the object names of the fields inside Qt's own print dialog, so the test
            // needs that dialog and not a native one.
            auto *file = modal->findChild<QLineEdit *>(QStringLiteral("filename"));
            auto *range = modal->findChild<QRadioButton *>(QStringLiteral("printRange"));
            auto *from = modal->findChild<QSpinBox *>(QStringLiteral("from"));
            auto *to = modal->findChild<QSpinBox *>(QStringLiteral("to"));
            if (!dialog || !file || !range || !from || !to) {
                return;
            }
            dialogSeen = true;
            file->setText(pdf);
            range->setChecked(true);
            from->setValue(2);
            to->setValue(2);
            dialog->accept();
            // Read after accept(), once the dialog's choices have been passed to the printer. The
            // size of the resulting PDF page is compared with it below.
            layout = dialog->printer()->pageLayout();
        });
        // The two spies tell the two ways of printing apart: writing a PDF from the page, which
        // keeps text as text, and rendering through the printer, which must not happen for a file.
        QSignalSpy written(window->viewerPage(), &QWebEnginePage::pdfPrintingFinished);
        QSignalSpy rasterised(window->viewer(), &QWebEngineView::printFinished);
        cvxtest::MessageBoxCatcher boxes;
        window->printPage();
        // A message box would mean that the print was refused or failed, and its text then becomes
        // the failure message.
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(QLatin1Char('\n'))));
        QVERIFY(dialogSeen);

        // While that print runs, another is refused before any dialog.
        bool secondDialog = false;
        // A polling timer is used here because no dialog is expected. If one did open, it would
        // block inside printPage(), and the timer would still run in the dialog's loop and close
        // it.
        QTimer closer;
        closer.setInterval(10);
        connect(&closer, &QTimer::timeout, [&secondDialog] {
            if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                secondDialog = true;
                modal->reject();
            }
        });
        closer.start();
        window->printPage(); // a dialog it opened would run, and be refused, inside this call
        closer.stop();
        QVERIFY(!secondDialog);

        // The print is still running at this point, so the signal is yet to come; wait() counts
        // only signals that arrive after it is called.
        QVERIFY(written.wait(20000));
        QCOMPARE(written.size(), 1);
        QCOMPARE(written.at(0).at(0).toString(), pdf);
        // The signal carries the path and then the success flag.
        QVERIFY(written.at(0).at(1).toBool());
        QCOMPARE(rasterised.size(), 0);

        const QString text = popplerOutput(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY2(text.contains(QLatin1String("Paragraph")), qPrintable(text));
        // On its own this check would also pass on empty output; the check for "Paragraph" above
        // rules that out.
        QVERIFY(!text.contains(QLatin1String("Reference"))); // the title is on page 1
        const QString info = popplerOutput(QStringLiteral("pdfinfo"), {pdf});
        // Exactly one page in the file, together with the absent title, shows that the chosen
        // range was respected.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
        QVERIFY(size.hasMatch());
        // The layout gives whole points while the file may hold fractions. A4, for instance, is
        // 595 by 842 here and may be stated as 595.28 by 841.89, well within the 1.5 allowed.
        const QSizeF points = layout.fullRectPoints().size();
        QVERIFY(qAbs(size.captured(1).toDouble() - points.width()) < 1.5);
        QVERIFY(qAbs(size.captured(2).toDouble() - points.height()) < 1.5);

        // Once it has ended, printing asks again.
        bool thirdDialog = false;
        cvxtest::whenModalAppears([&](QWidget *modal) {
            thirdDialog = true;
            if (auto *dialog = qobject_cast<QDialog *>(modal)) {
                dialog->reject();
            }
        });
        window->printPage();
        QVERIFY(thirdDialog);
    }

    void sectionReportReachesTheWindow() {
        QVERIFY(waitForTree(window));
        const DocumentationObjectPtr reference = item(window, 1);
        QVERIFY(show(window, reference));
        platform::RowList *list = window->listCategories();
        // The page scrolls to a section; its scroll handler reports it and the tree follows.
        evaluate(*window, QStringLiteral("document.getElementById('properties').scrollIntoView();"));
        // The index is tested first, because there may be no selected row while the report is on
        // its way and row -1 has no cell text.
        QTRY_VERIFY_WITH_TIMEOUT(list->selectedRowIndex() >= 0 &&
                                     list->cellText(list->selectedRowIndex(), 0) ==
                                         QLatin1String("Properties"),
                                 10000);
        // The section's row is visible only if its page's row was expanded, which the report has
        // to do by itself.
        QVERIFY(list->isRowExpanded(rowOf(*list, QStringLiteral("Reference"))));
        // Back at the top, the page's own row.
        evaluate(*window, QStringLiteral("window.scrollTo(0, 0);"));
        QTRY_COMPARE_WITH_TIMEOUT(list->selectedRowIndex(), rowOf(*list, QStringLiteral("Reference")), 10000);
        QCOMPARE(window->pages()->currentIndex(), int(browser::pageDocument)); // no navigation
        // Requests that are not section reports change nothing.
        const int before = list->selectedRowIndex();
        // A request with another name is answered with an empty text and has no effect, even
        // though its argument is a valid section.
        QCOMPARE(window->viewer_JavaScriptRequest(QStringLiteral("other"), {QStringLiteral("overview")}),
                 QString());
        // The right name without an argument must be tolerated as well; the handler may not reach
        // for a first argument that is not there.
        QCOMPARE(window->viewer_JavaScriptRequest(QStringLiteral("currentSection"), {}), QString());
        QCOMPARE(list->selectedRowIndex(), before);
    }

    // The section rows of a page with child pages come after those children.
    void sectionReportOfAPageWithChildPagesSelectsItsSectionRow() {
        QVERIFY(waitForTree(window));
        const DocumentationObjectPtr controls = item(window, 0)->Children.at(0);
        QVERIFY(show(window, controls));
        platform::RowList *list = window->listCategories();
        // Calls the handler directly with a section's id instead of scrolling the page. The id is
        // "getting-started", the row's title "Getting Started".
        QCOMPARE(window->viewer_JavaScriptRequest(QStringLiteral("currentSection"),
                                                  {QStringLiteral("getting-started")}),
                 QString());
        QVERIFY(list->isRowExpanded(rowOf(*list, QStringLiteral("Controls"))));
        // Matching a section to a row by its position among the sections alone would land on the
        // child page Buttons, which comes first.
        QVERIFY(rowOf(*list, QStringLiteral("Buttons")) < rowOf(*list, QStringLiteral("Getting Started")));
        QCOMPARE(list->selectedRowIndex(), rowOf(*list, QStringLiteral("Getting Started")));
        QCOMPARE(window->pages()->currentIndex(), int(browser::pageDocument)); // no navigation
    }

    void sectionOfTheShownPageLeavesNoScrollTarget() {
        QVERIFY(waitForTree(window));
        const DocumentationObjectPtr reference = item(window, 1);
        QVERIFY(show(window, reference));
        platform::RowList *list = window->listCategories();
        list->setRowExpanded(rowOf(*list, QStringLiteral("Reference")), true);
        list->setSelectedRowIndex(rowOf(*list, QStringLiteral("Overview")));
        // The page is already loaded, so the scroll is done at once and no target may stay behind
        // to move a later page.
        QVERIFY(window->navigator().scrollTarget().isEmpty());
        QCOMPARE(window->pages()->currentIndex(), int(browser::pageDocument));

        // A section of another page loads that page at once and scrolls once it has loaded.
        const int guides = rowOf(*list, QStringLiteral("Guides"));
        // Each level is expanded before the next is looked up, because a child has no row until
        // its parent is open.
        list->setRowExpanded(guides, true);
        list->setRowExpanded(rowOf(*list, QStringLiteral("Controls")), true);
        QSignalSpy loaded(window.data(), &windowMain::documentLoaded);
        list->setSelectedRowIndex(rowOf(*list, QStringLiteral("Getting Started")));
        // Checked before any event is processed: the target and the page are set during the
        // selection itself, while the load is still to come.
        QCOMPARE(window->navigator().scrollTarget(), QStringLiteral("getting-started"));
        // The navigator records the page that owns the section, not the section.
        QCOMPARE(window->navigator().lastSelected(), item(window, 0)->Children.at(0));
        QVERIFY(loaded.wait(10000));
        QVERIFY(window->navigator().scrollTarget().isEmpty());
        QCOMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Home > Guides > Controls"));
    }

    void aPageChosenAnewOpensAtItsTop_data() {
        QTest::addColumn<bool>("samePage");
        QTest::newRow("another page") << false;
        QTest::newRow("the same page from its section row") << true;
    }
    void aPageChosenAnewOpensAtItsTop() {
        QFETCH(bool, samePage);
        QVERIFY(waitForTree(window));
        platform::RowList *list = window->listCategories();
        QVERIFY(show(window, item(window, 1))); // Reference
        // Remembered to prove below that the page was loaded from a new address.
        const QUrl before = window->viewerPage()->url();
        // Scrolled down to its last section, whose row the tree then selects.
        evaluate(*window, QStringLiteral("document.getElementById('properties').scrollIntoView();"));
        QTRY_VERIFY_WITH_TIMEOUT(list->selectedRowIndex() >= 0 &&
                                     list->cellText(list->selectedRowIndex(), 0) ==
                                         QLatin1String("Properties"),
                                 10000);
        QSignalSpy loaded(window.data(), &windowMain::documentLoaded);
        if (samePage) {
            QVERIFY(window->listCategories_KeyDown(Qt::Key_Left)); // the page's own row: loaded anew
        } else {
            list->setRowExpanded(rowOf(*list, QStringLiteral("Guides")), true);
            list->setSelectedRowIndex(rowOf(*list, QStringLiteral("Controls")));
        }
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() > 0, 10000);
        // Scroll positions are read only after the panel is back at full height, when the layout
        // of the page has settled.
        QTRY_COMPARE(window->pages()->height(), window->client()->height() - 43);
        QTest::qWait(200); // where a restored offset would have been reported
        // A view that reloads the same address may restore its old scroll offset. The page was far
        // down before, so zero shows that nothing was carried over.
        QCOMPARE(evaluate(*window, QStringLiteral("window.scrollY")).toDouble(), 0.0);
        // A new address each time, in the page folder, so relative addresses resolve there.
        const QUrl after = window->viewerPage()->url();
        QVERIFY2(after != before, qPrintable(after.toString()));
        QCOMPARE(QFileInfo(after.toLocalFile()).absolutePath(),
                 QFileInfo(browser::PageFile::pageFolder()).absoluteFilePath());
        QCOMPARE(list->selectedRowIndex(),
                 rowOf(*list, samePage ? QStringLiteral("Reference") : QStringLiteral("Controls")));
    }

    void aSectionChosenWhileItsPageLoadsIsReached_data() {
        QTest::addColumn<bool>("lateFailure");
        QTest::newRow("chosen while its page loads") << false;
        QTest::newRow("a replaced load's failure reported meanwhile") << true;
    }
    void aSectionChosenWhileItsPageLoadsIsReached() {
        QFETCH(bool, lateFailure);
        QVERIFY(waitForTree(window));
        platform::RowList *list = window->listCategories();
        const DocumentationObjectPtr reference = item(window, 1);
        // Stays empty until a failure has been captured. It is dereferenced further down only in
        // the case that has waited for it.
        std::optional<QWebEngineLoadingInfo> failed;
        if (lateFailure) {
            // A real failed load, for the engine to report again once a newer page has replaced it.
            const QMetaObject::Connection watch =
                connect(window->viewerPage(), &QWebEnginePage::loadingChanged, window,
                        [&](const QWebEngineLoadingInfo &info) {
                            if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus) {
                                failed = info;
                            }
                        });
            // Loads directly in the page and bypasses the window's navigation, so that the failure
            // belongs to an address the window has not asked for.
            window->viewerPage()->load(QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.html"))));
            const bool seen = QTest::qWaitFor([&] { return failed.has_value(); }, 10000);
            // The lambda refers to this block's variables and would overwrite the captured
            // failure, so it is removed before the test goes on.
            disconnect(watch);
            QVERIFY(seen);
        }
        QVERIFY(show(window, item(window, 0)->Children.at(0))); // Controls
        list->setRowExpanded(rowOf(*list, QStringLiteral("Reference")), true);
        const int properties = rowOf(*list, QStringLiteral("Properties"));
        QSignalSpy loaded(window.data(), &windowMain::documentLoaded);
        bool acted = false;
        bool stillLoading = false;
        // Right after its page's load has started, the section is chosen, or the earlier failure
        // is reported while the page that the chosen section started is loading.
        const QMetaObject::Connection started = connect(
            window->viewerPage(), &QWebEnginePage::loadStarted, window,
            [&] {
                acted = true;
                // Records whether the document was still on its way when the action ran. Without
                // this proof the test could pass after the load was over and show nothing about
                // the overlap.
                stillLoading = loaded.count() == 0;
                if (lateFailure) {
                    // Replays the captured failure for the missing file while a different page is
                    // loading. The window must not take it for a failure of the current load or
                    // drop the pending scroll target.
                    emit window->viewerPage()->loadingChanged(*failed);
                } else {
                    list->setSelectedRowIndex(properties);
                }
            },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        // In the failure case the section is chosen from the start and the report interrupts it.
        // In the other case the page is chosen first and the section follows from the lambda. The
        // connection above is queued, so it acts after loadStarted has been delivered, and
        // single-shot, so the load it may cause does not trigger it again.
        list->setSelectedRowIndex(lateFailure ? properties : rowOf(*list, QStringLiteral("Reference")));
        const bool didAct = QTest::qWaitFor([&] { return acted; }, 10000);
        // Still needed when the signal never came, as the lambda refers to locals of this
        // function.
        disconnect(started);
        QVERIFY(didAct);
        QVERIFY(stillLoading);
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() && loaded.last().at(0).toBool(), 10000);
        QCOMPARE(window->navigator().lastSelected(), reference);
        // The target is used up once the scroll has been made; one left behind would move the next
        // page loaded.
        QVERIFY(window->navigator().scrollTarget().isEmpty());
        QTRY_VERIFY(evaluate(*window, QStringLiteral("window.scrollY")).toDouble() > 100);
        QTRY_COMPARE_WITH_TIMEOUT(list->selectedRowIndex(), properties, 10000);
    }

    void aSectionPickedDuringTheSwitchToItsPageLoadsItOnce() {
        QVERIFY(waitForTree(window));
        platform::RowList *list = window->listCategories();
        QVERIFY(show(window, item(window, 0)->Children.at(0))); // Controls
        // Created after Controls has loaded, so its count covers just the switch to Reference.
        QSignalSpy started(window->viewerPage(), &QWebEnginePage::loadStarted);
        QSignalSpy loaded(window.data(), &windowMain::documentLoaded);
        window->navigateTo(item(window, 1)); // Reference, animated
        // In the switch's first half, one of its sections.
        list->setRowExpanded(rowOf(*list, QStringLiteral("Reference")), true);
        list->setSelectedRowIndex(rowOf(*list, QStringLiteral("Properties")));
        // The panel is not yet folded to nothing, so the section was picked before the switch
        // reached the point where the page changes.
        QVERIFY(window->pages()->height() > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() && loaded.last().at(0).toBool(), 10000);
        QTRY_COMPARE(window->pages()->height(), window->client()->height() - 43);
        QTest::qWait(300); // a second load of the page would have started by now
        // The switch already under way and the chosen section want the same page, and both must be
        // served by a single load.
        QCOMPARE(started.count(), 1);
        QCOMPARE(window->navigator().lastSelected(), item(window, 1));
        QVERIFY(window->navigator().scrollTarget().isEmpty());
        QTRY_VERIFY(evaluate(*window, QStringLiteral("window.scrollY")).toDouble() > 100);
        QTRY_COMPARE_WITH_TIMEOUT(list->selectedRowIndex(), rowOf(*list, QStringLiteral("Properties")),
                                  10000);
    }

    void theShownPageAppearsAgainFromTheResults() {
        QVERIFY(waitForTree(window));
        platform::RowList *list = window->listCategories();
        list->setSelectedRowIndex(rowOf(*list, QStringLiteral("Reference")));
        QTRY_COMPARE(window->pages()->currentIndex(), int(browser::pageDocument));
        // At the minimum size the open panel is 675 - 43 = 632 high, so more than 500 means that
        // the unfolding is nearly done.
        QTRY_VERIFY(window->pages()->height() > 500);
        window->navigateTo(3);
        QTRY_COMPARE(window->pages()->currentIndex(), int(browser::pageSearchResults));
        // The results page does not change the last selected page. A comparison with that page
        // alone would therefore conclude that Reference is already on show.
        QCOMPARE(window->navigator().lastSelected(), item(window, 1));
        // The tree's row of that same page: it is shown, not only scrolled while hidden.
        window->ignoreSelection = true;
        list->setSelectedRowIndex(-1);
        window->ignoreSelection = false;
        list->setSelectedRowIndex(rowOf(*list, QStringLiteral("Reference")));
        QTRY_COMPARE(window->pages()->currentIndex(), int(browser::pageDocument));
        QCOMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Home > Reference"));
        QTRY_VERIFY(window->pages()->height() > 500);

        // One of its sections, chosen while the results are shown: the page loads and scrolls there.
        window->navigateTo(3);
        QTRY_COMPARE(window->pages()->currentIndex(), int(browser::pageSearchResults));
        QTRY_VERIFY(window->pages()->height() > 500);
        list->setRowExpanded(rowOf(*list, QStringLiteral("Reference")), true);
        QSignalSpy loaded(window.data(), &windowMain::documentLoaded);
        list->setSelectedRowIndex(rowOf(*list, QStringLiteral("Properties")));
        // Choosing a section changes the page at once, without the animated switch, so this holds
        // before any event has been processed.
        QCOMPARE(window->pages()->currentIndex(), int(browser::pageDocument));
        QCOMPARE(window->navigator().scrollTarget(), QStringLiteral("properties"));
        QVERIFY(loaded.wait(10000));
        QVERIFY(window->navigator().scrollTarget().isEmpty());
        QTRY_VERIFY(evaluate(*window, QStringLiteral("window.scrollY")).toDouble() > 100);
    }

    void expandingASectionRowAddsNothing() {
        QVERIFY(waitForTree(window));
        platform::RowList *list = window->listCategories();
        list->setRowExpanded(0, true);
        list->setRowExpanded(1, true); // Controls: Buttons, then its three sections
        QCOMPARE(rowTexts(*list).mid(1, 5),
                 QStringList({"Controls", "Buttons", "Getting Started", "What's New", "Events & Methods"}));
        const int whatsNew = rowOf(*list, QStringLiteral("What's New"));
        // This row offers a chevron, although opening it adds no rows, as the unchanged row count
        // below shows. The row after it offers none.
        QVERIFY(list->rowExpandable(whatsNew));
        QVERIFY(!list->rowExpandable(whatsNew + 1));
        const int rows = list->rowCount();
        list->setRowExpanded(whatsNew, true);
        QCOMPARE(list->rowCount(), rows);
        const auto section = TreeRows::sectionOf(list->rowTag(whatsNew));
        // The id is the title in lower case with blanks turned into hyphens; the apostrophe stays,
        // so "What's New" becomes "what's-new".
        QCOMPARE(section->id, QStringLiteral("what's-new"));
    }

    void twoWindowsOnTwoDatabases() {
        const QString otherPath = dir.filePath(QStringLiteral("other.sqlite"));
        // The smallest useful database: one page, no parent and no table of contents.
        cvxtest::writeDocDatabase(
            otherPath, {{1, QStringLiteral("Alpha"), QStringLiteral("<p>alpha</p>"), QVariant(), QString()}});
        QPointer<windowMain> second = open(otherPath);
        QVERIFY(second);
        QVERIFY(waitForTree(window));
        QVERIFY(waitForTree(second));
        QCOMPARE(rowTexts(*second->listCategories()), QStringList({"Alpha"}));
        QCOMPARE(second->windowTitle(), QStringLiteral("Cendrivox Documentation [other]"));
        // Each window navigates in its own database, and the checks after both navigations show
        // that neither changed the other's labels or page.
        QVERIFY(show(second, second->ddb()->Items().at(0)));
        QVERIFY(show(window, item(window, 1)));
        QCOMPARE(second->labelBreadcrumb()->text(), QStringLiteral("Home > Alpha"));
        QCOMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Home > Reference"));
        QVERIFY(evaluate(*second, QStringLiteral("document.body.innerText")).toString().contains("alpha"));
        second->close();
        QTRY_VERIFY(!second);
        // Closing the second window must leave the first with its page, so nothing shared between
        // them may be torn down.
        QCOMPARE(window->pages()->currentIndex(), int(browser::pageDocument));
    }

    void colourModes() {
        QVERIFY(waitForTree(window));
        window->settingsMenuChosen(QStringLiteral("Dark"), QStringLiteral("colorMode"));
        const QImage home = window->client()->grab().toImage();
        // A pixel near the bottom right corner shows the home page's own background, away from the
        // search box and the label.
        QVERIFY(near(home.pixelColor(home.width() - 5, home.height() - 5), QColor(0x12, 0x12, 0x12)));
        QVERIFY(show(window, item(window, 1)));
        QCOMPARE(store->Lookup(QStringLiteral("colorMode"), QString()).toString(), QStringLiteral("Dark"));
        QCOMPARE(window->properties().colorMode, QStringLiteral("Dark"));
        QCOMPARE(window->rectHeader()->FillColor(), QColor(0x33, 0x33, 0x33));
        QCOMPARE(window->labelBreadcrumb()->palette().color(QPalette::WindowText), QColor(0xEE, 0xEE, 0xEE));
        QCOMPARE(window->labelTitle()->palette().color(QPalette::WindowText), QColor(0xFF, 0xFF, 0xFE));
        // The attribute is set by a script in the page, which runs after the C++ side has changed,
        // so it is polled.
        QTRY_COMPARE(
            evaluate(*window, QStringLiteral("document.documentElement.getAttribute('data-bs-theme')")),
            QVariant(QStringLiteral("dark")));

        window->settingsMenuChosen(QStringLiteral("Auto"), QStringLiteral("colorMode"));
        // Auto asks the platform each time. The override was set to false at the start, so the
        // answer is light until the next line turns it on.
        QVERIFY(!window->darkAppearance());
        platform::DarkMode::setOverride(true);
        QVERIFY(window->darkAppearance());
        // The override is global to the process and would otherwise carry over into the tests that
        // follow.
        platform::DarkMode::setOverride(false);
        window->settingsMenuChosen(QStringLiteral("Light"), QStringLiteral("colorMode"));
        QCOMPARE(window->rectHeader()->FillColor(), QColor(0xEE, 0xEE, 0xEE));
        QTRY_COMPARE(
            evaluate(*window, QStringLiteral("document.documentElement.getAttribute('data-bs-theme')")),
            QVariant(QStringLiteral("light")));
    }

    void aModeChosenWhileAPageLoadsReachesThatPage() {
        QVERIFY(waitForTree(window));
        QVERIFY(show(window, item(window, 1)));
        QSignalSpy loaded(window.data(), &windowMain::documentLoaded);
        // Chooses the mode at the moment the load starts, when a script sent to the old document
        // would be lost and the new one may have been written for the old mode. Single-shot keeps
        // later loads from changing the mode again.
        connect(
            window->viewerPage(), &QWebEnginePage::loadStarted, window,
            [this] { window->settingsMenuChosen(QStringLiteral("Dark"), QStringLiteral("colorMode")); },
            Qt::SingleShotConnection);
        window->navigateTo(item(window, 0)->Children.at(0)); // Controls
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() > 0, 10000);
        QCOMPARE(window->properties().colorMode, QStringLiteral("Dark"));
        QTRY_COMPARE(
            evaluate(*window, QStringLiteral("document.documentElement.getAttribute('data-bs-theme')")),
            QVariant(QStringLiteral("dark")));
    }

    // Until a page paints, the viewer shows its page's background: a dark window's first page
    // must not open on white, and the background follows every change of mode.
    void aDarkWindowShowsNoWhiteWhileItsFirstPageLoads() {
        // The window from init() was opened in light mode. The stored mode has to be dark before a
        // window starts, so a second one is opened.
        window->close();
        QTRY_VERIFY(!window);
        store->Value(QStringLiteral("colorMode"), QStringLiteral("Dark"));
        window = open(standardPath);
        QVERIFY(window);
        QVERIFY(waitForTree(window));
        // In decimal this is 33, 37, 41, the same colour that the page's own style reports below.
        const QColor darkPage(0x21, 0x25, 0x29);
        QCOMPARE(window->viewerPage()->backgroundColor(), darkPage);

        QSignalSpy loaded(window.data(), &windowMain::documentLoaded);
        window->navigateTo(item(window, 1)); // Reference
        int pictures = 0;
        int white = 0;
        QElapsedTimer clock;
        clock.start();
        // Pictures of the view as it comes up, through the load and a moment after it.
        while (clock.elapsed() < 10000 && (loaded.isEmpty() || pictures < 5)) {
            if (window->viewer()->isVisible()) {
                const QImage picture = window->viewer()->grab().toImage();
                // The sample lies in the middle across and three quarters down, where the
                // background is likely to be seen and not the heading.
                const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() * 3 / 4);
                ++pictures;
                // Adds one for each bright picture. The dark background has a lightness of (41 +
                // 33) / 2 = 37 on a scale to 255, far below the limit of 200.
                white += middle.lightness() > 200;
            }
            QTest::qWait(5);
        }
        QVERIFY(!loaded.isEmpty());
        QVERIFY(pictures >= 5);
        QCOMPARE(white, 0);
        const QString bodyBackground = QStringLiteral("getComputedStyle(document.body).backgroundColor");
        QCOMPARE(evaluate(*window, bodyBackground), QVariant(QStringLiteral("rgb(33, 37, 41)")));

        window->settingsMenuChosen(QStringLiteral("Light"), QStringLiteral("colorMode"));
        // The view's background changes within the call, while the page's style follows by script
        // and is polled.
        QCOMPARE(window->viewerPage()->backgroundColor(), QColor(0xFF, 0xFF, 0xFF));
        QTRY_COMPARE(evaluate(*window, bodyBackground), QVariant(QStringLiteral("rgb(255, 255, 255)")));
        window->settingsMenuChosen(QStringLiteral("Dark"), QStringLiteral("colorMode"));
        QCOMPARE(window->viewerPage()->backgroundColor(), darkPage);
    }

    void settingsMenuMarksTheMode_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("checked");
        // The second row holds a mode that no entry stands for; the menu must then open with
        // nothing marked.
        QTest::newRow("Dark") << "Dark" << QStringList({"Dark"});
        QTest::newRow("unknown") << "Sepia" << QStringList();
    }
    void settingsMenuMarksTheMode() {
        QFETCH(QString, stored);
        QFETCH(QStringList, checked);
        store->Value(QStringLiteral("colorMode"), stored);
        window->updateColorMode();
        QStringList marked;
        QStringList items;
        // Read as soon as the menu is up, however late; a menu that never comes up ends the wait
        // at the bound instead of leaving the menu's loop running.
        QTimer watch;
        watch.setInterval(10);
        QElapsedTimer waited;
        waited.start();
        connect(&watch, &QTimer::timeout, [&] {
            // The menu runs its own event loop inside showSettingsMenu(), so its entries can be
            // read only from a timer that fires in that loop.
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu) {
                if (waited.elapsed() > 10000) {
                    watch.stop();
                    // After ten seconds the menu is looked up by its object name, as it is not the
                    // active popup, and closed so that the blocked call can return.
                    if (auto *late = window->findChild<QMenu *>(QStringLiteral("settingsMenu"))) {
                        late->close();
                    }
                }
                return;
            }
            // Stopped before the entries are read, so that a later tick cannot collect them twice.
            watch.stop();
            for (QAction *action : menu->actions()) {
                // Separators are written as "-", which lets one comparison cover the entries,
                // their order and their grouping.
                items << (action->isSeparator() ? QStringLiteral("-") : action->text());
                if (action->isChecked()) {
                    marked << action->text();
                }
            }
            menu->close();
        });
        watch.start();
        // Returns when the menu has closed; by then both lists are filled.
        window->showSettingsMenu(window->mapToGlobal(QPoint(100, 100)));
        QCOMPARE(items, QStringList({"Color Mode", "Auto", "Light", "Dark", "-", "About", "Check for Updates",
                                     "-", "Visit cendrivox.com"}));
        QCOMPARE(marked, checked);
    }

    // The print button prints the page shown, whole and alone: not an empty page.
    void thePrintButtonPrintsThePageShown() {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                 "pdftotext and pdfinfo (Debian's poppler-utils) read the printed file");
        QVERIFY(waitForTree(window));
        // Buttons holds a single line, so the complete text of the printed file can be compared
        // below.
        QVERIFY(show(window, item(window, 0)->Children.at(0)->Children.at(0))); // Buttons: one line
        const QString pdf = dir.filePath(QStringLiteral("shown.pdf"));
        QFile::remove(pdf);
        bool dialogSeen = false;
        cvxtest::whenModalAppears([&](QWidget *modal) {
            auto *dialog = qobject_cast<QPrintDialog *>(modal);
            auto *file = modal->findChild<QLineEdit *>(QStringLiteral("filename"));
            if (!dialog || !file) {
                return;
            }
            dialogSeen = true;
            file->setText(pdf);
            dialog->accept();
        });
        QSignalSpy written(window->viewerPage(), &QWebEnginePage::pdfPrintingFinished);
        // Goes through the button to cover its connection as well. The dialog opens and is
        // accepted inside this call, so dialogSeen can be read right after it.
        QTest::mouseClick(window->buttonPrint(), Qt::LeftButton);
        QVERIFY(dialogSeen);
        QVERIFY(written.wait(20000));
        QCOMPARE(written.at(0).at(0).toString(), pdf);
        QVERIFY(written.at(0).at(1).toBool());

        const QString text = popplerOutput(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        // pdftotext adds line and page breaks, which simplified() strips. What is left must equal
        // the title, so nothing of the tree or the header was printed along with it.
        QCOMPARE(text.simplified(), QStringLiteral("Buttons"));
        const QString info = popplerOutput(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
    }

    // Closed at once or a little later, the window is still loading each time: its store's read
    // never ends. Closing stops the read and frees the store.
    void closingWhileLoading() {
        const QString endless = endlessDatabase();
        // The delays move the close to different stages of the start-up, from hardly any events
        // processed to a read that is well under way.
        for (int delay : {0, 5, 30}) {
            QPointer<windowMain> loading = new windowMain(endless);
            loading->show();
            QTest::qWait(delay);
            // The endless view guarantees this at every delay; with an ordinary database a fast
            // read could have finished by then.
            QCOMPARE(loading->pages()->currentIndex(), int(browser::pageLoading));
            loading->close();
            QTRY_VERIFY(!loading);
            QTest::qWait(50); // where an announcement of the stopped store would come
        }
        // Connection names are global to the process, so any one left with this prefix counts,
        // whichever window opened it. The lambda is called anew at each poll; the reading side may
        // need a moment to stop after the window is gone.
        QTRY_VERIFY_WITH_TIMEOUT(
            [] {
                const QStringList names = QSqlDatabase::connectionNames();
                return std::none_of(names.begin(), names.end(), [](const QString &n) {
                    return n.startsWith(QLatin1String("cvx.docstore"));
                });
            }(),
            5000);
    }

    void aStoreThatFailsToLoadClosesWithAMessage() {
        const QString garbage = dir.filePath(QStringLiteral("broken.sqlite"));
        QFile file(garbage);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 4096 bytes of "x" do not begin with SQLite's header, so the file exists and can be
        // opened for reading, but cannot be read as a database.
        file.write(QByteArray(4096, 'x'));
        file.close();
        // Installed before the window exists, because the failure may be reported as soon as
        // events are processed.
        cvxtest::MessageBoxCatcher catcher;
        QPointer<windowMain> failing = new windowMain(garbage);
        failing->show();
        // No one closes this window; it has to go by itself after the message.
        QTRY_VERIFY_WITH_TIMEOUT(!failing, 10000);
        QCOMPARE(catcher.texts.size(), 1);
        QVERIFY(catcher.texts.at(0).contains(QDir::toNativeSeparators(garbage)));
        QVERIFY(catcher.texts.at(0).contains(QLatin1String("could not be opened")));
        QVERIFY(catcher.texts.at(0).count(QLatin1Char('\n')) >= 2); // the engine's reason follows
    }

    void badStoredBoundsStillOpen_data() {
        QTest::addColumn<QString>("bounds");
        QTest::newRow("not JSON") << "not json";
        QTest::newRow("empty text") << "";
        QTest::newRow("wrong types") << R"({"left":"a","width":"wide","maximized":3})";
        QTest::newRow("small") << R"({"width":500,"height":300})";
        // The value is just below the 32-bit maximum of 2147483647. Adding even the minimum width
        // gives 2147483000 + 950 = 2147483950, which is past it, so arithmetic on the right edge
        // is tested along with the position.
        QTest::newRow("beyond any display") << R"({"left":2147483000,"top":2147483000})";
    }
    void badStoredBoundsStillOpen() {
        QFETCH(QString, bounds);
        store->Value(QStringLiteral("windowMain.bounds"), bounds);
        QPointer<windowMain> second = open(standardPath);
        QVERIFY(second);
        QVERIFY(waitForTree(second));
        // Whatever was stored, the client area is at least the minimum, so 500 by 300 is raised to
        // 950 by 675 or more.
        QVERIFY(second->client()->width() >= 950);
        QVERIFY(second->client()->height() >= 675);
        // The top left corner must lie on the primary screen, so that the title bar can be
        // reached.
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(second->geometry().topLeft()));
        QCOMPARE(second->windowTitle(), QStringLiteral("Cendrivox Documentation [standard]"));
        second->close();
        QTRY_VERIFY(!second);
    }

    void storedBoundsAreWrittenAndReadBack() {
        QVERIFY(waitForTree(window));
        // Removes anything written since the window opened, so that the key can come only from the
        // calls below.
        store->RemoveKey(QStringLiteral("windowMain.bounds"));
        // A minimized window has no useful geometry, so this event writes nothing.
        window->Event_Minimized();
        QVERIFY(!store->HasKey(QStringLiteral("windowMain.bounds")));
        window->Event_Restored();
        const auto stored = browser::WindowBounds::parse(
            store->Lookup(QStringLiteral("windowMain.bounds"), QString()).toString());
        // The width is optional and may be absent from parsed bounds, so its presence is tested
        // before its value.
        QVERIFY(stored.width && *stored.width >= 950);
        QVERIFY(!stored.maximized);
    }

    void showingAWindowStoresNoBounds_data() {
        QTest::addColumn<QString>("stored"); // null: no bounds stored
        // A null text stands for an absent key, which is different from storing an empty text;
        // isNull() below tells them apart.
        QTest::newRow("none stored") << QString();
        QTest::newRow("below the minimum") << R"({"width":500,"height":300})";
        QTest::newRow("maximized") << R"({"left":40,"top":30,"width":1000,"height":700,"maximized":true})";
    }
    void showingAWindowStoresNoBounds() {
        QFETCH(QString, stored);
        // The window from init() opened without stored bounds. The case needs a window that starts
        // with the chosen ones.
        window->close();
        QTRY_VERIFY(!window);
        const QString key = QStringLiteral("windowMain.bounds");
        if (stored.isNull()) {
            store->RemoveKey(key);
        } else {
            store->Value(key, stored);
        }
        window = open(standardPath);
        QVERIFY(window);
        QVERIFY(waitForTree(window));
        QTest::qWait(200); // the window system's late moves and resizes of the new window come meanwhile
        QCOMPARE(store->HasKey(key), !stored.isNull());
        if (!stored.isNull()) {
            // Even bounds that had to be adjusted for display, such as 500 by 300, stay in the
            // store as they were written.
            QCOMPARE(storedBounds(), stored);
        }
        // The user's own move is stored.
        window->move(window->pos() + QPoint(12, 8));
        // With nothing stored before, the key itself has to appear; otherwise the text has to
        // differ from the original.
        QTRY_VERIFY(store->HasKey(key) && storedBounds() != stored);
        // geometry() leaves out the window frame, unlike pos(), so this also settles which of the
        // two positions is stored. A missing left edge becomes -1.
        QTRY_COMPARE(browser::WindowBounds::parse(storedBounds()).left.value_or(-1),
                     window->geometry().left());
    }

    void aMaximizedWindowIsStoredAndReopenedMaximized_data() {
        QTest::addColumn<bool>("restoredAfter");
        QTest::newRow("maximized") << false;
        QTest::newRow("maximized, then restored") << true;
    }
    void aMaximizedWindowIsStoredAndReopenedMaximized() {
        QFETCH(bool, restoredAfter);
        QVERIFY(waitForTree(window));
        // Adds one flag and keeps the others; the window learns of the change through an event,
        // which the next line waits for.
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
        QTRY_VERIFY(window->properties().isMaximized);
        if (restoredAfter) {
            window->setWindowState(window->windowState() & ~Qt::WindowMaximized);
            QTRY_VERIFY(!window->properties().isMaximized);
        }
        // Reads the raw JSON instead of using WindowBounds::parse(), to check that both flags are
        // really written as booleans. A missing entry would be undefined and not equal to false.
        const QJsonObject written = QJsonDocument::fromJson(storedBounds().toUtf8()).object();
        QCOMPARE(written.value(QStringLiteral("maximized")), QJsonValue(!restoredAfter));
        QCOMPARE(written.value(QStringLiteral("minimized")), QJsonValue(false));
        window->close();
        QTRY_VERIFY(!window);

        window = open(standardPath);
        QVERIFY(window);
        // Both the real state of the window and its own record of it must agree with what was
        // stored, as soon as open() returns.
        QCOMPARE(bool(window->windowState() & Qt::WindowMaximized), !restoredAfter);
        QCOMPARE(window->properties().isMaximized, !restoredAfter);
        QVERIFY(waitForTree(window));
    }

    void anUnreadableSettingsStore() {
        window->close();
        QTRY_VERIFY(!window);
        auto broken = std::make_unique<core::SettingsKit>(
            QStringLiteral("com.example.browsertest"), QString(), QString(),
            dir.filePath(QStringLiteral("broken-settings.sqlite")));
        // From here on this store can no longer be used, so each write of the bounds fails. It is
        // deliberately a separate object, which leaves the shared store intact.
        broken->Delete();
        windowMain::setSettingsStoreForTesting(broken.get());
        // A write failure is reported once per process; resetting that memory makes the count
        // independent of the tests that ran before.
        browser::BrowserSettings::resetWriteFailureReportForTesting();
        int reports = 0;
        platform::setUnhandledErrorHandler([&](const platform::RuntimeException &) { ++reports; });
        window = open(standardPath);
        QVERIFY(window);
        QVERIFY(waitForTree(window));
        // The shared store holds "Light", so "Auto" shows that the default was used and nothing
        // was read from the other store.
        QCOMPARE(window->properties().colorMode, QStringLiteral("Auto"));
        // Ten rounds with two direct events each give many failing writes, of which just one may
        // be reported.
        for (int step = 0; step < 10; ++step) {
            window->move(window->pos() + QPoint(3, 2));
            window->Event_Moved();
            window->Event_Resized();
        }
        QTRY_COMPARE(reports, 1);
        QTest::qWait(50); // a second report of the same failure would come meanwhile
        QCOMPARE(reports, 1);
        // The handler refers to the local counter, so it must be removed before this function
        // returns.
        platform::setUnhandledErrorHandler({});
        // The window has to be gone before the local store is destroyed, since it holds no
        // ownership of it; the shared store is then put back for the next test.
        window->close();
        QTRY_VERIFY(!window);
        windowMain::setSettingsStoreForTesting(store.get());
    }

    void timersAndAnimationsStopWithTheWindow() {
        QVERIFY(waitForTree(window));
        window->searchRenderTimer()->start();
        const int fullHeight = window->pages()->height();
        window->navigateTo(item(window, 1));
        // A switch under way: the panel has begun to fold.
        QVERIFY(QTest::qWaitFor([&] { return window->pages()->height() < fullHeight; }, 5000));
        // A weak pointer watches the animator without prolonging its life, so it expires exactly
        // when the window's side lets go of it.
        std::weak_ptr<animation::MorvantaAnimatorControl> animator = window->properties().panelAnimator;
        QVERIFY(!animator.expired());
        QPointer<QTimer> timer = window->searchRenderTimer();
        window->close();
        QTRY_VERIFY(!window);
        // The timer must be destroyed together with the window; a timer that outlived it could
        // still fire for it.
        QVERIFY(!timer);
        QVERIFY(animator.expired());
        // A callback that survived would run during this wait, on objects already destroyed, and
        // bring the test down.
        QTest::qWait(600); // where the keyframe and the re-render would have come
    }
};

// Supplies the program's entry point for this class. The include after it is needed because a
// class with Q_OBJECT is defined in this source file and not in a header.
CVX_TEST_MAIN(TestWindowMain)
#include "tst_windowmain.moc"
