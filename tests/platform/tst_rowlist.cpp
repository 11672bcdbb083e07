/*
 * Drives a RowList widget with synthesized key, mouse and wheel events and with direct calls, then
 * compares its selection, scroll position, signals, accessible rows and painted pixels with
 * expected values. Each test builds its own list, so no widget state passes from one test to the
 * next. Tests that click or read pixels show the list and wait until it is exposed before they do
 * so. Signals are counted by spies created after the setup, so the counts cover just the steps
 * under test. Where a test needs to step into painting, naming or input, it fills in functions on
 * a ScriptedHooks object and hands that to the list.
 */
#include "common/testmain.h"

#include "platform/rowlist.h"
#include "rowfixtures.h"

#include <QAccessible>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>

#include <functional>

using namespace platform;
using rowfixtures::fillLazily;
using rowfixtures::texts;

namespace {

// Hooks whose answers each test chooses.
class ScriptedHooks : public RowListHooks {
public:
    // An unset function answers false, which leaves the work to the list itself, so a test fills
    // in just the ones it needs. The functions are looked up at each call, so they can be set or
    // replaced after the object has been given to the list.
    std::function<bool(RowList &, QPainter &, int, int, QSize)> background;
    std::function<bool(RowList &, QPainter &, int, int, int, int, QSize)> text;
    std::function<bool(RowList &, QPainter &, int, const QRect &)> disclosure;
    std::function<bool(QKeyEvent &)> key;
    std::function<bool(QKeyEvent &)> keyRelease;
    std::function<bool(QMouseEvent &)> mouse;
    std::function<QString(int)> name;

    bool paintCellBackground(RowList &list, QPainter &g, int row, int column, QSize cell) override {
        return background && background(list, g, row, column, cell);
    }
    bool paintCellText(RowList &list, QPainter &g, int row, int column, int x, int y, QSize cell) override {
        return text && text(list, g, row, column, x, y, cell);
    }
    bool paintDisclosureWidget(RowList &list, QPainter &g, int row, const QRect &box) override {
        return disclosure && disclosure(list, g, row, box);
    }
    bool keyDown(RowList &, QKeyEvent &event) override { return key && key(event); }
    bool keyUp(RowList &, QKeyEvent &event) override { return keyRelease && keyRelease(event); }
    bool mouseDown(RowList &, QMouseEvent &event) override { return mouse && mouse(event); }
    // The name is written to `named` together with the answer true. With no function set, `named`
    // is left alone and false lets the list build the name from the cells.
    bool accessibleRowName(RowList &, int row, QString &named) override {
        if (!name) {
            return false;
        }
        named = name(row);
        return true;
    }
};

// Gives a point in viewport coordinates at half the row's height. A negative x means the middle of
// the row; passing the middle of a disclosure box instead aims at the chevron. The rectangle
// depends on the current scroll position, so the point has to be taken after any scrolling.
QPoint centreOf(const RowList &list, int row, int x = -1) {
    const QRect rect = list.rowRect(row);
    return QPoint(x < 0 ? rect.center().x() : x, rect.center().y());
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table, and the slot of
// the same name without that ending runs once per table row, reading its columns with QFETCH, so
// column names and types must agree between the two. A failing QCOMPARE or QVERIFY returns from
// the slot at once, skipping the rest of it.
class RowListTest : public QObject {
    Q_OBJECT
private slots:
    // ---- the model's events and accessibility ----------------------------------------------

    // The list raises the model's events as its own, and its slots find the view up to date.
    void modelEventsReachTheViewFirst() {
        RowList list;
        // 100 px at 20 px a row shows five rows, so the ten rows added below can scroll as far as
        // position 5.
        list.resize(200, 100);
        list.setRowHeight(20);
        fillLazily(list, 50);
        list.addExpandableRow("A");
        for (int i = 0; i < 9; ++i) {
            list.addRow(QString::number(i));
        }
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QStringList seen;
        // Reads the selection and scroll position at the moment the signal arrives, not
        // afterwards. An entry such as "selection 9/5" therefore shows that row 9 was selected and
        // the list already scrolled to 5 when the slot ran.
        const auto note = [&](const QString &event) {
            seen << QString("%1 %2/%3").arg(event).arg(list.selectedRowIndex()).arg(list.scrollPosition());
        };
        connect(&list, &RowList::rowExpanded, &list,
                [&](int row) { note("expanded " + QString::number(row)); });
        connect(&list, &RowList::rowCollapsed, &list,
                [&](int row) { note("collapsed " + QString::number(row)); });
        connect(&list, &RowList::selectionChanged, &list, [&] { note("selection"); });

        QTest::keyClick(&list, Qt::Key_End);  // scrolled before it is reported
        // The 50 children go in above the selected row, so its index moves from 9 to 59 without a
        // selection signal, while the scroll position stays at 5.
        list.model().setRowExpanded(0, true); // through the model, reported by the list
        // Rows 5 to 9 are in view here, yet the entry expected is "selection 45/5": selecting
        // through the model does not scroll to the row.
        list.model().setSelectedRowIndex(45);
        list.setScrollPosition(41);
        // The children are rows 1 to 50, so row 45 goes with them. The count falls from 60 to 10
        // rows, which makes 41 too far to scroll; the slot must already find 5.
        list.setRowExpanded(0, false); // takes the selected row, reporting no selection
        list.model().setSelectedRowIndex(list.lastRowIndex());
        // Removing a selected row is reported, unlike losing it by a collapse. Nine rows are left,
        // so the last scroll position is 4, and the slot must see that too.
        list.removeRow(list.lastRowIndex());
        QCOMPARE(seen, (QStringList{"selection 9/5", "expanded 0 59/5", "selection 45/5", "collapsed 0 -1/5",
                                    "selection 9/5", "selection -1/4"}));
    }

    void rowsReadByAssistiveTechnology() {
        RowList list;
        list.setColumnCount(3);
        list.addRow(QStringList{"Release 3", "On 2026-12-31", "Available Offline"});
        list.addExpandableRow("Product");
        list.setSelectedRowIndex(0);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&list);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::List);
        QCOMPARE(accessible->childCount(), 2);
        QAccessibleInterface *first = accessible->child(0);
        // The texts of the three cells are joined in column order with a space between them.
        QCOMPARE(first->text(QAccessible::Name), QString("Release 3 On 2026-12-31 Available Offline"));
        QCOMPARE(first->role(), QAccessible::ListItem);
        QVERIFY(first->state().selected);
        // Asking twice for the same index gives the same interface object, not a second one for
        // the same row.
        QCOMPARE(accessible->child(0), first);
        QCOMPARE(accessible->indexOfChild(first), 0);
        QVERIFY(accessible->child(1)->state().collapsed);
        // The children are rows 0 and 1, so index 2 is one past the end and gives null.
        QCOMPARE(accessible->child(2), nullptr);
        list.removeRow(0);
        QCOMPARE(first->text(QAccessible::Name), QString("Product")); // rows are read by index, live

        // With assistive technology listening, changes are reported and emptying drops the items.
        QAccessible::setActive(true);
        list.addRow("again");
        list.setSelectedRowIndex(1);
        QCoreApplication::processEvents();
        list.removeAllRows();
        // `accessible` stands for the list and outlives its rows. The row interfaces do not:
        // `first` is not used again after the rows are gone.
        QCOMPARE(accessible->childCount(), 0);
        QCOMPARE(accessible->child(0), nullptr);
        list.addRow("after");
        QCOMPARE(accessible->child(0)->text(QAccessible::Name), QString("after"));
        // This switch holds for the whole process, so it is turned off again for the tests that
        // follow.
        QAccessible::setActive(false);
    }

