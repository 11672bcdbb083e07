/*
 * Drives real widgets through show, hide, close and destruction and checks what WindowRegistry
 * counts as open, then covers edge-locked layout, errors thrown in event handlers and the tool
 * window flag. The registry is a process-wide singleton, so counts are compared with a starting
 * value. Two helpers play difficult partners: one is a window that ignores its close event, the
 * other an event filter that passes, refuses or accepts it.
 */
#include "common/testmain.h"

#include "platform/edgelocks.h"
#include "platform/guardedapplication.h"
#include "platform/toolwindow.h"
#include "platform/windowregistry.h"

#include <QCloseEvent>
#include <QScopeGuard>
#include <QTimer>

using namespace platform;

namespace {
// QWidget::close() returns false and leaves the window visible when the close event comes back
// ignored.
class RefusingWindow : public QWidget {
protected:
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

// Another event filter on a window: counts the Close events it sees and answers them its way.
class CloseWatcher : public QObject {
public:
    enum Answer { Pass, Refuse, Accept };
    explicit CloseWatcher(Answer answer) : mAnswer(answer) {}
    int seen = 0;

protected:
    // Returning true ends delivery: Qt asks the filter installed last first, so those installed
    // earlier and the window's own closeEvent no longer get the event. The accepted flag is then
    // the answer QWidget::close() goes by.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Close) {
            return QObject::eventFilter(watched, event);
        }
        ++seen;
        if (mAnswer == Pass) {
            return false;
        }
        event->setAccepted(mAnswer == Accept);
        return true;
    }

private:
    Answer mAnswer;
};
} // namespace

class WindowsTest : public QObject {
    Q_OBJECT
private slots:
    void hiddenWindowsCountUntilClosed() {
        auto &registry = WindowRegistry::instance();
        const int before = registry.openWindowCount();
        auto hidden = std::make_unique<QWidget>();
        registry.track(hidden.get());
        QCOMPARE(registry.openWindowCount(), before + 1);

        QWidget shown;
        registry.track(&shown);
        shown.show();
        QCOMPARE(registry.openWindowCount(), before + 2);
        shown.hide();
        QCOMPARE(registry.openWindowCount(), before + 2);
        shown.show();
        shown.close();
        QCOMPARE(registry.openWindowCount(), before + 1);
        QVERIFY(!registry.isOpen(&shown));
        shown.show();
        QVERIFY(registry.isOpen(&shown));
        shown.close();

        // This window was neither shown nor closed, so its destruction alone must take it off the
        // count.
        hidden.reset();
        QCOMPARE(registry.openWindowCount(), before);
    }

    void refusedCloseKeepsTheWindowOpen() {
        auto &registry = WindowRegistry::instance();
        RefusingWindow window;
        registry.track(&window);
        window.show();
        QVERIFY(!window.close());
        QVERIFY(registry.isOpen(&window));
        QCoreApplication::processEvents();
        // A refused close must not leave a mark that makes this later hide count as the close.
        window.hide();
        QVERIFY(registry.isOpen(&window));
    }

    void closeEventsReachEveryFilter_data() {
        QTest::addColumn<bool>("filterFirst"); // installed before the window is tracked
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("closes");
        // Two orders, two visibilities and three answers make 12 rows; only the refusing ones
        // expect the window to stay open.
        for (const bool first : {true, false}) {
            for (const bool shown : {true, false}) {
                const char *order = first ? "filter first" : "registry first";
                const char *state = shown ? "shown" : "hidden";
                QTest::addRow("%s, %s, passes", order, state)
                    << first << int(CloseWatcher::Pass) << shown << true;
                QTest::addRow("%s, %s, refuses", order, state)
                    << first << int(CloseWatcher::Refuse) << shown << false;
                QTest::addRow("%s, %s, accepts", order, state)
                    << first << int(CloseWatcher::Accept) << shown << true;
            }
        }
    }
    void closeEventsReachEveryFilter() {
        QFETCH(bool, filterFirst);
        QFETCH(int, answer);
        QFETCH(bool, shown);
        QFETCH(bool, closes);
        auto &registry = WindowRegistry::instance();
        QWidget window;
        CloseWatcher watcher{CloseWatcher::Answer(answer)};
        if (filterFirst) {
            window.installEventFilter(&watcher);
            registry.track(&window);
        } else {
            registry.track(&window);
            window.installEventFilter(&watcher);
        }
        if (shown) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        QCOMPARE(window.close(), closes);
        // Exactly one in either order: 0 would mean the registry kept the event from the watcher,
        // 2 that the window got it again.
        QCOMPARE(watcher.seen, 1);
        QCOMPARE(registry.isOpen(&window), !closes);
    }

