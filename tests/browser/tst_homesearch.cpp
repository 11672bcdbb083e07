/*
 * Sends key, focus and mouse events to a HomeSearch box and reads back its signals, its isChanged
 * flag, the focus and single pixels of its frame. Before each test, init shows a new box with the
 * focus in its inner field and then attaches a spy to each of its two signals; cleanup takes them
 * down again. Tests that first set a text reset the flag and the spy afterwards, so that only the
 * keys sent later count.
 */
#include "browser/homesearch.h"
#include "common/testmain.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>

using browser::HomeSearch;

namespace {

// Sends one half of a keystroke, press or release, with its auto-repeat mark, which the tests of
// Return need and QTest::keyClick does not offer. sendEvent delivers before it returns and does
// not take ownership, so the event can live on the stack.
void sendKey(QWidget *target, QEvent::Type type, Qt::Key key, const QString &text, bool autoRepeat) {
    QKeyEvent event(type, key, Qt::NoModifier, text, autoRepeat);
    QApplication::sendEvent(target, &event);
}

} // namespace

class TestHomeSearch : public QObject {
    Q_OBJECT

    std::unique_ptr<HomeSearch> box;
    std::unique_ptr<QSignalSpy> enter;
    std::unique_ptr<QSignalSpy> changed;

private slots:
    void init() {
        box = std::make_unique<HomeSearch>();
        box->resize(650, 60);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        box->fieldSearch()->setFocus();
        // The spies are attached last, so signals emitted while the box is shown and focused are
        // not counted.
        enter = std::make_unique<QSignalSpy>(box.get(), &HomeSearch::EnterPressed);
        changed = std::make_unique<QSignalSpy>(box.get(), &HomeSearch::TextChanged);
    }
    void cleanup() {
        // The spies go first, while the box they watch still exists.
        enter.reset();
        changed.reset();
        box.reset();
    }

    void typingALetter() {
        bool changedSeenInHandler = false;
        // Reads the flag from inside the handler: it has to be set before TextChanged is emitted,
        // not just by the time the key has been handled.
        connect(box.get(), &HomeSearch::TextChanged, this,
                [&](HomeSearch *sender) { changedSeenInHandler = sender->isChanged; });
        QTest::keyClick(box->fieldSearch(), Qt::Key_A, Qt::NoModifier);
        QCOMPARE(box->SearchText(), QStringLiteral("a"));
        QCOMPARE(changed->count(), 1);
        QVERIFY(changedSeenInHandler);
        QCOMPARE(enter->count(), 0);
    }

