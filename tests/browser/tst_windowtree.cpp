// The browser window's tree: its painting and icons, its keys, and its selection in step with
// what is shown.

#include "browser/documentviewer.h"
#include "browser/homesearch.h"
#include "browser/treerows.h"
#include "browser/windowfixture.h"
#include "common/testmain.h"
#include "controls/morvantamaterialiconsbutton.h"

#include <QLabel>

using browser::TreeRows;
using browser::windowMain;
using core::DocumentationObjectPtr;

class TestWindowTree : public cvxtest::WindowFixture {
    Q_OBJECT

private slots:
    void treePainting() {
        QVERIFY(waitForTree(window));
        platform::RowList *list = window->listCategories();
        list->setRowExpanded(1, true); // Reference: its two sections follow
        QCOMPARE(rowTexts(*list),
                 QStringList({"Guides", "Reference", "Overview", "Properties", "Empty <b>x</b>"}));
        window->ignoreSelection = true;
        list->setSelectedRowIndex(0);
        window->ignoreSelection = false;
        QImage picture = list->viewport()->grab().toImage();
        const int right = list->viewport()->width() - 3;
        QVERIFY(near(picture.pixelColor(right, 1), QColor(0x25, 0x96, 0xBE)));           // above the pill
        QVERIFY(near(picture.pixelColor(right, 14), Qt::white));                         // the selected pill
        QVERIFY(near(picture.pixelColor(right, 28 + 14), QColor(0x25, 0x96, 0xBE)));     // an unselected row
        QVERIFY(near(picture.pixelColor(right, 2 * 28 + 14), QColor(0xDD, 0xDD, 0xDD))); // a section row
        QVERIFY(near(picture.pixelColor(right, 6 * 28 + 14), QColor(0x25, 0x96, 0xBE))); // below the rows
        QVERIFY(near(picture.pixelColor(1, 3), QColor(0x25, 0x96, 0xBE))); // the pill's rounded left end
        QVERIFY(near(picture.pixelColor(2, 14), Qt::white));

        store->Value(QStringLiteral("colorMode"), QStringLiteral("Dark"));
        window->updateColorMode();
        window->ignoreSelection = true;
        list->setSelectedRowIndex(2);
        window->ignoreSelection = false;
        picture = list->viewport()->grab().toImage();
        const int depth = list->rowDepth(2);
        QCOMPARE(depth, 1);
        QVERIFY(near(picture.pixelColor(right, 2 * 28 + 1), QColor(0x12, 0x12, 0x12)));
        QVERIFY(near(picture.pixelColor(right, 2 * 28 + 14), QColor(0x25, 0x96, 0xBE))); // the section pill
        QVERIFY(near(picture.pixelColor(right, 3 * 28 + 14), QColor(0x12, 0x12, 0x12)));
        QVERIFY(near(picture.pixelColor(4, 2 * 28 + 14), QColor(0x12, 0x12, 0x12))); // pill starts 10 in
        // A white title is drawn somewhere on the selected dark section row.
        bool white = false;
        for (int x = 0; x < right && !white; ++x) {
            for (int y = 2 * 28 + 6; y < 3 * 28 - 6 && !white; ++y) {
                white = near(picture.pixelColor(x, y), Qt::white, 40);
            }
        }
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
        const QMap<QString, QImage windowMain::Properties::*> icons{
            {"iconFolderLight", &windowMain::Properties::iconFolderLight},
            {"iconFolderDark", &windowMain::Properties::iconFolderDark},
            {"iconItemLight", &windowMain::Properties::iconItemLight},
            {"iconItemDark", &windowMain::Properties::iconItemDark}};
        QVERIFY(waitForTree(window));
        QTRY_VERIFY_WITH_TIMEOUT(std::none_of(icons.begin(), icons.end(),
                                              [this](QImage windowMain::Properties::*each) {
                                                  return (window->properties().*each).isNull();
                                              }),
                                 10000);
        QImage windowMain::Properties::*missing = icons.value(icon);
        window->dropTreeIconForTesting(missing); // as when the renderer failed it once
        window->listCategories()->viewport()->repaint();
        QTRY_VERIFY_WITH_TIMEOUT(!(window->properties().*missing).isNull(), 5000);
        QCOMPARE((window->properties().*missing).size(), QSize(24, 24));
    }

