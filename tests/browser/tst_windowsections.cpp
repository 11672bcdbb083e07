// The browser window's navigation to the sections of a page: where a page opens, and a
// section chosen while its page loads or the panel switches.

#include "browser/pagefile.h"
#include "browser/windowfixture.h"
#include "common/testmain.h"

#include <QFileInfo>
#include <QLabel>
#include <QWebEngineLoadingInfo>

using browser::windowMain;
using core::DocumentationObjectPtr;

// Chooses rows in the tree and compares three things that have to agree afterwards: the page last
// selected, the section still waiting to be scrolled to, and how far the page has really scrolled.
// The base class supplies the window and the helpers for finding rows, nodes and script results.
// In its data, top-level item 0 is Guides, with the page Controls as first child, and item 1 is
// the page Reference.
class TestWindowSections : public cvxtest::WindowFixture {
    Q_OBJECT

private slots:
    void sectionOfTheShownPageLeavesNoScrollTarget() {
        QVERIFY(waitForTree(window));
        const DocumentationObjectPtr reference = item(window, 1);
        QVERIFY(show(window, reference));
        platform::RowList *list = window->listCategories();
        // A section's row can only be found once its parent is expanded.
        list->setRowExpanded(rowOf(*list, QStringLiteral("Reference")), true);
        list->setSelectedRowIndex(rowOf(*list, QStringLiteral("Overview")));
        // The page is already loaded, so the scroll needs no waiting. A target left behind would
        // be applied to whichever page loads next.
        QVERIFY(window->navigator().scrollTarget().isEmpty());
        QCOMPARE(window->pages()->currentIndex(), int(browser::pageDocument));

        // A section of another page loads that page at once and scrolls once it has loaded.
        const int guides = rowOf(*list, QStringLiteral("Guides"));
        list->setRowExpanded(guides, true);
        // Each index is looked up after the expansion before it, since expanding a row moves those
        // below it.
        list->setRowExpanded(rowOf(*list, QStringLiteral("Controls")), true);
        QSignalSpy loaded(window.data(), &windowMain::documentLoaded);
        list->setSelectedRowIndex(rowOf(*list, QStringLiteral("Getting Started")));
        // The section "Getting Started" is held under its anchor name until the load ends. This is
        // checked before the event loop runs, while the load cannot have finished.
        QCOMPARE(window->navigator().scrollTarget(), QStringLiteral("getting-started"));
        // The page counts as the selection, not its section; the breadcrumb at the end stops at
        // the page in the same way.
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
        const QUrl before = window->viewerPage()->url();
        // Scrolled down to its last section, whose row the tree then selects.
        evaluate(*window, QStringLiteral("document.getElementById('properties').scrollIntoView();"));
        // The page reports its scrolling back and the tree follows it. Waiting for the row proves
        // that the page was away from its top before it is left.
        QTRY_VERIFY_WITH_TIMEOUT(list->selectedRowIndex() >= 0 &&
                                     list->cellText(list->selectedRowIndex(), 0) ==
                                         QLatin1String("Properties"),
                                 10000);
        QSignalSpy loaded(window.data(), &windowMain::documentLoaded);
        if (samePage) {
            // On a section's row the Left key goes up to its page. The handler is called directly
            // and answers true when it has used the key.
            QVERIFY(window->listCategories_KeyDown(Qt::Key_Left)); // the page's own row: loaded anew
        } else {
            list->setRowExpanded(rowOf(*list, QStringLiteral("Guides")), true);
            list->setSelectedRowIndex(rowOf(*list, QStringLiteral("Controls")));
        }
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() > 0, 10000);
        // The panel reaches this height only when the switch is over, so the offset is not read
        // halfway through.
        QTRY_COMPARE(window->pages()->height(), window->client()->height() - 43);
        QTest::qWait(200); // where a restored offset would have been reported
        QCOMPARE(evaluate(*window, QStringLiteral("window.scrollY")).toDouble(), 0.0);
        // A new address each time, in the page folder, so relative addresses resolve there.
        const QUrl after = window->viewerPage()->url();
        QVERIFY2(after != before, qPrintable(after.toString()));
        QCOMPARE(QFileInfo(after.toLocalFile()).absolutePath(),
                 QFileInfo(browser::PageFile::pageFolder()).absoluteFilePath());
        // The tree has to stay on the page's own row. A section's row here would mean that an old
        // scroll position had been reported.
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
        // Keeps a copy of the engine's report beyond the signal that brought it; it stays empty in
        // the other case.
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
            // Loads a file that does not exist, straight through the page and past the window's
            // navigation.
            window->viewerPage()->load(QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.html"))));
            const bool seen = QTest::qWaitFor([&] { return failed.has_value(); }, 10000);
            // Disconnected before the check, because a failed QVERIFY leaves the function and the
            // handler refers to its local variables. Later failures can no longer replace the
            // stored one either.
            disconnect(watch);
            QVERIFY(seen);
        }
        QVERIFY(show(window, item(window, 0)->Children.at(0))); // Controls
        list->setRowExpanded(rowOf(*list, QStringLiteral("Reference")), true);
        const int properties = rowOf(*list, QStringLiteral("Properties"));
        QSignalSpy loaded(window.data(), &windowMain::documentLoaded);
        // The handler only notes what it saw and the checks follow outside it: a QVERIFY inside
        // would return from the handler alone, not from the test.
        bool acted = false;
        bool stillLoading = false;
        // Right after its page's load has started, the section is chosen, or the earlier failure
        // is reported while the page that the chosen section started is loading.
        const QMetaObject::Connection started = connect(
            window->viewerPage(), &QWebEnginePage::loadStarted, window,
            [&] {
                // The connection is queued, so this runs from the event loop and not inside the
                // engine's own signal. It is also single-shot: the selection made below may start
                // another load, which must not bring it here again.
                acted = true;
                stillLoading = loaded.count() == 0;
                if (lateFailure) {
                    // Sends the stored report out again as if it came from the engine now. It must
                    // not be taken for the failure of the page that is loading.
                    emit window->viewerPage()->loadingChanged(*failed);
                } else {
                    list->setSelectedRowIndex(properties);
                }
            },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        // With the late failure the section is chosen from the start and the handler only
        // interferes. Otherwise the page is chosen here and the section in the handler.
        list->setSelectedRowIndex(lateFailure ? properties : rowOf(*list, QStringLiteral("Reference")));
        const bool didAct = QTest::qWaitFor([&] { return acted; }, 10000);
        disconnect(started);
        QVERIFY(didAct);
        QVERIFY(stillLoading);
        // Looks at the last report and wants a success, since a load that was replaced may report
        // its own end first.
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() && loaded.last().at(0).toBool(), 10000);
        QCOMPARE(window->navigator().lastSelected(), reference);
        QVERIFY(window->navigator().scrollTarget().isEmpty());
        QTRY_VERIFY(evaluate(*window, QStringLiteral("window.scrollY")).toDouble() > 100);
        // Reaching the section makes the page report it, so the tree must end on its row and not
        // fall back to the page's.
        QTRY_COMPARE_WITH_TIMEOUT(list->selectedRowIndex(), properties, 10000);
    }

    void aSectionPickedDuringTheSwitchToItsPageLoadsItOnce() {
        QVERIFY(waitForTree(window));
        platform::RowList *list = window->listCategories();
        QVERIFY(show(window, item(window, 0)->Children.at(0))); // Controls
        QSignalSpy started(window->viewerPage(), &QWebEnginePage::loadStarted);
        QSignalSpy loaded(window.data(), &windowMain::documentLoaded);
        // Only starts the switch. The lines up to the section's selection run without a wait, so
        // the choice falls before the panel has closed and the new page has come up.
        window->navigateTo(item(window, 1)); // Reference, animated
        // In the switch's first half, one of its sections.
        list->setRowExpanded(rowOf(*list, QStringLiteral("Reference")), true);
        list->setSelectedRowIndex(rowOf(*list, QStringLiteral("Properties")));
        QVERIFY(window->pages()->height() > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() && loaded.last().at(0).toBool(), 10000);
        QTRY_COMPARE(window->pages()->height(), window->client()->height() - 43);
        QTest::qWait(300); // a second load of the page would have started by now
        // One start in all: the switch and the section's choice both ask for the same page, and
        // together they must load it just once.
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
        QTRY_VERIFY(window->pages()->height() > 500);
        // Goes to the result page without a search, as the next check shows; the document stays
        // loaded behind it.
        window->navigateTo(3);
        QTRY_COMPARE(window->pages()->currentIndex(), int(browser::pageSearchResults));
        QCOMPARE(window->navigator().lastSelected(), item(window, 1));
        // The tree's row of that same page: it is shown, not only scrolled while hidden.
        window->ignoreSelection = true;
        // Emptied with the window told to ignore it. Selecting Reference again is then a real
        // change, which it would not be with the row still selected.
        list->setSelectedRowIndex(-1);
        window->ignoreSelection = false;
        list->setSelectedRowIndex(rowOf(*list, QStringLiteral("Reference")));
        QTRY_COMPARE(window->pages()->currentIndex(), int(browser::pageDocument));
        QCOMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Home > Reference"));
        // The page being in front is not enough: the panel also has to have opened again to a
        // height at which it can be read.
        QTRY_VERIFY(window->pages()->height() > 500);

        // One of its sections, chosen while the results are shown: the page loads and scrolls there.
        window->navigateTo(3);
        QTRY_COMPARE(window->pages()->currentIndex(), int(browser::pageSearchResults));
        QTRY_VERIFY(window->pages()->height() > 500);
        list->setRowExpanded(rowOf(*list, QStringLiteral("Reference")), true);
        QSignalSpy loaded(window.data(), &windowMain::documentLoaded);
        list->setSelectedRowIndex(rowOf(*list, QStringLiteral("Properties")));
        // Compared without a wait, unlike the switch above: choosing a section brings the page to
        // the front at once.
        QCOMPARE(window->pages()->currentIndex(), int(browser::pageDocument));
        QCOMPARE(window->navigator().scrollTarget(), QStringLiteral("properties"));
        QVERIFY(loaded.wait(10000));
        QVERIFY(window->navigator().scrollTarget().isEmpty());
        QTRY_VERIFY(evaluate(*window, QStringLiteral("window.scrollY")).toDouble() > 100);
    }
};

// The base class comes from a header with a moc file of its own, which is compiled in here
// together with the one for this source file.
CVX_TEST_MAIN(TestWindowSections)
#include "moc_windowfixture.cpp"
#include "tst_windowsections.moc"
