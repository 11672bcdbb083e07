#include "common/testmain.h"

#include "controls/icons/morvantafontawesome.h"
#include "controls/icons/morvantamaterialicons.h"
#include "controls/icons/morvantasvg.h"
#include "platform/darkmode.h"
#include "platform/errors.h"

#include <QFile>
#include <QJsonDocument>

#include <algorithm>
#include <functional>

using FA = controls::MorvantaFontAwesome;
using MI = controls::MorvantaMaterialIcons;

namespace {

struct Failure {
    QString kind;
    QString message;
};

Failure failureOf(const std::function<void()> &call) {
    try {
        call();
    } catch (const platform::RuntimeException &e) {
        return {e.kind(), e.message()};
    }
    return {};
}

int visiblePixels(const QImage &image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
    }
    return count;
}

// Every visible pixel has the colour (alpha aside), and the shape is the raster's: each pixel's
// opacity is the raster's, within rounding.
void verifyTinted(const QImage &tinted, const QImage &raster, const QColor &color) {
    QCOMPARE(tinted.size(), raster.size());
    QCOMPARE(tinted.format(), QImage::Format_ARGB32_Premultiplied);
    QVERIFY(visiblePixels(tinted) > 0);
    for (int y = 0; y < tinted.height(); ++y) {
        for (int x = 0; x < tinted.width(); ++x) {
            const QRgb pixel = qUnpremultiply(tinted.pixel(x, y));
            QVERIFY(qAbs(qAlpha(pixel) - qAlpha(raster.pixel(x, y))) <= 1);
            const int alpha = qAlpha(pixel);
            if (alpha == 255) {
                QCOMPARE(QColor(pixel).rgb(), color.rgb());
            } else if (alpha > 0) {
                // Premultiplied storage rounds the colour of faint pixels.
                const int slack = 255 / alpha + 1;
                QVERIFY(qAbs(qRed(pixel) - color.red()) <= slack);
                QVERIFY(qAbs(qGreen(pixel) - color.green()) <= slack);
                QVERIFY(qAbs(qBlue(pixel) - color.blue()) <= slack);
            }
        }
    }
}