    void keys() {
        QVERIFY(waitForTree(window));
        platform::RowList *list = window->listCategories();
        list->setFocus();
        QVERIFY(!window->listCategories_KeyDown(Qt::Key_Down)); // nothing selected
        window->ignoreSelection = true;
        list->setSelectedRowIndex(0);
        window->ignoreSelection = false;
        QVERIFY(window->listCategories_KeyDown(Qt::Key_Right));
        QVERIFY(list->isRowExpanded(0));
        QCOMPARE(rowTexts(*list).mid(0, 2), QStringList({"Guides", "Controls"}));
        QVERIFY(!window->listCategories_KeyDown(Qt::Key_Right)); // already expanded
        QVERIFY(window->listCategories_KeyDown(Qt::Key_Left));
        QVERIFY(!list->isRowExpanded(0));
        QVERIFY(window->listCategories_KeyDown(Qt::Key_Left)); // a top-level row: no parent, still true
        QCOMPARE(list->selectedRowIndex(), 0);
        QVERIFY(window->listCategories_KeyDown(Qt::Key_Space));
        QVERIFY(list->isRowExpanded(0));
        QVERIFY(!window->listCategories_KeyDown(Qt::Key_Up));     // first row
        QVERIFY(!window->listCategories_KeyDown(Qt::Key_Return)); // Guides has no page
        QTest::keyClick(list, Qt::Key_Down);                      // through the list: selects Controls
        QCOMPARE(list->selectedRowIndex(), 1);
        QTRY_COMPARE(window->pages()->currentIndex(), int(browser::pageDocument));
        QVERIFY(window->listCategories_KeyDown(Qt::Key_Return)); // Controls has a page
        QTRY_VERIFY(window->focusWidget() == window->viewer() ||
                    window->viewer()->isAncestorOf(window->focusWidget()));
        const int plain = rowOf(*list, QStringLiteral("Empty <b>x</b>"));
        window->ignoreSelection = true;
        list->setSelectedRowIndex(plain);
        window->ignoreSelection = false;
        QVERIFY(!window->listCategories_KeyDown(Qt::Key_Space)); // no chevron
        QVERIFY(!window->listCategories_KeyDown(Qt::Key_Down));  // last row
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
        const bool page = chosen == QLatin1String("Reference");
        QSignalSpy loaded(window.data(), &windowMain::documentLoaded);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(row).center());
        if (page) {
            QVERIFY(QTest::qWaitFor([&] { return loaded.count() > 0; }, 10000));
        } else {
            QTRY_COMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Home > Guides"));
        }
        QTRY_COMPARE(window->pages()->height(), window->client()->height() - 43);
        QCOMPARE(window->pages()->currentIndex(), int(page ? browser::pageDocument : browser::pageHome));
        QCOMPARE(window->navigator().lastSelected(), page ? item(window, 1) : DocumentationObjectPtr());
        QCOMPARE(window->HomeSearch1()->isVisible(), !page);
        if (results) {
            window->navigateTo(3);
            QTRY_COMPARE(window->pages()->currentIndex(), int(browser::pageSearchResults));
            QTRY_COMPARE(window->pages()->height(), window->client()->height() - 43);
            QCOMPARE(list->selectedRowIndex(), row);
        }

