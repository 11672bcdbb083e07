#include "common/testmain.h"

#include "controls/icons/morvantamaterialicons.h"
#include "controls/icons/morvantasvg.h"
#include "controls/morvantamaterialiconsbutton.h"

using MI = controls::MorvantaMaterialIcons;

namespace {

// Two device pixels a point for the whole run; set before the application object exists.
const bool kScaled = [] {
    qputenv("QT_SCALE_FACTOR", "2");
    return true;
}();

const char kTable[] = "{\"action\":{\"square\":{\"materialicons\":{\"24px\":"
                      "\"<svg xmlns=\\\"http://www.w3.org/2000/svg\\\" viewBox=\\\"0 0 24 24\\\">"
                      "<rect width=\\\"24\\\" height=\\\"24\\\"/></svg>\"}},"
                      // One device pixel wide at 32 pixels for 24 units, half a pixel at 16.
                      "\"stripe\":{\"materialicons\":{\"24px\":"
                      "\"<svg xmlns=\\\"http://www.w3.org/2000/svg\\\" viewBox=\\\"0 0 24 24\\\">"
                      "<rect x=\\\"12\\\" width=\\\"0.75\\\" height=\\\"24\\\"/></svg>\"}}}}";

} // namespace

class MorvantaMaterialIconsButtonHiDpiTest : public QObject {
    Q_OBJECT
private slots:
    void iconIsRenderedInDevicePixels() {
        QVERIFY(kScaled);
        MI::UseTable(kTable);
        QWidget window;
        window.resize(100, 60);
        auto *button = new controls::MorvantaMaterialIconsButton(&window);
        button->setGeometry(10, 10, 24, 24);
        button->setBackgroundColor(QColor(0x2596BE));
        button->setPadding(8);
        button->setIconName(QStringLiteral("square"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(button->devicePixelRatioF(), 2.0);

        const auto picture = [button] {
            QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(2);
            image.fill(Qt::transparent);
            button->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            return image;
        };
        QTRY_VERIFY_WITH_TIMEOUT(controls::MorvantaSVG::IsInitialized(), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(picture().pixelColor(24, 24).alpha(), 0, 15000);
        // The 16 x 16 point cut-out lies at (4, 4) points: pixels 8 to 39.
        const QImage image = picture();
        QCOMPARE(image.pixelColor(9, 9).alpha(), 0);
        QCOMPARE(image.pixelColor(38, 38).alpha(), 0);
        QCOMPARE(image.pixelColor(6, 24), QColor(0x2596BE));
        QCOMPARE(image.pixelColor(41, 24), QColor(0x2596BE));
        QCOMPARE(image.pixelColor(24, 41), QColor(0x2596BE));

        // Rendered at 32 x 32 pixels, not 16 scaled up: the stripe cuts one whole device pixel.
        button->setIconName(QStringLiteral("stripe"));
        QTRY_COMPARE_WITH_TIMEOUT(picture().pixelColor(24, 24).alpha(), 0, 15000);
        const QImage striped = picture();
        QCOMPARE(striped.pixelColor(23, 24).alpha(), 255);
        QCOMPARE(striped.pixelColor(25, 24).alpha(), 255);
    }
};

CVX_TEST_MAIN(MorvantaMaterialIconsButtonHiDpiTest)
#include "tst_morvantamaterialiconsbutton_hidpi.moc"
