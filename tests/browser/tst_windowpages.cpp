// The browser window's pages and navigation: what a choice shows, the breadcrumbs, the page's
// own links and its edit commands.

#include "browser/documentviewer.h"
#include "browser/homesearch.h"
#include "browser/pagefile.h"
#include "browser/windowfixture.h"
#include "common/testmain.h"
#include "controls/morvantamaterialiconsbutton.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScopeGuard>

using browser::windowMain;
using core::DocumentationObjectPtr;

class TestWindowPages : public cvxtest::WindowFixture {
    Q_OBJECT

private slots:
    void navigationAndBreadcrumbs() {
        QVERIFY(waitForTree(window));
        const DocumentationObjectPtr guides = item(window, 0);
        const DocumentationObjectPtr buttons = guides->Children.at(0)->Children.at(0);
        QVERIFY(show(window, buttons));
        QCOMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Home > Guides > Controls > Buttons"));
        QCOMPARE(window->pages()->currentIndex(), int(browser::pageDocument));
        QVERIFY(window->buttonPrint()->isVisible());
        QCOMPARE(window->navigator().lastSelected(), buttons);
        platform::RowList *list = window->listCategories();
        QCOMPARE(list->cellText(list->selectedRowIndex(), 0), QStringLiteral("Buttons"));
        QCOMPARE(window->findItemIndex(buttons), list->selectedRowIndex());

        // Choosing the shown page again sends the top-anchor script only.
        const int fullHeight = window->pages()->height();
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
        window->navigateTo(3);
        QTRY_COMPARE(window->pages()->currentIndex(), int(browser::pageSearchResults));
        QCOMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Search > ' button']"));
        window->HomeSearch1()->setSearchText(QString());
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
        const auto removeOther = qScopeGuard([&] { QFile::remove(otherPath); });
        // Under the title, and again under the last section's heading for a page scrolled there.
        const auto links = [&](const QString &suffix) {
            return QStringLiteral("<p><a id=\"toMissing%2\" href=\"%1missing.html\">missing</a> "
                                  "<a id=\"toOther%2\" href=\"%1other.html\">other</a></p>")
                .arg(stem, suffix);
        };
        const QString linkingPath = dir.filePath(QStringLiteral("linking.sqlite"));
        if (!QFile::exists(linkingPath)) {
            cvxtest::writeDocDatabase(
                linkingPath,
                {{1, QStringLiteral("Linking"),
                  cvxtest::pageWithSections(QStringLiteral("Linking"),
                                            {QStringLiteral("overview"), QStringLiteral("properties")})
                      .replace(QStringLiteral("</h1>"), QStringLiteral("</h1>") + links(QString()))
                      .replace(QStringLiteral("<h2>properties</h2>"),
                               QStringLiteral("<h2>properties</h2>") + links(QStringLiteral("Below"))),
                  QVariant(), QStringLiteral("{\"Overview\":[],\"Properties\":[]}")}});
        }
        window->close();
        QTRY_VERIFY(!window);
        window = open(linkingPath);
        QVERIFY(window);
        QVERIFY(waitForTree(window));
        platform::RowList *list = window->listCategories();
        const int linkingRow = rowOf(*list, QStringLiteral("Linking"));
        const auto click = [&](int row) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(row).center());
        };
        QSignalSpy loaded(window.data(), &windowMain::documentLoaded);
        click(linkingRow);
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() && loaded.last().at(0).toBool(), 10000);
        QTRY_COMPARE(window->pages()->height(), window->client()->height() - 43);
        QCOMPARE(list->selectedRowIndex(), linkingRow);
        const QString heading = QStringLiteral("document.querySelector('h1') ? "
                                               "document.querySelector('h1').textContent : ''");
        const auto follow = [&] {
            const QUrl target = QUrl::fromLocalFile(pageFolder.filePath(
                stem + QLatin1String(link == QLatin1String("toMissing") ? "missing.html" : "other.html")));
            // The copy of the link that is in view.
            const QVariantList box =
                evaluate(*window, QStringLiteral("(function(){for (const id of ['%1', '%1Below']) {"
                                                 "var r=document.getElementById(id).getBoundingClientRect();"
                                                 "if (r.top >= 0 && r.bottom <= window.innerHeight) "
                                                 "return [r.left + r.width / 2, r.top + r.height / 2];}"
                                                 "return null;})()")
                                      .arg(link))
                    .toList();
            if (box.size() != 2) {
                return false;
            }
            QSignalSpy finished(window->viewerPage(), &QWebEnginePage::loadFinished);
            QWidget *surface = window->viewer()->focusProxy();
            const QPoint point(box.at(0).toInt(), box.at(1).toInt());
            QTest::mouseMove(surface, point);
            QTest::mouseClick(surface, Qt::LeftButton, {}, point);
            return QTest::qWaitFor(
                [&] { return window->viewerPage()->url() == target && !finished.isEmpty(); }, 10000);
        };

        const auto pageFile = [&] {
            return QUrl::fromLocalFile(window->findChild<browser::PageFile *>()->path());
        };
        QCOMPARE(window->viewerPage()->url(), pageFile());

        const auto atTheTop = [&] {
            QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() && loaded.last().at(0).toBool(), 10000);
            QCOMPARE(evaluate(*window, heading).toString(), QStringLiteral("Linking"));
            QCOMPARE(window->viewerPage()->url(), pageFile());
            QCOMPARE(evaluate(*window, QStringLiteral("window.scrollY")).toDouble(), 0.0);
            QCOMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Home > Linking"));
            QCOMPARE(window->pages()->currentIndex(), int(browser::pageDocument));
            QCOMPARE(list->selectedRowIndex(), linkingRow);
        };

        // Its row, still highlighted, clicked: the page comes back at its top.
        QVERIFY(follow());
        QCOMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Home > Linking"));
        QCOMPARE(list->selectedRowIndex(), linkingRow);
        loaded.clear();
        click(linkingRow);
        atTheTop();
        if (QTest::currentTestFailed()) {
            return;
        }
        // Clicked again once the page is back: nothing is loaded again.
        QTRY_COMPARE(window->pages()->height(), window->client()->height() - 43);
        loaded.clear();
        click(linkingRow);
        QTest::qWait(100); // a switch or a reload would have begun by now
        QCOMPARE(loaded.count(), 0);
        QCOMPARE(window->pages()->height(), window->client()->height() - 43);

        // Its row, chosen again after the selection was emptied: the same.
        QVERIFY(follow());
        window->ignoreSelection = true;
        list->setSelectedRowIndex(-1);
        window->ignoreSelection = false;
        loaded.clear();
        list->setSelectedRowIndex(linkingRow);
        atTheTop();
        if (QTest::currentTestFailed()) {
            return;
        }

        // One of its sections: the page comes back and scrolls there.
        QVERIFY(follow());
        list->setRowExpanded(rowOf(*list, QStringLiteral("Linking")), true);
        const int properties = rowOf(*list, QStringLiteral("Properties"));
        loaded.clear();
        list->setSelectedRowIndex(properties);
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() && loaded.last().at(0).toBool(), 10000);
        QCOMPARE(evaluate(*window, heading).toString(), QStringLiteral("Linking"));
        QCOMPARE(window->viewerPage()->url(), pageFile());
        QTRY_VERIFY(evaluate(*window, QStringLiteral("window.scrollY")).toDouble() > 100);
        QTRY_COMPARE_WITH_TIMEOUT(list->selectedRowIndex(), properties, 10000);

        // That section's row, still highlighted, clicked: the page comes back there.
        QVERIFY(follow());
        QCOMPARE(list->selectedRowIndex(), properties);
        loaded.clear();
        click(properties);
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() && loaded.last().at(0).toBool(), 10000);
        QCOMPARE(window->viewerPage()->url(), pageFile());
        QTRY_VERIFY(evaluate(*window, QStringLiteral("window.scrollY")).toDouble() > 100);
        QCOMPARE(list->selectedRowIndex(), properties);
    }

    // A choice and, before its switch has swapped the content, the page shown chosen again: the
    // second choice is what stays, in the panel and in the tree.
    void aQuickReturnToThePageShownWins_data() {
        QTest::addColumn<bool>("keys"); // Up then Down, else clicks on Reference then Buttons
        QTest::newRow("two clicks") << false;
        QTest::newRow("up then down") << true;
    }
    void aQuickReturnToThePageShownWins() {
        QFETCH(bool, keys);
        QVERIFY(waitForTree(window));
        const DocumentationObjectPtr buttons = item(window, 0)->Children.at(0)->Children.at(0);
        QVERIFY(show(window, buttons));
        platform::RowList *list = window->listCategories();
        const int buttonsRow = rowOf(*list, QStringLiteral("Buttons"));
        QCOMPARE(list->selectedRowIndex(), buttonsRow);
        const int fullHeight = window->pages()->height();
        QSignalSpy loaded(window.data(), &windowMain::documentLoaded);
        if (keys) {
            QTest::keyClick(list, Qt::Key_Up);
            QCOMPARE(list->selectedRowIndex(), rowOf(*list, QStringLiteral("Controls")));
            QTest::qWait(100);
            QTest::keyClick(list, Qt::Key_Down);
        } else {
            const auto click = [&](const QString &text) {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->rowRect(rowOf(*list, text)).center());
            };
            click(QStringLiteral("Reference"));
            QTest::qWait(100);
            click(QStringLiteral("Buttons"));
        }
        QCOMPARE(list->selectedRowIndex(), buttonsRow);
        // The switches fold the panel and unfold it once, when the last has swapped its content in.
        QVERIFY(QTest::qWaitFor([&] { return window->pages()->height() < fullHeight; }, 5000));
        QTRY_COMPARE_WITH_TIMEOUT(window->pages()->height(), fullHeight, 5000);
        QCOMPARE(window->navigator().lastSelected(), buttons);
        QCOMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Home > Guides > Controls > Buttons"));
        QCOMPARE(list->selectedRowIndex(), buttonsRow);
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() && loaded.last().at(0).toBool(), 10000);
        const QString text = evaluate(*window, QStringLiteral("document.body.innerText")).toString();
        QVERIFY2(text.contains(QLatin1String("Buttons")) && !text.contains(QLatin1String("Paragraph")),
                 qPrintable(text.left(80)));
    }

    void aSecondChoiceDuringASwitchIsWhatStays() {
        QVERIFY(waitForTree(window));
        const DocumentationObjectPtr controls = item(window, 0)->Children.at(0);
        const DocumentationObjectPtr reference = item(window, 1);
        QSignalSpy loaded(window.data(), &windowMain::documentLoaded);
        const int fullHeight = window->pages()->height();
        window->navigateTo(controls);
        // The second choice lands once the switch has begun to fold the panel.
        QVERIFY(QTest::qWaitFor([&] { return window->pages()->height() < fullHeight; }, 5000));
        window->navigateTo(reference);
        QTRY_COMPARE_WITH_TIMEOUT(window->navigator().lastSelected(), reference, 5000);
        QTRY_COMPARE(window->pages()->height(), window->client()->height() - 43);
        QCOMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Home > Reference"));
        QCOMPARE(window->pages()->currentIndex(), int(browser::pageDocument));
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
        QTRY_VERIFY(viewer->focusProxy() && viewer->focusProxy()->hasFocus());
        QVERIFY(!viewer->handleEditCommand(QStringLiteral("EditNothing")));
        evaluate(*window, QStringLiteral("window.getSelection().removeAllRanges();"));
        QVERIFY(viewer->handleEditCommand(QStringLiteral("EditSelectAll")));
        QTRY_VERIFY(evaluate(*window, QStringLiteral("window.getSelection().toString().length")).toInt() >
                    100);
        QApplication::clipboard()->clear();
        QVERIFY(viewer->handleEditCommand(QStringLiteral("EditCopy")));
        QTRY_VERIFY(QApplication::clipboard()->text().contains(QLatin1String("Paragraph 1 of overview")));
        // Clear deletes the selection; the page is not editable, so only the command is checked.
        QVERIFY(viewer->handleEditCommand(QStringLiteral("EditClear")));
    }
};

CVX_TEST_MAIN(TestWindowPages)
#include "moc_windowfixture.cpp"
#include "tst_windowpages.moc"
