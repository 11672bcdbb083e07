#include "common/folderfiles.h"
#include "common/fulldisk.h"
#include "common/localhttpserver.h"
#include "common/redirectcases.h"
#include "common/testmain.h"
#include "common/ziparchives.h"

#include "databases/downloadqueue.h"
#include "databases/zipunpacker.h"
#include "platform/errors.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

using cvxtest::ZipEntry;

using cvxtest::entriesOf;
using cvxtest::readAll;

// Runs a queue against the local server and records what it reported, in order.
class QueueRun : public QObject {
public:
    QStringList events;
    QList<double> percents;

    QueueRun(databases::DownloadQueue &queue) {
        connect(&queue, &databases::DownloadQueue::progress, this,
                [this](const databases::VersionRecordPtr &, double p) { percents << p; });
        connect(
            &queue, &databases::DownloadQueue::downloaded, this,
            [this](const databases::VersionRecordPtr &r) { events << QStringLiteral("ok ") + r->filename; });
        connect(&queue, &databases::DownloadQueue::downloadFailed, this,
                [this](const databases::VersionRecordPtr &, const QString &n) {
                    events << QStringLiteral("download ") + n;
                });
        connect(&queue, &databases::DownloadQueue::extractionFailed, this,
                [this](const databases::VersionRecordPtr &, const QString &n) {
                    events << QStringLiteral("extract ") + n;
                });
        connect(&queue, &databases::DownloadQueue::connectionFailed, this, [this](const QString &, int) {
            events << QStringLiteral("connection");
            done = true;
        });
        connect(&queue, &databases::DownloadQueue::finished, this, [this] {
            events << QStringLiteral("finished");
            done = true;
        });
    }
    bool done = false;
};

class DownloadQueueTest : public QObject {
    Q_OBJECT
    cvxtest::LocalHttpServer *mServer = nullptr;
    QTemporaryDir *mDir = nullptr;
    QString mVersions;
    QString mOutside;

    databases::VersionRecordPtr record(const QString &file, const QString &archive) {
        auto r = std::make_shared<databases::VersionRecord>();
        r->filename = file;
        r->url = mServer->url(QStringLiteral("/dl/") + archive).toString();
        return r;
    }
    void serve(const QString &archive, const QByteArray &body) {
        mServer->setRoute(QStringLiteral("/dl/") + archive, 200, body);
    }
    QStringList run(const QList<databases::VersionRecordPtr> &records, QueueRun **out = nullptr) {
        databases::DownloadQueue queue{databases::VersionsFolder(mVersions)};
        queue.setTimeout(2000);
        auto *recorder = new QueueRun(queue);
        for (const databases::VersionRecordPtr &r : records) {
            queue.append(r);
        }
        queue.start();
        if (!QTest::qWaitFor([recorder] { return recorder->done; }, 10000)) {
            return {QStringLiteral("did not end")};
        }
        const QStringList events = recorder->events;
        if (out) {
            *out = recorder;
            recorder->setParent(this);
        } else {
            delete recorder;
        }
        return events;
    }

private slots:
    void init() {
        mServer = new cvxtest::LocalHttpServer;
        mDir = new QTemporaryDir;
        mVersions = mDir->filePath(QStringLiteral("versions"));
        mOutside = mDir->path();
        QDir().mkpath(mVersions);
        QFile keep(QDir(mVersions).filePath(QStringLiteral("releases.json")));
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write("[]");
    }
    void cleanup() {
        // Nothing ever lands beside the versions folder.
        QCOMPARE(entriesOf(mOutside), QStringList{QStringLiteral("versions")});
        QCOMPARE(readAll(QDir(mVersions).filePath(QStringLiteral("releases.json"))), QByteArray("[]"));
        delete mServer;
        delete mDir;
    }

