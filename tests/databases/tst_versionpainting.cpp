/*
 * Checks the geometry, colours and text styles behind the cards of the version list, mainly by
 * passing plain values to free functions and comparing the results. A slot ending in `_data` fills
 * a table, and the slot of the same name without that ending runs once per row of it. The last
 * test goes further: it joins a list and a model, paints single cells into an image and reads
 * pixels back. The slice and bar numbers belong to a cell of 208 by 38 pixels, so another size
 * means working them out again.
 */
#include "common/testmain.h"

#include "databases/versionlistmodel.h"
#include "databases/versionpainting.h"
#include "platform/rowlist.h"

#include <QImage>
#include <QPainter>

using namespace databases::VersionPainting;

// Lets the two enums serve as columns in addColumn and QFETCH, which carry values as QVariant. The
// macro has to stand outside any namespace and ahead of the first use.
Q_DECLARE_METATYPE(databases::VersionPainting::RowKind)
Q_DECLARE_METATYPE(databases::VersionPainting::ColumnKind)

class VersionPaintingTest : public QObject {
    Q_OBJECT
private slots:
    // Going by the outcomes, the flags tell in turn a product that can expand, one that is
    // expanded, a version row, and the last of those rows.
    void rowKinds() {
        QCOMPARE(rowKind(true, true, false, false), RowKind::ExpandedProduct);
        QCOMPARE(rowKind(true, false, false, false), RowKind::CollapsedProduct);
        QCOMPARE(rowKind(false, false, false, false), RowKind::SingleProduct);
        QCOMPARE(rowKind(false, false, true, true), RowKind::LastVersion);
        QCOMPARE(rowKind(false, false, true, false), RowKind::InnerVersion);
        // The second argument is the last column's index, not a count: with three columns, 2 of 2
        // is the last.
        QCOMPARE(columnKind(0, 2), ColumnKind::First);
        QCOMPARE(columnKind(1, 2), ColumnKind::Middle);
        QCOMPARE(columnKind(2, 2), ColumnKind::Last);
    }

    // Where a card goes on into the next cell, its slice spills over that edge, so the rounding
    // there falls outside the cell. Expanded: 2 + 54 = 56, which is 18 below the cell's 38. Last
    // version: -16 + 52 = 36, the same gap of 2 at the bottom as a collapsed card's 2 + 34.
    void cardSlices_data() {
        QTest::addColumn<RowKind>("kind");
        QTest::addColumn<ColumnKind>("column");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<bool>("rounded");
        const int W = 208, H = 38;
        const struct {
            const char *name;
            RowKind kind;
            int top, height;
            bool plainAcross;
        } kinds[] = {{"collapsed", RowKind::CollapsedProduct, 2, H - 4, false},
                     {"single", RowKind::SingleProduct, 2, H - 4, false},
                     {"expanded", RowKind::ExpandedProduct, 2, H + 16, false},
                     {"inner", RowKind::InnerVersion, 0, H, true},
                     {"last", RowKind::LastVersion, -16, H + 14, false}};
        for (const auto &k : kinds) {
            const QByteArray name(k.name);
            QTest::newRow(QByteArray(name + " first").constData())
                << k.kind << ColumnKind::First
                << (k.plainAcross ? QRect(0, 0, W, H) : QRect(0, k.top, W + 16, k.height)) << !k.plainAcross;
            QTest::newRow(QByteArray(name + " middle").constData())
                << k.kind << ColumnKind::Middle << QRect(0, k.top, W, k.height) << false;
            QTest::newRow(QByteArray(name + " last").constData())
                << k.kind << ColumnKind::Last
                << (k.plainAcross ? QRect(0, 0, W, H) : QRect(-16, k.top, W + 16, k.height))
                << !k.plainAcross;
        }
    }
    void cardSlices() {
        QFETCH(RowKind, kind);
        QFETCH(ColumnKind, column);
        QFETCH(QRect, rect);
        QFETCH(bool, rounded);
        // This size must equal W and H of the data slot, from which the expected rectangles are
        // built.
        const Slice slice = cardSlice(kind, column, QSize(208, 38));
        QCOMPARE(slice.rect, rect);
        QCOMPARE(slice.rounded, rounded);
    }

    // The track is 208 - 4 - 12 = 192 wide and sits (38 - 16) / 2 = 11 from the top. The fill
    // shares its left edge and takes its percentage of 192, so 25 gives 48.
    void progressBars_data() {
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("fillWidth");
        QTest::newRow("0") << 0.0 << 0.0;
        QTest::newRow("25") << 25.0 << 48.0;
        QTest::newRow("100") << 100.0 << 192.0;
    }
    void progressBars() {
        QFETCH(double, percent);
        QFETCH(double, fillWidth);
        const ProgressRects rects = progressRects(QSize(208, 38), percent);
        QCOMPARE(rects.track, QRectF(4, 11, 192, 16));
        QCOMPARE(rects.fill, QRectF(4, 11, fillWidth, 16));
        // QRectF::right() is x plus width, here 4 + 192 = 196; the integer QRect would give one
        // less.
        QCOMPARE(rects.track.right(), 208.0 - 12);
    }