    // Rows tell their level once the list's rows nest, until it empties again.
    void rowsTellTheirLevelWhereTheyNest() {
        RowList list;
        fillLazily(list, 1);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&list);
        // Asks for the child count at each call, so the same helper serves while rows come and go.
        const auto levels = [accessible] {
            QStringList all;
            for (int row = 0; row < accessible->childCount(); ++row) {
                all << accessible->child(row)->text(QAccessible::Description);
            }
            return all;
        };
        list.addRow("A");
        list.addRow("B");
        // Two rows side by side have no nesting to tell of, so both descriptions are empty.
        QCOMPARE(levels(), QStringList(2, QString()));
        list.setRowExpandable(1, true);
        list.setRowExpanded(1, true);
        // The level is the depth plus one. Row A has no children, but it gets a level as well once
        // B has one.
        QCOMPARE(levels(), (QStringList{"Level 1", "Level 1", "Level 2"}));
        list.removeAllRows();
        // C on its own would be at level 1; the empty description shows that emptying the list
        // made it forget that its rows had nested.
        list.addRow("C");
        QCOMPARE(levels(), QStringList{QString()});
    }

    // A row's name is its cells' texts unless the hooks name it.
    void hooksNameRows() {
        RowList list;
        ScriptedHooks hooks;
        list.setHooks(&hooks);
        // The empty text leaves this row nothing to be named by, so the name compared below can
        // come from the hook alone.
        list.addRow(QString());
        list.addRow("cell");
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&list);
        QCOMPARE(accessible->child(1)->text(QAccessible::Name), QString("cell"));
        // Set after the list was already asked for a name, so the next query must go back to the
        // hook and not reuse the earlier answer.
        hooks.name = [](int row) { return QStringLiteral("shown %1").arg(row); };
        QCOMPARE(accessible->child(0)->text(QAccessible::Name), QString("shown 0"));
        QCOMPARE(accessible->child(1)->text(QAccessible::Name), QString("shown 1"));
        // A name given by the hook is for assistive technology; the cell keeps its own, empty
        // text.
        QCOMPARE(list.cellText(0), QString());
        // `hooks` is declared after `list` and so is destroyed before it; the list lets go of it
        // first.
        list.setHooks(nullptr);
    }

    // ---- mouse -----------------------------------------------------------------------------

    void mouseSelects_data() {
        // The lists "clicks" and "modifiers" belong together by position and need the same length,
        // since the test indexes one by the other. "reports" is the number of selectionChanged
        // signals over all the clicks of a case.
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<QList<int>>("clicks");    // row per click
        QTest::addColumn<QList<int>>("modifiers"); // Qt::KeyboardModifier per click
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("reports");
        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        // In single mode Ctrl does not add: the click on row 4 replaces row 2.
        QTest::newRow("single") << false << QList<int>{2, 4} << QList<int>{none, ctrl} << QList<int>{4} << 2;
        QTest::newRow("same row twice")
            << false << QList<int>{2, 2} << QList<int>{none, none} << QList<int>{2} << 1;
        QTest::newRow("ctrl adds") << true << QList<int>{1, 3} << QList<int>{none, ctrl} << QList<int>{1, 3}
                                   << 2;
        // Ctrl toggles, so the second click on row 1 takes it out of {1, 3} and leaves {3}.
        QTest::newRow("ctrl removes")
            << true << QList<int>{1, 3, 1} << QList<int>{none, ctrl, ctrl} << QList<int>{3} << 3;
        // The Ctrl click on row 3 moves the start of the range there, so Shift on row 6 gives 3 to
        // 6, and row 1, selected earlier, is dropped. The whole range counts as one report.
        QTest::newRow("shift ranges from the last click")
            << true << QList<int>{1, 3, 6} << QList<int>{none, ctrl, shift} << QList<int>{3, 4, 5, 6} << 3;
        // Ctrl with Shift ranges as Shift alone does, in place of what was selected.
        QTest::newRow("ctrl+shift ranges from the last click")
            << true << QList<int>{1, 6, 3} << QList<int>{none, ctrl, ctrl | shift} << QList<int>{3, 4, 5, 6}
            << 3;
        // The range is 1 to 4 after the second click. Row 2 is already part of it, but the plain
        // click still changes the selection, to that row alone, and so is reported.
        QTest::newRow("plain click after a range")
            << true << QList<int>{1, 4, 2} << QList<int>{none, shift, none} << QList<int>{2} << 3;
    }
    void mouseSelects() {
        QFETCH(bool, multiple);
        QFETCH(QList<int>, clicks);
        QFETCH(QList<int>, modifiers);
        QFETCH(QList<int>, selected);
        QFETCH(int, reports);
        RowList list;
        // Eight rows of 30 px take 240 of the 300 px, so every row can be clicked without
        // scrolling.
        list.resize(300, 300);
        list.setRowHeight(30);
        if (multiple) {
            list.setSelectionMode(RowList::SelectionMode::Multiple);
        }
        for (int i = 0; i < 8; ++i) {
            list.addRow(QString::number(i));
        }
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QSignalSpy changed(&list, &RowList::selectionChanged);
        for (int i = 0; i < clicks.size(); ++i) {
            QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::KeyboardModifiers(modifiers[i]),
                              centreOf(list, clicks[i]));
        }
        QCOMPARE(list.selectedRows(), selected);
        QCOMPARE(changed.count(), reports);
    }

    void chevronTogglesAndDoublePressReports() {
        RowList list;
        list.resize(300, 300);
        list.setRowHeight(28);
        fillLazily(list, 2);
        list.addExpandableRow("A");
        list.addRow("B");
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QSignalSpy changed(&list, &RowList::selectionChanged);
        QSignalSpy doubled(&list, &RowList::rowDoublePressed);

        // centreOf() takes its y from the row and uses just the x of this box, because the box is
        // measured from the row's own cell and not from the viewport.
        const QRect box = list.disclosureBox(0);
        QVERIFY(!box.isEmpty());
        // B was added as a plain row, so it has no chevron to press.
        QVERIFY(list.disclosureBox(1).isEmpty());
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centreOf(list, 0, box.center().x()));
        // The two children come in between A and B. The second click on the same spot takes them
        // out again, so B is back at row 1 for the double press below.
        QCOMPARE(list.rowCount(), 4);
        QCOMPARE(changed.count(), 0); // the chevron does not select
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centreOf(list, 0, box.center().x()));
        QCOMPARE(list.rowCount(), 2);

        // A real double press: a press, then the second press as a double press.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centreOf(list, 1));
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centreOf(list, 1));
        QCOMPARE(doubled.count(), 1);
        QCOMPARE(doubled.first().first().toInt(), 1);
        QCOMPARE(list.selectedRowIndex(), 1);

        // Below the last row: nothing selected, no double press reported.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(100, 250));
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(100, 250));
        // Two rows of 28 px end at y = 56, so y = 250 is empty space. The first click there
        // already clears the selection, and the double press must not bring row 1 back.
        QCOMPARE(list.selectedRowIndex(), -1);
        QCOMPARE(doubled.count(), 1);
    }

    // Rows 0..4 of 30 px in a 300 px list: "below" presses at y = 250, "row N" on row N.
    void userEmptiesTheSelection_data() {
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<bool>("clearable");
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<int>("button"); // Qt::MouseButton
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("at"); // a row, or -1 for below the last row
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<int>("reports");
        const int left = Qt::LeftButton;
        const int right = Qt::RightButton;
        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        const QList<int> empty;
        // In the case names "single" and "multiple" are the selection modes with clearing allowed,
        // and "kept" marks the cases where it is switched off.
        QTest::newRow("single: click below")
            << false << true << QList<int>{2} << left << none << -1 << empty << 1;
        QTest::newRow("single: ctrl+click below")
            << false << true << QList<int>{2} << left << ctrl << -1 << empty << 1;
        // Ctrl on the selected row removes it even in single mode, where the same click on another
        // row merely moves the selection.
        QTest::newRow("single: ctrl+click on the selected row")
            << false << true << QList<int>{2} << left << ctrl << 2 << empty << 1;
        QTest::newRow("single: ctrl+click on another row")
            << false << true << QList<int>{2} << left << ctrl << 3 << QList<int>{3} << 1;
        QTest::newRow("single: plain click on the selected row")
            << false << true << QList<int>{2} << left << none << 2 << QList<int>{2} << 0;
        QTest::newRow("single: right click below")
            << false << true << QList<int>{2} << right << none << -1 << QList<int>{2} << 0;
        QTest::newRow("single: click below, nothing selected")
            << false << true << empty << left << none << -1 << empty << 0;
        QTest::newRow("multiple: click below")
            << true << true << QList<int>{1, 3} << left << none << -1 << empty << 1;
        QTest::newRow("multiple: right click below")
            << true << true << QList<int>{1, 3} << right << none << -1 << QList<int>{1, 3} << 0;
        // Ctrl takes one row out of two, so the selection shrinks without becoming empty.
        QTest::newRow("multiple: ctrl+click on a selected row")
            << true << true << QList<int>{1, 3} << left << ctrl << 3 << QList<int>{1} << 1;
        QTest::newRow("kept: click below")
            << false << false << QList<int>{2} << left << none << -1 << QList<int>{2} << 0;
        // With clearing off, a Ctrl click that would leave nothing selected does nothing and
        // reports nothing. Moving to another row, as in the next case, is still allowed.
        QTest::newRow("kept: ctrl+click on the selected row")
            << false << false << QList<int>{2} << left << ctrl << 2 << QList<int>{2} << 0;
        QTest::newRow("kept: ctrl+click on another row")
            << false << false << QList<int>{2} << left << ctrl << 4 << QList<int>{4} << 1;
        QTest::newRow("kept, multiple: click below")
            << true << false << QList<int>{1, 3} << left << none << -1 << QList<int>{1, 3} << 0;
    }
    void userEmptiesTheSelection() {
        QFETCH(bool, multiple);
        QFETCH(bool, clearable);
        QFETCH(QList<int>, before);
        QFETCH(int, button);
        QFETCH(int, modifiers);
        QFETCH(int, at);
        QFETCH(QList<int>, after);
        QFETCH(int, reports);
        RowList list;
        list.resize(300, 300);
        list.setRowHeight(30);
        if (multiple) {
            list.setSelectionMode(RowList::SelectionMode::Multiple);
        }
        // Clearing is on by default, which has to be checked before the case sets its own value.
        QVERIFY(list.selectionClearable());
        list.setSelectionClearable(clearable);
        for (int i = 0; i < 5; ++i) {
            list.addRow(QString::number(i));
        }
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        for (int row : before) {
            // Selected by call and before the spy exists, so these changes do not count as
            // reports.
            list.setRowSelected(row, true);
        }
        QCOMPARE(list.selectedRows(), before);
        QSignalSpy changed(&list, &RowList::selectionChanged);
        const QPoint point = at < 0 ? QPoint(100, 250) : centreOf(list, at);
        // Makes sure the point hits what the case means. The -1 in the "at" column is also what
        // rowFromPoint() gives for a point below the last row, so one comparison covers both kinds
        // of case.
        QCOMPARE(list.rowFromPoint(point), at);
        QTest::mouseClick(list.viewport(), Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers), point);
        QCOMPARE(list.selectedRows(), after);
        QCOMPARE(changed.count(), reports);
        // With several rows selected the index is that of the topmost one: for {1, 3} it is 1.
        QCOMPARE(list.selectedRowIndex(), after.isEmpty() ? -1 : after.first());
        if (after.isEmpty()) {
            QTest::keyClick(&list, Qt::Key_Down); // the keys start again from the top
            QCOMPARE(list.selectedRows(), QList<int>{0});
        }
    }

    // A click on the row selected alone changes nothing and is reported as such; any other
    // press is not. Rows 0..4 of 30 px, row 1 expandable: "row N", "chevron N", "below".
    void aClickOnTheSelectedRowIsReported_data() {
        // "pressed" and "reports" concern two different signals. In none of these cases do both
        // fire: a press either leaves the lone selected row as it is or changes the selection, and
        // some presses do neither.
        QTest::addColumn<int>("button"); // Qt::MouseButton
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("at");
        QTest::addColumn<int>("pressed"); // the row reported, -1 for none
        QTest::addColumn<int>("reports"); // selection changes
        const int left = Qt::LeftButton;
        const int none = Qt::NoModifier;
        QTest::newRow("a click on the selected row") << left << none << "row 1" << 1 << 0;
        QTest::newRow("a click on another row") << left << none << "row 3" << -1 << 1;
        QTest::newRow("a right click on the selected row")
            << int(Qt::RightButton) << none << "row 1" << -1 << 0;
        // The chevron takes the press for itself, so the row counts as neither pressed nor newly
        // selected.
        QTest::newRow("the selected row's chevron") << left << none << "chevron 1" << -1 << 0;
        // Ctrl deselects the row here, so this is a change of selection and not a press on a row
        // that stays selected.
        QTest::newRow("ctrl+click on the selected row")
            << left << int(Qt::ControlModifier) << "row 1" << -1 << 1;
        QTest::newRow("a click below the rows") << left << none << "below" << -1 << 1;
    }
    void aClickOnTheSelectedRowIsReported() {
        QFETCH(int, button);
        QFETCH(int, modifiers);
        QFETCH(QString, at);
        QFETCH(int, pressed);
        QFETCH(int, reports);
        RowList list;
        list.resize(300, 300);
        list.setRowHeight(30);
        for (int i = 0; i < 5; ++i) {
            list.addRow(QString::number(i));
        }
        list.setRowExpandable(1, true);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.setSelectedRowIndex(1);
        QSignalSpy changed(&list, &RowList::selectionChanged);
        QSignalSpy again(&list, &RowList::selectedRowPressed);
        // Takes the number after the space, so "row 3" and "chevron 3" both give 3. "below" has no
        // second part and gives 0, which goes unused because that case has a fixed point.
        const int row = at.section(' ', 1).toInt();
        const QPoint point = at == "below" ? QPoint(100, 250)
                             : at.startsWith("chevron")
                                 ? centreOf(list, row, list.disclosureBox(row).center().x())
                                 : centreOf(list, row);
        QTest::mouseClick(list.viewport(), Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers), point);
        // The signal must come exactly once or not at all; its argument can be read just in the
        // first case, as there is no first() in an empty spy.
        QCOMPARE(again.count(), pressed < 0 ? 0 : 1);
        if (pressed >= 0) {
            QCOMPARE(again.first().first().toInt(), pressed);
        }
        QCOMPARE(changed.count(), reports);
    }

    void mouseHookConsumesThePress() {
        RowList list;
        list.resize(300, 300);
        list.setSelectionMode(RowList::SelectionMode::Multiple);
        ScriptedHooks hooks;
        QList<QPoint> seen;
        // The hook sees each press before the list acts on it. For the right button it selects the
        // row itself and answers true, which ends the matter; for others it answers false and the
        // list selects as usual.
        hooks.mouse = [&](QMouseEvent &event) {
            seen << event.position().toPoint();
            if (event.button() != Qt::RightButton) {
                return false;
            }
            list.setSelectedRowIndex(list.rowFromPoint(event.position().toPoint()));
            return true;
        };
        list.setHooks(&hooks);
        for (int i = 0; i < 5; ++i) {
            list.addRow(QString::number(i));
        }
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.setRowSelected(0, true);
        list.setRowSelected(1, true);
        QTest::mouseClick(list.viewport(), Qt::RightButton, {}, centreOf(list, 3));
        // The hook's own call replaced rows 0 and 1. Had the list gone on to handle the press as
        // well, the result could not be told apart from its own work.
        QCOMPARE(list.selectedRows(), QList<int>{3});
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centreOf(list, 2));
        QCOMPARE(list.selectedRows(), QList<int>{2});
        // One call per click: the hook gets the press, not the release.
        QCOMPARE(seen.size(), 2);
        // The position handed to the hook is in viewport coordinates, the same ones rowFromPoint()
        // takes.
        QCOMPARE(seen.first(), centreOf(list, 3));
    }

    // ---- keys ------------------------------------------------------------------------------

    void keysMoveSelectionAndExpansion() {
        RowList list;
        // This list is never shown; the key events are sent straight to it, and selection and
        // expansion work without a window.
        list.resize(300, 200);
        fillLazily(list, 2);
        list.addExpandableRow("A");
        list.addRow("B");
        list.addRow("C");
        QSignalSpy changed(&list, &RowList::selectionChanged);

        QTest::keyClick(&list, Qt::Key_Down); // nothing selected: the first row
        QCOMPARE(list.selectedRowIndex(), 0);
        QTest::keyClick(&list, Qt::Key_Right);
        // Each string is a row's text behind a digit, 0 for the three rows added above and 1 for
        // the two that expanding A brought in.
        QCOMPARE(texts(list), (QStringList{"0A", "1A1", "1A2", "0B", "0C"}));
        QTest::keyClick(&list, Qt::Key_Down);
        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(list.selectedRowIndex(), 2);
        QTest::keyClick(&list, Qt::Key_Left); // a child: its parent
        QCOMPARE(list.selectedRowIndex(), 0);
        QTest::keyClick(&list, Qt::Key_Left); // an expanded row: collapses
        QCOMPARE(list.rowCount(), 3);
        // Space toggles the selected row either way, where Right expands and Left collapses.
        QTest::keyClick(&list, Qt::Key_Space);
        QCOMPARE(list.rowCount(), 5);
        QTest::keyClick(&list, Qt::Key_Space);
        QCOMPARE(list.rowCount(), 3);
        QTest::keyClick(&list, Qt::Key_End);
        QCOMPARE(list.selectedRowIndex(), 2);
        QTest::keyClick(&list, Qt::Key_Down); // at the end: stays
        QTest::keyClick(&list, Qt::Key_Home);
        QCOMPARE(list.selectedRowIndex(), 0);
        QTest::keyClick(&list, Qt::Key_Up);
        QCOMPARE(list.selectedRowIndex(), 0);
        // Keys that expand, collapse or have nowhere to go add no report, so the Down at the end
        // and the Up at the top are missing from the count.
        QCOMPARE(changed.count(), 6); // down, down, down, left, end, home
    }

    // 40 rows of 20 px; the list is tall enough for `inView` whole rows and `extra` pixels more,
    // a part of one more row. Before the key, `start` is selected (-1: none) and scrolled into view
    // from the top, so it sits at the bottom when it is below the first page.
    void pageKeysMoveByAPage_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("inView");
        QTest::addColumn<int>("extra");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("top"); // the scroll position after the key
        QTest::addColumn<int>("reports");
        const int up = Qt::Key_PageUp;
        const int down = Qt::Key_PageDown;
        // A page is one row less than the rows in view, so the row left behind stays in sight.
        QTest::newRow("down from the first row") << 0 << 10 << 0 << down << 9 << 0 << 1;
        // Row 9 starts at the bottom of rows 0 to 9. A page is 10 - 1 = 9 rows, so the key reaches
        // 18, and the list scrolls just far enough to show it at the bottom: 18 - 10 + 1 = 9.
        QTest::newRow("down twice over") << 9 << 10 << 0 << down << 18 << 9 << 1;
        QTest::newRow("down from the middle") << 20 << 10 << 0 << down << 29 << 20 << 1;
        // A full page would lead to row 44; the move ends at row 39, and the top at 40 - 10 = 30.
        QTest::newRow("down near the end stops at the last row") << 35 << 10 << 0 << down << 39 << 30 << 1;
        QTest::newRow("down at the last row") << 39 << 10 << 0 << down << 39 << 30 << 0;
        // Row 20 starts at the bottom of rows 11 to 20. Going up nine rows reaches 11, which is
        // already in view at the top, so the list does not scroll.
        QTest::newRow("up from the middle") << 20 << 10 << 0 << up << 11 << 11 << 1;
        QTest::newRow("up near the start stops at the first row") << 5 << 10 << 0 << up << 0 << 0 << 1;
        QTest::newRow("up at the first row") << 0 << 10 << 0 << up << 0 << 0 << 0;
        QTest::newRow("up from the last row") << 39 << 10 << 0 << up << 30 << 30 << 1;
        // 90 px show four whole rows and half of a fifth. The page is 4 - 1 = 3 rows; counting the
        // half row would lead to row 4.
        QTest::newRow("down, a part row not counted") << 0 << 4 << 10 << down << 3 << 0 << 1;
        QTest::newRow("up, a part row not counted") << 20 << 4 << 10 << up << 17 << 17 << 1;
        QTest::newRow("down, two rows in view") << 6 << 2 << 0 << down << 7 << 6 << 1;
        // With one row in view the rule of one less would give a page of 0 and the key would do
        // nothing, so a page is at least one row.
        QTest::newRow("down, one row in view") << 6 << 1 << 0 << down << 7 << 7 << 1;
        QTest::newRow("up, one row in view") << 6 << 1 << 0 << up << 5 << 5 << 1;
        // With no row to start from, both keys select the first row instead of moving by a page.
        QTest::newRow("down, nothing selected") << -1 << 10 << 0 << down << 0 << 0 << 1;
        QTest::newRow("up, nothing selected") << -1 << 10 << 0 << up << 0 << 0 << 1;
    }
    void pageKeysMoveByAPage() {
        QFETCH(int, start);
        QFETCH(int, inView);
        QFETCH(int, extra);
        QFETCH(int, key);
        QFETCH(int, selected);
        QFETCH(int, top);
        QFETCH(int, reports);
        RowList list;
        list.setRowHeight(20);
        list.resize(200, inView * 20 + extra);
        for (int i = 0; i < 40; ++i) {
            list.addRow(QString::number(i));
        }
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // The page size follows from the viewport, so a frame or a horizontal scroll bar taking up
        // height would spoil the numbers in the table.
        QCOMPARE(list.viewport()->height(), inView * 20 + extra);
        list.setSelectedRowIndex(start);
        list.ensureRowVisible(start);
        // A row below the first page is brought in at the bottom: row 20 with 10 rows in view
        // gives 20 - 10 + 1 = 11. Rows on the first page, and the -1 for none, leave the list at
        // 0.
        QCOMPARE(list.scrollPosition(), std::max(0, start - inView + 1));
        QSignalSpy changed(&list, &RowList::selectionChanged);
        QTest::keyClick(&list, Qt::Key(key));
        QCOMPARE(list.selectedRows(), QList<int>{selected});
        QCOMPARE(list.scrollPosition(), top);
        QCOMPARE(changed.count(), reports);
        QTest::keyClick(&list, Qt::Key_Down); // the keys go on from the row reached
        QCOMPARE(list.selectedRowIndex(), std::min(selected + 1, 39));
    }

    void shiftPageKeysExtendAMultipleSelection() {
        RowList list;
        list.setRowHeight(20);
        list.resize(200, 5 * 20);
        list.setSelectionMode(RowList::SelectionMode::Multiple);
        for (int i = 0; i < 20; ++i) {
            list.addRow(QString::number(i));
        }
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Five rows in view make a page of four. Row 6 is the fixed end of the ranges that follow.
        list.setSelectedRowIndex(6);
        QTest::keyClick(&list, Qt::Key_PageDown, Qt::ShiftModifier);
        QCOMPARE(list.selectedRows(), (QList<int>{6, 7, 8, 9, 10}));
        QTest::keyClick(&list, Qt::Key_PageUp, Qt::ShiftModifier);
        QTest::keyClick(&list, Qt::Key_PageUp, Qt::ShiftModifier);
        // The moving end went from 10 back to 6 and on to 2, while the range still starts from row
        // 6, so it now lies on the other side of it.
        QCOMPARE(list.selectedRows(), (QList<int>{2, 3, 4, 5, 6}));
        QTest::keyClick(&list, Qt::Key_PageDown);
        // Without Shift the key counts from the moving end, row 2, and not from the fixed end, row
        // 6: 2 + 4 = 6, selected alone.
        QCOMPARE(list.selectedRows(), QList<int>{6});
    }

    void shiftKeysExtendAMultipleSelection() {
        RowList list;
        list.setSelectionMode(RowList::SelectionMode::Multiple);
        for (int i = 0; i < 6; ++i) {
            list.addRow(QString::number(i));
        }
        list.setSelectedRowIndex(2);
        QTest::keyClick(&list, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(&list, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(list.selectedRows(), (QList<int>{2, 3, 4}));
        // Moves from row 4, the end that Shift last reached, and drops the range.
        QTest::keyClick(&list, Qt::Key_Up);
        QCOMPARE(list.selectedRows(), QList<int>{3});
        QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(list.selectedRowCount(), 6);
    }

    void keyHooksConsumeKeys() {
        RowList list;
        ScriptedHooks hooks;
        QList<int> downs;
        QList<int> ups;
        // Records every key it is offered, but consumes just Down and Return. The list must not
        // act on those two, while End passes through.
        hooks.key = [&](QKeyEvent &event) {
            downs << event.key();
            return event.key() == Qt::Key_Down || event.key() == Qt::Key_Return;
        };
        hooks.keyRelease = [&](QKeyEvent &event) {
            ups << event.key();
            return true;
        };
        list.setHooks(&hooks);
        list.addRow("A");
        list.addRow("B");
        list.setSelectedRowIndex(0);
        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(list.selectedRowIndex(), 0);
        QTest::keyClick(&list, Qt::Key_End);
        QCOMPARE(list.selectedRowIndex(), 1);
        QKeyEvent returnKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&list, &returnKey);
        // An event consumed by the hook is accepted, so it does not travel on to a parent.
        QVERIFY(returnKey.isAccepted());
        QKeyEvent letter(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
        QApplication::sendEvent(&list, &letter);
        QVERIFY(!letter.isAccepted()); // left to the parent
        QCOMPARE(downs, (QList<int>{Qt::Key_Down, Qt::Key_End, Qt::Key_Return, Qt::Key_X}));
        // The last two keys were sent as bare press events, so no release follows them. keyClick()
        // sends both.
        QCOMPARE(ups, (QList<int>{Qt::Key_Down, Qt::Key_End}));
    }

    // ---- scrolling and hit tests -----------------------------------------------------------

    void rowsFromPointsAndScrollPosition() {
        RowList list;
        list.resize(200, 205);
        list.setRowHeight(20);
        for (int i = 0; i < 100; ++i) {
            list.addRow(QString::number(i));
        }
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const int height = list.viewport()->height();
        QCOMPARE(height, 205);
        // 205 px hold ten whole rows and 5 px of an eleventh, which counts as visible here.
        QCOMPARE(list.visibleRowCount(), 11);
        QCOMPARE(list.rowFromPoint(QPoint(5, 45)), 2);
        QCOMPARE(list.rowFromPoint(QPoint(5, -1)), -1);
        // The viewport's rows of pixels run from 0 to height - 1, so y = height is already
        // outside, even though there are more rows to scroll to.
        QCOMPARE(list.rowFromPoint(QPoint(5, height)), -1);
        list.setScrollPosition(10);
        QCOMPARE(list.scrollPosition(), 10);
        QCOMPARE(list.rowFromPoint(QPoint(5, 1)), 10);
        // Rectangles are relative to the viewport: row 12 is two rows below the top row 10, so it
        // starts at 2 * 20 = 40.
        QCOMPARE(list.rowRect(12), QRect(0, 40, list.viewport()->width(), 20));
        QCOMPARE(list.verticalScrollBar()->value(), 10);
        list.setScrollPosition(1000); // the last row at the bottom, whole
        // Ten whole rows fit, so the last position is 100 - 10 = 90. Rows 90 to 99 then take up
        // 200 px and leave 5 px empty at the bottom, which is why y = 200 hits nothing and y = 199
        // hits row 99.
        QCOMPARE(list.scrollPosition(), 90);
        QCOMPARE(list.rowFromPoint(QPoint(5, height - 5)), -1);
        QCOMPARE(list.rowFromPoint(QPoint(5, height - 6)), 99);
        list.setScrollPosition(-3);
        QCOMPARE(list.scrollPosition(), 0);

        list.ensureRowVisible(30);
        // Scrolls no further than needed: row 30 becomes the last whole row, 30 - 10 + 1 = 21. Row
        // 25 is then already in view, and row 5, being above, becomes the top row.
        QCOMPARE(list.scrollPosition(), 21);
        list.ensureRowVisible(25);
        QCOMPARE(list.scrollPosition(), 21);
        list.ensureRowVisible(5);
        QCOMPARE(list.scrollPosition(), 5);

        // An angle delta of -120 is one notch downwards. The scroll bar counts in rows, so one
        // notch moves by the number of lines set for the application, whatever that is on the
        // machine running the test.
        QWheelEvent wheel(QPointF(50, 50), list.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list.viewport(), &wheel);
        QCOMPARE(list.scrollPosition(), 5 + QApplication::wheelScrollLines());

        list.removeAllRows();
        QCOMPARE(list.scrollPosition(), 0);
        QCOMPARE(list.rowFromPoint(QPoint(5, 5)), -1);
    }

    void scrollRangeFollowsFillingAndCollapsing() {
        RowList list;
        list.resize(200, 100);
        list.setRowHeight(10);
        fillLazily(list, 50);
        list.addExpandableRow("A");
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.setRowExpanded(0, true);
        // Asks for row 50 as the top row. Of 51 rows ten fit, so 41 is the limit, and it has to
        // count the new children already although no event has been processed since the expansion.
        list.setScrollPosition(list.lastRowIndex()); // at once, before any event is handled
        QCOMPARE(list.scrollPosition(), 41);
        // The scroll bar's own range may follow later, when events are handled, so this waits for
        // it instead of comparing at once.
        QTRY_COMPARE(list.verticalScrollBar()->maximum(), 41);
        list.setRowExpanded(0, false);
        // One row is left, which fits, so the position falls back to 0 without a call to scroll.
        QCOMPARE(list.scrollPosition(), 0);
        QTRY_COMPARE(list.verticalScrollBar()->maximum(), 0);
    }

    void columnsShareTheWidth() {
        RowList list;
        list.resize(300, 100);
        // Keeps the full 300 px for the columns; a scroll bar would take its width out of the sum
        // below.
        list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list.setColumnCount(3);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCOMPARE(list.columnWidth(0) + list.columnWidth(1) + list.columnWidth(2), 300);
        QCOMPARE(list.columnWidth(1), 100);
        QCOMPARE(list.columnFromPoint(QPoint(250, 5)), 2);
        // The column with -1 takes what the fixed ones leave: 300 - 50 - 70 = 180.
        list.setColumnWidths({50, -1, 70});
        QCOMPARE(list.columnWidth(1), 180);
        QCOMPARE(list.columnFromPoint(QPoint(49, 5)), 0);
        // A column starts at its left edge and ends just before the next one, so x = 49 is still
        // column 0 and x = 50 is column 1. Likewise x = 300 is past the last column.
        QCOMPARE(list.columnFromPoint(QPoint(50, 5)), 1);
        QCOMPARE(list.columnFromPoint(QPoint(300, 5)), -1);
    }

    // ---- painting --------------------------------------------------------------------------

    void hooksPaintCellsChevronsAndTheAreaBelow() {
        RowList list;
        list.resize(200, 100);
        list.setRowHeight(20);
        list.setIndentation(16);
        list.setColumnCount(2);
        list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        fillLazily(list, 1);
        ScriptedHooks hooks;
        QList<int> fillers;
        QMap<int, QPoint> textAt;
        hooks.background = [&](RowList &l, QPainter &g, int row, int column, QSize cell) {
            // A negative row means the area below the rows, which is painted in strips as if the
            // rows went on. Which strip is being painted can be read from fillerRowIndex(); two
            // rows exist here, so the strips start at 2.
            if (row < 0) {
                fillers << l.fillerRowIndex();
                g.fillRect(QRect(QPoint(), cell), l.fillerRowIndex() % 2 ? Qt::darkBlue : Qt::blue);
                return true;
            }
            // The painter's origin is the cell's corner, and the fill reaches far beyond the cell
            // on all sides. Pixels of both colours turning up in their own columns show that the
            // list clips the painting.
            g.fillRect(-100, -100, 1000, 1000, column == 0 ? Qt::red : Qt::green); // clipped to the cell
            return true;
        };
        hooks.text = [&](RowList &, QPainter &, int row, int column, int x, int y, QSize) {
            if (column == 0) {
                // Notes where the text of the first column would go, the one column that is
                // indented, and draws nothing, which keeps letters out of the pixels compared
                // below.
                textAt[row] = QPoint(x, y);
            }
            return true;
        };
        hooks.disclosure = [&](RowList &, QPainter &g, int, const QRect &box) {
            g.fillRect(box, Qt::yellow);
            return true;
        };
        list.setHooks(&hooks);
        list.addExpandableRow("A");
        list.setRowExpanded(0, true);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));

        const QImage picture = list.viewport()->grab().toImage();
        QCOMPARE(QColor(picture.pixel(150, 10)), QColor(Qt::green));
        QCOMPARE(QColor(picture.pixel(90, 10)), QColor(Qt::red));
        QCOMPARE(list.disclosureBox(0), QRect(4, 2, 16, 16));
        // Both boxes have y = 2 although row 1 lies 20 px lower: they are measured from the row's
        // cell, with (20 - 16) / 2 = 2 px above. One level adds the indentation to x, 4 + 16 = 20.
        QCOMPARE(list.disclosureBox(1), QRect(20, 2, 16, 16));
        QCOMPARE(QColor(picture.pixel(12, 10)), QColor(Qt::yellow)); // the chevron box of row 0
        // Left of the box, in its 4 px margin, the background still shows.
        QCOMPARE(QColor(picture.pixel(2, 10)), QColor(Qt::red));
        QCOMPARE(QColor(picture.pixel(28, 30)), QColor(Qt::yellow)); // row 1, one level in
        QCOMPARE(QColor(picture.pixel(50, 50)), QColor(Qt::blue));   // filler row 2
        QCOMPARE(QColor(picture.pixel(150, 70)), QColor(Qt::darkBlue));
        QCOMPARE(QColor(picture.pixel(150, 95)), QColor(Qt::blue)); // a part row at the bottom
        QVERIFY(fillers.contains(2) && fillers.contains(3) && fillers.contains(4));
        // The filler index has a value just while such a strip is being painted.
        QCOMPARE(list.fillerRowIndex(), -1);
        // Margin, 16 px for the chevron, and a gap: 4 + 16 + 4 = 24. Row 1 is one level deeper and
        // has 16 px more.
        QCOMPARE(textAt.value(0).x(), 4 + 16 + 4);
        QCOMPARE(textAt.value(1).x(), 4 + 32 + 4);
        // Columns after the first get the plain margin, whatever the depth of the row.
        QCOMPARE(list.textX(1, 1), 4);
        QCOMPARE(textAt.value(0).y(), list.textBaseline());
        // The y passed to the hook is a baseline and not the top of the text, so it falls in the
        // lower half of the 20 px row.
        QVERIFY(textAt.value(0).y() > 10 && textAt.value(0).y() < 20);
    }

    void defaultPaintingShowsSelectionAndText() {
        RowList list;
        list.resize(200, 120);
        list.setRowHeight(24);
        list.setTextColor(Qt::black);
        list.addRow("WWWWWWWW");
        list.addRow("second");
        list.setSelectedRowIndex(1);
        fillLazily(list, 1);
        list.addExpandableRow("C");
        list.setRowExpanded(2, true);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QImage picture = list.viewport()->grab().toImage();
        const QString folder = qEnvironmentVariable("CVX_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            QVERIFY(picture.save(QDir(folder).filePath("rowlist-default.png")));
        }
        // x = 190 is near the right edge, beyond the short texts. With 24 px rows, y = 36 is the
        // middle of the selected row 1 and y = 12 that of row 0.
        QCOMPARE(QColor(picture.pixel(190, 36)), list.palette().color(QPalette::Highlight));
        QCOMPARE(QColor(picture.pixel(190, 12)), list.palette().color(QPalette::Base));
        // Four rows end at y = 96, so this is the area below them, which has the plain background.
        QCOMPARE(QColor(picture.pixel(190, 98)), list.palette().color(QPalette::Base));
        bool inked = false;
        // Which pixels a glyph covers depends on the font, so this looks for any dark pixel within
        // row 0, from where the text starts. The row is not selected, so darkness there comes from
        // the black text on the light base. The loops stop at the first one found.
        for (int x = list.textX(0, 0); x < 120 && !inked; ++x) {
            for (int y = 0; y < 24 && !inked; ++y) {
                inked = QColor(picture.pixel(x, y)).lightness() < 100;
            }
        }
        QVERIFY(inked);
    }

    // A tree-like look drawn by hooks, saved for a look when CVX_SCREENSHOT_DIR is set.
    void treeLookPicture() {
        RowList list;
        list.resize(260, 300);
        list.setRowHeight(28);
        list.setIndentation(14);
        fillLazily(list, 3, {"Guides1"});
        ScriptedHooks hooks;
        hooks.background = [](RowList &l, QPainter &g, int row, int, QSize cell) {
            g.fillRect(QRect(QPoint(), cell), QColor(0x2596BE));
            // The strips below the rows come with a negative row, which has no selection or depth
            // to ask for, so the test for the row comes first.
            if (row >= 0 && l.isRowSelected(row)) {
                g.setRenderHint(QPainter::Antialiasing);
                g.setPen(Qt::NoPen);
                g.setBrush(Qt::white);
                // The pill starts 10 px further in per level and is 16 px wider than the cell. Its
                // right corners, with a radius of 8, fall outside the cell and are clipped, so it
                // runs straight off the right edge: at depth 1 in a 260 px cell it spans 10 to
                // 286.
                g.drawRoundedRect(QRect(l.rowDepth(row) * 10, 2, cell.width() + 16, cell.height() - 4), 8, 8);
            }
            return true;
        };
        hooks.text = [](RowList &l, QPainter &g, int row, int column, int x, int y, QSize cell) {
            // Answering false hands the strips below the rows back to the list.
            if (row < 0) {
                return false;
            }
            QFont bold = g.font();
            bold.setBold(true);
            g.setFont(bold);
            g.setPen(l.isRowSelected(row) ? QColor(0x333333) : Qt::white);
            // x already includes the indentation and the chevron, so the room left for the text is
            // the cell's width less x. A longer title is cut with an ellipsis at the right.
            g.drawText(x, y,
                       g.fontMetrics().elidedText(l.cellText(row, column), Qt::ElideRight, cell.width() - x));
            return true;
        };
        hooks.disclosure = [](RowList &l, QPainter &g, int row, const QRect &box) {
            g.setRenderHint(QPainter::Antialiasing);
            g.setPen(
                QPen(l.isRowSelected(row) ? QColor(0x333333) : Qt::white, 2, Qt::SolidLine, Qt::SquareCap));
            if (l.isRowExpanded(row)) {
                // A wide, low rectangle whose top corners and bottom middle make a chevron
                // pointing down. In a 16 px box it is 12 px wide and 4.8 px high.
                const QRectF r(box.x() + 2, box.y() + 0.3 * box.height(), box.width() - 4,
                               0.3 * box.height());
                g.drawPolyline(QPolygonF{r.topLeft(), QPointF(r.center().x(), r.bottom()), r.topRight()});
            } else {
                // The same shape turned on its side: tall and narrow, with the point in the middle
                // of the right edge.
                const QRectF r(box.x() + 0.3 * box.width(), box.y() + 2, 0.3 * box.width(), box.height() - 4);
                g.drawPolyline(QPolygonF{r.topLeft(), QPointF(r.right(), r.center().y()), r.bottomLeft()});
            }
            return true;
        };
        list.setHooks(&hooks);
        list.addExpandableRow("Guides");
        list.addExpandableRow("Reference with a title too long for the row");
        list.addRow("About");
        list.setRowExpanded(0, true);
        // Guides was expanded with three children, rows 1 to 3, so this selects the last of them,
        // one level deep.
        list.setSelectedRowIndex(3);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QImage picture = list.viewport()->grab().toImage();
        QCOMPARE(QColor(picture.pixel(200, 3 * 28 + 14)), QColor(Qt::white)); // the pill
        QCOMPARE(QColor(picture.pixel(200, 290)), QColor(0x2596BE));          // below the rows
        const QString folder = qEnvironmentVariable("CVX_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            QVERIFY(picture.save(QDir(folder).filePath("rowlist-tree.png")));
        }
    }
};

// The class carries Q_OBJECT in a .cpp file, so the code that moc generates for it is included
// below, where the class is complete.
CVX_TEST_MAIN(RowListTest)
#include "tst_rowlist.moc"
