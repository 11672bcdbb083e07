/*
 * Drives a RowModel through its public calls and compares rows, selection and signal counts with
 * hand-written results. A row's children are added by a slot on rowExpanded, which runs inside
 * setRowExpanded, so the calls under test re-enter the model. fillLazily connects such a slot
 * before a row is expanded, and texts gives each row as its depth followed by its text, as "2A11".
 * The selection tables write user input as short strings, which takeStep turns into model calls.
 * Each test builds its own model, so no state passes between them.
 */
#include "common/testmain.h"

#include "platform/rowmodel.h"
#include "rowfixtures.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>

#include <functional>

using namespace platform;
using rowfixtures::fillLazily;
using rowfixtures::texts;

namespace {

// Six rows "0" to "5" under the selection rules of a table row.
void fillForSelection(RowModel &model, bool multiple, bool clearable) {
    // A new model starts in Single mode, so the mode is set just for Multiple; the single cases
    // depend on that default.
    if (multiple) {
        model.setSelectionMode(RowModel::SelectionMode::Multiple);
    }
    model.setSelectionClearable(clearable);
    for (int i = 0; i < 6; ++i) {
        model.addRow(QString::number(i));
    }
}

// One step of a selection table: "press N", "ctrl N", "shift N", "below", "key N", "shiftkey N"
// or "all". False for a step it does not know, or "all" answered against the selection mode.
bool takeStep(RowModel &model, const QString &step) {
    const QString verb = step.section(' ', 0, 0);
    // "below" and "all" carry no number: toInt() gives 0 for the empty section, and those branches
    // leave it unused.
    const int row = step.section(' ', 1, 1).toInt();
    if (verb == "press") {
        model.pressRow(row, Qt::NoModifier);
    } else if (verb == "ctrl") {
        model.pressRow(row, Qt::ControlModifier);
    } else if (verb == "shift") {
        model.pressRow(row, Qt::ShiftModifier);
    } else if (verb == "below") {
        model.pressBelowRows();
    } else if (verb == "key") {
        model.moveCurrentTo(row, Qt::NoModifier);
    } else if (verb == "shiftkey") {
        model.moveCurrentTo(row, Qt::ShiftModifier);
    } else if (verb == "all") {
        // The answer is checked against the mode, not passed on: in single mode selectAll has to
        // answer false, and the step then counts as taken.
        return model.selectAll() == (model.selectionMode() == RowModel::SelectionMode::Multiple);
    } else {
        return false;
    }
    return true;
}

} // namespace

// The rows and their selection without any widget: a core application runs these.
class RowModelTest : public QObject {
    Q_OBJECT
private slots:
    // ---- rows and lazy children ------------------------------------------------------------

    void childrenGoAfterTheExpandingRowInOrder() {
        RowModel model;
        fillLazily(model, 2);
        model.addExpandableRow("A");
        model.addRow("B");
        // B is selected at index 1. A's two children go in above it, so the index becomes 3
        // without a signal: the selected row is the same, just its number differs.
        model.setSelectedRowIndex(1);
        QSignalSpy changed(&model, &RowModel::selectionChanged);
        model.setRowExpanded(0, true);
        QCOMPARE(texts(model), (QStringList{"0A", "1A1", "1A2", "0B"}));
        QCOMPARE(model.selectedRowIndex(), 3); // the selection stays on its row
        QCOMPARE(changed.count(), 0);
        // Row 2 is A2, the last child. Its children have to land between it and B, one level
        // deeper.
        model.setRowExpanded(2, true);
        QCOMPARE(texts(model), (QStringList{"0A", "1A1", "1A2", "2A21", "2A22", "0B"}));
        QCOMPARE(model.lastRowIndex(), 5);
    }

    void nestedExpansionsKeepTheOrderOfAdding() {
        RowModel model;
        QList<int> indices;
        connect(&model, &RowModel::rowExpanded, &model, [&](int row) { indices << row; });
        // A1 and A12 are expanded as soon as they are added, so setRowExpanded runs again while A
        // is still being filled.
        fillLazily(model, 3, {"A1", "A12"});
        model.addExpandableRow("A");
        model.addRow("B");
        model.setRowExpanded(0, true);
        // A finished inner expansion has to hand the insertion place back to the outer one: after
        // A121 to A123 the next row is A13 at index 7, and A2 follows at 8, not right below A1.
        QCOMPARE(texts(model), (QStringList{"0A", "1A1", "2A11", "2A12", "3A121", "3A122", "3A123", "2A13",
                                            "1A2", "1A3", "0B"}));
        QCOMPARE(indices, (QList<int>{0, 1, 3}));
        QVERIFY(model.isRowExpanded(1));
        QVERIFY(!model.isRowExpanded(2));
    }

