/*
 * Checks which file names the versions folder accepts and when a local copy counts as outdated.
 * Each name goes through both the static check and localPath(), so the two cannot drift apart. The
 * outdated tests give the folder a clock fixed at noon on 2025-11-10, because the answer for a
 * missing file depends on the present time. Files are real ones in a temporary folder, with their
 * modification time set by hand.
 */
#include "common/testmain.h"

#include "databases/versionsfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class VersionsFolderTest : public QObject {
    Q_OBJECT
private slots:
    // A name has to be a plain entry of the folder, so separators and control characters are
    // refused, and so is ".." even in the middle of a name.
    void fileNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "docs-2024-r3.sqlite" << true;
        QTest::newRow("spaces and dots") << "My Docs.v2.sqlite" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("parent") << ".." << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("climbs out") << "../escape.sqlite" << false;
        QTest::newRow("dots inside") << "a..b.sqlite" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("sub-folder") << "a/b.sqlite" << false;
        QTest::newRow("backslash") << "a\\b.sqlite" << false;
        QTest::newRow("control character") << QStringLiteral("a\nb.sqlite") << false;
        QTest::newRow("the cache") << "releases.json" << false;
        // A sweep of the folder would take it for what a crash left.
        QTest::newRow("a part file's") << ".cvxpart-AbCdEf012345" << false;
        // Eleven characters after the prefix instead of twelve: the pattern of a part file has an
        // exact length, and a near miss stays an ordinary name.
        QTest::newRow("like a part file's") << ".cvxpart-AbCdEf01234" << true;
        // 256 characters is one more than common Linux file systems allow in a name.
        QTest::newRow("too long") << QString(256, QLatin1Char('a')) << false;
    }
    void fileNames() {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(databases::VersionsFolder::isValidFileName(name), valid);
        QTemporaryDir dir;
        const databases::VersionsFolder folder(dir.filePath(QStringLiteral("versions")));
        // A refused name yields an empty path rather than an error, so callers have to test for
        // it.
        QCOMPARE(folder.localPath(name).isEmpty(), !valid);
    }

    void askingCreatesTheFolder() {
        QTemporaryDir dir;
        // Neither "app" nor "versions" exists yet, so parent folders have to be made too. The file
        // asked for is not created.
        const databases::VersionsFolder folder(dir.filePath(QStringLiteral("app/versions")));
        QVERIFY(!folder.localPath(QStringLiteral("absent.sqlite")).isEmpty());
        QVERIFY(QDir(folder.path()).exists());
        QVERIFY(!folder.fileExists(QStringLiteral("absent.sqlite")));
    }

    // A copy is outdated when it was modified strictly before the release date; the same second is
    // still current. A missing file comes out as if modified now: a past date is not outdated,
    // tomorrow's is.
    void outdated_data() {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QDateTime>("modified");
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("outdated");
        // Local time is used for dates, file times and clock alike; mixing in UTC would move the
        // midnight boundary.
        const QDateTime midnight(QDate(2025, 11, 9), QTime(0, 0), Qt::LocalTime);
        QTest::newRow("a second before midnight") << true << midnight.addSecs(-1) << "2025-11-09" << true;
        QTest::newRow("at midnight") << true << midnight << "2025-11-09" << false;
        QTest::newRow("later that day") << true << midnight.addSecs(15 * 3600) << "2025-11-09" << false;
        QTest::newRow("missing, date in the past") << false << QDateTime() << "2025-11-01" << false;
        QTest::newRow("missing, date tomorrow") << false << QDateTime() << "2025-11-11" << true;
        QTest::newRow("date-time, a second after")
            << true << midnight.addSecs(23 * 3600 + 54 * 60 + 7) << "2025-11-09 23:54:08" << true;
        QTest::newRow("no date") << true << midnight.addDays(-30) << "" << false;
    }
    void outdated() {
        QFETCH(bool, present);
        QFETCH(QDateTime, modified);
        QFETCH(QString, date);
        QFETCH(bool, outdated);
        QTemporaryDir dir;
        const QDateTime now(QDate(2025, 11, 10), QTime(12, 0), Qt::LocalTime);
        const databases::VersionsFolder folder(dir.path(), [now] { return now; });
        databases::VersionRecord record;
        record.filename = QStringLiteral("docs.sqlite");
        if (!date.isEmpty()) {
            // Ten characters are a bare date, which counts from local midnight; longer text
            // carries its own time. An empty one leaves the record without a date.
            record.date =
                date.size() == 10
                    ? QDate::fromString(date, QStringLiteral("yyyy-MM-dd")).startOfDay(Qt::LocalTime)
                    : QDateTime::fromString(date, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        if (present) {
            QFile file(folder.localPath(record.filename));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
            // Flushed before the time is set, or the buffered byte would be written on closing and
            // make the file new again.
            file.flush();
            QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
        }
        QCOMPARE(folder.isOutdated(record), outdated);
    }

    // One version answers for the whole product: the first inserted, whatever its number. Only the
    // order differs between the two sets, and the answer changes with it, so neither "any version"
    // nor "highest number" would pass both checks.
    void productUsesItsRepresentativeVersion() {
        QTemporaryDir dir;
        const QDateTime now(QDate(2025, 11, 10), QTime(12, 0), Qt::LocalTime);
        const databases::VersionsFolder folder(dir.path(), [now] { return now; });
        auto old = std::make_shared<databases::VersionRecord>();
        old->filename = QStringLiteral("v2.sqlite");
        old->date = QDate(2025, 11, 11).startOfDay(); // tomorrow, file missing: outdated
        auto newest = std::make_shared<databases::VersionRecord>();
        newest->filename = QStringLiteral("v5.sqlite");
        newest->date = QDate(2025, 1, 1).startOfDay();
        databases::ProductVersions versions;
        versions.insert(2, old);
        versions.insert(5, newest);
        QVERIFY(folder.isOutdated(versions));
        databases::ProductVersions reversed;
        reversed.insert(5, newest);
        reversed.insert(2, old);
        QVERIFY(!folder.isOutdated(reversed));
    }
};

CVX_TEST_MAIN_CORE(VersionsFolderTest)
#include "tst_versionsfolder.moc"
