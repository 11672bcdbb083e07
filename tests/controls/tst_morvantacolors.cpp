#include "common/testmain.h"

#include "controls/morvantacolors.h"

using platform::Color;

Q_DECLARE_METATYPE(platform::Color)

namespace {
QColor hsvOf(Color c) {
    return c.toQColor().toHsv();
}
} // namespace

class MorvantaColorsTest : public QObject {
    Q_OBJECT
private slots:
    void brightness_data() {
        QTest::addColumn<Color>("color");
        QTest::addColumn<double>("brightness");
        QTest::addColumn<bool>("dark");
        QTest::newRow("black") << Color::rgb(0x000000) << 0.0 << true;
        QTest::newRow("white") << Color::rgb(0xFFFFFF) << 255.0 << false;
        QTest::newRow("accent") << Color::rgb(0x2596BE) << 120.773 << true;
        QTest::newRow("exactly 128 is not dark") << Color::rgb(0x808080) << 128.0 << false;
        QTest::newRow("just under 128") << Color::rgb(0x7F7F7F) << 127.0 << true;
        QTest::newRow("red weight is fractional") << Color::rgb(0x010000) << 0.299 << true;
        QTest::newRow("green weight") << Color::rgb(0x000100) << 0.587 << true;
        QTest::newRow("blue weight") << Color::rgb(0x000001) << 0.114 << true;
        QTest::newRow("alpha is ignored") << Color::rgb(0xFFFFFF, 0x80) << 255.0 << false;
        QTest::newRow("pure green is bright") << Color::rgb(0x00FF00) << 149.685 << false;
    }
    void brightness() {
        QFETCH(Color, color);
        QFETCH(double, brightness);
        QFETCH(bool, dark);
        QCOMPARE(controls::MorvantaColors::GetBrightness(color), brightness);
        QCOMPARE(controls::MorvantaColors::GetBrightness(color.toQColor()), brightness);
        QCOMPARE(controls::MorvantaColors::IsDark(color), dark);
        QCOMPARE(controls::MorvantaColors::IsDark(color.toQColor()), dark);
    }

    void shades_data() {
        QTest::addColumn<Color>("color");
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("lighten");
        QTest::addColumn<Color>("expected");
        // A zero shift gives the colour back exactly, its alpha included.
        QTest::newRow("darken 0") << Color::rgb(0x2596BE, 0x40) << 0.0 << false << Color::rgb(0x2596BE, 0x40);
        QTest::newRow("lighten 0") << Color::rgb(0x123456) << 0.0 << true << Color::rgb(0x123456);
        // Same hue and saturation: every channel scales with the value (0.745 -> 0.995).
        QTest::newRow("lighten accent 25") << Color::rgb(0x2596BE) << 25.0 << true << Color::rgb(0x31C8FE);
        QTest::newRow("darken accent 20") << Color::rgb(0x2596BE) << 20.0 << false << Color::rgb(0x1B6E8B);
        QTest::newRow("darken white 75") << Color::rgb(0xFFFFFF) << 75.0 << false << Color::rgb(0x404040);
        QTest::newRow("negative amount lightens")
            << Color::rgb(0x808080) << -10.0 << false << Color::rgb(0x9A9A9A);
        QTest::newRow("lighten black gives grey")
            << Color::rgb(0x000000) << 50.0 << true << Color::rgb(0x808080);
        // Values beyond 0..1 are clamped.
        QTest::newRow("darken accent 75 clamps to black")
            << Color::rgb(0x2596BE) << 75.0 << false << Color::rgb(0x000000);
        QTest::newRow("lighten white stays white")
            << Color::rgb(0xFFFFFF, 0x10) << 45.0 << true << Color::rgb(0xFFFFFF, 0x10);
        QTest::newRow("alpha passes through darken")
            << Color::rgb(0x00B880, 0xC0) << 20.0 << false << Color::rgb(0x00855D, 0xC0);
    }
    void shades() {
        QFETCH(Color, color);
        QFETCH(double, amount);
        QFETCH(bool, lighten);
        QFETCH(Color, expected);
        const Color viaColor = lighten ? controls::MorvantaColors::Lighten(color, amount)
                                       : controls::MorvantaColors::Darken(color, amount);
        const QColor viaQColor = lighten ? controls::MorvantaColors::Lighten(color.toQColor(), amount)
                                         : controls::MorvantaColors::Darken(color.toQColor(), amount);
        QCOMPARE(viaColor.toText(), expected.toText());
        QCOMPARE(Color::fromQColor(viaQColor).toText(), expected.toText());
    }

    void shadesKeepHueAndSaturation() {
        const Color accent = Color::rgb(0x2596BE);
        const QColor before = hsvOf(accent);
        const QColor after = hsvOf(controls::MorvantaColors::Lighten(accent, 25));
        QVERIFY(qAbs(after.hsvHueF() - before.hsvHueF()) < 0.01);
        QVERIFY(qAbs(after.hsvSaturationF() - before.hsvSaturationF()) < 0.01);
        QVERIFY(qAbs(before.valueF() - 0.745) < 0.001);
        QVERIFY(qAbs(after.valueF() - 0.995) < 0.005);
    }

    void reducedMotionIsOff() { QVERIFY(!controls::MorvantaColors::MacOS::IsReducedMotion()); }
};

CVX_TEST_MAIN(MorvantaColorsTest)
#include "tst_morvantacolors.moc"