    void chevrons() {
        const QRect box(10, 10, 20, 20);
        // Measured from the box's corner, the collapsed chevron runs through (6, 2), (12, 10), (6,
        // 18) and points right; the expanded one swaps x and y and points down. The extra
        // parentheses keep the commas inside the braces from splitting the macro's arguments.
        QCOMPARE(chevronLines(box, false), (QVector<QLineF>{QLineF(16, 12, 22, 20), QLineF(22, 20, 16, 28)}));
        QCOMPARE(chevronLines(box, true), (QVector<QLineF>{QLineF(12, 16, 20, 22), QLineF(20, 22, 28, 16)}));
    }

    // Outdated beats selected for the colour, and italics follow offline alone. A download hides
    // the text, unless the row is offline as well.
    void textStyles_data() {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("outdated");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("downloading");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("plain") << false << false << false << false << QColor(0x333333) << false << true;
        QTest::newRow("selected") << true << false << false << false << QColor(0xFFFFFE) << false << true;
        QTest::newRow("outdated wins") << true << true << false << false << QColor(0xAA0000) << false << true;
        QTest::newRow("offline italic")
            << false << false << true << false << QColor(0x333333) << true << true;
        QTest::newRow("downloading hides")
            << false << false << false << true << QColor(0x333333) << false << false;
        QTest::newRow("offline while downloading")
            << false << false << true << true << QColor(0x333333) << true << true;
    }
    void textStyles() {
        QFETCH(bool, selected);
        QFETCH(bool, outdated);
        QFETCH(bool, offline);
        QFETCH(bool, downloading);
        QFETCH(QColor, color);
        QFETCH(bool, italic);
        QFETCH(bool, drawn);
        const TextStyle style = textStyle(selected, outdated, offline, downloading);
        QCOMPARE(style.color, color);
        QCOMPARE(style.italic, italic);
        QCOMPARE(style.drawn, drawn);
    }

    void selectedCardIsTheDarkenedAccent() {
        const QColor card = cardColor(true);
        // One step of difference per channel is allowed for rounding in the darkening.
        QVERIFY(qAbs(card.red() - 0x1B) <= 1 && qAbs(card.green() - 0x6E) <= 1 &&
                qAbs(card.blue() - 0x8B) <= 1);
        QCOMPARE(cardColor(false), QColor(Qt::white));
    }

    // The bar is the model's progress for the row, in the status column only.
    void theProgressBarComesFromTheModel() {
        platform::RowList list;
        list.setColumnCount(3);
        // The model is built on the list's own model, so the list is declared first and destroyed
        // last.
        databases::VersionListModel model(list.model(), databases::VersionsFolder());
        auto record = std::make_shared<databases::VersionRecord>();
        record->filename = QStringLiteral("a.sqlite");
        auto versions = std::make_shared<databases::ProductVersions>();
        versions->insert(1, record);
        model.addProducts({{QStringLiteral("Charts"), versions}});
        const QSize cell(208, 38);
        auto pixels = [&](int column) {
            QImage image(cell, QImage::Format_ARGB32);
            // Black shows up any pixel that the drawing leaves out, since the background expected
            // below is white.
            image.fill(Qt::black);
            QPainter g(&image);
            drawCellBackground(g, list, model, 0, column, cell);
            g.end();
            // Inside the bar's first half, and past its middle.
            return QList<QColor>{image.pixelColor(20, cell.height() / 2),
                                 image.pixelColor(150, cell.height() / 2)};
        };
        const QColor white(Qt::white);
        QCOMPARE(pixels(2), (QList<QColor>{white, white}));
        // Ties the record to row 0, the row painted above, before progress is set through it. At
        // 50 percent the fill ends at 4 + 96 = 100, so x = 20 lies in it and x = 150 on the empty
        // track.
        record->rowIndex = 0;
        QVERIFY(model.setProgress(record, 50));
        QCOMPARE(pixels(2), (QList<QColor>{progressFill(), white}));
        QCOMPARE(pixels(1), (QList<QColor>{white, white}));
        QVERIFY(model.clearProgress(record));
        QCOMPARE(pixels(2), (QList<QColor>{white, white}));
    }
};

CVX_TEST_MAIN(VersionPaintingTest)
#include "tst_versionpainting.moc"
