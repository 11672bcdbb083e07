#include "common/testmain.h"

#include "controls/morvantacontrolcanvas.h"
#include "platform/clock.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>

#include <memory>

namespace {

QString at(QPointF p) {
    return QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
}

// Records every gesture the canvas raises, in order, and answers Down and Up as told.
class RecordingCanvas : public controls::MorvantaControlCanvas {
public:
    QStringList log;
    bool claimDown = false;
    bool claimUp = false;

protected:
    void Event_Opening() override { log << QStringLiteral("opening"); }
    void Event_Paint(QPainter &) override { log << QStringLiteral("paint"); }
    void Event_PointerDoublePress(QPointF p) override { log << QStringLiteral("double") + at(p); }
    bool Event_PointerDown(QPointF p) override {
        log << QStringLiteral("down") + at(p);
        return claimDown;
    }
    bool Event_PointerDrag(QPointF p) override {
        log << QStringLiteral("drag") + at(p);
        return true;
    }
    void Event_PointerLongPress(QPointF p) override { log << QStringLiteral("long") + at(p); }
    void Event_PointerPress(QPointF p) override { log << QStringLiteral("press") + at(p); }
    bool Event_PointerUp(QPointF p) override {
        log << QStringLiteral("up") + at(p);
        return claimUp;
    }
    void Event_Resized() override { log << QStringLiteral("resized"); }
};

} // namespace

class MorvantaControlCanvasTest : public QObject {
    Q_OBJECT

    std::unique_ptr<platform::ManualClock> clock;
    std::unique_ptr<QWidget> window;
    RecordingCanvas *canvas = nullptr;

    void press(QPoint p) { QTest::mousePress(canvas, Qt::LeftButton, {}, p); }
    void release(QPoint p) { QTest::mouseRelease(canvas, Qt::LeftButton, {}, p); }
    void move(QPoint p) { QTest::mouseMove(canvas, p); }
    void waitMs(int ms) { clock->advanceMilliseconds(ms); }
    QStringList takeLog() { return std::exchange(canvas->log, {}); }

private slots:
    void init() {
        clock = std::make_unique<platform::ManualClock>();
        window = std::make_unique<QWidget>();
        window->resize(300, 200);
        canvas = new RecordingCanvas;
        canvas->setParent(window.get());
        canvas->setGeometry(20, 20, 200, 100);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY(canvas->log.contains(QStringLiteral("paint")));
        canvas->log.clear();
    }
    void cleanup() {
        window.reset();
        clock.reset();
    }

    void quickClickIsAPressAtTheRelease() {
        press({10, 10});
        QCOMPARE(canvas->PendingLongPressDelay(), 1000);
        waitMs(150);
        release({12, 14});
        QCOMPARE(takeLog(), (QStringList{"down(10,10)", "up(12,14)", "press(12,14)"}));
        QCOMPARE(canvas->PendingLongPressDelay(), -1);
    }

    void holdTime_data() {
        QTest::addColumn<int>("heldMs");
        QTest::addColumn<bool>("pressed");
        QTest::newRow("999 ms") << 999 << true;
        QTest::newRow("1000 ms") << 1000 << false;
        QTest::newRow("3 s") << 3000 << false;
    }
    void holdTime() {
        QFETCH(int, heldMs);
        QFETCH(bool, pressed);
        press({30, 40});
        waitMs(heldMs);
        release({30, 40});
        QStringList expected{"down(30,40)", "up(30,40)"};
        if (pressed) {
            expected << "press(30,40)";
        }
        QCOMPARE(takeLog(), expected);
    }

    void longPressFiresAtThePressPositionWhileHeld() {
        press({30, 40});
        QCOMPARE(canvas->PendingLongPressDelay(), 1000);
        waitMs(1000);
        canvas->FirePendingLongPress();
        QCOMPARE(takeLog(), (QStringList{"down(30,40)", "long(30,40)"}));
        release({35, 45});
        QCOMPARE(takeLog(), QStringList{"up(35,45)"});
    }

    void longPressTimerRunsOnItsOwn() {
        QElapsedTimer elapsed;
        elapsed.start();
        press({5, 6});
        QTRY_VERIFY_WITH_TIMEOUT(canvas->log.contains(QStringLiteral("long(5,6)")), 5000);
        QVERIFY(elapsed.elapsed() >= 999);
        QCOMPARE(canvas->PendingLongPressDelay(), -1);
    }

    void anyMovementCancelsTheLongPress() {
        press({50, 50});
        move({53, 54}); // 5 points: no drag
        QCOMPARE(canvas->PendingLongPressDelay(), -1);
        waitMs(200);
        release({53, 54});
        QCOMPARE(takeLog(), (QStringList{"down(50,50)", "up(53,54)", "press(53,54)"}));
    }

