#include "common/folderfiles.h"
#include "common/localhttpserver.h"
#include "common/testmain.h"
#include "common/ziparchives.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using cvxtest::entriesOf;
using cvxtest::readAll;

namespace {

bool writeFile(const QString &path, const QByteArray &content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

// The program killed at any stage of a download leaves the versions folder with whole files only:
// the old copy byte for byte and no temporary file, whatever its size. Started again, it downloads
// as if nothing had happened. The download runs in a child program that stops at the stage asked.
class DownloadCrashTest : public QObject {
    Q_OBJECT

private slots:
    void aKilledDownloadLeavesOnlyWholeFiles_data() {
        QTest::addColumn<QString>("stage");
        QTest::newRow("during the transfer") << QStringLiteral("transfer");
        QTest::newRow("during the unpack") << QStringLiteral("unpack");
        QTest::newRow("during the replace") << QStringLiteral("replace");
    }
    void aKilledDownloadLeavesOnlyWholeFiles() {
        QFETCH(QString, stage);
        QTemporaryDir dir;
        const QString versions = dir.filePath(QStringLiteral("versions"));
        QVERIFY(QDir().mkpath(versions));
        const QString listing = QDir(versions).filePath(QStringLiteral("releases.json"));
        const QString old = QDir(versions).filePath(QStringLiteral("a.sqlite"));
        const QByteArray oldCopy = cvxtest::fakeDatabase(5000, 'o');
        QVERIFY(writeFile(listing, "[]"));
        QVERIFY(writeFile(old, oldCopy));

        // Several of the unpacker's pieces, so that it is stopped with a part written.
        const QByteArray database = cvxtest::fakeDatabase(3 << 20, 'n');
        cvxtest::LocalHttpServer server;
        cvxtest::LocalHttpServer::Route route;
        route.body = cvxtest::makeZip({{QStringLiteral("a.sqlite"), database}});
        QVERIFY(!route.body.isEmpty());
        if (stage == QLatin1String("transfer")) {
            // Slow enough for the client's progress report, which comes at most every 100 ms.
            route.chunkBytes = 256;
            route.chunkDelayMs = 50;
        }
        server.setRoute(QStringLiteral("/dl/a.zip"), route);
        const QString url = server.url(QStringLiteral("/dl/a.zip")).toString();

        QProcess child;
        child.start(QStringLiteral(CVX_DOWNLOAD_CHILD), {versions, url, QStringLiteral("a.sqlite"), stage});
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine() || child.state() == QProcess::NotRunning, 30000);
        QCOMPARE(QString::fromUtf8(child.readLine()).trimmed(), stage);
        child.kill();
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(entriesOf(versions), (QStringList{"a.sqlite", "releases.json"}));
        QCOMPARE(readAll(old), oldCopy);
        QCOMPARE(readAll(listing), QByteArray("[]"));

        route.chunkBytes = 0;
        server.setRoute(QStringLiteral("/dl/a.zip"), route);
        QProcess again;
        again.start(QStringLiteral(CVX_DOWNLOAD_CHILD), {versions, url, QStringLiteral("a.sqlite"), "end"});
        QVERIFY2(again.waitForStarted(), qPrintable(again.errorString()));
        QTRY_COMPARE_WITH_TIMEOUT(again.state(), QProcess::NotRunning, 30000);
        QCOMPARE(again.exitStatus(), QProcess::NormalExit);
        QCOMPARE(again.exitCode(), 0);
        QCOMPARE(again.readAllStandardOutput(), QByteArray("downloaded\n"));
        QCOMPARE(entriesOf(versions), (QStringList{"a.sqlite", "releases.json"}));
        QCOMPARE(readAll(old), database);
    }
};

CVX_TEST_MAIN_CORE(DownloadCrashTest)
#include "tst_downloadcrash.moc"
