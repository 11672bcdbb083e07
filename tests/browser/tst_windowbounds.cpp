/*
 * Checks the WindowBounds calculations by passing in text, sizes and rectangles and comparing the
 * results with exact values, without opening a window. A slot ending in _data fills a table, and
 * QtTest runs the slot of the same name once per row, where QFETCH finds each column by its name
 * and type. The slots share no state, so they can run alone or in another order. Text from toJson
 * is also fed back to parse, which ties the written form to the one that is read.
 */
#include "browser/windowbounds.h"
#include "common/testmain.h"

#include <QJsonDocument>
#include <QJsonObject>

using browser::StoredBounds;
using browser::WindowBounds;

// The areas column below holds this type, and QtTest columns need types known to the meta-type
// system.
Q_DECLARE_METATYPE(QList<QRect>)

class TestWindowBounds : public QObject {
    Q_OBJECT

private slots:
    void parse_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected"); // left,top,width,height,maximized; "-" for missing
        QTest::newRow("empty object") << "{}"
                                      << "-,-,-,-,0";
        QTest::newRow("all keys") << R"({"left":10,"top":20,"width":1000,"height":700,"maximized":true})"
                                  << "10,20,1000,700,1";
        // Rounds toward zero: -3.7 gives -3, where rounding down would give -4.
        QTest::newRow("fractions truncate") << R"({"width":999.9,"left":-3.7})"
                                            << "-3,-,999,-,0";
        QTest::newRow("not JSON") << "not json"
                                  << "-,-,-,-,0";
        QTest::newRow("empty text") << ""
                                    << "-,-,-,-,0";
        QTest::newRow("an array") << "[1,2]"
                                  << "-,-,-,-,0";
        // Nothing is converted between types: the string "10" counts as missing, and "yes" leaves
        // maximized false.
        QTest::newRow("wrong types")
            << R"({"left":"10","top":null,"width":true,"height":{},"maximized":"yes"})"
            << "-,-,-,-,0";
        QTest::newRow("huge number") << R"({"left":1e30})"
                                     << "-,-,-,-,0";
        // These values fit in an int but still count as missing; left plus width here would
        // overflow one.
        QTest::newRow("beyond any window")
            << R"({"left":2147483000,"top":-2147483000,"width":2147483000,"height":16777216})"
            << "-,-,-,-,0";
    }
    void parse() {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        const StoredBounds b = WindowBounds::parse(json);
        const auto text = [](const std::optional<int> &v) {
            return v ? QString::number(*v) : QStringLiteral("-");
        };
        // Joined into one string, so a failure shows all five fields at once.
        QCOMPARE(QStringList(
                     {text(b.left), text(b.top), text(b.width), text(b.height), QString::number(b.maximized)})
                     .join(QLatin1Char(',')),
                 expected);
    }

    void toJsonLimitsSizeAndKeepsFlags() {
        const QString json =
            WindowBounds::toJson(QRect(5, 6, 100, 40000), QSize(950, 675), QSize(32000, 32000), true, false);
        // Width 100 is raised to the minimum 950 and height 40000 cut to the maximum 32000. The
        // text itself is compared because the key order matters here, and a parsed QJsonObject
        // doesn't keep it.
        QVERIFY(json.startsWith(QLatin1String("{\"left\":5,\"top\":6,\"width\":950,\"height\":32000,")));
        const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
        QCOMPARE(o.value("maximized").toBool(), true);
        // The default is true so that a missing key fails the test.
        QCOMPARE(o.value("minimized").toBool(true), false);
        const StoredBounds back = WindowBounds::parse(json);
        QCOMPARE(*back.width, 950);
        QCOMPARE(*back.height, 32000);
    }

    void fitToNearestDisplay_data() {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QList<QRect>>("areas");
        QTest::addColumn<QRect>("expected");
        const QList<QRect> sideBySide{QRect(0, 0, 1920, 1040), QRect(1920, 0, 1920, 1040)};
        // The right display ends at 1920 + 1920 = 3840, so the left edge moves to 3840 - 1000 =
        // 2840.
        QTest::newRow("right of both")
            << QRect(4000, 100, 1000, 700) << sideBySide << QRect(2840, 100, 1000, 700);
        QTest::newRow("larger than the display")
            << QRect(-500, -300, 2500, 1200) << QList<QRect>{QRect(0, 0, 1920, 1040)}
            << QRect(0, 0, 1920, 1040);
        QTest::newRow("held whole by the second, nearer the first")
            << QRect(1920, 0, 1000, 700) << sideBySide << QRect(1920, 0, 1000, 700);
        // The window spans 1420 to 2420, centred on the shared edge at 1920. The first display
        // wins, giving 1920 - 1000 = 920.
        QTest::newRow("equal distances: the lower index")
            << QRect(1420, -2000, 1000, 700) << sideBySide << QRect(920, 0, 1000, 700);
        QTest::newRow("half above the top")
            << QRect(100, -300, 800, 600) << QList<QRect>{QRect(0, 0, 1920, 1040)} << QRect(100, 0, 800, 600);
        QTest::newRow("no display") << QRect(1, 2, 3, 4) << QList<QRect>{} << QRect(1, 2, 3, 4);
    }
    void fitToNearestDisplay() {
        QFETCH(QRect, window);
        QFETCH(QList<QRect>, areas);
        QFETCH(QRect, expected);
        QCOMPARE(WindowBounds::fitToNearestDisplay(window, areas), expected);
    }

    void labelsInTheStoredLayout() {
        const auto p = WindowBounds::positionLabels(QRect(234, 43, 653, 633), QSize(327, 38), QSize(333, 20),
                                                    QSize(367, 53), QSize(650, 60), false);
        // The panel's middle is 43 + 633 / 2 = 359 in whole numbers; this label ends there, and
        // the progress bar starts 20 below.
        QCOMPARE(p.wait, QRect(234, 321, 653, 38));
        QCOMPARE(p.progress.topLeft(), QPoint(394, 379));
        // Instructions and search box are centred as one block: (633 - 53 - 60) / 2 = 260, plus 43
        // gives 303.
        QCOMPARE(p.instructions, QRect(254, 303, 613, 53));
        QVERIFY(p.searchBox);
        QCOMPARE(p.searchBox->topLeft(), QPoint(235, 356));
    }

    void narrowPanelAndFullWidthBox() {
        const auto narrow = WindowBounds::positionLabels(
            QRect(234, 43, 400, 633), QSize(327, 38), QSize(333, 20), QSize(367, 53), QSize(650, 60), false);
        // Centring a 650 wide box in 400 would start it left of the panel, so it stays at the
        // panel's edge.
        QCOMPARE(narrow.searchBox->left(), 234);
        const auto full = WindowBounds::positionLabels(QRect(234, 43, 653, 633), QSize(327, 38),
                                                       QSize(333, 20), QSize(367, 53), QSize(650, 60), true);
        QVERIFY(!full.searchBox);
        QCOMPARE(full.instructions.top(), 303);
    }

    void logoFitsWithTwentyToSpare() {
        // A margin of 20 leaves 194 by 94. The scale is 194 / 400 = 0.485, so the height is 48.5
        // and the top (134 - 48.5) / 2 = 42.75.
        QCOMPARE(WindowBounds::logoRect(QSize(234, 134), QSize(400, 100)), QRectF(20, 42.75, 194, 48.5));
        QCOMPARE(WindowBounds::logoRect(QSize(234, 134), QSize(50, 100)), QRectF(93.5, 20, 47, 94));
        QCOMPARE(WindowBounds::logoRect(QSize(234, 134), QSize(97, 47)), QRectF(20, 20, 194, 94)); // enlarged
        QVERIFY(WindowBounds::logoRect(QSize(234, 134), QSize()).isNull());
    }

    void title_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        // The title takes the text before the first dot, not the last, so a leading dot leaves the
        // brackets empty.
        QTest::newRow("dots") << "Desktop.2024r1.sqlite"
                              << "Cendrivox Documentation [Desktop]";
        QTest::newRow("leading dot") << ".hidden"
                                     << "Cendrivox Documentation []";
        QTest::newRow("no dot") << "nodot"
                                << "Cendrivox Documentation [nodot]";
    }
    void title() {
        QFETCH(QString, file);
        QFETCH(QString, title);
        QCOMPARE(WindowBounds::windowTitle(file), title);
    }
};

CVX_TEST_MAIN_CORE(TestWindowBounds)
#include "tst_windowbounds.moc"
