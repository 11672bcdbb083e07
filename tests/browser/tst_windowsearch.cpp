/*
 * Drives a real browser window through searches as a user would, with keys and mouse clicks, and
 * checks what the window then shows. One database and one settings store are made before the first
 * test, while each test gets a window of its own that must be gone before the next begins. Most
 * tests run in the same order: type a term and press Enter, let the animated switch to the results
 * end, then open a row or search again. Because switches, page loads and marking finish later
 * through the event loop, end states are polled with a time limit, and signal spies are set up
 * before the action they count.
 */
#include "animation/morvantaanimatorcontainer.h"
#include "animation/morvantaanimatorcontrol.h"
#include "browser/homesearch.h"
#include "browser/pagescript.h"
#include "browser/searchcontroller.h"
#include "browser/searchindex.h"
#include "browser/searchresultpainter.h"
#include "browser/treerows.h"
#include "browser/viewerpage.h"
#include "browser/windowmain.h"
#include "common/testmain.h"
#include "core/docstore/documentationdatabase.h"
#include "core/settings/settingskit.h"
#include "platform/darkmode.h"
#include "platform/rowlist.h"

// moc reads the fixture's raw string literals wrongly; it needs nothing from it.
#ifndef Q_MOC_RUN
#include "browser/docfixture.h"
#endif

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

using browser::HomeSearch;
using browser::TreeRows;
using browser::windowMain;
using core::DocumentationObjectPtr;

namespace {

// Unescaped, the text would end a script block, open an element, close either kind of quoted
// string and start an escape. As a search term it must come through as these characters and
// nothing more.
const QString nastyText = QStringLiteral("</script><b>x</b>\"'\\");

QVariant evaluate(windowMain &window, const QString &script) {
    return cvxtest::evaluateScript(window.viewerPage(), script);
}

// Reads the names from the nodes behind the rows, because the cells hold no text of their own. A
// row without a node gives "?", so the answer still has one entry per row and a comparison shows
// which one is wrong.
QStringList resultNames(const platform::RowList &list) {
    QStringList names;
    for (int row = 0; row <= list.lastRowIndex(); ++row) {
        const DocumentationObjectPtr node = TreeRows::nodeOf(list.rowTag(row));
        names << (node ? node->Name : QStringLiteral("?"));
    }
    return names;
}

// The breadcrumb label's place in the window's client area.
QRect breadcrumbRect(const windowMain &window) {
    const QLabel *crumb = window.labelBreadcrumb();
    // The label's own origin is mapped up to the client area, so the result can be compared with
    // the box's geometry once the box is a child of that area.
    return QRect(crumb->mapTo(window.client(), QPoint(0, 0)), crumb->size());
}

} // namespace

