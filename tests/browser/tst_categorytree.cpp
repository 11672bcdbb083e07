/*
 * Drives a CategoryTree over a real platform::RowList and a real BrowserNavigator, and checks what
 * keys, changed selections and calls of selectItem do to the selected row, the expanded rows, the
 * scroll position and the navigator's state. Each test builds a Fixture, which holds a small tree
 * of pages, wires the list's signals to the tree and records what the tree answers. Rows are
 * addressed by text through describe and rowOf, because their indexes shift with every expansion.
 * Two tests feed a second navigator, started in the same state, the matching event directly and
 * compare answer and state.
 */
#include "browser/browsernavigator.h"
#include "browser/categorytree.h"
#include "browser/pageassembler.h"
#include "browser/treerows.h"
#include "common/testmain.h"
#include "platform/rowlist.h"

#include <QSignalSpy>

using browser::BrowserNavigator;
using browser::CategoryTree;
using browser::NavigationActions;
using browser::NavigationTarget;
using browser::TreeRows;
using core::DocumentationObject;
using core::DocumentationObjectPtr;

namespace {

// Links a page both ways: the child refers to its parent, and the parent's Children grows in the
// order of the calls. The keys of the table of contents become section titles, which the tests
// address by ids such as "getting-started" for "Getting Started".
DocumentationObjectPtr node(const QString &name, const QByteArray &content, const QByteArray &toc,
                            const DocumentationObjectPtr &parent = nullptr) {
    auto made = std::make_shared<DocumentationObject>();
    made->Name = name;
    made->Content = content;
    made->TableOfContents = DocumentationObject::parseTableOfContents(toc);
    if (parent) {
        made->ParentRef = parent;
        parent->Children.push_back(made);
    }
    return made;
}

// Guides (a folder without a page) > Controls (a page with two sections) > Buttons (a page with a
// section of the same id as one of Controls'); Reference, a page with two sections; Plain,
// neither page nor folder.
struct Store {
    // Members are initialised in the order of their declaration, so a parent has to stand above
    // the pages that take it: guides, then controls, then buttons. Moved below its child, a parent
    // would be read before it is constructed.
    DocumentationObjectPtr guides = node(QStringLiteral("Guides"), {}, {});
    DocumentationObjectPtr controls = node(QStringLiteral("Controls"), "<p>controls</p>",
                                           R"({"Getting Started":[], "Overview":[]})", guides);
    DocumentationObjectPtr buttons =
        node(QStringLiteral("Buttons"), "<p>buttons</p>", R"({"Overview":[]})", controls);
    DocumentationObjectPtr reference =
        node(QStringLiteral("Reference"), "<p>reference</p>", R"({"Overview":[], "Properties":[]})");
    DocumentationObjectPtr plain = node(QStringLiteral("Plain"), {}, {});

    // Only the pages without a parent; Controls and Buttons are reached through Children. The
    // order gives the collapsed rows: 0 Guides, 1 Reference, 2 Plain.
    std::vector<DocumentationObjectPtr> roots() const { return {guides, reference, plain}; }
    // Null for a name that is not in the store. The fixture relies on this to start on the home
    // page, and aRowInSightIsNotScrolled to tell a page's name from a section id.
    DocumentationObjectPtr byName(const QString &name) const {
        for (const DocumentationObjectPtr &each : {guides, controls, buttons, reference, plain}) {
            if (each->Name == name) {
                return each;
            }
        }
        return nullptr;
    }
};

// A page row by its name; a section row as its page's name and its own: "Controls/Overview".
QString describe(const platform::RowList &list, int row) {
    // A row of -1, the index when nothing is selected, gives a null string, which compares equal
    // to the empty "selectedAfter" of the tables.
    if (row < 0 || row > list.lastRowIndex()) {
        return QString();
    }
    // The page's name in front keeps sections of the same title apart: Controls, Buttons and
    // Reference each have an "Overview". The section only refers weakly to its page, so the store
    // must outlive the rows described here.
    if (const auto section = TreeRows::sectionOf(list.rowTag(row))) {
        return section->parentRef.lock()->Name + QLatin1Char('/') + list.cellText(row, 0);
    }
    return list.cellText(row, 0);
}

// Finds only rows now in the list: a page or section below a collapsed row gives -1. The index
// holds until the next row is expanded or collapsed.
int rowOf(const platform::RowList &list, const QString &description) {
    for (int row = 0; row <= list.lastRowIndex(); ++row) {
        if (describe(list, row) == description) {
            return row;
        }
    }
    return -1;
}

// Names come in row order from top to bottom, so an expected list must be written that way too:
// Guides before Controls before Reference.
QStringList expandedRows(const platform::RowList &list) {
    QStringList expanded;
    for (int row = 0; row <= list.lastRowIndex(); ++row) {
        if (list.isRowExpanded(row)) {
            expanded << describe(list, row);
        }
    }
    return expanded;
}

// The navigator's starting state, built without any navigation: a page gives the document view
// with that page as last selected, null gives the home page with none. Calling it twice with the
// same page gives two navigators that can be compared after the same events.
BrowserNavigator::State showing(const DocumentationObjectPtr &page) {
    BrowserNavigator::State state;
    state.shownPage = page ? browser::pageDocument : browser::pageHome;
    state.lastSelected = page;
    return state;
}

// A tree on a shown list of the store's roots, bound as its window binds it, with the page of
// that name shown (none for no name); what the navigator answers to each change of the selection
// is kept in `answers`.
struct Fixture {
    // The order of declaration matters. The store comes before the navigator, whose state is built
    // from it, and the list, navigator, flag and icons come before the tree that is given them; on
    // destruction the tree goes before all of these.
    Store store;
    platform::RowList list;
    BrowserNavigator navigator;
    // Shared with the tree: while it is true, a changed selection is expected to be answered with
    // empty NavigationActions. That empty answer is still recorded.
    bool ignoreSelection = false;
    CategoryTree::Icons icons;
    CategoryTree tree{list, navigator, ignoreSelection, icons, [] { return false; }, nullptr};
    std::vector<NavigationActions> answers;