    // Random expansions, collapses and selections against a model of the tree that is shown.
    void randomExpansionsMatchTheTree() {
        RowModel model;
        connect(&model, &RowModel::rowExpanded, &model, [&model](int row) {
            const QString parent = model.cellText(row);
            for (int i = 1; i <= 3; ++i) {
                const int added = model.addRow(parent + QString::number(i));
                // Children can be expanded while the parent's name is shorter than 4 characters.
                // A123 still gets A1231 to A1233, but these stay leaves, so the tree has at most
                // five levels.
                model.setRowExpandable(added, parent.size() < 4);
            }
        });
        const QStringList roots{"A", "B", "C", "D"};
        for (const QString &root : roots) {
            model.addExpandableRow(root);
        }
        QSet<QString> expanded;
        // Writes the expected rows depth first from the expanded set alone, without asking the
        // model. A name has one character per level, so its length less one is the depth: "A12"
        // gives "2A12". The type is std::function because the lambda calls itself by name.
        std::function<void(const QString &, QStringList &)> flatten = [&](const QString &name,
                                                                          QStringList &out) {
            out << QString::number(name.size() - 1) + name;
            if (expanded.contains(name)) {
                for (int i = 1; i <= 3; ++i) {
                    flatten(name + QString::number(i), out);
                }
            }
        };
        // The fixed seed gives the same 400 steps on each run, so a failure can be repeated.
        QRandomGenerator random(20261231);
        QString selected;
        int most = 0;
        for (int step = 0; step < 400; ++step) {
            // The four roots are never removed, so the bound is at least 4 and never zero.
            const int row = int(random.bounded(model.rowCount()));
            const QString name = model.cellText(row);
            if (random.bounded(4) == 0) {
                model.setSelectedRowIndex(row);
                selected = name;
            } else if (model.rowExpandable(row)) {
                const bool expand = !model.isRowExpanded(row);
                model.setRowExpanded(row, expand);
                if (expand) {
                    expanded.insert(name);
                } else {
                    expanded.remove(name);
                    // A collapse also forgets what was open beneath: collapsing A drops A1 and
                    // A12, and expanding A again shows A1 closed. erase() answers the next
                    // iterator, so the loop steps on by itself only where nothing was erased.
                    for (auto it = expanded.begin(); it != expanded.end();) {
                        it = it->startsWith(name) ? expanded.erase(it) : std::next(it);
                    }
                    // A selection inside the collapsed part is lost, while one on the collapsed
                    // row itself stays.
                    if (selected.startsWith(name) && selected != name) {
                        selected.clear();
                    }
                }
            }
            QStringList want;
            for (const QString &root : roots) {
                flatten(root, want);
            }
            QCOMPARE(texts(model), want);
            // With nothing selected the index is -1, for which cellText gives an empty string,
            // equal to the cleared name.
            QCOMPARE(model.cellText(model.selectedRowIndex()), selected);
            most = std::max(most, model.rowCount());
        }
        // Guards against a walk that hardly opens anything: four roots plus three rows for each
        // open one pass 40 only with at least 13 open at once (4 + 13 * 3 = 43).
        QVERIFY2(most > 40, qPrintable(QString::number(most)));
    }

    void addRowAnswersTheNewIndex() {
        RowModel model;
        model.addExpandableRow("A");
        model.addRow("B");
        QList<int> answers;
        connect(&model, &RowModel::rowExpanded, &model, [&](int) {
            // Inside the slot addRow has to answer the child's place below A, 1 and then 2, not
            // the end of the list, so that the owner can tag the new row at once.
            answers << model.addRow(QStringList{"x", "y", "z"}) << model.addRow("w");
            model.setRowTag(answers.first(), 7);
        });
        model.setRowExpanded(0, true);
        QCOMPARE(answers, (QList<int>{1, 2}));
        QCOMPARE(model.rowTag(1).toInt(), 7);
        QCOMPARE(model.cellText(1, 2), QString("z"));
        QCOMPARE(model.addRow("C"), 4); // after the expansion, rows go to the end again
        QCOMPARE(model.rowDepth(4), 0);
    }

