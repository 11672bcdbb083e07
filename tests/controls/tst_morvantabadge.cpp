/*
 * Tests a badge that draws its own text and background and can act as a button, by sending it
 * events and inspecting what it paints. Each case starts with a fresh badge in a shown window, and
 * picture() paints it on the spot, so colours can be read at fixed pixels and the chosen font size
 * is up to date. Where the badge must repaint by itself, a counting event filter is used instead,
 * because taking a picture would cause a paint too. Mouse and hover cases count signals.
 */
#include "common/pointer.h"
#include "common/testmain.h"

#include "controls/morvantabadge.h"
#include "controls/morvantacolors.h"
#include "platform/darkmode.h"
#include "platform/unhandled.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWindow>

#include <memory>

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    // Returning false lets the event go on to the widget, so counting does not change how it
    // paints.
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

// QColor::rgb() drops the alpha, so only the colour is compared. Smoothed glyph edges are blends
// and do not match, which leaves the solid parts of the letters.
int countPixels(const QImage &image, const QColor &color) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            n += image.pixelColor(x, y).rgb() == color.rgb();
        }
    }
    return n;
}

} // namespace

using cvxtest::sendEnter;
using cvxtest::sendLeave;

class MorvantaBadgeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    // Owned by the window: it is valid from init() until cleanup() resets the window.
    controls::MorvantaBadge *badge = nullptr;

    QImage picture() { return badge->grab().toImage(); }