// The settings store and the database file serve all the tests, so whatever a test leaves in the
// store is still there for the next one; init() sets the colour mode again for that reason. The
// window is the only part made anew.
class TestWindowSearch : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString databasePath;
    // Declared after the directory and so destroyed before it: the store is gone by the time the
    // folder with its file is removed. The windows get a plain pointer to it and must not outlive
    // it.
    std::unique_ptr<core::SettingsKit> store;
    // Turns null by itself when the window is destroyed, which is how cleanup() learns that a
    // closed window is really gone.
    QPointer<windowMain> window;

    HomeSearch *box() const { return window->HomeSearch1(); }

    // Clears the field with keys rather than setText, so the window sees the edits a user would
    // make. The events go straight to the field and need no active window. It returns right after
    // Enter, with the transition still ahead, so callers must wait for the outcome themselves.
    void typeAndEnter(const QString &text) {
        QLineEdit *field = box()->fieldSearch();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // The result page comes to the front while things are still moving, so the page index alone is
    // not enough: the box must also have its full width and the panel's animator must have
    // stopped. The animator is tested for null before its state is read. When the results are
    // already showing, all this can hold at once, so a test of a later search waits for the
    // breadcrumb first.
    bool waitForResults() {
        return QTest::qWaitFor(
            [this] {
                return window->pages()->currentIndex() == browser::pageSearchResults &&
                       box()->isFullWidth() && window->properties().panelAnimator &&
                       window->properties().panelAnimator->State() !=
                           animation::MorvantaAnimator::States::Running;
            },
            5000);
    }

    // Opens the result row and waits for its page to load.
    bool openResult(int row) {
        // The spy exists before the click, so a load that ends early is counted too.
        QSignalSpy loaded(window.data(), &windowMain::documentLoaded);
        platform::RowList *list = window->listSearchResults();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(row).center());
        // Any finished load ends the wait, whatever the signal says about its success. An earlier
        // load must therefore have ended before this is called, or it would be taken for the
        // result's own.
        return QTest::qWaitFor([&] { return loaded.count() > 0; }, 10000) &&
               window->pages()->currentIndex() == browser::pageDocument;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        databasePath = dir.filePath(QStringLiteral("search.2024r1.sqlite"));
        cvxtest::writeSearchDocDatabase(databasePath);
        // The settings live in the temporary directory, so a run neither reads nor changes those
        // of the user.
        store =
            std::make_unique<core::SettingsKit>(QStringLiteral("com.example.searchtest"), QString(),
                                                QString(), dir.filePath(QStringLiteral("settings.sqlite")));
        // Fixes the desktop to light for the whole run, since some tests compare exact colours. A
        // test that changes it has to set it back.
        platform::DarkMode::setOverride(false);
    }

    void init() {
        // Written before the window is made, so that the window starts with it. The frame test
        // leaves "Dark" or "Auto" in the shared store, and without this line the next test would
        // begin in that mode.
        store->Value(QStringLiteral("colorMode"), QStringLiteral("Light"));
        window = new windowMain(databasePath, store.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_COMPARE_WITH_TIMEOUT(window->pages()->currentIndex(), int(browser::pageHome), 10000);
    }

    void cleanup() {
        if (window) {
            window->close();
        }
        // Closing does not destroy the window at once; the wait lets the event loop do it.
        // Otherwise init() would overwrite the pointer while the old window still used the store.
        QTRY_VERIFY(!window);
    }

    // Follows one first search from start to end: the box changes its parent at once, rises to the
    // bar, then spreads to the breadcrumb's width while the panel gives up the space.
    void firstSearchMovesTheBoxUnderTheBreadcrumb() {
        const QRect crumb = breadcrumbRect(*window);
        // QRect::bottom() is the last row inside the rectangle, so the bar starts one below it: a
        // bottom of 39 gives the 40 checked further down.
        const int barTop = crumb.bottom() + 1;
        const QRect panelBefore = window->pages()->geometry();
        const int boxHeight = box()->height();
        // What the window looks like when the result page appears.
        QRect boxWhenShown;
        bool fullWidthWhenShown = false;
        connect(window->pages(), &QStackedWidget::currentChanged, this, [&](int index) {
            // Only the first arrival is kept. The rectangle is null until it is assigned, so a
            // second switch to the results would not overwrite it.
            if (index == browser::pageSearchResults && boxWhenShown.isNull()) {
                boxWhenShown = box()->geometry();
                fullWidthWhenShown = box()->isFullWidth();
            }
        });

        // Taken in client coordinates before Enter, because the search moves the box out of the
        // home page and its geometry then counts from another parent.
        const QRect onHome(box()->mapTo(window->client(), QPoint(0, 0)), box()->size());
        typeAndEnter(QStringLiteral("button"));
        // These three checks run before the event loop turns again. The box must already belong to
        // the client area and yet stand exactly where it stood on the home page, or it would be
        // seen to jump.
        QCOMPARE(box()->parentWidget(), window->client());
        QCOMPARE(box()->geometry(), onHome);
        QVERIFY(!box()->isChanged);
        // Between its two steps the box has only risen to the bar.
        QRect betweenSteps;
        QVERIFY(window->properties().searchAnimator);
        // Added while the transition has only just been started: the wait below runs the
        // animation, and a callback added after it would come too late for the step between.
        window->properties().searchAnimator->OnKeyframe(
            [&](const animation::MorvantaAnimator::KeyframePtr &) { betweenSteps = box()->geometry(); });
        QVERIFY(waitForResults());
        // Only the top has changed at this point. Left edge, width and height are still those of
        // the home page; the second step changes the left edge and the width.
        QCOMPARE(betweenSteps, QRect(onHome.left(), barTop, onHome.width(), onHome.height()));

        const QRect arrived(crumb.left(), barTop, crumb.width(), boxHeight);
        QCOMPARE(barTop, 40);
        QCOMPARE(boxWhenShown, arrived);
        QVERIFY(fullWidthWhenShown);
        QCOMPARE(box()->geometry(), arrived);
        // The panel makes room for the box: with a box of height h it starts at 40 + h and is h
        // pixels shorter than before.
        QCOMPARE(window->pages()->geometry(), QRect(panelBefore.left(), barTop + boxHeight,
                                                    panelBefore.width(), panelBefore.height() - boxHeight));
        // Odd but meant: the panel stops 3 pixels short of the bottom, and the first search leaves
        // the breadcrumb as it was.
        QCOMPARE(window->client()->height() - window->pages()->geometry().bottom() - 1, 3);
        QCOMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Home"));
        QVERIFY(!window->navigator().toSearchPanel());
        // The box has the focus, which it hands on to its field once the window is active (tests
        // share one display, so the window need not be).
        QTRY_VERIFY(window->focusWidget() == box() || window->focusWidget() == box()->fieldSearch());

        // The order counts as well as the names: the page called after the term comes before the
        // one that ranks lower.
        QCOMPARE(resultNames(*window->listSearchResults()), (QStringList{"Buttons", "Reference"}));

        // From now on the box keeps its right margin and the panel its top when the window grows.
        const int rightMargin = window->client()->width() - box()->geometry().right();
        window->resize(window->width() + 120, window->height() + 40);
        QTRY_COMPARE(window->client()->width() - box()->geometry().right(), rightMargin);
        QCOMPARE(box()->y(), barTop);
        QCOMPARE(window->pages()->y(), barTop + boxHeight);
        QCOMPARE(window->client()->height() - window->pages()->geometry().bottom() - 1, 3);
    }

    // Resizes the window in the second step of the first transition, when the box belongs to
    // neither its old place nor its new one.
    void resizingDuringTheFirstTransitionLeavesTheBoxOnItsWay() {
        const int barTop = breadcrumbRect(*window).bottom() + 1;
        const QSize before = window->client()->size();
        typeAndEnter(QStringLiteral("button"));
        // The flag is set by the animator's keyframe callback between the two steps, so the resize
        // below falls into the second.
        bool secondStep = false;
        window->properties().searchAnimator->OnKeyframe(
            [&](const animation::MorvantaAnimator::KeyframePtr &) { secondStep = true; });
        QTRY_VERIFY(secondStep);
        window->resize(window->width() + 120, window->height() + 40);
        // The new size has to have arrived before the results are awaited. Otherwise the
        // transition could end first and the test would show an ordinary resize.
        QTRY_COMPARE(window->client()->size(), before + QSize(120, 40));
        QVERIFY(waitForResults());
        // The box has left the home page: the home page's centring no longer places it.
        QCOMPARE(box()->y(), barTop);
        QCOMPARE(window->pages()->y(), barTop + box()->height());
    }

    void typingGoesOnInTheBoxWhileItMoves() {
        QLineEdit *field = box()->fieldSearch();
        field->setFocus();
        QCOMPARE(window->focusWidget(), field);
        // Not typeAndEnter(), since the letter that follows must be added to this text: "butto"
        // and a later "n" make "button".
        QTest::keyClicks(field, QStringLiteral("butto"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(box()->parentWidget(), window->client());
        // Proves that the box is still on its way; at full width the rest of the test would no
        // longer be about a moving box.
        QVERIFY(!box()->isFullWidth());
        // Keys typed while the box moves still reach its field, never a button of the header.
        QCOMPARE(window->focusWidget(), field);
        // Sent to whatever widget has the window's focus rather than to the field, so a focus that
        // had wandered off would lose the letter and fail the comparison below.
        QTest::keyClicks(window->focusWidget(), QStringLiteral("n"));
        QVERIFY(waitForResults());
        QCOMPARE(box()->SearchText(), QStringLiteral("button"));
    }

    void aBlankEnterOnlyCancelsTheReRender() {
        QLineEdit *field = box()->fieldSearch();
        QTest::keyClicks(field, QStringLiteral("   "));
        QVERIFY(box()->isChanged);
        // Started by hand, because typing on the home page does not start this timer, and without
        // a running timer the check after Enter would prove nothing.
        window->searchRenderTimer()->start();
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(!window->searchRenderTimer()->isActive());
        // A real search clears this flag and moves the box to the client area. Here both are left
        // as they were, which shows that no search began.
        QVERIFY(box()->isChanged);
        QVERIFY(box()->parentWidget() != window->client());
        QCOMPARE(window->pages()->currentIndex(), int(browser::pageHome));
    }

    void laterSearchesSwitchToTheResults() {
        typeAndEnter(QStringLiteral("button"));
        QVERIFY(waitForResults());
        typeAndEnter(QStringLiteral("list"));
        // False after a first search and true from the second on. It is set as soon as Enter has
        // been handled, before the animated switch has ended.
        QVERIFY(window->navigator().toSearchPanel());
        QTRY_COMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Search > 'list']"));
        QTRY_COMPARE(resultNames(*window->listSearchResults()), (QStringList{"Listbox", "Reference"}));

        // Unchanged text on the result page: nothing happens (a search would make the rows anew).
        QTRY_VERIFY(window->properties().panelAnimator->State() !=
                    animation::MorvantaAnimator::States::Running);
        window->listSearchResults()->setCellText(0, 0, QStringLiteral("kept"));
        QTest::keyClick(box()->fieldSearch(), Qt::Key_Return);
        QTest::qWait(100); // nothing must follow: a switch or a new search would have begun by now
        // The panel was seen to stand still before Enter was pressed, so a running animator here
        // could only come from that key.
        QVERIFY(window->properties().panelAnimator->State() != animation::MorvantaAnimator::States::Running);
        QCOMPARE(window->listSearchResults()->cellText(0, 0), QStringLiteral("kept"));

        // From a page, Enter shows the results again even with the same text.
        QVERIFY(openResult(0));
        // The field still holds "list". The same key that did nothing on the result page must lead
        // back here, so the shown page decides as well as the text.
        QTest::keyClick(box()->fieldSearch(), Qt::Key_Return);
        QTRY_COMPARE(window->pages()->currentIndex(), int(browser::pageSearchResults));
        QTRY_COMPARE(resultNames(*window->listSearchResults()), (QStringList{"Listbox", "Reference"}));
        QTRY_VERIFY(window->properties().panelAnimator->State() !=
                    animation::MorvantaAnimator::States::Running);
        // Refilling the list is no choice of a result: no detour through the home page.
        QCOMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Search > 'list']"));
        QCOMPARE(window->pages()->currentIndex(), int(browser::pageSearchResults));
    }

    // A second search during the first transition must neither stop it halfway nor be lost: the
    // box still arrives, and the list ends up with the results of the later term.
    void enterAgainDuringTheFirstTransition() {
        const int panelTop = window->pages()->y();
        typeAndEnter(QStringLiteral("button"));
        // The second search comes once the first transition has begun to move the panel.
        QVERIFY(QTest::qWaitFor([&] { return window->pages()->y() != panelTop; }, 5000));
        // Makes sure the second Enter really comes during the movement. Had the panel already
        // stopped, this would be an ordinary later search.
        QVERIFY(window->properties().panelAnimator->State() == animation::MorvantaAnimator::States::Running);
        typeAndEnter(QStringLiteral("list"));
        QVERIFY(waitForResults());
        QTRY_COMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Search > 'list']"));
        QTRY_COMPARE(resultNames(*window->listSearchResults()), (QStringList{"Listbox", "Reference"}));
    }

    void enterWhileAResultOpensSearchesAgain() {
        typeAndEnter(QStringLiteral("button"));
        QVERIFY(waitForResults());
        // A result is chosen, and another search asked for before its page has appeared.
        platform::RowList *list = window->listSearchResults();
        // A bare click instead of openResult(), which would wait for the page. The next search
        // follows with no wait between, while the result is still opening.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(0).center());
        typeAndEnter(QStringLiteral("list"));
        QTRY_COMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Search > 'list']"));
        QTRY_VERIFY(window->properties().panelAnimator->State() !=
                    animation::MorvantaAnimator::States::Running);
        // The later request wins: the results of "list" are in front, and the page of the clicked
        // result has not come up over them.
        QCOMPARE(window->pages()->currentIndex(), int(browser::pageSearchResults));
        QCOMPARE(resultNames(*list), (QStringList{"Listbox", "Reference"}));
    }

    void aResultOpensItsPageWithTheTermsMarked() {
        typeAndEnter(QStringLiteral("button"));
        QVERIFY(waitForResults());
        const DocumentationObjectPtr buttons = window->ddb()->Items().at(0)->Children.at(0);
        QVERIFY(openResult(0));
        QCOMPARE(window->navigator().lastSelected(), buttons);
        QCOMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Home > Guides > Buttons"));
        // The tree must follow the opened result, so its selected row has to stand for the same
        // node that the list's row did.
        QCOMPARE(
            TreeRows::nodeOf(window->listCategories()->rowTag(window->listCategories()->selectedRowIndex())),
            buttons);
        // The marks are added by a script after the load has been reported, so the count is polled
        // rather than read once.
        QTRY_COMPARE(evaluate(*window, QStringLiteral("document.querySelectorAll('mark').length")).toInt(),
                     2);

        // The result shown last is built again rather than only scrolled.
        QTest::keyClick(box()->fieldSearch(), Qt::Key_Return);
        QTRY_COMPARE(window->pages()->currentIndex(), int(browser::pageSearchResults));
        QTRY_VERIFY(window->properties().panelAnimator->State() !=
                    animation::MorvantaAnimator::States::Running);
        // openResult() needs a new documentLoaded signal. Bringing the old page back to the front
        // without a load would therefore fail here.
        QVERIFY(openResult(0));
        QCOMPARE(window->navigator().lastSelected(), buttons);
    }

    // Opening a result empties the tree's selection on the way, which is no choice of home: the
    // panel switches once, to the page, and no search runs again.
    void aResultOpensWithoutADetourThroughHome_data() {
        QTest::addColumn<QString>("selected"); // the tree's row chosen before the search
        QTest::addColumn<bool>("later");       // the results come from a later search's switch
        QTest::newRow("a folder, the first search") << "Guides" << false;
        QTest::newRow("a page, the first search") << "Reference" << false;
        QTest::newRow("a folder, a later search") << "Guides" << true;
        QTest::newRow("a page, a later search") << "Reference" << true;
    }
    void aResultOpensWithoutADetourThroughHome() {
        QFETCH(QString, selected);
        QFETCH(bool, later);
        platform::RowList *tree = window->listCategories();
        int row = tree->lastRowIndex();
        // Walks up from the last row and ends at -1 if no row has the text. The breadcrumb check
        // below would then fail, rather than some row being taken by chance.
        while (row >= 0 && tree->cellText(row, 0) != selected) {
            --row;
        }
        QSignalSpy loaded(window.data(), &windowMain::documentLoaded);
        tree->setSelectedRowIndex(row);
        QTRY_COMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Home > ") + selected);
        if (selected == QLatin1String("Reference")) {
            // A load still under way here would later be counted by openResult() as that of the
            // result. The folder case has no such wait.
            QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 10000); // its load ends before the search
        }
        QTRY_VERIFY(window->properties().panelAnimator->State() !=
                    animation::MorvantaAnimator::States::Running);
        if (later) {
            typeAndEnter(QStringLiteral("list"));
            QVERIFY(waitForResults());
        }
        // Each search empties the result list before it fills it.
        QSignalSpy searches(&window->listSearchResults()->model(), &platform::RowModel::rowsReset);
        typeAndEnter(QStringLiteral("button"));
        // A first search leaves the breadcrumb at the tree's choice, for example "Home > Guides";
        // a later one names the term. Waiting for the text first matters in the later case, where
        // the old results already satisfy waitForResults().
        QTRY_COMPARE(window->labelBreadcrumb()->text(),
                     later ? QStringLiteral("Search > 'button']") : QStringLiteral("Home > ") + selected);
        QVERIFY(waitForResults());
        QCOMPARE(searches.count(), 1);
        // Some row must still be selected in the tree, or opening the result would have no
        // selection to empty and the case would not be tested.
        QVERIFY(tree->selectedRowIndex() >= 0);

        // Starts to count only now, with the results in front, so the one switch expected is the
        // one to the page. A detour would add a second entry.
        QSignalSpy shown(window->pages(), &QStackedWidget::currentChanged);
        QVERIFY(openResult(0));
        QTRY_VERIFY(window->properties().panelAnimator->State() !=
                    animation::MorvantaAnimator::States::Running);
        QCOMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Home > Guides > Buttons"));
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.first().at(0).toInt(), int(browser::pageDocument));
        // Still the one reset made by the search itself: opening the result has not filled the
        // list again.
        QCOMPARE(searches.count(), 1);
        QCOMPARE(TreeRows::nodeOf(tree->rowTag(tree->selectedRowIndex())),
                 window->navigator().lastSelected());
    }

    // A later search empties a result list whose row is selected before it fills it anew; that
    // is no choice of a result, so the tree keeps its row and only the results come up.
    void aLaterSearchRefillsTheResultsOnly_data() {
        QTest::addColumn<bool>("opened");  // the selected result was opened, rather than only chosen
        QTest::addColumn<QString>("text"); // the later search's
        QTest::newRow("from the result's page, the same text") << true << "button";
        QTest::newRow("from the result's page, another text") << true << "list";
        QTest::newRow("on the results, another text") << false << "list";
    }
    void aLaterSearchRefillsTheResultsOnly() {
        QFETCH(bool, opened);
        QFETCH(QString, text);
        platform::RowList *tree = window->listCategories();
        platform::RowList *list = window->listSearchResults();
        // Opening a result selects a tree row by itself. When it is only chosen in the list, the
        // tree gets a row here, so both cases have one that could be lost.
        if (!opened) {
            int row = tree->lastRowIndex();
            while (row >= 0 && tree->cellText(row, 0) != QLatin1String("Reference")) {
                --row;
            }
            tree->setSelectedRowIndex(row);
            QTRY_COMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Home > Reference"));
        }
        typeAndEnter(QStringLiteral("button"));
        QVERIFY(waitForResults());
        if (opened) {
            QVERIFY(openResult(0));
        } else {
            // With the list's signals blocked the row is selected without the window hearing of
            // it, so no page opens and the results stay in front. The block ends with this branch.
            const QSignalBlocker quiet(list);
            list->setSelectedRowIndex(0);
        }
        QCOMPARE(list->selectedRows(), QList<int>{0});
        const DocumentationObjectPtr treeRow = TreeRows::nodeOf(tree->rowTag(tree->selectedRowIndex()));
        QVERIFY(treeRow);

        QSignalSpy shown(window->pages(), &QStackedWidget::currentChanged);
        QSignalSpy refilled(&list->model(), &platform::RowModel::rowsReset);
        typeAndEnter(text);
        QTRY_COMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Search > '%1']").arg(text));
        QTRY_COMPARE(refilled.count(), 1);
        QTRY_VERIFY(window->properties().panelAnimator->State() !=
                    animation::MorvantaAnimator::States::Running);
        QCOMPARE(window->pages()->currentIndex(), int(browser::pageSearchResults));
        // Starting on a page there is a switch to record, while on the results the loop may have
        // nothing to look at. Either way no other page may have come up in between.
        for (const QList<QVariant> &page : shown) {
            QCOMPARE(page.at(0).toInt(), int(browser::pageSearchResults));
        }
        QCOMPARE(TreeRows::nodeOf(tree->rowTag(tree->selectedRowIndex())), treeRow);
        // The selection belonged to the old rows. After the refill no new row may have taken it
        // over.
        QCOMPARE(list->selectedRows(), QList<int>());
    }

    // The tree's selection may be emptied with the mouse; a chosen result may not.
    void aClickBesideTheResultsKeepsTheChosenOne() {
        typeAndEnter(QStringLiteral("button"));
        QVERIFY(waitForResults());
        platform::RowList *list = window->listSearchResults();
        QCOMPARE(list->rowCount(), 2);
        {
            const QSignalBlocker quiet(list); // chosen without opening it, so the results stay shown
            list->setSelectedRowIndex(0);
        }
        QSignalSpy changed(list, &platform::RowList::selectionChanged);
        // A point 40 pixels below the last row, on the empty part of the list. The next line makes
        // sure it is still inside the viewport, as a click outside would prove nothing.
        const QPoint below(100, list->rowRect(list->lastRowIndex()).bottom() + 40);
        QVERIFY(below.y() < list->viewport()->height());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, below);
        // A Control-click on a selected row is the usual way to take it out of the selection, so
        // this is tried as well as the two clicks beside the rows.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, list->rowRect(0).center());
        QCOMPARE(list->selectedRows(), QList<int>{0});
        // Compared with the selection alone this says more: the row was not dropped and chosen
        // again in between either, which would have opened its page.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(window->pages()->currentIndex(), int(browser::pageSearchResults));
    }

    void aSearchTextThatLooksLikeMarkupStaysText() {
        typeAndEnter(nastyText);
        QVERIFY(waitForResults());
        // Nothing matches, yet the wait above has succeeded: an empty result still brings the
        // result page up.
        QCOMPARE(window->listSearchResults()->rowCount(), 0);
        QSignalSpy loaded(window.data(), &windowMain::documentLoaded);
        platform::RowList *tree = window->listCategories();
        tree->setSelectedRowIndex(tree->lastRowIndex()); // "Escaping"
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() > 0, 10000);
        // The page marks the terms a moment after it has loaded.
        QTRY_COMPARE(evaluate(*window, QStringLiteral("typeof window.markInstance")).toString(),
                     QStringLiteral("object"));
        // Read only after the marking script has run, so the term has had its chance to turn into
        // elements. Its "b" tag must not have become one.
        QCOMPARE(evaluate(*window, QStringLiteral("document.querySelectorAll('b').length")).toInt(), 0);
        QTRY_COMPARE(evaluate(*window, QStringLiteral("document.querySelectorAll('mark').length")).toInt(),
                     1);
        // The whole term is found as one piece of text, with quotes and backslash as typed. A term
        // cut short or escaped twice would not match the page.
        QCOMPARE(evaluate(*window, QStringLiteral("document.querySelector('mark').textContent")).toString(),
                 nastyText);
    }

    void typingReRendersThePageOnceAfterAPauseAndNeverAfterClosing() {
        typeAndEnter(QStringLiteral("button"));
        QVERIFY(waitForResults());
        QVERIFY(openResult(0));
        const DocumentationObjectPtr shown = window->navigator().lastSelected();
        // Set up after the result has opened, so that page's own load is not in the count.
        QSignalSpy loaded(window.data(), &windowMain::documentLoaded);
        QLineEdit *field = box()->fieldSearch();
        field->selectAll();
        QElapsedTimer sinceLastKey;
        // Four keys at 100 ms each. With the old term selected, the first one replaces it and the
        // field ends up with "Butt". The clock starts again at each key, so it measures from the
        // last.
        for (const char *key : {"B", "u", "t", "t"}) {
            QTest::keyClicks(field, QString::fromLatin1(key));
            sinceLastKey.start();
            QTest::qWait(100); // a typist's pace, well inside the pause that re-renders
        }
        QCOMPARE(loaded.count(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() == 1, 5000);
        // Shows that the pause counts from the last key: had it run from the first, the load would
        // have come some 300 ms sooner.
        QVERIFY2(sinceLastKey.elapsed() >= 740, qPrintable(QString::number(sinceLastKey.elapsed())));
        QTest::qWait(900); // longer than the pause: a second re-render would have come
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(window->navigator().lastSelected(), shown);
        QCOMPARE(window->pages()->currentIndex(), int(browser::pageDocument));
        QVERIFY(!window->navigator().fromSearch());
        // The page now marks the new term "Butt", which again gives two places; the render has
        // therefore taken over the text without an Enter.
        QTRY_COMPARE(evaluate(*window, QStringLiteral("document.querySelectorAll('mark').length")).toInt(),
                     2);
    }

    void typingOnTheHomeOrResultPageRendersNothing() {
        QTest::keyClicks(box()->fieldSearch(), QStringLiteral("bu"));
        QVERIFY(!window->searchRenderTimer()->isActive());
        QTest::keyClick(box()->fieldSearch(), Qt::Key_Return);
        QVERIFY(waitForResults());
        // Added to the "bu" already in the field. The timer must stay idle on the result page as
        // on the home page, since neither shows a document to render again.
        QTest::keyClicks(box()->fieldSearch(), QStringLiteral("tton"));
        QVERIFY(!window->searchRenderTimer()->isActive());
    }

    void resultRowsArePaintedFromTheirNodes() {
        typeAndEnter(QStringLiteral("button"));
        QVERIFY(waitForResults());
        platform::RowList *list = window->listSearchResults();
        QCOMPARE(list->rowHeight(), 50);
        // The cell is empty, so what the row shows is drawn from its node and not from the list's
        // text.
        QCOMPARE(list->cellText(0, 0), QString());
        const QImage rows = list->viewport()->grab().toImage();
        // A column close to the right edge, clear of the row's text, so only the stripe's colour
        // is read.
        const int right = rows.width() - 2;
        // Stripes, also below the last of the two rows.
        for (int row = 0; row < 6; ++row) {
            // Each row is probed at its middle, for instance row 3 at 3 * 50 + 25 = 175, where the
            // odd stripe is expected. The last probe is at 275, so the viewport has to be taller
            // than that.
            const QColor expected = row % 2 == 0 ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xEE, 0xEE, 0xEE);
            QCOMPARE(rows.pixelColor(right, row * 50 + 25), expected);
        }
        // The child's row has its second line, "in Guides"; the top-level page's row has none.
        auto inkIn = [&rows](const QRect &area) {
            // Counts the pixels darker than 160. Both stripes, at 255 and 238, are far lighter, so
            // only text adds to the sum.
            int dark = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    dark += rows.pixelColor(x, y).lightness() < 160;
                }
            }
            return dark;
        };
        QVERIFY(inkIn(QRect(14, 32, 100, 16)) > 20);
        // The same part of the second row, 34 pixels below its top at 50, thus rows 84 to 97 of
        // the image. It must be entirely free of ink.
        QCOMPARE(inkIn(QRect(14, 50 + 34, 100, 14)), 0);

        window->settingsMenuChosen(QStringLiteral("Dark"), QStringLiteral("colorMode"));
        list->viewport()->repaint();
        const QImage dark = list->viewport()->grab().toImage();
        // Rows 0 and 1 at their middles, 25 and 75. In dark mode the even stripe is again the
        // lighter of the two.
        QCOMPARE(dark.pixelColor(right, 25), QColor(0x33, 0x33, 0x33));
        QCOMPARE(dark.pixelColor(right, 75), QColor(0x22, 0x22, 0x22));
        window->settingsMenuChosen(QStringLiteral("Light"), QStringLiteral("colorMode"));
    }

    // The list's sunken frame: a grey line along its left and top edges in every mode; the line
    // inside it there, and the outer line along the right and bottom edges, are the light
    // mode's white, and dark where the rows are dark, also when the desktop turns dark in Auto.
    void theResultsFrameFollowsTheMode_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("desktopDark");
        QTest::addColumn<bool>("dark");
        // In the Light and Dark cases the desktop is set to the opposite of the mode, so a frame
        // that followed the desktop would be caught. Only Auto may follow it.
        QTest::newRow("Light") << "Light" << true << false;
        QTest::newRow("Dark") << "Dark" << false << true;
        QTest::newRow("Auto, the desktop turning dark") << "Auto" << true << true;
    }
    void theResultsFrameFollowsTheMode() {
        QFETCH(QString, mode);
        QFETCH(bool, desktopDark);
        QFETCH(bool, dark);
        // Runs on every way out, also when a check fails and returns early; the dark desktop would
        // otherwise carry over into the tests that follow.
        const auto lightDesktop = qScopeGuard([] { platform::DarkMode::setOverride(false); });
        typeAndEnter(QStringLiteral("button"));
        QVERIFY(waitForResults());
        window->settingsMenuChosen(mode, QStringLiteral("colorMode"));
        // Changed after the mode has been chosen and with the list already shown, so in Auto the
        // frame has to react to the change and not just start out right.
        platform::DarkMode::setOverride(desktopDark);
        platform::RowList *list = window->listSearchResults();
        // Grabs the list itself rather than its viewport, as the earlier test does, because the
        // frame lies outside the viewport.
        const QImage frame = list->grab().toImage();
        const int right = frame.width() - 1;
        const int bottom = frame.height() - 1;
        // The points lie 100 pixels along the edges, away from the corners, where two lines meet.
        const QList<QPoint> outerShadow = {{0, 100}, {100, 0}};
        const QList<QPoint> lightLines = {{1, 100}, {100, 1}, {right, 100}, {100, bottom}};
        for (const QPoint &at : outerShadow) {
            const QColor seen = frame.pixelColor(at);
            // The grey must lie between 96 and 208, which neither the white (255) nor the dark
            // lines (below 64) can meet.
            QVERIFY2(seen.lightness() > 0x60 && seen.lightness() < 0xD0,
                     qPrintable(QStringLiteral("%1 at %2, %3").arg(seen.name()).arg(at.x()).arg(at.y())));
        }
        for (const QPoint &at : lightLines) {
            const QColor seen = frame.pixelColor(at);
            QVERIFY2(dark ? seen.lightness() < 0x40 : seen == QColor(Qt::white),
                     qPrintable(QStringLiteral("%1 at %2, %3").arg(seen.name()).arg(at.x()).arg(at.y())));
        }
    }

    // A result's title and its "in ..." line, descenders and capitals included, keep apart and
    // stay inside the row.
    void aResultRowsTwoLinesKeepApartInsideTheRow_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("parent");
        QTest::newRow("a fixture row") << "Buttons"
                                       << "Guides";
        QTest::newRow("descenders over capitals") << "Typography"
                                                  << "Building blocks";
        QTest::newRow("descenders over ascenders") << "gjpqy gjpqy"
                                                   << "dlkbh dlkbh";
    }
    void aResultRowsTwoLinesKeepApartInsideTheRow() {
        QFETCH(QString, title);
        QFETCH(QString, parent);
        platform::RowList *list = window->listSearchResults();
        const QSize cell(list->viewport()->width(), list->rowHeight());
        // The list and the painter have to agree on the height, otherwise the limits checked below
        // would not be those of the real row.
        QCOMPARE(cell.height(), browser::SearchResultPainter::kRowHeight);
        // Each line painted alone on a white sheet twice the row's height, so a spill shows.
        const auto inkRows = [&](const QString &first, const QString &second) {
            QImage sheet(cell.width(), 2 * cell.height(), QImage::Format_RGB32);
            sheet.fill(Qt::white);
            QPainter g(&sheet);
            // Calls the painter directly with the list's font and width, so no search is needed
            // and the two lines can be measured one at a time; an empty string stands for the line
            // left out.
            browser::SearchResultPainter::paintText(g, cell, list->font(), first, second, {});
            g.end();
            int top = -1;
            int bottom = -1;
            for (int y = 0; y < sheet.height(); ++y) {
                for (int x = 0; x < sheet.width(); ++x) {
                    // One pixel darker than 200 makes a row count as inked; fainter edges of
                    // smoothed letters are passed over.
                    if (sheet.pixelColor(x, y).lightness() < 200) {
                        // The top is set once, the bottom at every inked row. Ink in rows 8 to 22
                        // gives (8, 22), and a blank sheet leaves (-1, -1), which the checks for a
                        // top above 0 then reject.
                        top = top < 0 ? y : top;
                        bottom = y;
                        break;
                    }
                }
            }
            return QPair<int, int>(top, bottom);
        };
        const QPair<int, int> titleRows = inkRows(title, QString());
        const QPair<int, int> parentRows = inkRows(QString(), parent);
        QVERIFY(titleRows.first > 0);
        QVERIFY(parentRows.first > 0);
        // Strictly less, so the two lines do not share a single pixel row even where a descender
        // stands over a capital.
        QVERIFY2(titleRows.second < parentRows.first,
                 qPrintable(QStringLiteral("title to row %1, second line from row %2")
                                .arg(titleRows.second)
                                .arg(parentRows.first)));
        // The sheet goes on below the row, so ink that spilled over would be seen here instead of
        // being cut off.
        QVERIFY2(parentRows.second < cell.height(),
                 qPrintable(QStringLiteral("second line to row %1").arg(parentRows.second)));
    }

    void theIndexIsPreparedWhenTheTreeIsShown() {
        browser::SearchIndex *index = window->searchController()->index();
        QVERIFY(index);
        // No search has been typed: showing the window is enough to have the index built. It
        // becomes ready some time later, hence the wait.
        QTRY_VERIFY(index->isReady());
        QCOMPARE(index->candidates().size(), size_t(5));
    }
};

// The test class is declared in this source file and not in a header, so the code moc makes for it
// has to be included at the end.
CVX_TEST_MAIN(TestWindowSearch)
#include "tst_windowsearch.moc"
