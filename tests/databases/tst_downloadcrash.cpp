#include "common/folderfiles.h"
#include "common/localhttpserver.h"
#include "common/testmain.h"
#include "common/ziparchives.h"

#include "platform/partfile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using cvxtest::entriesOf;
using cvxtest::partFilesOf;
using cvxtest::readAll;
using cvxtest::writeFile;

namespace {

QStringList wholeFilesOf(const QString &folder) {
    QStringList whole = entriesOf(folder);
    whole.removeIf([](const QString &name) { return platform::PartFile::isPartFileName(name); });
    return whole;
}

// The download child, on a file system with unnamed files or, with the C library's O_TMPFILE
// refused, on one without them.
void startChild(QProcess &child, const QStringList &arguments, bool unnamedFiles) {
    if (!unnamedFiles) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CVXTEST_REFUSE_O_TMPFILE"), QStringLiteral("1"));
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(CVX_NOTMPFILE_LIBRARY));
        // Under the address sanitizer, whose runtime then comes second.
        const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           sanitizer + (sanitizer.isEmpty() ? QLatin1String() : QLatin1String(":")) +
                               QLatin1String("verify_asan_link_order=0"));
        child.setProcessEnvironment(environment);
    }
    child.start(QStringLiteral(CVX_DOWNLOAD_CHILD), arguments);
}

// The stage the child says it stopped in, or how its download ended. The test's server answers
// meanwhile.
QString reportOf(QProcess &child) {
    if (!child.waitForStarted()) {
        return child.errorString();
    }
    if (!QTest::qWaitFor([&] { return child.canReadLine() || child.state() == QProcess::NotRunning; },
                         30000)) {
        return QStringLiteral("<no report>");
    }
    return QString::fromUtf8(child.readLine()).trimmed();
}

// The child's end, with the test's server answering meanwhile.
bool ended(QProcess &child) {
    return QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 30000);
}

void kill(QProcess &child) {
    child.kill();
    child.waitForFinished();
}

} // namespace

// The program killed at any stage of a download leaves the versions folder with whole files only:
// the old copy byte for byte and no temporary file, whatever its size. Where the file system has
// no unnamed files, a killed download's part file is left, and removed when the program starts
// again, but not one that another instance, still at work, holds. Started again, it downloads as
// if nothing had happened. The download runs in a child program that stops at the stage asked.
class DownloadCrashTest : public QObject {
    Q_OBJECT

private slots:
    void aKilledDownloadLeavesOnlyWholeFiles_data() {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<bool>("unnamedFiles");
        QTest::newRow("during the transfer") << QStringLiteral("transfer") << true;
        QTest::newRow("during the unpack") << QStringLiteral("unpack") << true;
        QTest::newRow("during the replace") << QStringLiteral("replace") << true;
        QTest::newRow("archive named, no unnamed files") << QStringLiteral("archive") << false;
        QTest::newRow("during the transfer, no unnamed files") << QStringLiteral("transfer") << false;
        QTest::newRow("during the unpack, no unnamed files") << QStringLiteral("unpack") << false;
        QTest::newRow("during the replace, no unnamed files") << QStringLiteral("replace") << false;
    }
    void aKilledDownloadLeavesOnlyWholeFiles() {
        QFETCH(QString, stage);
        QFETCH(bool, unnamedFiles);
        QTemporaryDir dir;
        const QString versions = dir.filePath(QStringLiteral("versions"));
        QVERIFY(QDir().mkpath(versions));
        const QString listing = QDir(versions).filePath(QStringLiteral("releases.json"));
        const QString old = QDir(versions).filePath(QStringLiteral("a.sqlite"));
        const QByteArray oldCopy = cvxtest::fakeDatabase(5000, 'o');
        QVERIFY(writeFile(listing, "[]"));
        QVERIFY(writeFile(old, oldCopy));
        const QStringList whole{QStringLiteral("a.sqlite"), QStringLiteral("releases.json")};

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
        startChild(child, {versions, url, QStringLiteral("a.sqlite"), stage}, unnamedFiles);
        QCOMPARE(reportOf(child), stage);
        kill(child);
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(wholeFilesOf(versions), whole);
        // The archive's name goes before the transfer; the database's part is named until the end.
        QCOMPARE(partFilesOf(versions).size(), unnamedFiles || stage == QLatin1String("transfer") ? 0 : 1);
        QCOMPARE(readAll(old), oldCopy);
        QCOMPARE(readAll(listing), QByteArray("[]"));

        route.chunkBytes = 0;
        server.setRoute(QStringLiteral("/dl/a.zip"), route);
        QProcess again;
        startChild(again, {versions, url, QStringLiteral("a.sqlite"), QStringLiteral("end")}, unnamedFiles);
        QCOMPARE(reportOf(again), QStringLiteral("downloaded"));
        QVERIFY(ended(again));
        QCOMPARE(again.exitStatus(), QProcess::NormalExit);
        QCOMPARE(again.exitCode(), 0);
        QCOMPARE(entriesOf(versions), whole);
        QCOMPARE(readAll(old), database);
    }

