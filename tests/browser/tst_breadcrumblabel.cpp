#include "browser/breadcrumblabel.h"
#include "common/testmain.h"

#include <QFontMetrics>

using browser::BreadcrumbLabel;

namespace {

const QString kEllipsis = QStringLiteral("\u2026");

QFont breadcrumbFont() {
    QFont font;
    font.setPointSize(10);
    font.setBold(true);
    return font;
}

} // namespace

class TestBreadcrumbLabel : public QObject {
    Q_OBJECT

private slots:
    void elided_data() {
        QTest::addColumn<QString>("breadcrumb");
        QTest::addColumn<QString>("room"); // the width is this text's, less `less` pixels
        QTest::addColumn<int>("less");
        QTest::addColumn<QString>("expected"); // empty: the start below, then the page's name cut
        QTest::addColumn<QString>("start");
        const QString deep = QStringLiteral("Home > Alpha chapter > Beta chapter > Gamma chapter > Page");
        const QString keptTwo = "Home > " + kEllipsis + " > Beta chapter > Gamma chapter > Page";
        const QString keptOne = "Home > " + kEllipsis + " > Gamma chapter > Page";
        const QString keptNone = "Home > " + kEllipsis + " > Page";
        QTest::newRow("fits") << deep << deep << 0 << deep << QString();
        QTest::newRow("the ancestor nearest home goes first") << deep << keptTwo << 0 << keptTwo << QString();
        QTest::newRow("then the next") << deep << keptTwo << 1 << keptOne << QString();
        QTest::newRow("then every ancestor") << deep << keptNone << 0 << keptNone << QString();
        QTest::newRow("then the end of the page's name")
            << deep << keptNone << 1 << QString() << "Home > " + kEllipsis + " > ";
        const QString longName = QStringLiteral("Home > Guides > A page whose own name is far too long");
        QTest::newRow("a long name under one ancestor")
            << longName << QStringLiteral("Home > Guides > A page whose") << 0 << QString()
            << "Home > " + kEllipsis + " > A page";
        const QString search = QStringLiteral("Search > 'a rather long search text']");
        QTest::newRow("a search") << search << QStringLiteral("Search > 'a rather long") << 0 << QString()
                                  << QStringLiteral("Search > 'a rather");
        QTest::newRow("one segment") << QStringLiteral("Home of a long name") << QStringLiteral("Home of a")
                                     << 0 << QString() << QStringLiteral("Home");
    }
    void elided() {
        QFETCH(QString, breadcrumb);
        QFETCH(QString, room);
        QFETCH(int, less);
        QFETCH(QString, expected);
        QFETCH(QString, start);
        const QFontMetrics metrics(breadcrumbFont());
        const int width = metrics.horizontalAdvance(room) - less;
        const QString shown = BreadcrumbLabel::elided(breadcrumb, metrics, width);
        QVERIFY2(metrics.horizontalAdvance(shown) <= width, qPrintable(shown));
        if (!expected.isEmpty()) {
            QCOMPARE(shown, expected);
        } else {
            QVERIFY2(shown.startsWith(start) && shown.endsWith(kEllipsis), qPrintable(shown));
        }
    }

    // The label's centred text keeps clear of the controls over the label, on either side.
    void keepsClearOfTheControlsOverIt_data() {
        QTest::addColumn<QList<QRect>>("controls"); // in the parent, where the label is 0, 20, 600, 20
        QTest::addColumn<int>("room");
        QTest::newRow("none") << QList<QRect>() << 600;
        QTest::newRow("two at the right end")
            << QList<QRect>{{540, 9, 24, 24}, {568, 9, 24, 24}} << 2 * (540 - BreadcrumbLabel::kGap - 299);
        QTest::newRow("one at the left end")
            << QList<QRect>{{10, 9, 24, 24}} << 2 * (299 - 33 - BreadcrumbLabel::kGap);
        QTest::newRow("one above the label") << QList<QRect>{{540, 0, 24, 18}} << 600;
        QTest::newRow("one below the label") << QList<QRect>{{540, 41, 24, 24}} << 600;
    }
    void keepsClearOfTheControlsOverIt() {
        QFETCH(QList<QRect>, controls);
        QFETCH(int, room);
        QWidget parent;
        parent.resize(600, 70);
        BreadcrumbLabel label(&parent);
        label.setFont(breadcrumbFont());
        label.setAlignment(Qt::AlignCenter);
        label.setGeometry(0, 20, 600, 20);
        QList<QWidget *> widgets;
        for (const QRect &place : controls) {
            auto *control = new QWidget(&parent);
            control->setGeometry(place);
            widgets << control;
        }
        label.keepClearOf(widgets);
        QString text = QStringLiteral("Home");
        for (int i = 0; i < 20; ++i) {
            text += QStringLiteral(" > Chapter %1").arg(i);
        }
        label.setText(text);
        QCOMPARE(label.text(), text);
        QCOMPARE(label.shownText(), BreadcrumbLabel::elided(text, label.fontMetrics(), room));
        QVERIFY(label.shownText().endsWith(QStringLiteral(" > Chapter 19")));
    }
};

CVX_TEST_MAIN(TestBreadcrumbLabel)
#include "tst_breadcrumblabel.moc"
