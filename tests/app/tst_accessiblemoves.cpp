// What a screen reader is told while the user moves through the lists: the browser's tree and
// results and the manager's list, through Qt's accessibility interface (the one that AT-SPI
// serves from) with Qt's AT-SPI bridge listening.

#include "browser/docfixture.h"
#include "common/localhttpserver.h"
#include "common/screenreader.h"
#include "common/testmain.h"

#include "browser/homesearch.h"
#include "browser/windowmain.h"
#include "core/serveraddress.h"
#include "core/settings/settingskit.h"
#include "databases/windowdatabases.h"
#include "platform/darkmode.h"
#include "platform/rowlist.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <functional>

using cvxtest::AccessibleEvents;

// Each test gets its own browser window from init(), while the settings store, the database file
// and the server live as long as the class. Helpers that wait return null or false when the wait
// runs out, and the tests check that before going on. The temporary folder is declared first and
// therefore destroyed last, after the members that use paths in it.
class AccessibleMovesTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<core::SettingsKit> store;
    // Turns null by itself once the window is destroyed; cleanup() waits for exactly that.
    QPointer<browser::windowMain> window;
    cvxtest::LocalHttpServer mServer;
    std::unique_ptr<databases::windowDatabases> mManager;

    // The categories can be used once the home page is the current one; gives up after 10 seconds.
    static bool waitForTree(browser::windowMain *w) {
        return QTest::qWaitFor([w] { return w->pages()->currentIndex() == browser::pageHome; }, 10000);
    }

    // Takes the accessible child index to be the row index, so a caller must pass the row's
    // present number, which changes when rows above it open or close.
    static QAccessibleInterface *rowOf(platform::RowList *list, int row) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(list);
        return accessible ? accessible->child(row) : nullptr;
    }

    // Reads the rows that are in the list now, so rows opened by an expansion are included, in the
    // order shown.
    static QStringList rowTexts(platform::RowList *list, QAccessible::Text which) {
        QStringList texts;
        for (int row = 0; row < list->rowCount(); ++row) {
            texts << rowOf(list, row)->text(which);
        }
        return texts;
    }

    // Searches for `text` and waits for the results panel with at least two results.
    platform::RowList *results(const QString &text) {
        if (!waitForTree(window)) {
            return nullptr;
        }
        QLineEdit *field = window->HomeSearch1()->fieldSearch();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        platform::RowList *list = window->listSearchResults();
        // Both conditions have to hold at once: the results page is current and rows 0 and 1
        // exist, which the move from one to the other in downIsAnnounced needs.
        if (!QTest::qWaitFor(
                [&] {
                    return window->pages()->currentIndex() == browser::pageSearchResults &&
                           list->rowCount() >= 2;
                },
                10000)) {
            return nullptr;
        }
        return list;
    }

    // The manager, showing a listing of two products, the first with two versions.
    platform::RowList *managerList() {
        // The address and the route are set before the manager is created, so that its request for
        // the listing finds the local server ready to answer.
        core::ServerAddress::setBaseForTesting(mServer.base());
        mServer.setRoute(
            QStringLiteral("/updater/docsviewer/databases/releases.json"), 200,
            "[{\"name\": 2024, \"versions\": [{\"number\": 1, \"date\": \"2025-01-01\", "
            "\"filename\": \"k.sqlite\", \"url\": \"https://h/k.zip\"}, {\"number\": 2, "
            "\"date\": \"2025-03-01\", \"filename\": \"k2.sqlite\", \"url\": \"https://h/k2.zip\"}]},"
            "{\"name\": 2025, \"versions\": [{\"number\": 1, \"date\": \"2025-06-01\", "
            "\"filename\": \"m.sqlite\", \"url\": \"https://h/m.zip\"}]}]");
        mManager = std::make_unique<databases::windowDatabases>();
        mManager->setVersionsFolder(dir.filePath(QStringLiteral("versions")));
        mManager->setQuitHandler([](int) {});
        mManager->show();
        platform::RowList *list = mManager->versionList();
        // Null if the window is not exposed or the list is not visible with both products in time.
        if (!QTest::qWaitForWindowExposed(mManager.get()) ||
            !QTest::qWaitFor([list] { return list->isVisible() && list->rowCount() >= 2; }, 10000)) {
            return nullptr;
        }
        return list;
    }

    // Gives `list` the keyboard focus in its active window, at once: tests share one display.
    static bool focus(platform::RowList *list) {
        // A widget receives the keyboard focus only in the active window, so the window is
        // activated first. The result says whether the focus really arrived.
        QApplication::setActiveWindow(list->window());
        list->setFocus(Qt::OtherFocusReason);
        return list->hasFocus();
    }