    void redirectsOnlyWhereTheProgramMayFetch_data() { cvxtest::addRedirectCases(); }
    void redirectsOnlyWhereTheProgramMayFetch() {
        QFETCH(QString, host);
        QFETCH(bool, followed);
        const QByteArray database = cvxtest::fakeDatabase(5000, 'r');
        serve(QStringLiteral("moved.zip"), cvxtest::makeZip({{QStringLiteral("r.sqlite"), database, true}}));
        mServer->setRoute(QStringLiteral("/dl/r.zip"),
                          cvxtest::redirectRoute(302, host, *mServer, QStringLiteral("/dl/moved.zip")));
        const QStringList events = run({record(QStringLiteral("r.sqlite"), QStringLiteral("r.zip"))});
        if (followed) {
            QCOMPARE(events, (QStringList{"ok r.sqlite", "finished"}));
            QCOMPARE(readAll(QDir(mVersions).filePath(QStringLiteral("r.sqlite"))), database);
        } else {
            QCOMPARE(events, (QStringList{"download r.zip", "finished"}));
            QVERIFY(!mServer->requestedPaths().contains(QStringLiteral("/dl/moved.zip")));
            QCOMPARE(entriesOf(mVersions), QStringList{QStringLiteral("releases.json")});
        }
    }

    void downloadsWithProgress() {
        const QByteArray database = cvxtest::fakeDatabase(200000, 'a');
        cvxtest::LocalHttpServer::Route route;
        route.body = cvxtest::makeZip({{QStringLiteral("a.sqlite"), database, true}});
        route.chunkBytes = 50000;
        route.chunkDelayMs = 20;
        mServer->setRoute(QStringLiteral("/dl/a.zip"), route);
        QueueRun *recorder = nullptr;
        QCOMPARE(run({record(QStringLiteral("a.sqlite"), QStringLiteral("a.zip"))}, &recorder),
                 (QStringList{"ok a.sqlite", "finished"}));
        QVERIFY2(recorder->percents.size() >= 2, qPrintable(QString::number(recorder->percents.size())));
        QCOMPARE(recorder->percents.last(), 100.0);
        QVERIFY(recorder->percents.first() < 100.0);
        QCOMPARE(entriesOf(mVersions), (QStringList{"a.sqlite", "releases.json"}));
        QCOMPARE(readAll(QDir(mVersions).filePath(QStringLiteral("a.sqlite"))), database);
        QVERIFY(qAbs(QFileInfo(QDir(mVersions).filePath(QStringLiteral("a.sqlite")))
                         .lastModified()
                         .secsTo(QDateTime::currentDateTime())) < 60);
    }

    void unknownTotalGivesNoPercentage() {
        cvxtest::LocalHttpServer::Route route;
        // Stored, and in pieces: the client sees bytes arrive while the total is still unknown.
        const QByteArray database = cvxtest::fakeDatabase(200000, 'u');
        route.body = cvxtest::makeZip({{QStringLiteral("a.sqlite"), database, true}});
        route.omitContentLength = true;
        route.chunkBytes = 50000;
        route.chunkDelayMs = 20;
        mServer->setRoute(QStringLiteral("/dl/a.zip"), route);
        QueueRun *recorder = nullptr;
        QCOMPARE(run({record(QStringLiteral("a.sqlite"), QStringLiteral("a.zip"))}, &recorder),
                 (QStringList{"ok a.sqlite", "finished"}));
        for (double percent : recorder->percents) {
            QCOMPARE(percent, 100.0); // only the closing report, once the size is known
        }
        QCOMPARE(readAll(QDir(mVersions).filePath(QStringLiteral("a.sqlite"))), database);
    }