    // At 28 pixels a row, the default height of 542 shows 19 full rows, more than the store can
    // fill, so nothing scrolls unless a test asks for a smaller size.
    explicit Fixture(const QString &shown = QString(), QSize size = QSize(234, 542))
        : navigator(showing(store.byName(shown))) {
        list.setColumnCount(1);
        list.setRowHeight(28);
        list.resize(size);
        // Both signals are connected before showRoots fills the list, so whatever the filling
        // emits already reaches the tree. The tree is the context object, which ends the
        // connections when it is destroyed, ahead of the list.
        QObject::connect(&list, &platform::RowList::rowExpanded, &tree,
                         [this](int row) { tree.rowExpanded(row); });
        QObject::connect(&list, &platform::RowList::selectionChanged, &tree,
                         [this] { answers.push_back(tree.selectionChanged()); });
        tree.showRoots(store.roots());
        list.show();
    }

    // Expands rows in order, then selects one without a navigation; empty selects nothing.
    void prepare(const QStringList &expand, const QString &selected) {
        // Each name is looked up just before its row is expanded, because earlier expansions move
        // the later rows: Reference is row 1 at first, row 2 once Guides is open and row 5 once
        // Controls is open too. Parents must therefore be named before their children.
        for (const QString &row : expand) {
            list.setRowExpanded(rowOf(list, row), true);
        }
        // With the flag up, the selection made here leaves the navigator in its starting state.
        // The answers are cleared last, so a test finds only those it caused itself.
        ignoreSelection = true;
        list.setSelectedRowIndex(selected.isEmpty() ? -1 : rowOf(list, selected));
        ignoreSelection = false;
        answers.clear();
    }

    QString selected() const { return describe(list, list.selectedRowIndex()); }
};

} // namespace

// Each test slot, and each row of a table, starts from a new Fixture, so no selection, expansion
// or navigator state carries over from one to the next.
class TestCategoryTree : public QObject {
    Q_OBJECT

private slots:
    void rows() {
        Fixture f;
        QCOMPARE(f.list.rowCount(), 3);
        f.prepare({QStringLiteral("Guides"), QStringLiteral("Controls"), QStringLiteral("Reference")}, {});
        QStringList all;
        for (int row = 0; row <= f.list.lastRowIndex(); ++row) {
            // The leading digit is the depth: "2Controls/Overview" is a section two levels down.
            // Buttons stays collapsed, so its own section is missing, and it stands before
            // Controls' sections because child pages come ahead of a page's own sections.
            all << QString::number(f.list.rowDepth(row)) + describe(f.list, row);
        }
        QCOMPARE(all, QStringList({"0Guides", "1Controls", "2Buttons", "2Controls/Getting Started",
                                   "2Controls/Overview", "0Reference", "1Reference/Overview",
                                   "1Reference/Properties", "0Plain"}));
    }