    void collapsingRemovesTheDeeperRowsAndReexpandingBuildsAnew() {
        RowModel model;
        fillLazily(model, 2, {"A1"});
        model.addExpandableRow("A");
        model.addExpandableRow("B");
        model.setRowExpanded(0, true);
        // Marks the A1 of the first expansion. If a collapse merely hid its rows, the tag would
        // still be there after the second expansion.
        model.setRowTag(1, "old");
        QSignalSpy collapsed(&model, &RowModel::rowCollapsed);
        model.setRowExpanded(0, false);
        // A1 was open too, yet the collapse gives a single signal, for the row it was asked for.
        QCOMPARE(collapsed.count(), 1);
        QCOMPARE(collapsed.first().first().toInt(), 0);
        QCOMPARE(texts(model), (QStringList{"0A", "0B"}));
        model.setRowExpanded(0, true);
        QCOMPARE(texts(model), (QStringList{"0A", "1A1", "2A11", "2A12", "1A2", "0B"}));
        QVERIFY(!model.rowTag(1).isValid());
        model.setRowExpanded(1, false); // a nested row collapses alone
        QCOMPARE(texts(model), (QStringList{"0A", "1A1", "1A2", "0B"}));
    }

    void expansionOnlyOfCollapsedExpandableRows() {
        RowModel model;
        model.addRow("plain");
        model.addExpandableRow("folder");
        QSignalSpy expanded(&model, &RowModel::rowExpanded);
        QSignalSpy collapsed(&model, &RowModel::rowCollapsed);
        // A row that cannot be expanded, one already collapsed and one out of range: all three
        // calls have to pass without a signal.
        model.setRowExpanded(0, true);
        model.setRowExpanded(1, false);
        model.setRowExpanded(7, true);
        QCOMPARE(expanded.count() + collapsed.count(), 0);
        QVERIFY(!model.isRowExpanded(0));
        model.setRowExpanded(1, true);
        model.setRowExpanded(1, true);
        QCOMPARE(expanded.count(), 1);
        QVERIFY(model.isRowExpanded(1)); // expanded even when the owner adds nothing
    }

    void expansionSurvivesTheOwnerClearingTheList() {
        RowModel model;
        model.addExpandableRow("A");
        model.addRow("B");
        // The slot empties the list, the expanding row included, while setRowExpanded is still
        // running. The insertion place has to go with the rows: "fresh" then comes in at depth 0,
        // not as a child of A, and "next" follows it at 1.
        connect(&model, &RowModel::rowExpanded, &model, [&](int) {
            model.addRow("child");
            model.removeAllRows();
            model.addRow("fresh");
        });
        model.setRowExpanded(0, true);
        QCOMPARE(texts(model), QStringList{"0fresh"});
        QCOMPARE(model.addRow("next"), 1);
    }

    void cellTextsAndTags() {
        RowModel model;
        const int row = model.addRow(QStringList{"Release 3"});
        // The row was added with one cell. Writing column 2 leaves column 1 with an empty text,
        // and the tag set on column 1 does not change that.
        model.setCellText(row, 2, "Available Offline");
        model.setCellTag(row, 1, true);
        QCOMPARE(model.cellText(row, 0), QString("Release 3"));
        QCOMPARE(model.cellText(row, 1), QString());
        QCOMPARE(model.cellText(row, 2), QString("Available Offline"));
        QCOMPARE(model.cellTag(row, 1).toBool(), true);
        QVERIFY(!model.cellTag(row, 2).isValid());
        QVERIFY(!model.rowTag(5).isValid());
        QCOMPARE(model.cellText(-1), QString());
    }

    // ---- selection and its reports ---------------------------------------------------------