    // Each failing archive leaves the old copy exactly as it was, and nothing else behind.
    void badArchivesKeepTheOldCopy_data() {
        QTest::addColumn<QByteArray>("archive");
        const QByteArray good = cvxtest::fakeDatabase(8192, 'n');
        QByteArray flipped = cvxtest::makeZip({{QStringLiteral("a.sqlite"), good, true}});
        for (int i = 2000; i < 2010; ++i) {
            flipped[i] = char(flipped[i] ^ 0x5A);
        }
        QTest::newRow("bytes flipped inside the data") << flipped;
        QTest::newRow("not a zip") << QByteArray("this is not a zip\n");
        QTest::newRow("entry climbs out") << cvxtest::makeZip({{QStringLiteral("../a.sqlite"), good}});
        QTest::newRow("entry in a folder") << cvxtest::makeZip({{QStringLiteral("sub/a.sqlite"), good}});
        QTest::newRow("symbolic link")
            << cvxtest::makeZip({{QStringLiteral("a.sqlite"), QByteArray("/etc/passwd"), true, true}});
        // Only the entry's type refuses this one: its bytes pass for a database.
        QTest::newRow("symbolic link holding a database")
            << cvxtest::makeZip({{QStringLiteral("a.sqlite"), good, true, true}});
        QTest::newRow("not a database")
            << cvxtest::makeZip({{QStringLiteral("a.sqlite"), QByteArray(4096, 'x')}});
        QTest::newRow("other name only") << cvxtest::makeZip({{QStringLiteral("b.sqlite"), good}});
    }
    void badArchivesKeepTheOldCopy() {
        QFETCH(QByteArray, archive);
        const QString old = QDir(mVersions).filePath(QStringLiteral("a.sqlite"));
        QFile file(old);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old copy");
        file.close();
        serve(QStringLiteral("a.zip"), archive);
        QCOMPARE(run({record(QStringLiteral("a.sqlite"), QStringLiteral("a.zip"))}),
                 (QStringList{"extract a.zip", "finished"}));
        QCOMPARE(entriesOf(mVersions), (QStringList{"a.sqlite", "releases.json"}));
        QCOMPARE(readAll(old), QByteArray("old copy"));
    }

    // A database that cannot be written whole leaves the old copy as it was and no part behind.
    // The full file system is refused by the free-space check; the limit reaches the write itself.
    void aFullDiskKeepsTheOldDatabase_data() { cvxtest::addFullDiskRows(); }
    void aFullDiskKeepsTheOldDatabase() {
        QFETCH(int, kind);
        cvxtest::FullDisk disk{cvxtest::FullDisk::Kind(kind)};
        if (!disk.isReady()) {
            QSKIP(qPrintable(disk.whyNot()));
        }
        QTemporaryDir elsewhere;
        const QString archive = elsewhere.filePath(QStringLiteral("a.zip"));
        QFile archiveFile(archive); // kept open: the unpacker reads it from the start
        QVERIFY(archiveFile.open(QIODevice::ReadWrite));
        archiveFile.write(cvxtest::makeZip({{QStringLiteral("a.sqlite"), cvxtest::fakeDatabase(3000, 'n')}}));
        QVERIFY(archiveFile.flush());
        const QString old = disk.filePath(QStringLiteral("a.sqlite"));
        QFile oldFile(old);
        QVERIFY(oldFile.open(QIODevice::WriteOnly));
        oldFile.write("old copy");
        oldFile.close();
        QVERIFY(disk.fill());
        bool raised = false;
        try {
            databases::ZipUnpacker::unpack(archiveFile.handle(), QStringLiteral("a.sqlite"), old);
        } catch (const platform::IOException &) {
            raised = true;
        }
        disk.release();
        QVERIFY(raised);
        QCOMPARE(readAll(old), QByteArray("old copy"));
        QCOMPARE(entriesOf(disk.path()), QStringList{QStringLiteral("a.sqlite")});
    }

    // The first write of the archive that fails ends the transfer: the failure shows long before a
    // slow server would have sent the rest, and the old copy stays as it was.
    void aFullDiskStopsTheTransferAtOnce_data() { cvxtest::addFullDiskRows(); }
    void aFullDiskStopsTheTransferAtOnce() {
        QFETCH(int, kind);
        cvxtest::FullDisk disk{cvxtest::FullDisk::Kind(kind)};
        if (!disk.isReady()) {
            QSKIP(qPrintable(disk.whyNot()));
        }
        const QByteArray oldCopy = cvxtest::fakeDatabase(3000, 'o');
        const QString old = disk.filePath(QStringLiteral("a.sqlite"));
        QFile oldFile(old);
        QVERIFY(oldFile.open(QIODevice::WriteOnly));
        oldFile.write(oldCopy);
        oldFile.close();
        cvxtest::LocalHttpServer::Route route;
        route.body =
            cvxtest::makeZip({{QStringLiteral("a.sqlite"), cvxtest::fakeDatabase(400000, 'n'), true}});
        route.chunkBytes = 4096;
        route.chunkDelayMs = 30;
        const qint64 transferMs = (route.body.size() / route.chunkBytes) * route.chunkDelayMs;
        mServer->setRoute(QStringLiteral("/dl/a.zip"), route);
        QVERIFY(disk.fill());
        databases::DownloadQueue queue{databases::VersionsFolder(disk.path())};
        QueueRun recorder(queue);
        QElapsedTimer clock;
        clock.start();
        queue.append(record(QStringLiteral("a.sqlite"), QStringLiteral("a.zip")));
        queue.start();
        const bool ended = QTest::qWaitFor([&] { return recorder.done; }, int(transferMs) * 3);
        const qint64 took = clock.elapsed();
        disk.release();
        QVERIFY(ended);
        QCOMPARE(recorder.events, (QStringList{"download a.zip", "finished"}));
        QVERIFY2(took < transferMs / 3,
                 qPrintable(QStringLiteral("%1 ms of a %2 ms transfer").arg(took).arg(transferMs)));
        QCOMPARE(readAll(old), oldCopy);
        QCOMPARE(entriesOf(disk.path()), QStringList{QStringLiteral("a.sqlite")});
    }