    void keys_data() {
        QTest::addColumn<QStringList>("expand");
        QTest::addColumn<QString>("selected"); // empty: no row selected
        QTest::addColumn<int>("key");
        // What keyDown returns. It does not tell whether anything changed: Left on a collapsed
        // top-level row answers true and moves nothing, while Up on the first row answers false.
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("selectedAfter");
        QTest::addColumn<QStringList>("expandedAfter");
        QTest::addColumn<bool>("pageFocus");
        const QStringList none;
        const QStringList guides{"Guides"};
        const QStringList reference{"Reference"};
        QTest::newRow("nothing selected") << none << "" << int(Qt::Key_Down) << false << "" << none << false;
        QTest::newRow("left collapses an expanded row")
            << guides << "Guides" << int(Qt::Key_Left) << true << "Guides" << none << false;
        QTest::newRow("left on a child page selects its parent")
            << guides << "Controls" << int(Qt::Key_Left) << true << "Guides" << guides << false;
        QTest::newRow("left on a section row selects its page")
            << reference << "Reference/Properties" << int(Qt::Key_Left) << true << "Reference" << reference
            << false;
        QTest::newRow("left on a collapsed top-level row")
            << none << "Reference" << int(Qt::Key_Left) << true << "Reference" << none << false;
        QTest::newRow("left on a top-level row without chevron")
            << none << "Plain" << int(Qt::Key_Left) << true << "Plain" << none << false;
        QTest::newRow("right expands a collapsed row")
            << none << "Guides" << int(Qt::Key_Right) << true << "Guides" << guides << false;
        // Right does not step into the children of a row that is already open: the answer is false
        // and the selection stays on Guides.
        QTest::newRow("right on an expanded row")
            << guides << "Guides" << int(Qt::Key_Right) << false << "Guides" << guides << false;
        QTest::newRow("right on a row without chevron")
            << none << "Plain" << int(Qt::Key_Right) << false << "Plain" << none << false;
        QTest::newRow("up") << none << "Reference" << int(Qt::Key_Up) << true << "Guides" << none << false;
        QTest::newRow("up on the first row")
            << none << "Guides" << int(Qt::Key_Up) << false << "Guides" << none << false;
        QTest::newRow("down") << none << "Guides" << int(Qt::Key_Down) << true << "Reference" << none
                              << false;
        QTest::newRow("down on the last row")
            << none << "Plain" << int(Qt::Key_Down) << false << "Plain" << none << false;
        QTest::newRow("space expands")
            << none << "Reference" << int(Qt::Key_Space) << true << "Reference" << reference << false;
        QTest::newRow("space collapses")
            << reference << "Reference" << int(Qt::Key_Space) << true << "Reference" << none << false;
        QTest::newRow("space on a row without chevron")
            << none << "Plain" << int(Qt::Key_Space) << false << "Plain" << none << false;
        // Return and Enter ask for the focus to go to the page and leave the selection alone. They
        // do so only on the row of a page: a folder such as Guides and a section row both answer
        // false and emit nothing.
        QTest::newRow("return on a page")
            << none << "Reference" << int(Qt::Key_Return) << true << "Reference" << none << true;
        QTest::newRow("enter on a page")
            << none << "Reference" << int(Qt::Key_Enter) << true << "Reference" << none << true;
        QTest::newRow("return on a row without page")
            << none << "Guides" << int(Qt::Key_Return) << false << "Guides" << none << false;
        QTest::newRow("return on a section row") << reference << "Reference/Overview" << int(Qt::Key_Return)
                                                 << false << "Reference/Overview" << reference << false;
        QTest::newRow("another key") << none << "Reference" << int(Qt::Key_A) << false << "Reference" << none
                                     << false;
    }
    void keys() {
        QFETCH(QStringList, expand);
        QFETCH(QString, selected);
        QFETCH(int, key);
        QFETCH(bool, answer);
        QFETCH(QString, selectedAfter);
        QFETCH(QStringList, expandedAfter);
        QFETCH(bool, pageFocus);
        Fixture f;
        f.prepare(expand, selected);
        // Created after prepare, so it counts only requests caused by the key.
        QSignalSpy focus(&f.tree, &CategoryTree::pageFocusRequested);
        QCOMPARE(f.tree.keyDown(key), answer);
        QCOMPARE(f.selected(), selectedAfter);
        QCOMPARE(expandedRows(f.list), expandedAfter);
        QCOMPARE(focus.count(), pageFocus ? 1 : 0);
        // A selection moved by a key is an ordinary choice, put to the navigator.
        QCOMPARE(int(f.answers.size()), selectedAfter == selected ? 0 : 1);
    }

