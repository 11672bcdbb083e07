/*
 * Checks that colour text parses to the right QColor, that a ColorGroup picks its colour by dark
 * mode, and that the private temporary folder keeps owner-only permissions. DarkMode is one object
 * shared by the whole process, so the test that overrides it clears the override at its end. The
 * folder test changes the mode of the actual folder, not of a copy.
 */
#include "common/testmain.h"

#include "platform/color.h"
#include "platform/darkmode.h"
#include "platform/folders.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

#include <sys/stat.h>

using namespace platform;

class ValuesTest : public QObject {
    Q_OBJECT
private slots:
    void colorText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("opaque") << "&c2596BE" << QColor(0x25, 0x96, 0xBE, 255);
        QTest::newRow("transparency 0") << "&c2596BE00" << QColor(0x25, 0x96, 0xBE, 255);
        QTest::newRow("fully transparent") << "&cFFFFFFFF" << QColor(255, 255, 255, 0);
        // The last two digits are transparency, the inverse of alpha: 0x80 is 128, and 255 - 128
        // leaves 127.
        QTest::newRow("half") << "&c00000080" << QColor(0, 0, 0, 127);
        QTest::newRow("garbage is black") << "&cXYZ" << QColor(0, 0, 0, 255);
    }
    void colorText() {
        QFETCH(QString, text);
        QFETCH(QColor, expected);
        QCOMPARE(Color::fromText(text).toQColor(), expected);
    }

    void colorRoundTrip() {
        const Color accent = Color::rgb(0x2596BE);
        QCOMPARE(accent.toText(), QStringLiteral("&c2596BE00"));
        QCOMPARE(Color::fromQColor(accent.toQColor()), accent);
    }

    void colorGroupFollowsDarkMode() {
        const ColorGroup group(QColor(Qt::white), QColor(Qt::black));
        QSignalSpy changed(&DarkMode::instance(), &DarkMode::changed);
        DarkMode::setOverride(true);
        QCOMPARE(group.current(), QColor(Qt::black));
        DarkMode::setOverride(false);
        QCOMPARE(group.current(), QColor(Qt::white));
        QCOMPARE(changed.count(), 2);
        // With a single colour given, dark mode changes nothing.
        const ColorGroup fixed(QColor(Qt::red));
        DarkMode::setOverride(true);
        QCOMPARE(fixed.current(), QColor(Qt::red));
        DarkMode::setOverride(std::nullopt);
    }

    void privateTempFolderIsOurs() {
        const QString path = privateTempFolder();
        QVERIFY(QFileInfo(path).isDir());
        QVERIFY(path.startsWith(QDir::tempPath()));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0700);
        ::chmod(QFile::encodeName(path).constData(), 0755);
        // The mode was just loosened to 0755, so a folder that already exists must be brought back
        // to 0700 by the call, not merely found.
        QCOMPARE(privateTempFolder(), path);
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0700);
    }
};

CVX_TEST_MAIN(ValuesTest)
#include "tst_values.moc"