    // Only a complete 200 is a download: a proxy's copy or a part of the archive is not unpacked.
    void answersThatAreNotWholeAreNoDownload_data() {
        QTest::addColumn<int>("status");
        for (int status : cvxtest::statusesNotWhole()) {
            QTest::addRow("%d", status) << status;
        }
    }
    void answersThatAreNotWholeAreNoDownload() {
        QFETCH(int, status);
        const QString old = QDir(mVersions).filePath(QStringLiteral("a.sqlite"));
        QFile file(old);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old copy");
        file.close();
        mServer->setRoute(QStringLiteral("/dl/a.zip"),
                          cvxtest::answerNotWhole(status, cvxtest::makeZip({{QStringLiteral("a.sqlite"),
                                                                             cvxtest::fakeDatabase()}})));
        QCOMPARE(run({record(QStringLiteral("a.sqlite"), QStringLiteral("a.zip"))}),
                 (QStringList{"download a.zip", "finished"}));
        QCOMPARE(entriesOf(mVersions), (QStringList{"a.sqlite", "releases.json"}));
        QCOMPARE(readAll(old), QByteArray("old copy"));
    }

    void extraEntriesAreIgnored() {
        const QByteArray database = cvxtest::fakeDatabase(5000, 'e');
        serve(QStringLiteral("a.zip"), cvxtest::makeZip({{QStringLiteral("../escape.sqlite"), database},
                                                         {QStringLiteral("readme.txt"), "hello"},
                                                         {QStringLiteral("a.sqlite"), database},
                                                         {QStringLiteral("releases.json"), "{}"}}));
        QCOMPARE(run({record(QStringLiteral("a.sqlite"), QStringLiteral("a.zip"))}),
                 (QStringList{"ok a.sqlite", "finished"}));
        QCOMPARE(entriesOf(mVersions), (QStringList{"a.sqlite", "releases.json"}));
    }

    void failureStatusGoesOnWithTheNext() {
        serve(QStringLiteral("b.zip"),
              cvxtest::makeZip({{QStringLiteral("b.sqlite"), cvxtest::fakeDatabase()}}));
        QCOMPARE(run({record(QStringLiteral("a.sqlite"), QStringLiteral("missing.zip")),
                      record(QStringLiteral("b.sqlite"), QStringLiteral("b.zip"))}),
                 (QStringList{"download missing.zip", "ok b.sqlite", "finished"}));
        QCOMPARE(entriesOf(mVersions), (QStringList{"b.sqlite", "releases.json"}));
    }

    void droppedConnectionEndsTheQueue() {
        cvxtest::LocalHttpServer::Route route;
        route.body = cvxtest::makeZip({{QStringLiteral("a.sqlite"), cvxtest::fakeDatabase(100000), true}});
        route.dropAfterBytes = 30000;
        mServer->setRoute(QStringLiteral("/dl/a.zip"), route);
        serve(QStringLiteral("b.zip"),
              cvxtest::makeZip({{QStringLiteral("b.sqlite"), cvxtest::fakeDatabase()}}));
        QCOMPARE(run({record(QStringLiteral("a.sqlite"), QStringLiteral("a.zip")),
                      record(QStringLiteral("b.sqlite"), QStringLiteral("b.zip"))}),
                 (QStringList{"connection"}));
        QCOMPARE(mServer->requestedPaths(), QStringList{QStringLiteral("/dl/a.zip")});
        QCOMPARE(entriesOf(mVersions), QStringList{QStringLiteral("releases.json")});
    }

