/*
 * Runs PackageDownload against a local server and compares the signals it sends with the files it
 * leaves. The tests keep several endings apart: start() returns false for an address it refuses,
 * start() throws when the target cannot be created, succeeded follows a whole 200 answer, and
 * failed carries the HTTP status of an answer that is not one. Cancelling ends a download with
 * neither signal. The server and the folder are members shared by the tests, so cleanup() empties
 * the folder between them, and spies are set up before start().
 */
#include "common/fulldisk.h"
#include "common/localhttpserver.h"
#include "common/testmain.h"

#include "platform/errors.h"
#include "updater/packagedownload.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
// The same bytes on each call, so a test can serve them and compare with them later. i * 7 alone
// would repeat every 256 bytes; i / 251 shifts the pattern, so that swapped blocks show up. At i =
// 0 the byte is 0, at i = 256 it is (1792 + 1) & 0xFF = 1.
QByteArray packageBytes() {
    QByteArray bytes;
    for (int i = 0; i < 200000; ++i) {
        bytes.append(char((i * 7 + i / 251) & 0xFF));
    }
    return bytes;
}
} // namespace

class PackageDownloadTest : public QObject {
    Q_OBJECT
    cvxtest::LocalHttpServer mServer;
    QTemporaryDir mDir;

    QString target() const { return mDir.filePath(QStringLiteral("Setup-1.0.18.exe")); }
    // Hidden files are listed too, so a partial file under a dot name cannot go unnoticed.
    QStringList folderEntries() const {
        return QDir(mDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    // Qt Test calls this after each test function and each data row, also when the row failed.
    void cleanup() {
        for (const QString &name : folderEntries()) {
            QFile::remove(mDir.filePath(name));
        }
    }

    void fileNames_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("actual");
        QTest::addColumn<QString>("name");
        QTest::newRow("own name") << "https://h/pkg/Setup-1.0.18.exe" << true << "Setup-1.0.18.exe";
        QTest::newRow("fixed name") << "https://h/pkg/Setup-1.0.18.exe" << false << "WindowsInstaller.exe";
        QTest::newRow("no slash") << "Setup.exe" << true << "Setup.exe";
        // Nothing follows the last slash, so the fixed name steps in.
        QTest::newRow("ends in slash") << "https://h/pkg/" << true << "WindowsInstaller.exe";
        // The query is not cut off to rescue a.exe; the whole name is given up.
        QTest::newRow("query") << "https://h/pkg/a.exe?x=1" << true << "WindowsInstaller.exe";
        QTest::newRow("dot dot") << "https://h/pkg/.." << true << "WindowsInstaller.exe";
        QTest::newRow("hidden") << "https://h/pkg/.bashrc" << true << "WindowsInstaller.exe";
        // Decoded, this would be ../x and lead out of the download folder.
        QTest::newRow("escaped slash") << "https://h/pkg/..%2Fx" << true << "WindowsInstaller.exe";
        QTest::newRow("empty") << "" << true << "WindowsInstaller.exe";
    }
    void fileNames() {
        QFETCH(QString, address);
        QFETCH(bool, actual);
        QFETCH(QString, name);
        QCOMPARE(updater::PackageDownload::fileNameFor(address, actual), name);
    }

    // An address the program may not ask is never requested and leaves nothing behind.
    void refusedAddressesStartNothing_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("http elsewhere") << "http://updates.example.com/a.exe";
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("data") << "data:text/plain,x";
        QTest::newRow("ftp") << "ftp://updates.example.com/a.exe";
        QTest::newRow("empty") << "";
    }
    void refusedAddressesStartNothing() {
        QFETCH(QString, address);
        updater::PackageDownload download;
        QVERIFY(!download.start(address, target()));
        QVERIFY(!download.isRunning());
        QVERIFY(folderEntries().isEmpty());
    }

