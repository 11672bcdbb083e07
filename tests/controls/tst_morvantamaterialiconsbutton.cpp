#include "common/pointer.h"
#include "common/testmain.h"
#include "controls/rasteriserkill.h"

#include "controls/icons/morvantamaterialicons.h"
#include "controls/icons/morvantasvg.h"
#include "controls/morvantacolors.h"
#include "controls/morvantamaterialiconsbutton.h"
#include "platform/clock.h"

#include <QDialog>
#include <QEnterEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <csignal>
#include <sys/types.h>

#include <memory>

using MI = controls::MorvantaMaterialIcons;

namespace {

// A 24 x 24 icon that covers its whole box, so the cut-out is a plain square.
const char kTable[] = "{\"action\":{\"square\":{\"materialicons\":{\"24px\":"
                      "\"<svg xmlns=\\\"http://www.w3.org/2000/svg\\\" viewBox=\\\"0 0 24 24\\\">"
                      "<rect width=\\\"24\\\" height=\\\"24\\\"/></svg>\"}}}}";

const QColor kAccent(0x2596BE);

// The control alone on a transparent ground, at one pixel a point.
QImage picture(QWidget *w) {
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The rasteriser's page, in its hidden window.
QWebEnginePage *rasteriserPage() {
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->objectName() == QLatin1String("MorvantaSVGWindow")) {
            return window->findChild<QWebEngineView *>()->page();
        }
    }
    return nullptr;
}

// Keeps the rasteriser's page busy for longer than a rendering may wait.
void keepRasteriserBusy() {
    rasteriserPage()->runJavaScript(QStringLiteral(
        "(function () { const until = Date.now() + 4500; while (Date.now() < until) {} })();"));
}

} // namespace

using cvxtest::sendEnter;
using cvxtest::sendLeave;

class MorvantaMaterialIconsButtonTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    controls::MorvantaMaterialIconsButton *button = nullptr;

    void makeWindow(bool showIt = true) {
        window = std::make_unique<QWidget>();
        window->resize(200, 100);
        button = new controls::MorvantaMaterialIconsButton(window.get());
        button->setObjectName(QStringLiteral("buttonSettings"));
        button->setGeometry(20, 20, 24, 24);
        if (showIt) {
            showWindow();
        }
    }
    void showWindow() {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

private slots:
    void initTestCase() { MI::UseTable(kTable); }
    void init() {
        // Every case after the first icon one finds the rasteriser started, also when it runs alone.
        const QByteArray name = QTest::currentTestFunction();
        if (name != "newButtonDefaults" && name != "iconAppearsOnceTheRasteriserIsReady") {
            controls::MorvantaSVG::Initialize();
        }
    }
    void cleanup() { window.reset(); }

    void newButtonDefaults() {
        controls::MorvantaMaterialIconsButton fresh;
        QVERIFY(!fresh.BackgroundColor() && !fresh.BackgroundColorHover());
        QCOMPARE(fresh.BorderRadius(), 0);
        QCOMPARE(fresh.Padding(), 0);
        QVERIFY(!fresh.Default() && !fresh.Cancel());
        QVERIFY(!fresh.AllowFocusRing());
        QCOMPARE(fresh.IconCategory(), MI::IconCategories::Action);
        QCOMPARE(fresh.IconType(), MI::IconTypes::Filled);
        QCOMPARE(fresh.IconName(), QString());
        QVERIFY(!fresh.BackingButton());
    }

    // Runs first among the icon tests: the rasteriser is not ready before this.
    void iconAppearsOnceTheRasteriserIsReady() {
        QVERIFY(!controls::MorvantaSVG::IsInitialized());
        makeWindow();
        button->setBackgroundColor(kAccent);
        button->setPadding(8);
        button->setIconName(QStringLiteral("square"));
        // Not ready yet: the whole tile.
        QCOMPARE(picture(button).pixelColor(12, 12), kAccent);
        QTRY_VERIFY_WITH_TIMEOUT(controls::MorvantaSVG::IsInitialized(), 60000);
        // The 16 x 16 point icon at (4, 4) is cut out of the tile.
        QTRY_COMPARE_WITH_TIMEOUT(picture(button).pixelColor(12, 12).alpha(), 0, 15000);
        const QImage image = picture(button);
        QCOMPARE(image.pixelColor(5, 5).alpha(), 0);
        QCOMPARE(image.pixelColor(18, 18).alpha(), 0);
        QCOMPARE(image.pixelColor(2, 12), kAccent);
        QCOMPARE(image.pixelColor(21, 12), kAccent);
        QCOMPARE(image.pixelColor(12, 2), kAccent);
        QCOMPARE(image.pixelColor(12, 22), kAccent);
    }

    void iconFollowsPaddingAndSize() {
        QTRY_VERIFY_WITH_TIMEOUT(controls::MorvantaSVG::IsInitialized(), 60000);
        makeWindow();
        button->setIconName(QStringLiteral("square"));
        button->setPadding(16);
        QTRY_COMPARE(picture(button).pixelColor(12, 12).alpha(), 0);
        QCOMPARE(picture(button).pixelColor(6, 12), QColor(Qt::white)); // 8-point margins now
        button->resize(48, 48);
        // The icon is rendered again for the new size: 32 x 32 at (8, 8).
        QTRY_COMPARE(picture(button).pixelColor(38, 38).alpha(), 0);
        QCOMPARE(picture(button).pixelColor(5, 24), QColor(Qt::white));
    }

    void destroyedWhileItsRenderWaits_data() {
        QTest::addColumn<bool>("pageBusy");
        QTest::newRow("answering page") << false;
        QTest::newRow("busy page") << true;
    }
    void destroyedWhileItsRenderWaits() {
        QFETCH(bool, pageBusy);
        QTRY_VERIFY_WITH_TIMEOUT(controls::MorvantaSVG::IsAvailable(), 60000);
        makeWindow();
        if (pageBusy) {
            keepRasteriserBusy();
        }
        QPointer<controls::MorvantaMaterialIconsButton> watched = button;
        // A timer that runs inside the rendering's wait takes the window, and the button, away.
        QTimer::singleShot(0, this, [this] { window.reset(); });
        button->setIconName(QStringLiteral("square"));
        QVERIFY(!window && !watched);
        button = nullptr;
        if (pageBusy) {
            QTRY_VERIFY_WITH_TIMEOUT(
                !controls::MorvantaSVG::Render(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                                              "viewBox=\"0 0 1 1\"/>"),
                                               1, 1)
                     .isNull(),
                10000);
        }
    }

    void iconComesBackAfterTheRasteriserRestarts() {
        QTRY_VERIFY_WITH_TIMEOUT(controls::MorvantaSVG::IsAvailable(), 60000);
        makeWindow();
        button->setBackgroundColor(kAccent);
        button->setPadding(8);
        const qint64 pid = rasteriserPage()->renderProcessPid();
        QVERIFY(pid > 0);
        // The page's process is killed while the button's rendering waits for it.
        keepRasteriserBusy();
        const auto killer = cvxtest::killRasteriserOnceARenderingWaits(pid);
        QElapsedTimer waited;
        waited.start();
        button->setIconName(QStringLiteral("square"));
        QVERIFY2(waited.elapsed() < 1500, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(picture(button).pixelColor(12, 12), kAccent);
        QTRY_COMPARE_WITH_TIMEOUT(picture(button).pixelColor(12, 12).alpha(), 0, 20000);
        QCOMPARE(picture(button).pixelColor(2, 12), kAccent);
        QCOMPARE(picture(button).pixelColor(6, 6).alpha(), 0);
        // And one rendering asked for while the page restarts comes once it is back.
        const qint64 second = rasteriserPage()->renderProcessPid();
        ::kill(pid_t(second), SIGKILL);
        QTRY_VERIFY(!controls::MorvantaSVG::IsAvailable());
        button->setPadding(16);
        QCOMPARE(picture(button).pixelColor(6, 6).alpha(), 0); // the last picture stays meanwhile
        const auto cutAtNewPadding = [this] {
            const QImage image = picture(button);
            return image.pixelColor(6, 6) == kAccent && image.pixelColor(12, 12).alpha() == 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(cutAtNewPadding(), 20000);
    }

    void emptyNameDrawsTheWholeTile() {
        QTRY_VERIFY_WITH_TIMEOUT(controls::MorvantaSVG::IsInitialized(), 60000);
        makeWindow();
        button->setIconName(QStringLiteral("square"));
        QTRY_COMPARE(picture(button).pixelColor(12, 12).alpha(), 0);
        button->setIconName(QString()); // does nothing: the icon last rendered stays
        QCOMPARE(picture(button).pixelColor(12, 12).alpha(), 0);
        controls::MorvantaMaterialIconsButton unnamed(window.get());
        unnamed.setGeometry(60, 20, 24, 24);
        unnamed.show();
        QCOMPARE(picture(&unnamed).pixelColor(12, 12), QColor(Qt::white));
    }

    void tileColours_data() {
        QTest::addColumn<bool>("setBackground");
        QTest::addColumn<bool>("setHover");
        QTest::addColumn<bool>("hovering");
        QTest::addColumn<QColor>("expected");
        const QColor hover = controls::MorvantaColors::Lighten(kAccent, 25);
        QTest::newRow("no colours") << false << false << false << QColor(Qt::white);
        QTest::newRow("no colours, hovering") << false << false << true << QColor(Qt::white);
        QTest::newRow("background") << true << false << false << kAccent;
        QTest::newRow("background only, hovering") << true << false << true << kAccent;
        QTest::newRow("both, resting") << true << true << false << kAccent;
        QTest::newRow("both, hovering") << true << true << true << hover;
        QTest::newRow("hover only, hovering") << false << true << true << hover;
    }
    void tileColours() {
        QFETCH(bool, setBackground);
        QFETCH(bool, setHover);
        QFETCH(bool, hovering);
        QFETCH(QColor, expected);
        makeWindow();
        if (setBackground) {
            button->setBackgroundColor(kAccent);
        }
        if (setHover) {
            button->setBackgroundColorHover(controls::MorvantaColors::Lighten(kAccent, 25));
        }
        if (hovering) {
            sendEnter(button);
            QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        }
        QCOMPARE(picture(button).pixelColor(12, 12), expected);
    }

    void disabledButtonIgnoresEntering() {
        makeWindow();
        button->setBackgroundColor(kAccent);
        button->setBackgroundColorHover(QColor(Qt::red));
        button->setEnabled(false);
        sendEnter(button);
        QCOMPARE(picture(button).pixelColor(12, 12), kAccent);
        QVERIFY(button->cursor().shape() != Qt::PointingHandCursor);
    }

    void disablingWhileHoveredKeepsTheHoverUntilLeaving() {
        makeWindow();
        button->setBackgroundColor(kAccent);
        button->setBackgroundColorHover(QColor(Qt::red));
        sendEnter(button);
        button->setEnabled(false);
        QCOMPARE(picture(button).pixelColor(12, 12), QColor(Qt::red));
        sendLeave(button);
        QCOMPARE(picture(button).pixelColor(12, 12), kAccent);
        QCOMPARE(button->cursor().shape(), Qt::ArrowCursor);
    }

    void corners_data() {
        QTest::addColumn<int>("borderRadius");
        QTest::addColumn<bool>("cornerShows");
        QTest::newRow("square") << 0 << true;
        QTest::newRow("arc 8") << 8 << false;
    }
    void corners() {
        QFETCH(int, borderRadius);
        QFETCH(bool, cornerShows);
        makeWindow();
        button->setBackgroundColor(kAccent);
        button->setBorderRadius(borderRadius);
        const QImage image = picture(button);
        QCOMPARE(image.pixelColor(0, 0).alpha() == 255, cornerShows);
        QCOMPARE(image.pixelColor(23, 23).alpha() == 255, cornerShows);
        QCOMPARE(image.pixelColor(4, 0), kAccent); // past the radius of 4
    }

    void backingButtonIsMadeWhenOpening() {
        makeWindow(false);
        QPushButton *seenAtOpening = nullptr;
        connect(button, &controls::MorvantaMaterialIconsButton::Opening, this,
                [&] { seenAtOpening = button->BackingButton(); });
        showWindow();
        QPushButton *backing = button->BackingButton();
        QVERIFY(backing);
        QCOMPARE(seenAtOpening, backing);
        QCOMPARE(backing->text(), QStringLiteral("Backing Button for buttonSettings"));
        QCOMPARE(backing->geometry(), QRect(-10, -10, 10, 10));
        QCOMPARE(backing->parentWidget(), window.get());
        QVERIFY(backing->isVisible() && backing->isEnabled());
    }

    void keys_data() {
        QTest::addColumn<bool>("isDefault");
        QTest::addColumn<bool>("isCancel");
        QTest::addColumn<bool>("beforeOpening");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("presses");
        const int none = Qt::NoModifier;
        QTest::newRow("default, Return") << true << false << true << true << int(Qt::Key_Return) << none << 1;
        QTest::newRow("default set later, Return")
            << true << false << false << true << int(Qt::Key_Return) << none << 1;
        QTest::newRow("default, keypad Enter")
            << true << false << true << true << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
        QTest::newRow("default, Ctrl+Return")
            << true << false << true << true << int(Qt::Key_Return) << int(Qt::ControlModifier) << 0;
        QTest::newRow("default, Escape") << true << false << true << true << int(Qt::Key_Escape) << none << 0;
        QTest::newRow("cancel, Escape") << false << true << true << true << int(Qt::Key_Escape) << none << 1;
        QTest::newRow("cancel set later, Escape")
            << false << true << false << true << int(Qt::Key_Escape) << none << 1;
        QTest::newRow("cancel, Return") << false << true << true << true << int(Qt::Key_Return) << none << 0;
        QTest::newRow("no role, Return")
            << false << false << true << true << int(Qt::Key_Return) << none << 0;
        QTest::newRow("disabled default, Return")
            << true << false << true << false << int(Qt::Key_Return) << none << 1;
        QTest::newRow("disabled cancel, Escape")
            << false << true << true << false << int(Qt::Key_Escape) << none << 1;
    }
    void keys() {
        QFETCH(bool, isDefault);
        QFETCH(bool, isCancel);
        QFETCH(bool, beforeOpening);
        QFETCH(bool, enabled);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, presses);
        makeWindow(false);
        auto *field = new QLineEdit(window.get());
        field->setGeometry(60, 20, 100, 24);
        if (beforeOpening) {
            button->setDefault(isDefault);
            button->setCancel(isCancel);
        }
        showWindow();
        if (!beforeOpening) {
            button->setDefault(isDefault);
            button->setCancel(isCancel);
        }
        button->setEnabled(enabled);
        QSignalSpy pressed(button, &controls::MorvantaMaterialIconsButton::Pressed);
        // With the focus in a text field, as in a form.
        window->activateWindow();
        field->setFocus();
        QTest::keyClick(field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(pressed.count(), presses);
        // And with nothing focused.
        field->clearFocus();
        QTest::keyClick(window.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(pressed.count(), 2 * presses);
    }

    void returnInADialogPressesOnce() {
        QDialog dialog;
        dialog.resize(200, 100);
        auto *inDialog = new controls::MorvantaMaterialIconsButton(&dialog);
        inDialog->setGeometry(10, 10, 24, 24);
        inDialog->setDefault(true);
        QSignalSpy pressed(inDialog, &controls::MorvantaMaterialIconsButton::Pressed);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClick(&dialog, Qt::Key_Return);
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(accepted.count(), 0);
    }

    void gestures_data() {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<int>("presses");
        QTest::newRow("click") << "click" << 1;
        QTest::newRow("double click") << "double" << 1;
        QTest::newRow("held a second") << "hold" << 0;
        QTest::newRow("dragged") << "drag" << 0;
    }
    void gestures() {
        QFETCH(QString, gesture);
        QFETCH(int, presses);
        platform::ManualClock clock;
        makeWindow();
        QSignalSpy pressed(button, &controls::MorvantaMaterialIconsButton::Pressed);
        const QPoint c(12, 12);
        QTest::mousePress(button, Qt::LeftButton, {}, c);
        if (gesture == QLatin1String("hold")) {
            clock.advanceMilliseconds(1000);
            button->FirePendingLongPress();
        } else if (gesture == QLatin1String("drag")) {
            QTest::mouseMove(button, c + QPoint(11, 0));
        }
        clock.advanceMilliseconds(gesture == QLatin1String("hold") ? 0 : 80);
        QTest::mouseRelease(button, Qt::LeftButton, {},
                            gesture == QLatin1String("drag") ? c + QPoint(11, 0) : c);
        if (gesture == QLatin1String("double")) {
            clock.advanceMilliseconds(80);
            QTest::mouseDClick(button, Qt::LeftButton, {}, c);
            QTest::mouseRelease(button, Qt::LeftButton, {}, c);
        }
        QCOMPARE(pressed.count(), presses);
    }

    void closingTheWindowClosesTheBackingButton() {
        makeWindow();
        QSignalSpy closing(button, &controls::MorvantaMaterialIconsButton::Closing);
        QPointer<QPushButton> backing = button->BackingButton();
        window->close();
        QTRY_COMPARE(closing.count(), 1);
        QVERIFY(backing && !backing->isVisible());
        // Unhooked: pressing it no longer raises Pressed.
        QSignalSpy pressed(button, &controls::MorvantaMaterialIconsButton::Pressed);
        backing->click();
        QCOMPARE(pressed.count(), 0);
    }
};

CVX_TEST_MAIN(MorvantaMaterialIconsButtonTest)
#include "tst_morvantamaterialiconsbutton.moc"