    // The parent of a section row of the shown page is that page: it is shown anew with a switch,
    // not taken as the page already shown.
    void theParentOfASectionRowIsShownAnew() {
        Fixture f(QStringLiteral("Reference"));
        BrowserNavigator expected(showing(f.store.reference));
        // The section row is selected under the flag, so the tree's navigator still stands at
        // Reference as shown page, just like the expected one.
        f.prepare({QStringLiteral("Reference")}, QStringLiteral("Reference/Overview"));
        QVERIFY(f.tree.keyDown(Qt::Key_Left));
        // The order is part of the expectation: the parent's choice is reported first and the
        // navigation follows. Both the answer and the final state have to match that sequence,
        // where a plain navigateTo would not describe this case.
        expected.parentChosen();
        const NavigationActions answer = expected.navigateTo(f.store.reference);
        QCOMPARE(int(f.answers.size()), 1);
        QVERIFY(f.answers.front() == answer);
        QVERIFY(f.navigator.state() == expected.state());
    }

    // The tree's answer to its selection is the navigator's to the matching event, in the same state.
    void aChangedSelectionIsPutToTheNavigator_data() {
        QTest::addColumn<QString>("selected"); // empty: the selection emptied
        QTest::addColumn<bool>("ignored");
        QTest::newRow("emptied") << "" << false;
        QTest::newRow("a page row") << "Controls" << false;
        QTest::newRow("the shown page's row") << "Reference" << false;
        QTest::newRow("a row without page") << "Guides" << false;
        QTest::newRow("a section row of the shown page") << "Reference/Properties" << false;
        QTest::newRow("a section row of another page") << "Controls/Overview" << false;
        QTest::newRow("while ignored") << "Controls" << true;
    }
    void aChangedSelectionIsPutToTheNavigator() {
        QFETCH(QString, selected);
        QFETCH(bool, ignored);
        Fixture f(QStringLiteral("Reference"));
        BrowserNavigator expected(showing(f.store.reference));
        // The start is Plain because no table row selects it, so every case is a real change of
        // the selection. All three expansions are needed for the section rows named in the table
        // to exist.
        f.prepare({QStringLiteral("Guides"), QStringLiteral("Controls"), QStringLiteral("Reference")},
                  QStringLiteral("Plain"));
        // Set only now, since prepare lowers the flag before it returns.
        f.ignoreSelection = ignored;
        f.list.setSelectedRowIndex(selected.isEmpty() ? -1 : rowOf(f.list, selected));
        NavigationActions answer;
        const int row = f.list.selectedRowIndex();
        // Repeats by hand the choice the tree has to make: no row, then a section row, then a page
        // row. When ignored, the expected navigator is told nothing, so its state must stay as it
        // started and the answer stays empty.
        if (ignored) {
            // nothing is asked
        } else if (row < 0) {
            answer = expected.selectionEmptied();
        } else if (const auto section = TreeRows::sectionOf(f.list.rowTag(row))) {
            answer = expected.sectionChosen(*section);
        } else {
            answer = expected.navigateTo(TreeRows::nodeOf(f.list.rowTag(row)));
        }
        // One signal gives one recorded answer, in the ignored case too, where that answer is
        // empty.
        QCOMPARE(int(f.answers.size()), 1);
        QVERIFY(f.answers.front() == answer);
        // Works in both directions: the ignored change must ask for nothing, and the other six
        // must each ask for something, even the row of the page already shown and the row without
        // a page.
        QCOMPARE(f.answers.front().empty(), ignored);
        QVERIFY(f.navigator.state() == expected.state());
    }

