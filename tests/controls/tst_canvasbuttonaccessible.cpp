/*
 * Checks two custom-drawn buttons through Qt's accessibility interface, the way assistive software
 * uses them. Each case builds a window with one button through make(), asks Qt for its accessible
 * interface, then reads the name or triggers the press action. A press is queued and not raised
 * inside the call, so the cases deliver posted events themselves and count the signals before and
 * after.
 */
#include "common/testmain.h"

#include "controls/morvantabadge.h"
#include "controls/morvantamaterialiconsbutton.h"

#include <QAccessible>
#include <QPointer>
#include <QSignalSpy>

#include <memory>

// What a screen reader reads of the custom-drawn buttons, and what its press does.
class CanvasButtonAccessibleTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window;

    // Replaces the window of an earlier call, which deletes the button in it. The new button
    // belongs to the window, and a kind other than "badge" gives the icon button. Returns nullptr
    // when the window does not get onto the screen, so callers check the result.
    QWidget *make(const QString &kind) {
        window = std::make_unique<QWidget>();
        window->resize(300, 100);
        QWidget *made = nullptr;
        if (kind == QLatin1String("badge")) {
            auto *badge = new controls::MorvantaBadge(window.get());
            badge->setBackgroundColor(QColor(0x00, 0xB8, 0x80));
            badge->setTextColor(QColor(Qt::white));
            badge->setText(QStringLiteral("Continue"));
            made = badge;
        } else {
            made = new controls::MorvantaMaterialIconsButton(window.get());
        }
        made->setGeometry(20, 20, 154, 32);
        window->show();
        return QTest::qWaitForWindowExposed(window.get()) ? made : nullptr;
    }

private slots:
    void cleanup() { window.reset(); }

    void namedAndPressedAsAButton_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("accessibleName");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("presses");
        QTest::newRow("badge: its text") << "badge" << QString() << true << "Continue" << 1;
        QTest::newRow("badge: a name set wins") << "badge"
                                                << "Go on" << true << "Go on" << 1;
        QTest::newRow("disabled badge: named, not pressed")
            << "badge" << QString() << false << "Continue" << 0;
        QTest::newRow("icon button: the name set") << "icon"
                                                   << "Settings" << true << "Settings" << 1;
        // Without text or a set name there is nothing to read out, and the name stays empty, yet
        // the press still works.
        QTest::newRow("icon button without a name") << "icon" << QString() << true << QString() << 1;
        QTest::newRow("disabled icon button") << "icon"
                                              << "Print" << false << "Print" << 0;
    }

    void namedAndPressedAsAButton() {
        QFETCH(QString, kind);
        QFETCH(QString, accessibleName);
        QFETCH(bool, enabled);
        QFETCH(QString, name);
        QFETCH(int, presses);
        QWidget *button = make(kind);
        QVERIFY(button);
        // A null string in a row means that no name is set at all, so the button's own way of
        // naming itself is tested.
        if (!accessibleName.isNull()) {
            button->setAccessibleName(accessibleName);
        }
        button->setEnabled(enabled);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Button);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        QCOMPARE(bool(accessible->state().disabled), !enabled);
        QAccessibleActionInterface *actions = accessible->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // The spy uses the signal's text form because the button is held as a plain QWidget; both
        // classes must therefore keep a signal spelled exactly Pressed().
        QSignalSpy pressed(button, SIGNAL(Pressed()));
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(pressed.count(), 0); // the call returns first; the press comes from the event loop
        // Delivers just the calls queued for this button, so the count is final at once and needs
        // no timed wait. A disabled button accepts the action but ends with 0.
        QCoreApplication::sendPostedEvents(button, QEvent::MetaCall);
        QCOMPARE(pressed.count(), presses);
    }

    // A press still queued when its button goes raises nothing.
    void aButtonGoneBeforeItsPress_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("badge") << "badge";
        QTest::newRow("icon button") << "icon";
    }
    void aButtonGoneBeforeItsPress() {
        QFETCH(QString, kind);
        QPointer<QWidget> button = make(kind);
        QVERIFY(button);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        QVERIFY(accessible && accessible->actionInterface());
        QSignalSpy pressed(button, SIGNAL(Pressed()));
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // Deleting the button also takes it out of its window, so cleanup() does not delete it
        // again. Qt drops the events still posted to it, and sending what remains must not raise a
        // press.
        delete button;
        QCoreApplication::sendPostedEvents();
        QCOMPARE(pressed.count(), 0);
    }

    // The badge is read by the text it shows now.
    void aBadgesNewTextIsItsNewName() {
        // The cast holds because make() gives a MorvantaBadge for this kind. One interface is
        // asked twice, so the name has to be read from the badge at each request and not kept from
        // when the interface was made.
        auto *badge = static_cast<controls::MorvantaBadge *>(make(QStringLiteral("badge")));
        QVERIFY(badge);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(badge);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Continue"));
        badge->setText(QStringLiteral("Download"));
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Download"));
    }
};

CVX_TEST_MAIN(CanvasButtonAccessibleTest)
#include "tst_canvasbuttonaccessible.moc"