    void dragThreshold_data() {
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<bool>("drag");
        QTest::newRow("exactly 10 across") << QPoint(60, 50) << false;
        QTest::newRow("exactly 10 diagonal") << QPoint(56, 58) << false;
        QTest::newRow("10.63 diagonal") << QPoint(57, 58) << true;
        QTest::newRow("11 up") << QPoint(50, 39) << true;
    }
    void dragThreshold() {
        QFETCH(QPoint, to);
        QFETCH(bool, drag);
        press({50, 50});
        move(to);
        release(to);
        const QString pos = at(to);
        QStringList expected{"down(50,50)"};
        if (drag) {
            expected << "drag" + pos << "up" + pos;
        } else {
            expected << "up" + pos << "press" + pos;
        }
        QCOMPARE(takeLog(), expected);
    }

    void aDragStaysADragWhenThePointerComesBack() {
        press({50, 50});
        move({70, 50});
        move({52, 50});
        move({75, 50});
        release({50, 50});
        QCOMPARE(takeLog(), (QStringList{"down(50,50)", "drag(70,50)", "drag(75,50)", "up(50,50)"}));
    }

    void secondRelease_data() {
        QTest::addColumn<int>("secondReleaseMs"); // after the first press
        QTest::addColumn<bool>("doublePress");
        QTest::newRow("300 ms") << 300 << true;
        QTest::newRow("499 ms") << 499 << true;
        QTest::newRow("500 ms") << 500 << false;
    }
    void secondRelease() {
        QFETCH(int, secondReleaseMs);
        QFETCH(bool, doublePress);
        press({10, 10});
        waitMs(50);
        release({10, 10});
        waitMs(100);
        press({11, 11});
        waitMs(secondReleaseMs - 150);
        release({11, 11});
        const QString second = doublePress ? QStringLiteral("double(11,11)") : QStringLiteral("press(11,11)");
        QCOMPARE(takeLog(), (QStringList{"down(10,10)", "up(10,10)", "press(10,10)", "down(11,11)",
                                         "up(11,11)", second}));
    }

    void tripleClickIsPressDoubleDouble() {
        for (int i = 0; i < 3; ++i) {
            press({10, 10});
            waitMs(40);
            release({10, 10});
            waitMs(40);
        }
        const QStringList log = takeLog().filter(QRegularExpression("^(press|double)"));
        QCOMPARE(log, (QStringList{"press(10,10)", "double(10,10)", "double(10,10)"}));
    }