    void aPageIsSelectedWithItsAncestorsExpanded_data() {
        QTest::addColumn<QString>("selectedBefore");
        QTest::addColumn<QString>("item"); // a page's name, "home" or a panel page's index
        QTest::addColumn<QString>("selectedAfter");
        QTest::addColumn<QStringList>("expandedAfter");
        // The ancestors are opened from the root down, Guides and then Controls, while Buttons
        // itself stays collapsed although it has a section.
        QTest::newRow("two levels down") << ""
                                         << "Buttons"
                                         << "Buttons" << QStringList({"Guides", "Controls"});
        QTest::newRow("one level down, another row selected") << "Plain"
                                                              << "Controls"
                                                              << "Controls" << QStringList({"Guides"});
        // A top-level page leaves the selection where it was: Plain stays selected when Reference
        // is passed. The home page and a panel index likewise change neither selection nor
        // expansion.
        QTest::newRow("a top-level page") << "Plain"
                                          << "Reference"
                                          << "Plain" << QStringList();
        QTest::newRow("home") << "Reference"
                              << "home"
                              << "Reference" << QStringList();
        QTest::newRow("a panel page") << "Reference"
                                      << "3"
                                      << "Reference" << QStringList();
    }
    void aPageIsSelectedWithItsAncestorsExpanded() {
        QFETCH(QString, selectedBefore);
        QFETCH(QString, item);
        QFETCH(QString, selectedAfter);
        QFETCH(QStringList, expandedAfter);
        Fixture f;
        f.prepare({}, selectedBefore);
        bool isIndex = false;
        const int index = item.toInt(&isIndex);
        // Turns the table's text into a typed target: "3" parses as a number and becomes an index,
        // "home" becomes the empty alternative, and anything else is looked up as a page. The
        // number is tried first, so a page named by digits could not be used here.
        f.tree.selectItem(isIndex                         ? NavigationTarget(index)
                          : item == QLatin1String("home") ? NavigationTarget(std::monostate{})
                                                          : NavigationTarget(f.store.byName(item)));
        QCOMPARE(f.selected(), selectedAfter);
        QCOMPARE(expandedRows(f.list), expandedAfter);
        // The tree's own changes start no navigation, and the flag is down again afterwards.
        QVERIFY(std::all_of(f.answers.begin(), f.answers.end(), [](const auto &a) { return a.empty(); }));
        QVERIFY(!f.ignoreSelection);
    }

    void aSectionOfTheShownPageIsSelected_data() {
        QTest::addColumn<QString>("shown"); // empty: no page
        QTest::addColumn<QStringList>("expand");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("selectedAfter");
        QTest::addColumn<QStringList>("expandedAfter");
        const QString top = browser::PageAssembler::topAnchorId();
        // The top anchor stands for the page itself, so the page's own row is selected rather than
        // a section. The row is still expanded.
        QTest::newRow("the top anchor")
            << "Reference" << QStringList() << top << "Reference" << QStringList({"Reference"});
        QTest::newRow("a section of a collapsed page")
            << "Reference" << QStringList() << "properties"
            << "Reference/Properties" << QStringList({"Reference"});
        QTest::newRow("after the page's child pages")
            << "Controls" << QStringList({"Guides"}) << "getting-started"
            << "Controls/Getting Started" << QStringList({"Guides", "Controls"});
        // Both pages have a section with the id "overview", and the child's comes first:
        // Buttons/Overview is row 3 and Controls/Overview row 5. A search by id alone would stop
        // at row 3, so the section's page has to be compared as well.
        QTest::newRow("the same id in an expanded child page")
            << "Controls" << QStringList({"Guides", "Controls", "Buttons"}) << "overview"
            << "Controls/Overview" << QStringList({"Guides", "Controls", "Buttons"});
        QTest::newRow("the child page's own section")
            << "Buttons" << QStringList({"Guides", "Controls", "Buttons"}) << "overview"
            << "Buttons/Overview" << QStringList({"Guides", "Controls", "Buttons"});
        // The shown page is expanded before its sections are searched, so an id that is not found
        // still leaves Reference open, with nothing selected.
        QTest::newRow("an unknown id") << "Reference" << QStringList() << "missing"
                                       << "" << QStringList({"Reference"});
        // Unlike a page passed to selectItem, a section id does not open the ancestors: with
        // Guides collapsed, Buttons has no row and nothing changes.
        QTest::newRow("the page has no row") << "Buttons" << QStringList() << "overview"
                                             << "" << QStringList();
        QTest::newRow("no page shown") << "" << QStringList() << top << "" << QStringList();
    }
    void aSectionOfTheShownPageIsSelected() {
        QFETCH(QString, shown);
        QFETCH(QStringList, expand);
        QFETCH(QString, id);
        QFETCH(QString, selectedAfter);
        QFETCH(QStringList, expandedAfter);
        Fixture f(shown);
        f.prepare(expand, {});
        // A string is taken as a section id, and the page it belongs to comes from the navigator's
        // state, which the fixture set from "shown".
        f.tree.selectItem(id);
        QCOMPARE(f.selected(), selectedAfter);
        QCOMPARE(expandedRows(f.list), expandedAfter);
        QVERIFY(std::all_of(f.answers.begin(), f.answers.end(), [](const auto &a) { return a.empty(); }));
        QVERIFY(!f.ignoreSelection);
    }