    void settersRaiseTheirSignalsBeforeReturning() {
        RowModel model;
        model.addExpandableRow("A");
        model.addRow("B");
        // -2 means no signal seen, since -1 is a real answer: nothing selected. The slot reads the
        // index from the model, so the new selection has to be in place before the signal goes
        // out.
        int selectionSeen = -2;
        connect(&model, &RowModel::selectionChanged, &model,
                [&] { selectionSeen = model.selectedRowIndex(); });
        bool expandedSeen = false;
        connect(&model, &RowModel::rowExpanded, &model, [&](int) { expandedSeen = true; });

        // No event loop runs in this test, so a signal delivered later through the event queue
        // would miss these checks.
        model.setSelectedRowIndex(1);
        QCOMPARE(selectionSeen, 1);
        selectionSeen = -2;
        model.setSelectedRowIndex(1); // unchanged: no signal
        QCOMPARE(selectionSeen, -2);
        model.setRowExpanded(0, true);
        QVERIFY(expandedSeen);
        model.setSelectedRowIndex(-1);
        QCOMPARE(selectionSeen, -1);
        selectionSeen = -2;
        model.setSelectedRowIndex(-1);
        model.setSelectedRowIndex(99); // out of range clears, and nothing was selected
        QCOMPARE(selectionSeen, -2);
    }