    void qtDoubleClickSequenceGivesPressThenDoublePress() {
        // What the window system delivers: press, release, double click (for the second press), release.
        QTest::mousePress(canvas, Qt::LeftButton, {}, {10, 10});
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, {10, 10});
        waitMs(120);
        QTest::mouseDClick(canvas, Qt::LeftButton, {}, {10, 10});
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, {10, 10});
        QCOMPARE(takeLog(), (QStringList{"down(10,10)", "up(10,10)", "press(10,10)", "down(10,10)",
                                         "up(10,10)", "double(10,10)"}));
    }

    void theFirstPressIsNeverADoublePress() {
        press({10, 10});
        release({10, 10});
        QCOMPARE(takeLog().last(), QStringLiteral("press(10,10)"));
    }

    void aDraggedSecondPressIsNoDoublePress() {
        press({10, 10});
        release({10, 10});
        waitMs(50);
        press({10, 10});
        move({40, 10});
        release({40, 10});
        QCOMPARE(takeLog(), (QStringList{"down(10,10)", "up(10,10)", "press(10,10)", "down(10,10)",
                                         "drag(40,10)", "up(40,10)"}));
    }

    void aClaimedPressTakesTheWholeGesture() {
        canvas->claimDown = true;
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(10, 10), canvas->mapToGlobal(QPointF(10, 10)),
                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &down);
        QVERIFY(!down.isAccepted());
        QCOMPARE(canvas->PendingLongPressDelay(), -1);
        // The window system still delivers the press's moves and release: they raise nothing.
        move({40, 10});
        waitMs(80);
        release({40, 10});
        QCOMPARE(takeLog(), QStringList{"down(10,10)"});

        canvas->claimDown = false;
        QMouseEvent tracked(QEvent::MouseButtonPress, QPointF(10, 10), canvas->mapToGlobal(QPointF(10, 10)),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &tracked);
        QVERIFY(tracked.isAccepted());
        release({10, 10});
        QCOMPARE(takeLog(), (QStringList{"down(10,10)", "up(10,10)", "press(10,10)"}));
    }

    void aClaimedPressEndsTheRecordOfTheOneBefore() {
        // Click, a claimed press, click: all within the double-press interval, yet the last
        // click pairs with no earlier press.
        press({10, 10});
        release({10, 10});
        waitMs(100);
        canvas->claimDown = true;
        press({10, 10});
        release({10, 10});
        canvas->claimDown = false;
        waitMs(100);
        press({10, 10});
        release({10, 10});
        QCOMPARE(takeLog(), (QStringList{"down(10,10)", "up(10,10)", "press(10,10)", "down(10,10)",
                                         "down(10,10)", "up(10,10)", "press(10,10)"}));
    }

    void claimedUpEndsTheRelease() {
        canvas->claimUp = true;
        press({10, 10});
        release({10, 10});
        press({10, 10});
        release({10, 10});
        QCOMPARE(takeLog(), (QStringList{"down(10,10)", "up(10,10)", "down(10,10)", "up(10,10)"}));
    }

    void resizedFollowsThePaintAtANewSize() {
        canvas->repaint();
        QCOMPARE(takeLog(), QStringList{"paint"});
        canvas->resize(240, 100);
        canvas->repaint();
        QCOMPARE(takeLog(), (QStringList{"paint", "resized"}));
        canvas->repaint();
        QCOMPARE(takeLog(), QStringList{"paint"});
    }

    void openingRunsOnceBeforeTheFirstPaint() {
        QWidget host;
        host.resize(100, 100);
        auto *fresh = new RecordingCanvas;
        fresh->setParent(&host);
        fresh->resize(50, 50);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QTRY_VERIFY(fresh->log.contains(QStringLiteral("paint")));
        QCOMPARE(fresh->log.first(), QStringLiteral("opening"));
        QVERIFY(!fresh->log.contains(QStringLiteral("resized")));
        host.hide();
        host.show();
        QCOMPARE(fresh->log.count(QStringLiteral("opening")), 1);
    }

    void aPlainCanvasRaisesSignals() {
        controls::MorvantaControlCanvas plain;
        plain.resize(50, 50);
        QSignalSpy opening(&plain, &controls::MorvantaControlCanvas::Opening);
        QSignalSpy down(&plain, &controls::MorvantaControlCanvas::PointerDown);
        QSignalSpy up(&plain, &controls::MorvantaControlCanvas::PointerUp);
        QSignalSpy pressed(&plain, &controls::MorvantaControlCanvas::PointerPress);
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        QCOMPARE(opening.count(), 1);
        QTest::mouseClick(&plain, Qt::LeftButton, {}, {7, 8});
        QCOMPARE(down.count(), 1);
        QCOMPARE(up.count(), 1);
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(pressed.first().first().toPointF(), QPointF(7, 8));
    }

    void colorizeKeepsTheShape() {
        QImage circle(40, 40, QImage::Format_ARGB32_Premultiplied);
        circle.fill(Qt::transparent);
        {
            QPainter g(&circle);
            g.setPen(Qt::NoPen);
            g.setBrush(Qt::white);
            g.drawEllipse(QRectF(0, 0, 40, 40));
        }
        circle.setDevicePixelRatio(2);
        const QImage red = controls::MorvantaControlCanvas::ColorizeImage(circle, QColor(0xDC3545));
        QCOMPARE(red.size(), circle.size());
        QCOMPARE(red.devicePixelRatio(), 2.0);
        QCOMPARE(red.pixelColor(20, 20), QColor(0xDC3545));
        QCOMPARE(red.pixelColor(1, 1).alpha(), 0);
        QCOMPARE(red.pixelColor(39, 0).alpha(), 0);
        QVERIFY(controls::MorvantaControlCanvas::ColorizeImage(QImage(), Qt::red).isNull());
    }

    void gradientRunsFromStartToEnd_data() {
        QTest::addColumn<bool>("vertical");
        QTest::newRow("horizontal") << false;
        QTest::newRow("vertical") << true;
    }
    void gradientRunsFromStartToEnd() {
        QFETCH(bool, vertical);
        QImage picture(100, 60, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        {
            QPainter g(&picture);
            controls::MorvantaControlCanvas::DrawGradient(g, picture.size(), QColor(0, 0, 0),
                                                          QColor(0, 0, 255), vertical);
        }
        const QPoint first(0, 0);
        const QPoint last = vertical ? QPoint(0, 59) : QPoint(99, 0);
        const QPoint across = vertical ? QPoint(99, 0) : QPoint(0, 59);
        QVERIFY(picture.pixelColor(first).blue() < 5);
        QVERIFY(picture.pixelColor(last).blue() > 250);
        // No change across the gradient's direction.
        QCOMPARE(picture.pixelColor(across), picture.pixelColor(first));
    }

    void bitmapForCachingMatchesTheWindow() {
        QVERIFY(controls::MorvantaControlCanvas::BitmapForCaching(10, 10, {}, nullptr).isNull());
        const QImage picture = controls::MorvantaControlCanvas::BitmapForCaching(24.9, 16.2, {}, canvas);
        const qreal scale = window->devicePixelRatioF();
        QCOMPARE(picture.devicePixelRatio(), scale);
        QCOMPARE(picture.size(), QSize(qRound(24 * scale), qRound(16 * scale)));
        QCOMPARE(picture.pixelColor(0, 0).alpha(), 0);
    }
};

CVX_TEST_MAIN(MorvantaControlCanvasTest)
#include "tst_morvantacontrolcanvas.moc"