    void edgeLocks_data() {
        QTest::addColumn<int>("locks");
        QTest::addColumn<QRect>("expected");
        // Design: 100x100 container, control at (10, 20) 30x40; container grows by 50x60.
        QTest::newRow("left top") << int(lockLeftTop()) << QRect(10, 20, 30, 40);
        QTest::newRow("none") << 0 << QRect(10, 20, 30, 40);
        // Right without Left moves the control: x is 10 + 50 = 60 and the width stays 30.
        QTest::newRow("right") << int(EdgeLock::Right | EdgeLock::Top) << QRect(60, 20, 30, 40);
        // Both sides locked stretch it instead: the width is 30 + 50 = 80.
        QTest::newRow("left right") << int(EdgeLock::Left | EdgeLock::Right) << QRect(10, 20, 80, 40);
        QTest::newRow("bottom") << int(EdgeLock::Left | EdgeLock::Bottom) << QRect(10, 80, 30, 40);
        QTest::newRow("all") << int(lockAll()) << QRect(10, 20, 80, 100);
    }
    void edgeLocks() {
        QFETCH(int, locks);
        QFETCH(QRect, expected);
        QWidget container;
        container.resize(100, 100);
        EdgeLockLayout layout(&container, QSize(100, 100));
        auto *child = new QWidget(&container);
        layout.place(child, QRect(10, 20, 30, 40), EdgeLocks(locks));
        QCOMPARE(child->geometry(), QRect(10, 20, 30, 40));
        container.resize(150, 160);
        // Qt holds back the resize event of a hidden widget until it is shown, so the layout may
        // learn of the new size only here.
        container.show();
        QTRY_COMPARE(child->geometry(), expected);
    }

    void shrinkingNeverGivesNegativeSizes() {
        // The container shrinks by 90 each way, and 30 - 90 = -60 is cut off at 0.
        QCOMPARE(
            EdgeLockLayout::lockedGeometry(QRect(0, 0, 30, 30), lockAll(), QSize(100, 100), QSize(10, 10)),
            QRect(0, 0, 0, 0));
    }

    // What an event handler throws reaches the unhandled-error report, and the loop runs on.
    void eventHandlerErrorIsReportedAndTheLoopRunsOn() {
        QList<RuntimeException> reports;
        setUnhandledErrorHandler([&](const RuntimeException &e) { reports << e; });
        // The handler refers to the local list, and a failing check returns early, so the reset
        // must run on every way out.
        const auto restore = qScopeGuard([] { setUnhandledErrorHandler(nullptr); });
        QTimer::singleShot(0, [] { throw DatabaseException(QStringLiteral("from a timer")); });
        QTRY_COMPARE(reports.size(), 1);
        QCOMPARE(reports[0].message(), QStringLiteral("from a timer"));
        QCOMPARE(reports[0].kind(), QStringLiteral("DatabaseException"));
        bool ranAfter = false;
        QTimer::singleShot(0, [&] { ranAfter = true; });
        QTRY_VERIFY(ranAfter);
    }

    void toolWindowFlag() {
        QWidget w;
        makeToolWindow(&w);
        QVERIFY(w.windowFlags().testFlag(Qt::Tool));
    }
};

// A plain QApplication does not catch what an event handler throws, so the timer test needs
// GuardedApplication.
CVX_TEST_MAIN_WITH_APP(platform::GuardedApplication, WindowsTest)
#include "tst_windows.moc"