    void silentServerTimesOut() {
        cvxtest::LocalHttpServer::Route route;
        route.silent = true;
        mServer->setRoute(QStringLiteral("/dl/a.zip"), route);
        QCOMPARE(run({record(QStringLiteral("a.sqlite"), QStringLiteral("a.zip"))}),
                 (QStringList{"connection"}));
        QCOMPARE(entriesOf(mVersions), QStringList{QStringLiteral("releases.json")});
    }

    void addressesOutsideTheRulesAreNeverRequested_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("plain http elsewhere") << "http://example.invalid/dl/a.zip";
        QTest::newRow("a file") << "file:///etc/passwd";
        QTest::newRow("data") << "data:,hello";
        QTest::newRow("empty") << "";
    }
    void addressesOutsideTheRulesAreNeverRequested() {
        QFETCH(QString, url);
        auto r = record(QStringLiteral("a.sqlite"), QStringLiteral("a.zip"));
        r->url = url;
        QCOMPARE(run({r}),
                 (QStringList{QStringLiteral("download ") + databases::DownloadQueue::lastSegment(url),
                              "finished"}));
        QVERIFY(mServer->requestedPaths().isEmpty());
    }

    void oneRequestAtATime() {
        for (const char *name : {"a", "b", "c"}) {
            cvxtest::LocalHttpServer::Route route;
            route.body = cvxtest::makeZip({{QString::fromLatin1(name) + QStringLiteral(".sqlite"),
                                            cvxtest::fakeDatabase(60000), true}});
            route.chunkBytes = 20000;
            route.chunkDelayMs = 30;
            mServer->setRoute(QStringLiteral("/dl/%1.zip").arg(QLatin1String(name)), route);
        }
        const databases::VersionRecordPtr a = record(QStringLiteral("a.sqlite"), QStringLiteral("a.zip"));
        QCOMPARE(run({a, record(QStringLiteral("b.sqlite"), QStringLiteral("b.zip")), a,
                      record(QStringLiteral("c.sqlite"), QStringLiteral("c.zip"))}),
                 (QStringList{"ok a.sqlite", "ok b.sqlite", "ok c.sqlite", "finished"}));
        QCOMPARE(mServer->requestedPaths(), (QStringList{"/dl/a.zip", "/dl/b.zip", "/dl/c.zip"}));
        QCOMPARE(mServer->maxConcurrentRequests(), 1);
        QCOMPARE(entriesOf(mVersions), (QStringList{"a.sqlite", "b.sqlite", "c.sqlite", "releases.json"}));
    }

    void queuingFromASlotWaitsForTheRunningDownload() {
        serve(QStringLiteral("a.zip"),
              cvxtest::makeZip({{QStringLiteral("a.sqlite"), cvxtest::fakeDatabase()}}));
        serve(QStringLiteral("b.zip"),
              cvxtest::makeZip({{QStringLiteral("b.sqlite"), cvxtest::fakeDatabase()}}));
        databases::DownloadQueue queue{databases::VersionsFolder(mVersions)};
        QueueRun recorder(queue);
        const databases::VersionRecordPtr b = record(QStringLiteral("b.sqlite"), QStringLiteral("b.zip"));
        connect(&queue, &databases::DownloadQueue::downloaded, this,
                [&](const databases::VersionRecordPtr &done) {
                    if (done != b) {
                        queue.append(b);
                        queue.start();
                    }
                });
        queue.append(record(QStringLiteral("a.sqlite"), QStringLiteral("a.zip")));
        queue.start();
        QVERIFY(QTest::qWaitFor([&] { return recorder.done; }, 5000));
        QCOMPARE(recorder.events, (QStringList{"ok a.sqlite", "ok b.sqlite", "finished"}));
        QCOMPARE(mServer->maxConcurrentRequests(), 1);
    }
};

CVX_TEST_MAIN_CORE(DownloadQueueTest)
#include "tst_downloadqueue.moc"