    void aWholeAnswerIsKept() {
        mServer.setRoute(QStringLiteral("/pkg/Setup-1.0.18.exe"), 200, packageBytes());
        updater::PackageDownload download;
        QSignalSpy succeeded(&download, &updater::PackageDownload::succeeded);
        QSignalSpy progressed(&download, &updater::PackageDownload::progressed);
        QVERIFY(download.start(mServer.url(QStringLiteral("/pkg/Setup-1.0.18.exe")).toString(), target()));
        // wait() counts only signals that come while it runs, so this also relies on start()
        // returning before the answer is handled.
        QVERIFY(succeeded.wait(5000));
        QCOMPARE(succeeded.at(0).at(0).toString(), target());
        QFile file(target());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), packageBytes());
        QCOMPARE(folderEntries(), QStringList{QStringLiteral("Setup-1.0.18.exe")});
        QVERIFY(!progressed.isEmpty());
        QCOMPARE(progressed.last().at(0).toLongLong(), qint64(packageBytes().size()));
    }

    // Nothing but a complete 200 leaves a file, and an older package of the same name stays.
    void failuresLeaveNothing_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("dropAfter");
        QTest::addColumn<int>("reportedStatus");
        QTest::newRow("not found") << 404 << -1 << 404;
        QTest::newRow("redirect") << 302 << -1 << 302;
        // The status line had arrived before the break, so failed reports 200 although only 1000
        // of 200000 bytes came.
        QTest::newRow("dropped connection") << 200 << 1000 << 200;
    }
    void failuresLeaveNothing() {
        QFETCH(int, status);
        QFETCH(int, dropAfter);
        QFETCH(int, reportedStatus);
        cvxtest::LocalHttpServer::Route route;
        route.status = status;
        route.body = packageBytes();
        route.dropAfterBytes = dropAfter;
        route.headers = {{"Location", mServer.url(QStringLiteral("/pkg/other.exe")).toEncoded()}};
        mServer.setRoute(QStringLiteral("/pkg/broken.exe"), route);
        // The redirect's target would answer with 200, so a download that followed it would
        // succeed and the wait for failed would time out.
        mServer.setRoute(QStringLiteral("/pkg/other.exe"), 200, "redirected");
        updater::PackageDownload download;
        QSignalSpy failed(&download, &updater::PackageDownload::failed);
        QVERIFY(download.start(mServer.url(QStringLiteral("/pkg/broken.exe")).toString(), target()));
        QVERIFY(failed.wait(5000));
        QCOMPARE(failed.at(0).at(0).toInt(), reportedStatus);
        QVERIFY(folderEntries().isEmpty());
        QVERIFY(!mServer.requestedPaths().contains(QStringLiteral("/pkg/other.exe")));
    }

    // Only a complete 200 is a package: a proxy's copy or a part of it leaves the older one as it was.
    void answersThatAreNotWholeKeepTheOldPackage_data() {
        QTest::addColumn<int>("status");
        for (int status : cvxtest::statusesNotWhole()) {
            QTest::addRow("%d", status) << status;
        }
    }
    void answersThatAreNotWholeKeepTheOldPackage() {
        QFETCH(int, status);
        QFile old(target());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older package");
        old.close();
        mServer.setRoute(QStringLiteral("/pkg/Setup-1.0.18.exe"),
                         cvxtest::answerNotWhole(status, packageBytes()));
        updater::PackageDownload download;
        QSignalSpy succeeded(&download, &updater::PackageDownload::succeeded);
        QSignalSpy failed(&download, &updater::PackageDownload::failed);
        QVERIFY(download.start(mServer.url(QStringLiteral("/pkg/Setup-1.0.18.exe")).toString(), target()));
        QVERIFY(failed.wait(5000));
        QCOMPARE(failed.at(0).at(0).toInt(), status);
        QVERIFY(succeeded.isEmpty());
        // Opening again by name reads whatever now lies at the path, so a replaced file would show
        // its new content.
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("older package"));
        QCOMPARE(folderEntries(), QStringList{QStringLiteral("Setup-1.0.18.exe")});
    }

    // A package that cannot be written whole fails and leaves the older one byte for byte.
    void aFullDiskKeepsTheOldPackage_data() { cvxtest::addFullDiskRows(); }
    void aFullDiskKeepsTheOldPackage() {
        QFETCH(int, kind);
        cvxtest::FullDisk disk{cvxtest::FullDisk::Kind(kind)};
        if (!disk.isReady()) {
            QSKIP(qPrintable(disk.whyNot()));
        }
        const QString path = disk.filePath(QStringLiteral("Setup-1.0.18.exe"));
        QFile old(path);
        // The old package goes onto the disk before fill(), while there is still room.
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older package");
        old.close();
        // Small enough to come in one piece, which a buffered write would only hold.
        mServer.setRoute(QStringLiteral("/pkg/Setup-1.0.18.exe"), 200, packageBytes().left(3000));
        updater::PackageDownload download;
        QSignalSpy succeeded(&download, &updater::PackageDownload::succeeded);
        QSignalSpy failed(&download, &updater::PackageDownload::failed);
        QVERIFY(disk.fill());
        QVERIFY(download.start(mServer.url(QStringLiteral("/pkg/Setup-1.0.18.exe")).toString(), path));
        // Either signal ends the wait, so a wrong success is caught by the checks below at once
        // instead of after the timeout.
        QTRY_VERIFY_WITH_TIMEOUT(!succeeded.isEmpty() || !failed.isEmpty(), 5000);
        disk.release();
        QVERIFY(succeeded.isEmpty());
        QCOMPARE(failed.size(), 1);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("older package"));
        // folderEntries() looks at mDir, but this target lies on the FullDisk.
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Setup-1.0.18.exe")});
    }

    void cancellingDiscardsThePartialFile() {
        cvxtest::LocalHttpServer::Route route;
        route.body = packageBytes();
        // The answer stops after 5000 of 200000 bytes, which keeps the download half done for
        // cancel() to interrupt.
        route.stallAfterBytes = 5000;
        mServer.setRoute(QStringLiteral("/pkg/slow.exe"), route);
        updater::PackageDownload download;
        QSignalSpy progressed(&download, &updater::PackageDownload::progressed);
        QSignalSpy succeeded(&download, &updater::PackageDownload::succeeded);
        QSignalSpy failed(&download, &updater::PackageDownload::failed);
        QVERIFY(download.start(mServer.url(QStringLiteral("/pkg/slow.exe")).toString(), target()));
        // progressed carries the bytes received and then the total. Waiting for exactly 5000 makes
        // sure that data has come in before the cancel, so there is something to discard.
        QTRY_VERIFY(!progressed.isEmpty() && progressed.last().at(0).toLongLong() == 5000);
        QCOMPARE(progressed.last().at(1).toLongLong(), qint64(packageBytes().size()));
        QVERIFY(download.isRunning());
        download.cancel();
        // cancel() takes effect at once, with no event loop turn in between.
        QVERIFY(!download.isRunning());
        QTest::qWait(50); // where a late signal of the cancelled download would come
        QVERIFY(succeeded.isEmpty());
        QVERIFY(failed.isEmpty());
        QVERIFY(folderEntries().isEmpty());
    }

    // A server whose certificate nobody vouches for gets no chance to deliver a package.
    void anUntrustedCertificateIsRefused() {
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty() || !QSslSocket::supportsSsl()) {
            QSKIP("needs openssl to make a certificate");
        }
        QTemporaryDir keys;
        QProcess make;
        make.start(openssl,
                   {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                    "-keyout", keys.filePath("key.pem"), "-out", keys.filePath("cert.pem"), "-days", "1",
                    "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        QVERIFY(make.waitForFinished(10000));
        QCOMPARE(make.exitCode(), 0);
        QFile certFile(keys.filePath("cert.pem"));
        QFile keyFile(keys.filePath("key.pem"));
        QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(certFile.readAll()));
        tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
        QSslServer server;
        server.setSslConfiguration(tls);
        // Counts requests that got through the TLS handshake; a refused certificate must keep it
        // at 0.
        int answered = 0;
        // QSslServer queues a connection only when its handshake is done, and this signal reports
        // the queueing, unlike newConnection.
        connect(&server, &QTcpServer::pendingConnectionAvailable, this, [&] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [&answered, socket] {
                    socket->readAll();
                    ++answered;
                    // A complete answer (the body is 7 bytes, as announced), so a client that
                    // accepted the certificate would end with succeeded.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 7\r\nConnection: close\r\n\r\npackage");
                    socket->disconnectFromHost();
                });
            }
        });
        // Port 0 lets the system pick a free port, which serverPort() reports for the address
        // below.
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        updater::PackageDownload download;
        QSignalSpy failed(&download, &updater::PackageDownload::failed);
        QVERIFY(
            download.start(QStringLiteral("https://127.0.0.1:%1/a.exe").arg(server.serverPort()), target()));
        QVERIFY(failed.wait(10000));
        // No HTTP answer arrived, so there is no status to report and failed carries 0.
        QCOMPARE(failed.at(0).at(0).toInt(), 0);
        QCOMPARE(answered, 0);
        QVERIFY(folderEntries().isEmpty());
    }

    void anUnwritableTargetRaises() {
        mServer.setRoute(QStringLiteral("/pkg/a.exe"), 200, "x");
        updater::PackageDownload download;
        // The target's folder is missing, which start() finds out itself: it throws before it
        // returns instead of sending failed later, and leaves nothing running.
        QVERIFY_THROWS_EXCEPTION(platform::IOException,
                                 download.start(mServer.url(QStringLiteral("/pkg/a.exe")).toString(),
                                                mDir.filePath(QStringLiteral("missing/a.exe"))));
        QVERIFY(!download.isRunning());
    }
};

CVX_TEST_MAIN(PackageDownloadTest)

#include "tst_packagedownload.moc"