const char kSquare[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">"
                       "<rect width=\"24\" height=\"24\"/></svg>";
const char kDot[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 20 20\">"
                    "<rect x=\"9\" y=\"9\" width=\"2\" height=\"2\"/></svg>";

QByteArray jsonString(const char *text) {
    return QByteArray("\"") + QByteArray(text).replace("\"", "\\\"") + "\"";
}

} // namespace

// The icon sets share the one rasteriser of the process; the first case sees it before it is
// ready.
class IconSetsTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // Every case but the first needs the rasteriser ready, also when it runs alone.
        if (QByteArray(QTest::currentTestFunction()) != "beforeTheRasteriserIsReady") {
            controls::MorvantaSVG::Initialize();
            QTRY_VERIFY_WITH_TIMEOUT(controls::MorvantaSVG::IsInitialized(), 20000);
        }
    }

    void beforeTheRasteriserIsReady() {
        QVERIFY(!controls::MorvantaSVG::IsInitialized());
        QVERIFY(FA::Render(FA::IconTypes::Solid, QStringLiteral("folder"), std::nullopt, 24, 24).isNull());
        const Failure unknown = failureOf(
            [] { FA::Render(FA::IconTypes::Solid, QStringLiteral("no-such-icon"), std::nullopt, 24, 24); });
        QCOMPARE(unknown.kind, QStringLiteral("KeyNotFoundException"));
        QCOMPARE(unknown.message, QStringLiteral("Icon name 'no-such-icon' does not exist."));
        QVERIFY(MI::Render(MI::IconCategories::Action, MI::IconTypes::Filled, QStringLiteral("settings"),
                           std::nullopt, 24, 24)
                    .isNull());
        QVERIFY(MI::HasRepresentation(MI::IconCategories::Action, MI::IconTypes::Filled,
                                      QStringLiteral("settings")));

        // The icon sets started the rasteriser from their constructors.
        QTRY_VERIFY_WITH_TIMEOUT(controls::MorvantaSVG::IsInitialized(), 20000);
    }

    // --- Font Awesome -------------------------------------------------------------------------

    void fontAwesomeFailures_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        const int solid = int(FA::IconTypes::Solid);
        const QString runtime = QStringLiteral("RuntimeException");
        const QString keyNotFound = QStringLiteral("KeyNotFoundException");
        QTest::newRow("empty name before bad size")
            << solid << "" << 0.0 << 24.0 << runtime << "Empty icon name supplied.";
        QTest::newRow("one prefix only") << solid << "fa-fa-folder" << 24.0 << 24.0 << keyNotFound
                                         << "Icon name 'fa-folder' does not exist.";
        QTest::newRow("prefix alone")
            << solid << "fa-" << 24.0 << 24.0 << keyNotFound << "Icon name '' does not exist.";
        QTest::newRow("width 0") << solid << "folder" << 0.0 << 24.0 << runtime
                                 << "Invalid icon dimensions supplied: 0x24";
        QTest::newRow("width -1") << solid << "folder" << -1.0 << 24.0 << runtime
                                  << "Invalid icon dimensions supplied: -1x24";
        QTest::newRow("height -1.5") << solid << "folder" << 24.0 << -1.5 << runtime
                                     << "Invalid icon dimensions supplied: 24x-1.5";
        QTest::newRow("size checked before the name")
            << solid << "no-such-icon" << 24.0 << 0.0 << runtime << "Invalid icon dimensions supplied: 24x0";
        QTest::newRow("solid only, asked as regular")
            << int(FA::IconTypes::Regular) << "folder-tree" << 24.0 << 24.0 << keyNotFound
            << "Icon name 'folder-tree' does not exist.";
        QTest::newRow("brand asked as solid")
            << solid << "github" << 24.0 << 24.0 << keyNotFound << "Icon name 'github' does not exist.";
    }
    void fontAwesomeFailures() {
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const Failure failure =
            failureOf([&] { FA::Render(FA::IconTypes(type), name, std::nullopt, width, height); });
        QCOMPARE(failure.message, message);
        QCOMPARE(failure.kind, kind);
    }

    void fontAwesomeRendersByNameAndSize() {
        const QImage folder =
            FA::Render(FA::IconTypes::Solid, QStringLiteral("folder"), std::nullopt, 24, 24);
        QVERIFY(!folder.isNull());
        QCOMPARE(folder.size(), QSize(24, 24));
        QCOMPARE(FA::Render(FA::IconTypes::Solid, QStringLiteral("fa-folder"), std::nullopt, 24, 24), folder);
        QVERIFY(!FA::Render(FA::IconTypes::Regular, QStringLiteral("folder"), std::nullopt, 24, 24).isNull());
        QVERIFY(!FA::Render(FA::IconTypes::Brands, QStringLiteral("github"), std::nullopt, 24, 24).isNull());
        // The uncoloured icon is the rasteriser's black one.
        QCOMPARE(qUnpremultiply(folder.pixel(12, 14)), qRgba(0, 0, 0, 255));
        QCOMPARE(qAlpha(folder.pixel(0, 0)), 0);

        QVERIFY(FA::Render(FA::IconTypes::Solid, QStringLiteral("folder"), std::nullopt, 0.5, 24).isNull());
        const QImage truncated =
            FA::Render(FA::IconTypes::Solid, QStringLiteral("folder"), std::nullopt, 24.9, 16.2);
        QCOMPARE(truncated.size(), QSize(24, 16));
    }

    void fontAwesomeColouring() {
        const QImage raw = FA::Render(FA::IconTypes::Solid, QStringLiteral("cube"), std::nullopt, 24, 24);
        const QColor red(255, 0, 0);
        const QImage tinted =
            FA::Render(FA::IconTypes::Solid, QStringLiteral("cube"), platform::ColorGroup(red), 24, 24);
        verifyTinted(tinted, raw, red);
        QCOMPARE(qAlpha(tinted.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(tinted.pixel(23, 23)), 0);

        // A colour group draws in the colour of the appearance in force.
        const QColor light(0x21, 0x25, 0x29);
        const QColor dark(0x25, 0x96, 0xBE);
        platform::DarkMode::setOverride(true);
        const QImage inDark = FA::Render(FA::IconTypes::Solid, QStringLiteral("cube"),
                                         platform::ColorGroup(light, dark), 24, 24);
        platform::DarkMode::setOverride(false);
        const QImage inLight = FA::Render(FA::IconTypes::Solid, QStringLiteral("cube"),
                                          platform::ColorGroup(light, dark), 24, 24);
        platform::DarkMode::setOverride(std::nullopt);
        verifyTinted(inDark, raw, dark);
        verifyTinted(inLight, raw, light);
    }

    void fontAwesomeNames() {
        QCOMPARE(FA::Names(FA::IconTypes::Regular).size(), 163);
        QCOMPARE(FA::Names(FA::IconTypes::Solid).size(), 1392);
        QCOMPARE(FA::Names(FA::IconTypes::Brands).size(), 490);
        QVERIFY(FA::Names(FA::IconTypes::Solid).contains(QStringLiteral("magnifying-glass")));
        QVERIFY(FA::Names(FA::IconTypes(7)).isEmpty());
    }

    void fontAwesomeFixtureTable() {
        FA::UseTable("{\"solid\":{\"blank\":\"\",\"square\":" + jsonString(kSquare) + "}}");
        QCOMPARE(failureOf([] {
                     FA::Render(FA::IconTypes::Solid, QStringLiteral("blank"), std::nullopt, 24, 24);
                 }).message,
                 QStringLiteral("Icon named 'blank' does not appear to have any data."));
        const QImage square = FA::Render(FA::IconTypes::Solid, QStringLiteral("square"), std::nullopt, 8, 8);
        QCOMPARE(visiblePixels(square), 64);
        QVERIFY(FA::Names(FA::IconTypes::Regular).isEmpty());

        // A table that cannot be read fails every use, and keeps no instance behind.
        FA::UseTable("{\"solid\":");
        for (int i = 0; i < 2; ++i) {
            const Failure failure = failureOf([] { FA::Names(FA::IconTypes::Solid); });
            QCOMPARE(failure.kind, QStringLiteral("RuntimeException"));
            QVERIFY2(
                failure.message.startsWith(QLatin1String("The Font Awesome icon table could not be read")),
                qPrintable(failure.message));
        }
        FA::UseEmbeddedTable();
        QCOMPARE(FA::Names(FA::IconTypes::Regular).size(), 163);
    }

    // --- Material Icons -----------------------------------------------------------------------

    void materialIconsInEveryStyle_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        for (const char *name : {"settings", "print"}) {
            for (int type = 0; type <= 4; ++type) {
                const QByteArray row = QByteArray(name) + '/' + QByteArray::number(type);
                QTest::newRow(row.constData()) << QString::fromLatin1(name) << type;
            }
        }
    }
    void materialIconsInEveryStyle() {
        QFETCH(QString, name);
        QFETCH(int, type);
        QVERIFY(MI::HasRepresentation(MI::IconCategories::Action, MI::IconTypes(type), name));
        const QImage picture =
            MI::Render(MI::IconCategories::Action, MI::IconTypes(type), name, std::nullopt, 24, 24);
        QCOMPARE(picture.size(), QSize(24, 24));
        QVERIFY(visiblePixels(picture) > 20);
    }

    void materialIconsNoneWithoutError_data() {
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("name");
        QTest::newRow("name of another category") << int(MI::IconCategories::Image) << "settings";
        QTest::newRow("empty name") << int(MI::IconCategories::Action) << "";
        QTest::newRow("unknown name") << int(MI::IconCategories::Action) << "no_such_icon";
        QTest::newRow("category out of range") << 17 << "settings";
    }
    void materialIconsNoneWithoutError() {
        QFETCH(int, category);
        QFETCH(QString, name);
        QVERIFY(!MI::HasRepresentation(MI::IconCategories(category), MI::IconTypes::Filled, name));
        QVERIFY(MI::Render(MI::IconCategories(category), MI::IconTypes::Filled, name, std::nullopt, 24, 24)
                    .isNull());
    }

    void materialIconsSizes_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("0 and -5 become 512") << 0.0 << -5.0 << QSize(512, 512);
        QTest::newRow("truncated") << 24.9 << 30.99 << QSize(24, 30);
        QTest::newRow("below one pixel") << 0.5 << 24.0 << QSize();
    }
    void materialIconsSizes() {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(QSize, expected);
        const QImage picture = MI::Render(MI::IconCategories::Action, MI::IconTypes::Filled,
                                          QStringLiteral("settings"), std::nullopt, width, height);
        QCOMPARE(picture.isNull(), expected.isEmpty());
        if (!expected.isEmpty()) {
            QCOMPARE(picture.size(), expected);
        }
    }

    void materialIconsColouring() {
        const QString name = QStringLiteral("print");
        const QImage raw =
            MI::Render(MI::IconCategories::Action, MI::IconTypes::TwoTone, name, std::nullopt, 24, 24);
        const QImage white = MI::Render(MI::IconCategories::Action, MI::IconTypes::TwoTone, name,
                                        platform::ColorGroup(QColor(Qt::white)), 24, 24);
        verifyTinted(white, raw, Qt::white);
        QCOMPARE(qAlpha(white.pixel(0, 0)), 0);
        // The two-tone style's lighter parts stay partly transparent.
        bool partial = false;
        for (int y = 0; y < 24 && !partial; ++y) {
            for (int x = 0; x < 24 && !partial; ++x) {
                const int alpha = qAlpha(white.pixel(x, y));
                partial = alpha > 40 && alpha < 120;
            }
        }
        QVERIFY(partial);
    }

    void materialIconsNames() {
        QStringList home = MI::Names(MI::IconCategories::Home);
        home.sort();
        QCOMPARE(home, (QStringList{"sensor_door", "sensor_window"}));
        QVERIFY(MI::Names(MI::IconCategories::Action).contains(QStringLiteral("settings")));
    }

    void materialIconsFixtureTable() {
        const QByteArray square = jsonString(kSquare);
        const QByteArray dot = jsonString(kDot);
        MI::UseTable("{\"action\":{"
                     "\"only_filled\":{\"materialicons\":{\"24px\":" +
                     square +
                     "}},"
                     "\"no_24\":{\"materialicons\":{\"20px\":" +
                     dot + "},\"materialiconsoutlined\":{\"20px\":" + dot +
                     "}},"
                     "\"falls_back\":{\"materialicons\":{\"24px\":" +
                     square + "},\"materialiconsoutlined\":{\"20px\":" + dot +
                     "}}},"
                     "\"home\":{}}");
        // The first use of the new table is this question.
        QVERIFY(!MI::HasRepresentation(MI::IconCategories::Action, MI::IconTypes::Outlined,
                                       QStringLiteral("only_filled")));
        QVERIFY(MI::HasRepresentation(MI::IconCategories::Action, MI::IconTypes::Filled,
                                      QStringLiteral("only_filled")));

        // Published only in the filled style: asked for another style, none, with no fallback.
        QVERIFY(MI::Render(MI::IconCategories::Action, MI::IconTypes::Outlined, QStringLiteral("only_filled"),
                           std::nullopt, 24, 24)
                    .isNull());
        QCOMPARE(visiblePixels(MI::Render(MI::IconCategories::Action, MI::IconTypes::Filled,
                                          QStringLiteral("only_filled"), std::nullopt, 24, 24)),
                 24 * 24);

        // A style without a 24 px source falls back to a lower style's.
        QCOMPARE(visiblePixels(MI::Render(MI::IconCategories::Action, MI::IconTypes::Outlined,
                                          QStringLiteral("falls_back"), std::nullopt, 24, 24)),
                 24 * 24);

        const Failure failure = failureOf([] {
            MI::Render(MI::IconCategories::Action, MI::IconTypes::Outlined, QStringLiteral("no_24"),
                       std::nullopt, 24, 24);
        });
        QCOMPARE(failure.kind, QStringLiteral("RuntimeException"));
        QCOMPARE(
            failure.message,
            QStringLiteral(
                "Icon named 'no_24' does not appear to have a a representation for materialiconsoutlined."));
        QVERIFY(MI::Names(MI::IconCategories::Home).isEmpty());
        MI::UseEmbeddedTable();
    }

    // --- the embedded tables ------------------------------------------------------------------

    void embeddedTablesAreCompactAscii_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("rootKeys");
        QTest::newRow("Font Awesome")
            << ":/icons/fontawesome.json" << QStringList{"brands", "regular", "solid"};
        QTest::newRow("Material Icons")
            << ":/icons/materialicons.json"
            << QStringList{"action",     "alert",        "av",       "communication", "content", "device",
                           "editor",     "file",         "hardware", "home",          "image",   "maps",
                           "navigation", "notification", "places",   "social",        "toggle"};
    }
    void embeddedTablesAreCompactAscii() {
        QFETCH(QString, path);
        QFETCH(QStringList, rootKeys);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; }));
        QVERIFY(!text.startsWith("{ ") && !text.contains("\": {") && !text.contains("\", \""));
        const QJsonDocument document = QJsonDocument::fromJson(text);
        QVERIFY(document.isObject());
        QCOMPARE(document.object().keys(), rootKeys);
        if (path.contains(QLatin1String("fontawesome"))) {
            // The published set, each file's text as it is, written compactly.
            QCOMPARE(text.size(), 1973399);
            const QString folder = document.object()
                                       .value(QStringLiteral("solid"))
                                       .toObject()
                                       .value(QStringLiteral("folder"))
                                       .toString();
            QVERIFY(folder.startsWith(
                QLatin1String("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 512 512\">")));
        }
    }
};

CVX_TEST_MAIN(IconSetsTest)
#include "tst_iconsets.moc"
