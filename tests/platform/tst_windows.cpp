#include "common/testmain.h"

#include "platform/edgelocks.h"
#include "platform/toolwindow.h"
#include "platform/windowregistry.h"

#include <QCloseEvent>

using namespace platform;

namespace {
class RefusingWindow : public QWidget {
protected:
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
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
        window.hide();
        QVERIFY(registry.isOpen(&window));
    }

    void edgeLocks_data() {
        QTest::addColumn<int>("locks");
        QTest::addColumn<QRect>("expected");
        // Design: 100x100 container, control at (10, 20) 30x40; container grows by 50x60.
        QTest::newRow("left top") << int(lockLeftTop()) << QRect(10, 20, 30, 40);
        QTest::newRow("none") << 0 << QRect(10, 20, 30, 40);
        QTest::newRow("right") << int(EdgeLock::Right | EdgeLock::Top) << QRect(60, 20, 30, 40);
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
        container.show();
        QTRY_COMPARE(child->geometry(), expected);
    }

    void shrinkingNeverGivesNegativeSizes() {
        QCOMPARE(
            EdgeLockLayout::lockedGeometry(QRect(0, 0, 30, 30), lockAll(), QSize(100, 100), QSize(10, 10)),
            QRect(0, 0, 0, 0));
    }

    void toolWindowFlag() {
        QWidget w;
        makeToolWindow(&w);
        QVERIFY(w.windowFlags().testFlag(Qt::Tool));
    }
};

CVX_TEST_MAIN(WindowsTest)
#include "tst_windows.moc"