private slots:
    void init() {
        window = std::make_unique<QWidget>();
        window->resize(400, 200);
        badge = new controls::MorvantaBadge(window.get());
        // The pixels read below follow from this size: 154 / 2 = 77 is the middle of the width and
        // 32 / 2 = 16 the middle of the height.
        badge->setGeometry(50, 50, 154, 32);
        badge->setBackgroundColor(QColor(0xDDDDDD));
        badge->setTextColor(QColor(Qt::white));
        badge->setText(QStringLiteral("Continue"));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() {
        window.reset();
        // Handlers set by a case write to its local lists, so none may stay installed after the
        // case, even when it ended early on a failure.
        platform::setUnhandledErrorHandler(nullptr);
    }

    void newBadgeDefaults() {
        controls::MorvantaBadge fresh;
        QCOMPARE(fresh.Text(), QStringLiteral("Untitled"));
        QCOMPARE(fresh.BorderRadius(), 8);
        QCOMPARE(fresh.TextPadding(), 0);
        QCOMPARE(fresh.TextFont(), QString());
        // Neither colour has a default, and a badge painted without them reports an error, which
        // is why the other cases set both.
        QVERIFY(!fresh.BackgroundColor());
        QVERIFY(!fresh.TextColor());
        QVERIFY(!fresh.Bold() && !fresh.Italic() && !fresh.Underline() && !fresh.IsButton() &&
                !fresh.IsPill());
    }

    void enabledAndDisabledColours_data() {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("enabled") << true;
        QTest::newRow("disabled") << false;
    }
    void enabledAndDisabledColours() {
        QFETCH(bool, enabled);
        badge->setEnabled(enabled);
        const QImage image = picture();
        const QColor background =
            enabled ? QColor(0xDDDDDD) : controls::MorvantaColors::Darken(QColor(0xDDDDDD), 75);
        const QColor text =
            enabled ? QColor(Qt::white) : controls::MorvantaColors::Darken(QColor(Qt::white), 75);
        // Both points lie just inside an edge, away from the text, so they show plain background.
        QCOMPARE(image.pixelColor(77, 1).rgb(), background.rgb());
        QCOMPARE(image.pixelColor(2, 16).rgb(), background.rgb());
        QVERIFY(countPixels(image, text) > 20);
        if (!enabled) {
            // Fixed numbers beside the calculated ones, so a change in Darken itself is noticed.
            // Both colours lose the same amount per channel: 221 - 191 = 30 is 0x1E, and 255 - 191
            // = 64 is 0x40.
            QCOMPARE(background.rgb(), QColor(0x1E1E1E).rgb());
            QCOMPARE(text.rgb(), QColor(0x404040).rgb());
            QCOMPARE(countPixels(image, Qt::white), 0);
        }
    }

    void roundedCornersShowWhatIsBehind() {
        badge->setBorderRadius(12); // corner radius 6
        const QImage image = picture();
        // With radius 6 the centre of pixel (0, 0) is about 7.8 from the corner circle's centre,
        // so it lies outside, while that of (3, 3) is about 3.5 away and lies inside.
        QCOMPARE(image.pixelColor(0, 0), window->palette().color(QPalette::Window));
        QCOMPARE(image.pixelColor(3, 3).rgb(), QColor(0xDDDDDD).rgb());
        badge->setIsPill(true); // corner radius 16
        // The pill's radius is half the height, 16. The centre of pixel (3, 3) is now about 17.7
        // from the circle's centre, so the same pixel shows the window behind.
        QCOMPARE(picture().pixelColor(3, 3), window->palette().color(QPalette::Window));
    }

    void clickRaisesPressedOnce() {
        QSignalSpy pressed(badge, &controls::MorvantaBadge::Pressed);
        QTest::mouseClick(badge, Qt::LeftButton, {}, {20, 10});
        QCOMPARE(pressed.count(), 1);
    }

    // The point (300, 100) is far outside the 154x32 badge. Where the button is let go does not
    // matter; the release raises the signal.
    void releaseOutsideStillPresses() {
        QSignalSpy pressed(badge, &controls::MorvantaBadge::Pressed);
        QTest::mousePress(badge, Qt::LeftButton, {}, {20, 10});
        QTest::mouseMove(badge, {300, 100});
        QTest::mouseRelease(badge, Qt::LeftButton, {}, {300, 100});
        QCOMPARE(pressed.count(), 1);
    }

    // The enabled state counts at the release and not at the press. The full click afterwards
    // gives exactly one signal, so the interrupted press leaves nothing behind.
    void pressedOnlyWhenStillEnabledAtRelease() {
        QSignalSpy pressed(badge, &controls::MorvantaBadge::Pressed);
        QTest::mousePress(badge, Qt::LeftButton, {}, {20, 10});
        badge->setEnabled(false);
        QTest::mouseRelease(badge, Qt::LeftButton, {}, {20, 10});
        QCOMPARE(pressed.count(), 0);
        badge->setEnabled(true);
        QTest::mouseClick(badge, Qt::LeftButton, {}, {20, 10});
        QCOMPARE(pressed.count(), 1);
    }

    void disabledBadgeRaisesNothing() {
        QSignalSpy pressed(badge, &controls::MorvantaBadge::Pressed);
        QSignalSpy doublePressed(badge, &controls::MorvantaBadge::DoublePressed);
        QSignalSpy entered(badge, &controls::MorvantaBadge::MouseEnter);
        QSignalSpy left(badge, &controls::MorvantaBadge::MouseExit);
        badge->setEnabled(false);
        // Sent straight to the badge, past the window system's routing.
        sendEnter(badge);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            // The buttons argument is the state after the event, so a release carries no button
            // while a press or double click carries the left one.
            QMouseEvent event(type, QPointF(20, 10), badge->mapToGlobal(QPointF(20, 10)), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(badge, &event);
        }
        sendLeave(badge);
        // Counts cannot be negative, so a sum of 0 means that none of the four signals was raised.
        QCOMPARE(pressed.count() + doublePressed.count() + entered.count() + left.count(), 0);
    }

    void doubleClickSequence() {
        QSignalSpy pressed(badge, &controls::MorvantaBadge::Pressed);
        QSignalSpy doublePressed(badge, &controls::MorvantaBadge::DoublePressed);
        // What the window system delivers: press, release, double click, release.
        QTest::mouseClick(badge, Qt::LeftButton, {}, {20, 10});
        QTest::mouseDClick(badge, Qt::LeftButton, {}, {20, 10});
        QTest::mouseRelease(badge, Qt::LeftButton, {}, {20, 10});
        QCOMPARE(doublePressed.count(), 1);
        // Each of the two releases raises Pressed, the one after the double click included, so a
        // double click gives two Pressed and one DoublePressed.
        QCOMPARE(pressed.count(), 2);
    }

    void enterAndExit() {
        QSignalSpy entered(badge, &controls::MorvantaBadge::MouseEnter);
        QSignalSpy left(badge, &controls::MorvantaBadge::MouseExit);
        sendEnter(badge);
        QCOMPARE(entered.count(), 1);
        QCOMPARE(left.count(), 0);
        sendLeave(badge);
        QCOMPARE(left.count(), 1);
    }

    void hoverSeenWhileDisabledIsKept() {
        badge->setIsButton(true);
        sendEnter(badge);
        badge->setEnabled(false);
        sendLeave(badge); // ignored while disabled
        badge->setEnabled(true);
        // Still hovering: the outline (darkened by 45) is drawn along the edge.
        const QColor outline = controls::MorvantaColors::Darken(QColor(0xDDDDDD), 45);
        // Row 0 is the edge where the hover outline is drawn. It is still there because the leave
        // event sent to the disabled badge did not clear the hover state.
        QCOMPARE(picture().pixelColor(77, 0).rgb(), outline.rgb());
        sendLeave(badge);
        QCOMPARE(picture().pixelColor(77, 0).rgb(), QColor(0xDDDDDD).rgb());
    }

    // Pressing shades only a badge marked as a button, and the direction depends on its
    // background: a light one gets darker and a dark one lighter, so the change is visible on
    // both.
    void pressedShadingOnlyForButtons_data() {
        QTest::addColumn<bool>("isButton");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("flat") << false << QColor(0xDDDDDD) << QColor(0xDDDDDD);
        QTest::newRow("light button darkens")
            << true << QColor(0xDDDDDD) << controls::MorvantaColors::Darken(QColor(0xDDDDDD), 45);
        QTest::newRow("dark button lightens")
            << true << QColor(0x333333) << controls::MorvantaColors::Lighten(QColor(0x333333), 45);
    }
    void pressedShadingOnlyForButtons() {
        QFETCH(bool, isButton);
        QFETCH(QColor, background);
        QFETCH(QColor, expected);
        badge->setIsButton(isButton);
        badge->setBackgroundColor(background);
        QTest::mousePress(badge, Qt::LeftButton, {}, {20, 10});
        // Read one row inside the edge, because row 0 can carry the hover outline. The picture has
        // to be taken between press and release, while the shading lasts.
        QCOMPARE(picture().pixelColor(77, 1).rgb(), expected.rgb());
        QTest::mouseRelease(badge, Qt::LeftButton, {}, {20, 10});
        QCOMPARE(picture().pixelColor(77, 1).rgb(), background.rgb());
    }

    void fontGrowsToFill_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("padding");
        QTest::addColumn<bool>("pill");
        QTest::newRow("continue") << QSize(154, 32) << "Continue" << 0 << false;
        QTest::newRow("padding 4") << QSize(154, 32) << "Download" << 4 << false;
        QTest::newRow("pill") << QSize(154, 32) << "Cancel" << 0 << true;
        QTest::newRow("wide text, width bound")
            << QSize(154, 60) << "A much longer caption here" << 0 << false;
        // An empty text has no width, so only the height can stop the font from growing.
        QTest::newRow("empty text, height bound") << QSize(154, 32) << "" << 0 << false;
    }
    void fontGrowsToFill() {
        QFETCH(QSize, size);
        QFETCH(QString, text);
        QFETCH(int, padding);
        QFETCH(bool, pill);
        badge->resize(size);
        badge->setText(text);
        badge->setTextPadding(padding);
        badge->setIsPill(pill);
        // The font size is chosen while painting, so the new settings have no effect on
        // PaintedFontSize() until the badge has been painted.
        picture();
        const float chosen = badge->PaintedFontSize();
        const double w = size.width();
        const double h = size.height();
        // At a pixel ratio of 1 and padding 4 this is 6 + 8 = 14, leaving 140x18 for the text. A
        // pill takes a third of its shorter side off the width instead, 32 / 3 or about 10.7, and
        // keeps the usual margin for the height.
        const double vertical = 6 * badge->devicePixelRatioF() + 2 * padding;
        const double horizontal = pill ? std::min(w, h) / 3 : vertical;
        const auto fits = [&](float pointSize) {
            QFont font = badge->font();
            font.setPointSizeF(pointSize);
            const QFontMetricsF metrics(font, badge);
            return w - horizontal > metrics.horizontalAdvance(text) && h - vertical > metrics.height();
        };
        // The search begins at 1, so a result above 2 shows that it really grew the font.
        QVERIFY(chosen > 2.0f);
        // Growing stops at the first size that no longer fits, so the painted size itself just
        // misses while one 0.2 points smaller fits.
        QVERIFY(!fits(chosen));
        QVERIFY(fits(float(double(chosen) - 0.2)));
    }

    void biggerBadgeBiggerFont() {
        picture();
        const float small = badge->PaintedFontSize();
        badge->resize(308, 64);
        picture();
        // The margin does not grow with the badge: at a pixel ratio of 1 the usable height goes
        // from 32 - 6 = 26 to 64 - 6 = 58, more than double. Asking for 1.5 times leaves room for
        // font rounding.
        QVERIFY(badge->PaintedFontSize() > small * 1.5f);
    }

    void textThatNeverFitsStaysAtOne() {
        // The margin of at least 6 uses up the whole height, so not even the starting size fits
        // and the search ends where it began.
        badge->resize(6, 6);
        picture();
        QCOMPARE(badge->PaintedFontSize(), 1.0f);
    }

    void aHugeBadgeStopsAtAThousand() {
        controls::MorvantaBadge huge;
        huge.setBackgroundColor(QColor(Qt::black));
        huge.setTextColor(QColor(Qt::white));
        // With no text only the height limits the font, and 2400 leaves room beyond 1000 points,
        // so it is the cap that ends the search. The bounds below allow for a last small step past
        // it.
        huge.setText(QString());
        huge.resize(2400, 2400);
        huge.grab();
        QVERIFY(huge.PaintedFontSize() >= 1000.0f);
        QVERIFY(huge.PaintedFontSize() < 1000.2f);
    }

    void settingTheSameValueRepaints() {
        PaintCounter counter;
        badge->installEventFilter(&counter);
        // Lets paints still pending from init() happen first; with the counter then set to 0, what
        // is counted comes from setting the text.
        QCoreApplication::processEvents();
        counter.paints = 0;
        badge->setText(badge->Text());
        QTRY_VERIFY(counter.paints > 0);
    }

    void coloursFollowTheAppearance() {
        badge->setBackgroundColor(platform::ColorGroup(QColor(0xEEEEEE), QColor(0x222222)));
        PaintCounter counter;
        badge->installEventFilter(&counter);
        platform::DarkMode::setOverride(false);
        QCoreApplication::processEvents();
        QCOMPARE(picture().pixelColor(77, 1).rgb(), QColor(0xEEEEEE).rgb());
        // Reset after the picture, which itself delivers a paint event to the badge. The wait
        // below must see a repaint that the change of appearance caused.
        counter.paints = 0;
        platform::DarkMode::setOverride(true);
        QTRY_VERIFY(counter.paints > 0);
        QCOMPARE(picture().pixelColor(77, 1).rgb(), QColor(0x222222).rgb());
        // The override is shared by the whole process, so it is lifted again for the cases that
        // follow.
        platform::DarkMode::setOverride(std::nullopt);
    }

    void scaleFactorChangeRepaints() {
        PaintCounter counter;
        badge->installEventFilter(&counter);
        QCoreApplication::processEvents();
        counter.paints = 0;
        // Qt sends this event when a widget's screen changes; sending it directly tests the
        // reaction without needing a second screen.
        QEvent change(QEvent::ScreenChangeInternal);
        QApplication::sendEvent(badge, &change);
        QTRY_VERIFY(counter.paints > 0);
    }

    void paintingWithoutColoursReportsOncePerBadge() {
        QStringList kinds;
        platform::setUnhandledErrorHandler([&](const platform::RuntimeException &e) { kinds << e.kind(); });
        controls::MorvantaBadge bare;
        bare.resize(50, 20);
        bare.grab();
        QVERIFY(kinds.isEmpty()); // reported after the paint, not inside it
        QTRY_COMPARE(kinds, QStringList{QStringLiteral("NilObjectException")});
        // Every later repaint fails the same way, and says nothing more.
        for (int i = 0; i < 5; ++i) {
            bare.grab();
        }
        QTest::qWait(50); // reports come after the paint: any more would have come by now
        QCOMPARE(kinds.size(), 1);
        // Another fault of the same badge is a new report, once.
        QStringList messages;
        platform::setUnhandledErrorHandler(
            [&](const platform::RuntimeException &e) { messages << e.message(); });
        // With a background set, painting gets as far as the missing text colour. That is a
        // different fault, so it is reported anew, but two paints still give one report.
        bare.setBackgroundColor(QColor(Qt::black));
        bare.grab();
        bare.grab();
        QTRY_COMPARE(messages, QStringList{QStringLiteral("The badge has no TextColor.")});
        // Another badge has its own report.
        controls::MorvantaBadge other;
        other.resize(50, 20);
        other.grab();
        QTRY_COMPARE(messages.size(), 2);
        QTest::qWait(50); // nor a third
        QCOMPARE(messages.size(), 2);
    }

    void openingIsRaisedOnceWhenFirstShown() {
        auto shownLater = std::make_unique<QWidget>();
        shownLater->resize(200, 100);
        auto *late = new controls::MorvantaBadge(shownLater.get());
        late->setBackgroundColor(QColor(Qt::black));
        late->setTextColor(QColor(Qt::white));
        QSignalSpy opening(late, &controls::MorvantaBadge::Opening);
        QCoreApplication::processEvents();
        // Having a parent and running events is not enough; Opening waits until the badge is
        // really shown.
        QCOMPARE(opening.count(), 0);
        shownLater->show();
        QVERIFY(QTest::qWaitForWindowExposed(shownLater.get()));
        QCOMPARE(opening.count(), 1);
        // Hides and shows the badge by itself and then with its window, since either could be
        // mistaken for a first showing.
        late->hide();
        late->show();
        shownLater->hide();
        shownLater->show();
        QVERIFY(QTest::qWaitForWindowExposed(shownLater.get()));
        QCOMPARE(opening.count(), 1);

        // A badge added to a window already on screen opens when it is shown.
        auto *added = new controls::MorvantaBadge(window.get());
        QSignalSpy addedOpening(added, &controls::MorvantaBadge::Opening);
        added->show();
        QCOMPARE(addedOpening.count(), 1);
    }
};

CVX_TEST_MAIN(MorvantaBadgeTest)
#include "tst_morvantabadge.moc"