        QSignalSpy changed(list, &platform::RowList::selectionChanged);
        const QPoint point = onTheRow ? list->rowRect(row).center()
                                      : QPoint(100, list->rowRect(list->lastRowIndex()).bottom() + 40);
        QVERIFY(point.y() < list->viewport()->height());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::KeyboardModifiers(modifiers), point);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(list->selectedRowIndex(), -1);
        QTRY_COMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Home"));
        QTRY_COMPARE(window->pages()->currentIndex(), int(browser::pageHome));
        QTRY_VERIFY(window->HomeSearch1()->isVisible());
        QVERIFY(!window->navigator().lastSelected());
        QVERIFY(!window->buttonPrint()->isVisible());
    }

    void sectionReportReachesTheWindow() {
        QVERIFY(waitForTree(window));
        const DocumentationObjectPtr reference = item(window, 1);
        QVERIFY(show(window, reference));
        platform::RowList *list = window->listCategories();
        // The page scrolls to a section; its scroll handler reports it and the tree follows.
        evaluate(*window, QStringLiteral("document.getElementById('properties').scrollIntoView();"));
        QTRY_VERIFY_WITH_TIMEOUT(list->selectedRowIndex() >= 0 &&
                                     list->cellText(list->selectedRowIndex(), 0) ==
                                         QLatin1String("Properties"),
                                 10000);
        QVERIFY(list->isRowExpanded(rowOf(*list, QStringLiteral("Reference"))));
        // Back at the top, the page's own row.
        evaluate(*window, QStringLiteral("window.scrollTo(0, 0);"));
        QTRY_COMPARE_WITH_TIMEOUT(list->selectedRowIndex(), rowOf(*list, QStringLiteral("Reference")), 10000);
        QCOMPARE(window->pages()->currentIndex(), int(browser::pageDocument)); // no navigation
        // Requests that are not section reports change nothing.
        const int before = list->selectedRowIndex();
        QCOMPARE(window->viewer_JavaScriptRequest(QStringLiteral("other"), {QStringLiteral("overview")}),
                 QString());
        QCOMPARE(window->viewer_JavaScriptRequest(QStringLiteral("currentSection"), {}), QString());
        QCOMPARE(list->selectedRowIndex(), before);
    }

    // The section rows of a page with child pages come after those children.
    void sectionReportOfAPageWithChildPagesSelectsItsSectionRow() {
        QVERIFY(waitForTree(window));
        const DocumentationObjectPtr controls = item(window, 0)->Children.at(0);
        QVERIFY(show(window, controls));
        platform::RowList *list = window->listCategories();
        QCOMPARE(window->viewer_JavaScriptRequest(QStringLiteral("currentSection"),
                                                  {QStringLiteral("getting-started")}),
                 QString());
        QVERIFY(list->isRowExpanded(rowOf(*list, QStringLiteral("Controls"))));
        QVERIFY(rowOf(*list, QStringLiteral("Buttons")) < rowOf(*list, QStringLiteral("Getting Started")));
        QCOMPARE(list->selectedRowIndex(), rowOf(*list, QStringLiteral("Getting Started")));
        QCOMPARE(window->pages()->currentIndex(), int(browser::pageDocument)); // no navigation
    }

    void expandingASectionRowAddsNothing() {
        QVERIFY(waitForTree(window));
        platform::RowList *list = window->listCategories();
        list->setRowExpanded(0, true);
        list->setRowExpanded(1, true); // Controls: Buttons, then its three sections
        QCOMPARE(rowTexts(*list).mid(1, 5),
                 QStringList({"Controls", "Buttons", "Getting Started", "What's New", "Events & Methods"}));
        const int whatsNew = rowOf(*list, QStringLiteral("What's New"));
        QVERIFY(list->rowExpandable(whatsNew));
        QVERIFY(!list->rowExpandable(whatsNew + 1));
        const int rows = list->rowCount();
        list->setRowExpanded(whatsNew, true);
        QCOMPARE(list->rowCount(), rows);
        const auto section = TreeRows::sectionOf(list->rowTag(whatsNew));
        QCOMPARE(section->id, QStringLiteral("what's-new"));
    }
};

CVX_TEST_MAIN(TestWindowTree)
#include "moc_windowfixture.cpp"
#include "tst_windowtree.moc"
