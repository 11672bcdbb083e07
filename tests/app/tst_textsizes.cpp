#include "common/testmain.h"

#include "browser/homesearch.h"
#include "browser/searchresultpainter.h"
#include "browser/windowmain.h"
#include "core/settings/settingskit.h"
#include "core/windowabout.h"
#include "databases/windowdatabases.h"
#include "platform/rowlist.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>

using browser::SearchResultPainter;

// Every window sizes its text in the unit of its layout, one point per logical pixel, so one font
// size gives one text height whichever window shows it.
class TextSizesTest : public QObject {
    Q_OBJECT

    struct Text {
        QString name;
        int size;
        bool bold;
        QFont font;
    };

    QTemporaryDir mDir;
    std::unique_ptr<core::SettingsKit> mStore;
    QPointer<browser::windowMain> mBrowser;
    std::unique_ptr<databases::windowDatabases> mManager;
    std::unique_ptr<core::windowAbout> mAbout;
    QList<Text> mTexts;

    template <typename Window> static QFont labelFont(Window &window, const char *name) {
        const auto *label = window.template findChild<QLabel *>(QString::fromLatin1(name));
        return label ? label->font() : QFont(QStringLiteral("missing"), 1);
    }

private slots:
    void initTestCase() {
        QVERIFY(mDir.isValid());
        mStore =
            std::make_unique<core::SettingsKit>(QStringLiteral("com.example.textsizes"), QString(), QString(),
                                                mDir.filePath(QStringLiteral("settings.sqlite")));
        mBrowser = new browser::windowMain(QString(), mStore.get());
        mManager = std::make_unique<databases::windowDatabases>();
        mAbout = std::make_unique<core::windowAbout>();

        const QFont listFont = mBrowser->listSearchResults()->font();
        mTexts = {
            {QStringLiteral("browser breadcrumb"), 10, true, mBrowser->labelBreadcrumb()->font()},
            {QStringLiteral("browser loading label"), 18, true, mBrowser->labelWait()->font()},
            {QStringLiteral("browser home label"), 18, true, mBrowser->labelInstructions()->font()},
            {QStringLiteral("browser search field"), 18, false,
             mBrowser->HomeSearch1()->fieldSearch()->font()},
            {QStringLiteral("browser result title"), 18, true, SearchResultPainter::titleFont(listFont)},
            {QStringLiteral("browser result parent"), 15, false, SearchResultPainter::parentFont(listFont)},
            {QStringLiteral("manager heading"), 16, true, labelFont(*mManager, "Label1")},
            {QStringLiteral("About title"), 16, true, labelFont(*mAbout, "labelTitle")},
            {QStringLiteral("About licences heading"), 14, true, labelFont(*mAbout, "Label1")},
            {QStringLiteral("About copyright"), 10, false, labelFont(*mAbout, "labelCopyright")},
        };
    }

    void cleanupTestCase() {
        mAbout.reset();
        mManager.reset();
        if (mBrowser) {
            mBrowser->close();
        }
        QTRY_VERIFY(!mBrowser);
    }

    void aSizeIsThatManyLogicalPixels_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < mTexts.size(); ++i) {
            QTest::newRow(qPrintable(mTexts.at(i).name)) << i;
        }
    }
    void aSizeIsThatManyLogicalPixels() {
        QFETCH(int, index);
        const Text &text = mTexts.at(index);
        QCOMPARE(QFontInfo(text.font).pixelSize(), text.size);
        QCOMPARE(text.font.bold(), text.bold);
        QFont expected = QApplication::font();
        expected.setPixelSize(text.size);
        expected.setBold(text.bold);
        QCOMPARE(QFontMetrics(text.font).height(), QFontMetrics(expected).height());
    }

    // The same size and weight in any two windows give the same text height.
    void oneSizeGivesOneHeightInEveryWindow() {
        QHash<QPair<int, bool>, QPair<QString, int>> seen;
        int compared = 0;
        for (const Text &text : qAsConst(mTexts)) {
            const QPair<int, bool> key(text.size, text.bold);
            const int height = QFontMetrics(text.font).height();
            const auto first = seen.constFind(key);
            if (first == seen.constEnd()) {
                seen.insert(key, {text.name, height});
                continue;
            }
            ++compared;
            QVERIFY2(height == first->second, qPrintable(QStringLiteral("%1 is %2 high, %3 is %4")
                                                             .arg(text.name)
                                                             .arg(height)
                                                             .arg(first->first)
                                                             .arg(first->second)));
        }
        QVERIFY(compared >= 3); // the browser's 18s among themselves, and the manager's and About's 16
    }
};

CVX_TEST_MAIN(TextSizesTest)
#include "tst_textsizes.moc"