    void returnRaisesEnterOnceOnRelease_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("empty field, Return") << QString() << Qt::Key_Return;
        QTest::newRow("with text, Return") << QStringLiteral("grid") << Qt::Key_Return;
        QTest::newRow("keypad Enter") << QStringLiteral("grid") << Qt::Key_Enter;
    }
    void returnRaisesEnterOnceOnRelease() {
        QFETCH(QString, text);
        QFETCH(Qt::Key, key);
        box->setSearchText(text);
        box->isChanged = false;
        changed->clear();
        // The press alone must raise nothing; EnterPressed belongs to the release. Neither half
        // may count as an edit, so text, flag and TextChanged stay untouched.
        sendKey(box->fieldSearch(), QEvent::KeyPress, key, QStringLiteral("\r"), false);
        QCOMPARE(enter->count(), 0);
        sendKey(box->fieldSearch(), QEvent::KeyRelease, key, QStringLiteral("\r"), false);
        QCOMPARE(enter->count(), 1);
        QCOMPARE(box->SearchText(), text);
        QVERIFY(!box->isChanged);
        QCOMPARE(changed->count(), 0);
    }

    void heldReturnRaisesOneEnter() {
        box->isChanged = false;
        sendKey(box->fieldSearch(), QEvent::KeyPress, Qt::Key_Return, QStringLiteral("\r"), false);
        // A held key arrives as five pairs of release and press, all marked as auto-repeat.
        // Counting every release would give six signals; only the last one, without the mark, may
        // raise EnterPressed.
        for (int i = 0; i < 5; ++i) {
            sendKey(box->fieldSearch(), QEvent::KeyRelease, Qt::Key_Return, QStringLiteral("\r"), true);
            sendKey(box->fieldSearch(), QEvent::KeyPress, Qt::Key_Return, QStringLiteral("\r"), true);
        }
        QCOMPARE(enter->count(), 0);
        sendKey(box->fieldSearch(), QEvent::KeyRelease, Qt::Key_Return, QStringLiteral("\r"), false);
        QCOMPARE(enter->count(), 1);
        QVERIFY(!box->isChanged);
    }

    void otherKeysSetChanged_data() {
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("left arrow") << Qt::Key_Left;
        QTest::newRow("home") << Qt::Key_Home;
        QTest::newRow("shift") << Qt::Key_Shift;
    }
    // The flag does not mean that the text differs: keys that leave "abc" as it is set it too,
    // while TextChanged stays silent.
    void otherKeysSetChanged() {
        QFETCH(Qt::Key, key);
        box->setSearchText(QStringLiteral("abc"));
        box->isChanged = false;
        changed->clear();
        QTest::keyClick(box->fieldSearch(), key);
        QVERIFY(box->isChanged);
        QCOMPARE(changed->count(), 0);
        QCOMPARE(enter->count(), 0);
    }

    void searchTextIsUntrimmed() {
        box->setSearchText(QStringLiteral(" a, b ,"));
        QCOMPARE(box->SearchText(), QStringLiteral(" a, b ,"));
    }

    void focusingTheBoxFocusesTheFieldLater() {
        QWidget other;
        auto *elsewhere = new QLineEdit(&other);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        box->activateWindow();
        // init put the focus in the field, so it has to be taken away before the box can hand it
        // on.
        box->fieldSearch()->clearFocus();
        box->setFocus(Qt::OtherFocusReason);
        // Checked at once, before the event loop runs: focus given to the box moves on to the
        // field only later, which the next step awaits for up to 2000 ms.
        QVERIFY(!box->fieldSearch()->hasFocus());
        QTRY_VERIFY_WITH_TIMEOUT(
            box->fieldSearch()->hasFocus() || QApplication::focusWidget() == box->fieldSearch(), 2000);
        Q_UNUSED(elsewhere);
    }

    void aPressOnTheFrameFocusesTheFieldAtOnce() {
        box->activateWindow();
        // A widget has the focus only in an active window, so the check after the press would fail
        // without this wait.
        QVERIFY(QTest::qWaitForWindowActive(box.get()));
        box->fieldSearch()->clearFocus();
        // The point lies on the frame, outside the field. Here the focus must arrive during the
        // press itself, with no wait.
        QTest::mousePress(box.get(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        QVERIFY(box->fieldSearch()->hasFocus());
        QTest::mouseRelease(box.get(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    }

    void frameTurnsSquareOnceFullWidth() {
        // The outermost pixel tells the two shapes apart: nearly transparent when the corner is
        // rounded, fully opaque when it is square.
        const QColor frame = box->grab().toImage().pixelColor(0, 0);
        QVERIFY2(frame.alpha() < 128, "rounded corner leaves the corner pixel clear");
        box->setFullWidth(true);
        QVERIFY(box->isFullWidth());
        const QImage square = box->grab().toImage();
        const QColor corner = square.pixelColor(0, 0);
        QCOMPARE(corner.alpha(), 255);
        // Each channel may be off by 2, so red, for example, may lie between 30 and 34.
        QVERIFY(qAbs(corner.red() - 0x20) <= 2 && qAbs(corner.green() - 0x82) <= 2 &&
                qAbs(corner.blue() - 0xA4) <= 2);
        // The inner field keeps its rounded corner and is white inside.
        QVERIFY(square.pixelColor(10, 10) != QColor(Qt::white));
        QCOMPARE(square.pixelColor(30, 30), QColor(Qt::white));
        // The change must work both ways: leaving full width brings the rounded corner back.
        box->setFullWidth(false);
        QVERIFY(box->grab().toImage().pixelColor(0, 0).alpha() < 128);
    }
};

CVX_TEST_MAIN(TestHomeSearch)
#include "tst_homesearch.moc"