private slots:
    void initTestCase() {
        // A failure in initTestCase() makes Qt Test skip all the tests, so none of them runs
        // without the listener.
        QVERIFY(cvxtest::startScreenReader());
        cvxtest::writeStandardDocDatabase(dir.filePath(QStringLiteral("standard.2024r1.sqlite")));
        store =
            std::make_unique<core::SettingsKit>(QStringLiteral("com.example.a11ymoves"), QString(), QString(),
                                                dir.filePath(QStringLiteral("settings.sqlite")));
        store->Value(QStringLiteral("colorMode"), QStringLiteral("Light"));
        platform::DarkMode::setOverride(false);
    }

    // Each test function has a new browser window on the standard database.
    void init() {
        // Created without a parent and held only by the QPointer. The store is shared, so settings
        // written in one test are still there in the next.
        window = new browser::windowMain(dir.filePath(QStringLiteral("standard.2024r1.sqlite")), store.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    void cleanup() {
        // Does nothing in tests that did not open the manager.
        mManager.reset();
        if (window) {
            window->close();
        }
        // Keeps the event loop running until the closed window is destroyed, so that the next
        // init() does not start beside an old window.
        QTRY_VERIFY(!window);
    }

    // The column holds names, not lists: Qt Test calls this function before init(), when the
    // window does not exist yet.
    void downIsAnnounced_data() {
        QTest::addColumn<QString>("list");
        QTest::newRow("tree") << QStringLiteral("tree");
        QTest::newRow("results") << QStringLiteral("results");
        QTest::newRow("manager") << QStringLiteral("manager");
    }

    // The rows whose selection changes, then the row that takes the focus.
    void downIsAnnounced() {
        QFETCH(QString, list);
        // Each branch gives null if its list does not appear, and the check below then ends the
        // test.
        platform::RowList *rows = list == QLatin1String("tree")
                                      ? (waitForTree(window) ? window->listCategories() : nullptr)
                                  : list == QLatin1String("results") ? results(QStringLiteral("e"))
                                                                     : managerList();
        QVERIFY(rows);
        rows->setSelectedRowIndex(0);
        QVERIFY(focus(rows));
        // Lets events left over from the set-up run before recording begins. The focus is taken
        // again afterwards because it may have moved meanwhile.
        QCoreApplication::processEvents();
        QVERIFY(focus(rows));
        // Created only now, so that the selection and focus changes of the set-up are not part of
        // the comparison.
        AccessibleEvents events;
        QTest::keyClick(rows, Qt::Key_Down);
        // Compares the whole sequence, order included. Going from row 0 to row 1, the row that
        // loses the selection is reported before the one that gains it, each with a state change
        // followed by a selection event.
        QCOMPARE(AccessibleEvents::about(rows),
                 (QStringList{"SelectionWithin", "Selected 0", "SelectionRemove 0", "Selected 1",
                              "SelectionAdd 1", "Focus 1"}));
        // A reader may also ask for the state instead of listening, so the answers must agree with
        // the events.
        QVERIFY(rowOf(rows, 1)->state().focused);
        QVERIFY(rowOf(rows, 1)->state().selected);
        QVERIFY(!rowOf(rows, 0)->state().focused);
        // Compares pointers: the list has to hand out the same interface object for a row each
        // time it is asked.
        QCOMPARE(QAccessible::queryAccessibleInterface(rows)->focusChild(), rowOf(rows, 1));
    }

    // Rows that come or go above the selected one move what was announced with them.
    void announcedRowsFollowTheRows() {
        // A list of its own, without the browser's data. The handler fills a row when it opens, so
        // A gets the rows A1 and A2 right below it.
        platform::RowList rows;
        QObject::connect(&rows, &platform::RowList::rowExpanded, &rows, [&rows](int row) {
            rows.addRow(rows.cellText(row) + QStringLiteral("1"));
            rows.addRow(rows.cellText(row) + QStringLiteral("2"));
        });
        rows.resize(300, 300);
        rows.addExpandableRow(QStringLiteral("A"));
        rows.addRow(QStringLiteral("B"));
        rows.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rows));
        QVERIFY(focus(&rows));
        // After both presses B, the last row, is selected.
        QTest::keyClick(&rows, Qt::Key_Down); // B
        QTest::keyClick(&rows, Qt::Key_Down);
        // A1 and A2 take rows 1 and 2. The events below must therefore unselect B as row 3; a
        // number remembered from before the expansion would still be 1.
        rows.setRowExpanded(0, true); // B is row 3 now
        QVERIFY(focus(&rows));
        AccessibleEvents events;
        QTest::keyClick(&rows, Qt::Key_Up);
        QCOMPARE(AccessibleEvents::about(&rows),
                 (QStringList{"SelectionWithin", "Selected 2", "SelectionAdd 2", "Selected 3",
                              "SelectionRemove 3", "Focus 2"}));
        // The selected row 2 disappears, so nothing is selected any more. The next Down selects
        // row 0, and no row may be reported as unselected.
        rows.setRowExpanded(0, false); // A2 goes with the selection
        QVERIFY(focus(&rows));
        // The recorder from above is still in use, so it is emptied instead of created again.
        AccessibleEvents::events().clear();
        QTest::keyClick(&rows, Qt::Key_Down);
        QCOMPARE(AccessibleEvents::about(&rows),
                 (QStringList{"SelectionWithin", "Selected 0", "SelectionAdd 0", "Focus 0"}));
    }

    // The list takes the focus first, its current row right after.
    void focusGoesToTheCurrentRow() {
        QVERIFY(waitForTree(window));
        platform::RowList *rows = window->listCategories();
        // Row 1 is chosen, not row 0, so that the test can tell the current row from simply the
        // first one.
        rows->setSelectedRowIndex(1);
        AccessibleEvents events;
        QVERIFY(focus(rows));
        const auto focusEvents = [rows] {
            return AccessibleEvents::about(rows).filter(QStringLiteral("Focus"));
        };
        // Polls, reading the events anew each time, because the row's event may come after focus()
        // has returned.
        QTRY_COMPARE(focusEvents(), (QStringList{"Focus", "Focus 1"}));
    }

    void expandingAndCollapsingAreAnnounced() {
        QVERIFY(waitForTree(window));
        platform::RowList *rows = window->listCategories();
        rows->setSelectedRowIndex(0); // Guides
        QVERIFY(focus(rows));
        QCoreApplication::processEvents();
        QVERIFY(focus(rows));
        {
            AccessibleEvents events;
            QTest::keyClick(rows, Qt::Key_Right);
            // Opening and closing are both announced as "Expanded 0", a change of that state; the
            // state itself tells which of the two happened. Only the first event is compared, and
            // with no event value(0) is an empty string, which fails.
            QCOMPARE(AccessibleEvents::about(rows).value(0), QStringLiteral("Expanded 0"));
            QVERIFY(rowOf(rows, 0)->state().expanded);
        }
        {
            AccessibleEvents events;
            QTest::keyClick(rows, Qt::Key_Left);
            QCOMPARE(AccessibleEvents::about(rows).value(0), QStringLiteral("Expanded 0"));
            QVERIFY(rowOf(rows, 0)->state().collapsed);
        }
    }

    // A result's cell holds no text; its row reads as it shows: the title, and "in" its parent.
    void resultRowsAreNamedByWhatTheyShow() {
        platform::RowList *rows = results(QStringLiteral("e"));
        QVERIFY(rows);
        // The title with tags in it has to be read literally, as plain text.
        QCOMPARE(rowTexts(rows, QAccessible::Name),
                 (QStringList{"Reference", "Guides", "Empty <b>x</b>", "Controls in Guides"}));
        QCOMPARE(rows->cellText(3, 0), QString());
        // The results do not nest: they have no levels.
        QCOMPARE(rowTexts(rows, QAccessible::Description), QStringList(4, QString()));
    }

    void treeRowsHaveTheirLevels() {
        QVERIFY(waitForTree(window));
        platform::RowList *rows = window->listCategories();
        // The order matters: Controls becomes row 1 only after Guides is open, and only then can
        // it be opened by that number.
        rows->setRowExpanded(0, true); // Guides > Controls
        rows->setRowExpanded(1, true); // Controls > Buttons and its sections
        QCOMPARE(rowTexts(rows, QAccessible::Name),
                 (QStringList{"Guides", "Controls", "Buttons", "Getting Started", "What's New",
                              "Events & Methods", "Reference", "Empty <b>x</b>"}));
        QCOMPARE(rowTexts(rows, QAccessible::Description),
                 (QStringList{"Level 1", "Level 2", "Level 3", "Level 3", "Level 3", "Level 3", "Level 1",
                              "Level 1"}));
    }

    // The wheel lies under the list: it stops showing when the list comes, and shows again when
    // the list goes.
    void theCoveredWheelDoesNotShow() {
        // Recording starts before managerList() creates the window, because the wheel's first
        // "Show" comes while that window opens.
        AccessibleEvents events;
        platform::RowList *rows = managerList();
        QVERIFY(rows);
        QWidget *wheel = mManager->findChild<QWidget *>(QStringLiteral("ProgressWheel1"));
        // As a widget the wheel stays visible under the list; only its accessible state says that
        // it is covered.
        QVERIFY(wheel && wheel->isVisible());
        const auto showing = [wheel] {
            // The anchored pattern keeps just the events that are exactly "Show" or "Hide".
            return AccessibleEvents::about(wheel).filter(QRegularExpression(QStringLiteral("^(Show|Hide)$")));
        };
        // Shown with the window, covered by the list.
        QCOMPARE(showing(), (QStringList{"Show", "Hide"}));
        QVERIFY(QAccessible::queryAccessibleInterface(wheel)->state().invisible);
        // Checked without waiting: the wheel's state must change as soon as the list is hidden.
        // The recorder was not emptied, so the new "Show" follows the two earlier events.
        rows->hide();
        QVERIFY(!QAccessible::queryAccessibleInterface(wheel)->state().invisible);
        QCOMPARE(showing(), (QStringList{"Show", "Hide", "Show"}));
    }

    // A product with several versions lists them one level below.
    void managerRowsHaveTheirLevels() {
        platform::RowList *rows = managerList();
        QVERIFY(rows);
        // The versions of the first product become rows 1 and 2. The second product has one
        // version and moves to row 3, still on level 1.
        rows->setRowExpanded(0, true);
        QCOMPARE(rowTexts(rows, QAccessible::Description),
                 (QStringList{"Level 1", "Level 2", "Level 2", "Level 1"}));
    }
};

// The environment and the screen reader are prepared before the QApplication exists.
int main(int argc, char **argv) {
    cvxtest::prepareEnvironment();
    cvxtest::prepareScreenReader();
    // Qt requires this attribute to be set before the application object is created.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    AccessibleMovesTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_accessiblemoves.moc"