    // Two instances on one home: the one started after a crash removes what the crash left, and
    // leaves the part file that the other is still writing.
    void aRunningDownloadKeepsItsPartFile_data() {
        QTest::addColumn<QString>("stage");
        QTest::newRow("archive named") << QStringLiteral("archive");
        QTest::newRow("during the unpack") << QStringLiteral("unpack");
        QTest::newRow("during the replace") << QStringLiteral("replace");
    }
    void aRunningDownloadKeepsItsPartFile() {
        QFETCH(QString, stage);
        QTemporaryDir dir;
        const QString versions = dir.filePath(QStringLiteral("versions"));
        QVERIFY(QDir().mkpath(versions));
        QVERIFY(writeFile(QDir(versions).filePath(QStringLiteral("releases.json")), "[]"));
        const QByteArray first = cvxtest::fakeDatabase(3 << 20, 'a');
        const QByteArray second = cvxtest::fakeDatabase(3 << 20, 'b');
        cvxtest::LocalHttpServer server;
        cvxtest::LocalHttpServer::Route route;
        route.body = cvxtest::makeZip({{QStringLiteral("a.sqlite"), first}});
        server.setRoute(QStringLiteral("/dl/a.zip"), route);
        route.body = cvxtest::makeZip({{QStringLiteral("b.sqlite"), second}});
        server.setRoute(QStringLiteral("/dl/b.zip"), route);
        const QString a = server.url(QStringLiteral("/dl/a.zip")).toString();
        const QString b = server.url(QStringLiteral("/dl/b.zip")).toString();

        QProcess running;
        startChild(running, {versions, b, QStringLiteral("b.sqlite"), stage}, false);
        QCOMPARE(reportOf(running), stage);
        const QStringList held = partFilesOf(versions);
        QCOMPARE(held.size(), 1);

        QProcess killed;
        startChild(killed, {versions, a, QStringLiteral("a.sqlite"), stage}, false);
        QCOMPARE(reportOf(killed), stage);
        kill(killed);
        QCOMPARE(partFilesOf(versions).size(), 2);

        QProcess again;
        startChild(again, {versions, a, QStringLiteral("a.sqlite"), QStringLiteral("end")}, false);
        QCOMPARE(reportOf(again), QStringLiteral("downloaded"));
        QVERIFY(ended(again));
        QCOMPARE(partFilesOf(versions), held);
        QCOMPARE(readAll(QDir(versions).filePath(QStringLiteral("a.sqlite"))), first);
        QCOMPARE(running.state(), QProcess::Running);

        kill(running);
        QProcess last;
        startChild(last, {versions, b, QStringLiteral("b.sqlite"), QStringLiteral("end")}, false);
        QCOMPARE(reportOf(last), QStringLiteral("downloaded"));
        QVERIFY(ended(last));
        QCOMPARE(entriesOf(versions), (QStringList{QStringLiteral("a.sqlite"), QStringLiteral("b.sqlite"),
                                                   QStringLiteral("releases.json")}));
        QCOMPARE(readAll(QDir(versions).filePath(QStringLiteral("b.sqlite"))), second);
    }
};

CVX_TEST_MAIN_CORE(DownloadCrashTest)
#include "tst_downloadcrash.moc"
