#include "common/pointer.h"
#include "common/testmain.h"

#include "core/app.h"
#include "core/pictures.h"
#include "core/windowabout.h"
#include "platform/desktop.h"

#include <QEnterEvent>
#include <QLabel>
#include <QTemporaryDir>

class WindowAboutTest : public QObject {
    Q_OBJECT
    QList<QUrl> mOpened;

    QLabel *label(core::windowAbout &w, const char *name) {
        return w.findChild<QLabel *>(QString::fromLatin1(name));
    }

private slots:
    void init() {
        mOpened.clear();
        platform::Desktop::setUrlHandlerForTesting([this](const QUrl &url) { mOpened << url; });
    }

    void textsAndLayout() {
        core::windowAbout about;
        QCOMPARE(about.windowTitle(), QStringLiteral("About Cendrivox Documentation"));
        QCOMPARE(about.size(), QSize(496, 272));
        QCOMPARE(about.minimumSize(), about.maximumSize());
        QCOMPARE(label(about, "labelTitle")->text(), QStringLiteral("About Cendrivox Documentation"));
        const QStringList lines = label(about, "labelVersion")->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("Version: 1.0.17"));
        QCOMPARE(lines[1], QStringLiteral("Build Date: ") +
                               core::App::BuildDateTime().date().toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(lines[2], QStringLiteral("Qt Version: ") + QString::fromLatin1(qVersion()));
        QCOMPARE(label(about, "Label1")->text(), QStringLiteral("Open Source Licenses"));
        QVERIFY(
            label(about, "labelCopyright")->text().contains(QString::number(QDate::currentDate().year())));
        for (QLabel *l : about.findChildren<QLabel *>()) {
            QVERIFY2(!l->text().contains(QStringLiteral("32")), qPrintable(l->text()));
        }
        QCOMPARE(label(about, "labelTitle")->geometry(), QRect(-3, 0, 496, 20));
        QCOMPARE(about.findChild<QWidget *>(QStringLiteral("canvasVQX"))->geometry(),
                 QRect(329, 32, 155, 60));
    }

    void linksReadTopToBottomAndOpenTheirLicences() {
        core::windowAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        struct Expected {
            const char *name;
            const char *text;
            int top;
            QUrl url;
        };
        const Expected links[] = {
            {"linkBootstrap", "Bootstrap", 140, core::windowAbout::bootstrapLicense()},
            {"linkBootstrap2", "Highlight.js", 172, core::windowAbout::highlightJsLicense()},
            {"linkBootstrap1", "mark.js", 204, core::windowAbout::markJsLicense()}};
        for (const Expected &e : links) {
            QLabel *link = label(about, e.name);
            QCOMPARE(link->text(), QString::fromLatin1(e.text));
            QCOMPARE(link->geometry(), QRect(198, e.top, 100, 20));
            QVERIFY(link->font().underline());
            QTest::mouseClick(link, Qt::LeftButton);
            QCOMPARE(mOpened.last(), e.url);
        }
        QTest::mouseClick(about.findChild<QWidget *>(QStringLiteral("canvasVQX")), Qt::LeftButton);
        QCOMPARE(mOpened.last(), core::windowAbout::vendorSite());
        QCOMPARE(mOpened.size(), 4);
    }

    void linkCursorFollowsThePointer() {
        core::windowAbout about;
        QLabel *link = label(about, "linkBootstrap");
        link->setCursor(Qt::WaitCursor);
        cvxtest::sendEnter(link);
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        cvxtest::sendLeave(link);
        QCOMPARE(link->cursor().shape(), Qt::ArrowCursor);
    }

    void coverSize_data() {
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSizeF>("expected");
        QTest::newRow("wider picture is cut at the right")
            << QSizeF(155, 60) << QSize(310, 60) << QSizeF(310, 60);
        QTest::newRow("double size halves") << QSizeF(496, 272) << QSize(992, 544) << QSizeF(496, 272);
        QTest::newRow("taller area scales up") << QSizeF(100, 200) << QSize(100, 100) << QSizeF(200, 200);
        QTest::newRow("zero width counts as 1") << QSizeF(0, 30) << QSize(310, 60) << QSizeF(310, 60);
    }
    void coverSize() {
        QFETCH(QSizeF, area);
        QFETCH(QSize, picture);
        QFETCH(QSizeF, expected);
        QCOMPARE(core::windowAbout::coverSize(area, picture), expected);
    }

    void badgeCornersShowTheBackground() {
        core::windowAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        const QImage shot = about.grab().toImage();
        const qreal r = shot.devicePixelRatio();
        auto at = [&](int x, int y) { return shot.pixelColor(int(x * r), int(y * r)); };
        const QColor outside = at(327, 31);
        const QColor corner = at(329, 32);
        QVERIFY2(qAbs(corner.red() - outside.red()) < 12 && qAbs(corner.green() - outside.green()) < 12,
                 qPrintable(corner.name() + QLatin1Char(' ') + outside.name()));
        const QColor middle = core::Pictures::vqx_long().pixelColor(4, 4);
        QCOMPARE(at(335, 80), middle);
    }

    void picturesAreCachedAndRetried() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.png"));
        core::CachedPicture picture(path);
        QVERIFY(picture.get().isNull());
        QVERIFY(picture.get().isNull());
        QCOMPARE(picture.loadCount(), 2);
        QImage source(4, 4, QImage::Format_ARGB32);
        source.fill(Qt::red);
        QVERIFY(source.save(path));
        const QImage first = picture.get();
        const QImage second = picture.get();
        QVERIFY(!first.isNull());
        QCOMPARE(first.cacheKey(), second.cacheKey());
        QCOMPARE(picture.loadCount(), 3);
        QVERIFY(!core::Pictures::long_().isNull());
        QVERIFY(!core::Pictures::v4_bg().isNull());
        QCOMPARE(core::Pictures::long_().cacheKey(), core::Pictures::long_().cacheKey());
    }
};

CVX_TEST_MAIN(WindowAboutTest)
#include "tst_windowabout.moc"