    void aRowSelectedOutOfSightIsScrolledIntoView() {
        // A height of three rows, so that most of the tree is out of sight.
        Fixture f(QStringLiteral("Reference"), QSize(234, 3 * 28));
        QVERIFY(QTest::qWaitForWindowExposed(&f.list));
        // Eight rows result, with Reference at row 6. Selecting its section opens it, which puts
        // Reference/Properties at row 8, so row 0 cannot stay in sight.
        f.prepare({QStringLiteral("Guides"), QStringLiteral("Controls"), QStringLiteral("Buttons")}, {});
        QVERIFY(f.tree.isRowVisible(0));
        f.tree.selectItem(QStringLiteral("properties"));
        // Looked up after selectItem, which has inserted Reference's sections.
        const int selected = rowOf(f.list, QStringLiteral("Reference/Properties"));
        QCOMPARE(f.list.selectedRowIndex(), selected);
        QVERIFY(f.tree.isRowVisible(selected));
        QVERIFY(!f.tree.isRowVisible(0));
        // And back up to a page's row.
        f.tree.selectItem(NavigationTarget(f.store.controls));
        QCOMPARE(f.selected(), QStringLiteral("Controls"));
        QVERIFY(f.tree.isRowVisible(f.list.selectedRowIndex()));
    }

    // Rows: 0 Guides, 1 Controls, 2 Buttons, 3-4 Controls' sections, 5 Reference (shown), 6-7 its
    // sections, 8 Plain; three are in sight. A row chosen in sight leaves the tree where it is.
    void aRowInSightIsNotScrolled_data() {
        // The first row in sight; the rows from top to top + 2 are visible. With top 3 these are
        // rows 3 to 5, which puts Reference on the bottom row.
        QTest::addColumn<int>("top");
        QTest::addColumn<QString>("chosen"); // a child page's name, or a section id of Reference
        const QString pageTop = browser::PageAssembler::topAnchorId();
        QTest::newRow("the top row") << 1 << "Controls";
        QTest::newRow("the middle row") << 0 << "Controls";
        QTest::newRow("the bottom row") << 0 << "Buttons";
        QTest::newRow("the shown page on the bottom row") << 3 << pageTop;
        // With nine rows and three in sight, 6 is the last position at which the view is still
        // full.
        QTest::newRow("a section on the top row") << 6 << "overview";
        QTest::newRow("a section on the bottom row") << 5 << "properties";
    }
    void aRowInSightIsNotScrolled() {
        QFETCH(int, top);
        QFETCH(QString, chosen);
        Fixture f(QStringLiteral("Reference"), QSize(234, 3 * 28));
        QVERIFY(QTest::qWaitForWindowExposed(&f.list));
        // Reference is already expanded, so selecting one of its sections inserts no rows and the
        // row numbers of the table hold.
        f.prepare({QStringLiteral("Guides"), QStringLiteral("Controls"), QStringLiteral("Reference")}, {});
        f.list.setScrollPosition(top);
        // Makes sure the list took the position as given; otherwise the comparison at the end
        // would say nothing about the case in the table.
        QCOMPARE(f.list.scrollPosition(), top);
        // Names are compared with case, so "overview" matches no page and is passed on as a
        // section id of the shown Reference.
        if (const DocumentationObjectPtr page = f.store.byName(chosen)) {
            f.tree.selectItem(NavigationTarget(page));
        } else {
            f.tree.selectItem(chosen);
        }
        QVERIFY(f.list.selectedRowIndex() >= top && f.list.selectedRowIndex() <= top + 2);
        QCOMPARE(f.list.scrollPosition(), top);
    }

    void findItemIndex() {
        Fixture f;
        f.prepare({QStringLiteral("Guides")}, {});
        // With only Guides open the rows are 0 Guides, 1 Controls, 2 Reference, 3 Plain.
        QCOMPARE(f.tree.findItemIndex(f.store.controls), 1);
        QCOMPARE(f.tree.findItemIndex(f.store.reference), 2);
        QCOMPARE(f.tree.findItemIndex(f.store.buttons), -1); // its parent is collapsed
        QCOMPARE(f.tree.findItemIndex(nullptr), -1);
        // A second store holds a page of the same name and content but a different object, which
        // must not be found.
        QCOMPARE(f.tree.findItemIndex(Store().reference), -1); // pages compare by identity
    }
};

CVX_TEST_MAIN(TestCategoryTree)
#include "tst_categorytree.moc"