    void selectionRulesOfRemoval_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("selectBefore");
        QTest::addColumn<int>("reports");
        // Before the action A is 0, A1 is 1, A2 is 2 and B is 3. A collapse gives no
        // selectionChanged even when it takes the selected row, while a removal that takes it
        // gives one. removeA takes A's children along, so B goes from 3 to 0.
        QTest::addColumn<int>("selectedAfter");
        // Rows: A (expanded: A1, A2), B.
        QTest::newRow("collapse takes the selected row") << "collapse" << 2 << 0 << -1;
        QTest::newRow("collapse moves the selected row up") << "collapse" << 3 << 0 << 1;
        QTest::newRow("collapse keeps the selected parent") << "collapse" << 0 << 0 << 0;
        QTest::newRow("remove all with a selection") << "removeAll" << 1 << 1 << -1;
        QTest::newRow("remove all without a selection") << "removeAll" << -1 << 0 << -1;
        QTest::newRow("remove the selected row") << "removeA" << 1 << 1 << -1;
        QTest::newRow("remove a row above the selection") << "removeA" << 3 << 0 << 0;
    }

    void selectionRulesOfRemoval() {
        QFETCH(QString, action);
        QFETCH(int, selectBefore);
        QFETCH(int, reports);
        QFETCH(int, selectedAfter);
        RowModel model;
        fillLazily(model, 2);
        model.addExpandableRow("A");
        model.addRow("B");
        model.setRowExpanded(0, true);
        model.setSelectedRowIndex(selectBefore);
        // Created after the setup, so the selection made there is not counted.
        QSignalSpy changed(&model, &RowModel::selectionChanged);
        if (action == "collapse") {
            model.setRowExpanded(0, false);
        } else if (action == "removeAll") {
            model.removeAllRows();
        } else {
            model.removeRow(0);
        }
        QCOMPARE(changed.count(), reports);
        QCOMPARE(model.selectedRowIndex(), selectedAfter);
    }

    void multipleSelectionByCode() {
        RowModel model;
        for (int i = 0; i < 6; ++i) {
            model.addRow(QString::number(i));
        }
        QSignalSpy changed(&model, &RowModel::selectionChanged);
        // The count runs as follows: rows 3 and 1 make two signals, the switch to Multiple none,
        // rows 4 and 2 two more, and the repeated 2 none, so four in all.
        model.setRowSelected(3, true);
        model.setRowSelected(1, true); // single mode: replaces
        QCOMPARE(model.selectedRows(), QList<int>{1});
        model.setSelectionMode(RowModel::SelectionMode::Multiple);
        model.setRowSelected(4, true);
        model.setRowSelected(2, true);
        model.setRowSelected(2, true);
        QCOMPARE(model.selectedRows(), (QList<int>{1, 2, 4}));
        QCOMPARE(model.selectedRowIndex(), 1);
        QCOMPARE(model.selectedRowCount(), 3);
        QCOMPARE(changed.count(), 4);
        model.setRowSelected(1, false);
        // With several rows selected the index is the lowest one: 4 was selected before 2, yet 2
        // is answered.
        QCOMPARE(model.selectedRowIndex(), 2);
        // Going back to Single keeps row 2 and drops 4. That is the sixth signal, after the fifth
        // for deselecting row 1.
        model.setSelectionMode(RowModel::SelectionMode::Single);
        QCOMPARE(model.selectedRows(), QList<int>{2});
        QCOMPARE(changed.count(), 6);
    }

    // What presses and keys do, on six flat rows. Steps: "press N", "ctrl N", "shift N" (a press
    // with that modifier), "below" (a press below the last row), "key N" and "shiftkey N" (a key
    // move to row N), "all" (Ctrl+A).
    void userRulesOfTheSelection_data() {
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<bool>("clearable");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<int>>("selected");
        // Counts the selectionChanged signals over all steps of a row, not just the last; the
        // selection and the current row are compared once, after the last step.
        QTest::addColumn<int>("reports");
        QTest::addColumn<int>("current");
        const QList<int> none;
        QTest::newRow("single: a press selects alone")
            << false << true << QStringList{"press 2", "press 4"} << QList<int>{4} << 2 << 4;
        QTest::newRow("single: the same press twice")
            << false << true << QStringList{"press 2", "press 2"} << QList<int>{2} << 1 << 2;
        QTest::newRow("single: ctrl on the selected row empties")
            << false << true << QStringList{"press 2", "ctrl 2"} << none << 2 << -1;
        QTest::newRow("single, kept: ctrl on the selected row")
            << false << false << QStringList{"press 2", "ctrl 2"} << QList<int>{2} << 1 << 2;
        QTest::newRow("single: shift and ctrl select alone")
            << false << true << QStringList{"press 1", "shift 4", "ctrl 2"} << QList<int>{2} << 3 << 2;
        // Row 1 is pressed last, but that press takes it out of the selection, so the current row
        // is 3, the one still selected.
        QTest::newRow("multiple: ctrl toggles")
            << true << true << QStringList{"press 1", "ctrl 3", "ctrl 1"} << QList<int>{3} << 3 << 3;
        // The ctrl press moves the anchor to 3, and the range from there replaces the selection:
        // row 1 drops out.
        QTest::newRow("multiple: shift ranges from the last press")
            << true << true << QStringList{"press 1", "ctrl 3", "shift 5"} << QList<int>{3, 4, 5} << 3 << 5;
        QTest::newRow("below empties")
            << true << true << QStringList{"press 1", "ctrl 3", "below"} << none << 3 << -1;
        QTest::newRow("kept: below") << false << false << QStringList{"press 2", "below"} << QList<int>{2}
                                     << 1 << 2;
        QTest::newRow("below, nothing selected") << false << true << QStringList{"below"} << none << 0 << -1;
        QTest::newRow("keys: a move is clamped to the rows")
            << false << true << QStringList{"key 9"} << QList<int>{5} << 1 << 5;
        // The anchor stays at 4 across both shift moves, so the ranges are 4 to 2 and then 4 to 1.
        // The current row is the moving end.
        QTest::newRow("keys: shift extends from the anchor")
            << true << true << QStringList{"key 4", "shiftkey 2", "shiftkey 1"} << QList<int>{1, 2, 3, 4} << 3
            << 1;
        QTest::newRow("keys: shift in single mode moves")
            << false << true << QStringList{"key 2", "shiftkey 4"} << QList<int>{4} << 2 << 4;
        QTest::newRow("keys: a plain move after a range")
            << true << true << QStringList{"press 1", "shift 3", "key 0"} << QList<int>{0} << 3 << 0;
        // Selecting all rows counts as one change and leaves the current row at 2, where the press
        // put it.
        QTest::newRow("all: multiple")
            << true << true << QStringList{"press 2", "all"} << QList<int>{0, 1, 2, 3, 4, 5} << 2 << 2;
        QTest::newRow("all: single does nothing")
            << false << true << QStringList{"press 2", "all"} << QList<int>{2} << 1 << 2;
    }
    void userRulesOfTheSelection() {
        QFETCH(bool, multiple);
        QFETCH(bool, clearable);
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, selected);
        QFETCH(int, reports);
        QFETCH(int, current);
        RowModel model;
        fillForSelection(model, multiple, clearable);
        QSignalSpy changed(&model, &RowModel::selectionChanged);
        // An unknown step fails with its own text, so a typo in the table cannot pass as a step
        // without effect.
        for (const QString &step : steps) {
            QVERIFY2(takeStep(model, step), qPrintable(step));
        }
        QCOMPARE(model.selectedRows(), selected);
        QCOMPARE(changed.count(), reports);
        QCOMPARE(model.currentRow(), current);
    }

    // A press that finds its row selected alone is reported as a press of its own, never as a
    // change. Steps as above.
    void aPressOnTheSelectedRowIsReported_data() {
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<bool>("clearable");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<int>>("pressed"); // the rows reported, in order
        QTest::addColumn<int>("reports");        // selection changes
        QTest::newRow("single: the selected row pressed")
            << false << true << QStringList{"press 2", "press 2", "press 2"} << QList<int>{2, 2} << 1;
        QTest::newRow("single: another row pressed")
            << false << true << QStringList{"press 2", "press 4"} << QList<int>{} << 2;
        QTest::newRow("single: the row selected by a key, then pressed")
            << false << true << QStringList{"key 3", "press 3"} << QList<int>{3} << 1;
        QTest::newRow("single: a key to the selected row")
            << false << true << QStringList{"press 3", "key 3"} << QList<int>{} << 1;
        QTest::newRow("single: ctrl on the selected row empties")
            << false << true << QStringList{"press 2", "ctrl 2"} << QList<int>{} << 2;
        // As the selection may not be emptied, ctrl cannot take the row out and the press is
        // reported like a plain one. Where clearing is allowed, as in the case before, it is a
        // change instead.
        QTest::newRow("single, kept: ctrl on the selected row")
            << false << false << QStringList{"press 2", "ctrl 2"} << QList<int>{2} << 1;
        QTest::newRow("single: shift on the selected row")
            << false << true << QStringList{"press 2", "shift 2"} << QList<int>{2} << 1;
        // Row 3 is selected, but not alone: the press narrows {1, 3} to {3}, which is a change and
        // no report. The next case presses it once more and gets the report.
        QTest::newRow("multiple: one of two selected rows pressed selects it alone")
            << true << true << QStringList{"press 1", "ctrl 3", "press 3"} << QList<int>{} << 3;
        QTest::newRow("multiple: the row selected alone pressed")
            << true << true << QStringList{"press 1", "ctrl 3", "press 3", "press 3"} << QList<int>{3} << 3;
        // In multiple mode shift selects a range, here from 3 to 3. The selection stays as it was,
        // and unlike in single mode no press is reported.
        QTest::newRow("multiple: shift on the row selected alone")
            << true << true << QStringList{"press 3", "shift 3"} << QList<int>{} << 1;
        QTest::newRow("multiple: ctrl on the row selected alone")
            << true << true << QStringList{"press 3", "ctrl 3"} << QList<int>{} << 2;
    }
    void aPressOnTheSelectedRowIsReported() {
        QFETCH(bool, multiple);
        QFETCH(bool, clearable);
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, pressed);
        QFETCH(int, reports);
        RowModel model;
        fillForSelection(model, multiple, clearable);
        QSignalSpy changed(&model, &RowModel::selectionChanged);
        QList<int> reported;
        connect(&model, &RowModel::selectedRowPressed, this, [&](int row) {
            QCOMPARE(model.selectedRows(), QList<int>{row}); // reported with the selection in place
            reported << row;
        });
        for (const QString &step : steps) {
            QVERIFY2(takeStep(model, step), qPrintable(step));
        }
        QCOMPARE(reported, pressed);
        QCOMPARE(changed.count(), reports);
    }

    void parentsOfRows() {
        RowModel model;
        fillLazily(model, 2, {"A1"});
        model.addExpandableRow("A");
        model.addRow("B");
        model.setRowExpanded(0, true);
        QCOMPARE(texts(model), (QStringList{"0A", "1A1", "2A11", "2A12", "1A2", "0B"}));
        QList<int> parents;
        // Goes one past each end, as rows outside the list have to answer -1 just like top-level
        // rows. Row 4, A2, comes right after the deeper rows 2 and 3, yet its parent is 0: the
        // nearest row above with a smaller depth counts, not the row just above.
        for (int row = -1; row <= model.rowCount(); ++row) {
            parents << model.parentRow(row);
        }
        QCOMPARE(parents, (QList<int>{-1, -1, 0, 1, 1, 0, -1, -1}));
    }
};

CVX_TEST_MAIN_CORE(RowModelTest)
#include "tst_rowmodel.moc"
