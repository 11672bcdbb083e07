// The database manager against a local server: a listing of 1,000 products with 10 versions
// each, and one 300 MB database archive. Prints the time to reload and show the list, to expand
// a product, to download and unpack the archive next to `unzip` alone on the same archive, and
// the memory that the download adds, each against its target.
// Needs python3 (the server) and unzip. Without a display it runs on the offscreen platform.

#include "core/serveraddress.h"
#include "databases/windowdatabases.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <random>

#include <zip.h>

namespace {

constexpr int kProducts = 1000;
constexpr int kVersions = 10;
constexpr qint64 kDatabaseBytes = 300LL * 1000 * 1000;

qint64 statusKiB(const char *field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').first().toLongLong();
        }
    }
    return 0;
}

void resetPeakMemory() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) {
        refs.write("5");
    }
}

// A database-looking file of the given size, stored uncompressed in a zip archive.
bool writeArchive(const QString &folder, const QString &databaseName, const QString &archivePath) {
    const QString database = QDir(folder).filePath(databaseName);
    {
        QFile out(database);
        if (!out.open(QIODevice::WriteOnly)) {
            return false;
        }
        QByteArray block(4 << 20, Qt::Uninitialized);
        std::mt19937_64 random(42);
        for (int i = 0; i + 8 <= block.size(); i += 8) {
            const quint64 value = random();
            memcpy(block.data() + i, &value, 8);
        }
        memcpy(block.data(), "SQLite format 3\0", 16);
        qint64 left = kDatabaseBytes;
        while (left > 0) {
            const qint64 piece = qMin<qint64>(left, block.size());
            out.write(block.constData(), piece);
            block[20] = char(block[20] + 1);
            left -= piece;
        }
    }
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        return false;
    }
    zip_source_t *source = zip_source_file(archive, QFile::encodeName(database).constData(), 0, -1);
    const zip_int64_t index = zip_file_add(archive, databaseName.toUtf8().constData(), source, 0);
    zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    const bool ok = index >= 0 && zip_close(archive) == 0;
    QFile::remove(database);
    return ok;
}

QByteArray listing(const QString &base) {
    QJsonArray products;
    QJsonObject big;
    big.insert(QStringLiteral("name"), QStringLiteral("Large Reference"));
    big.insert(
        QStringLiteral("versions"),
        QJsonArray{QJsonObject{{QStringLiteral("number"), 1},
                               {QStringLiteral("date"), QStringLiteral("2025-11-09")},
                               {QStringLiteral("filename"), QStringLiteral("large.sqlite")},
                               {QStringLiteral("url"), QString(base + QStringLiteral("/dl/large.zip"))}}});
    products.append(big);
    for (int p = 0; p < kProducts; ++p) {
        QJsonArray versions;
        for (int v = kVersions; v >= 1; --v) {
            const QString file = QStringLiteral("p%1-v%2.sqlite").arg(p, 4, 10, QLatin1Char('0')).arg(v);
            versions.append(QJsonObject{
                {QStringLiteral("number"), v},
                {QStringLiteral("date"), QStringLiteral("2025-%1-15").arg(v, 2, 10, QLatin1Char('0'))},
                {QStringLiteral("filename"), file},
                {QStringLiteral("url"),
                 QString(base + QStringLiteral("/dl/") + file + QStringLiteral(".zip"))}});
        }
        products.append(QJsonObject{
            {QStringLiteral("name"), p % 2 ? QStringLiteral("Product %1").arg(p) : QString::number(2000 + p)},
            {QStringLiteral("versions"), versions}});
    }
    return QJsonDocument(products).toJson(QJsonDocument::Compact);
}

void wait(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) {
        std::printf("python3 and unzip are needed (tools/install-deps.sh installs them)\nFAIL\n");
        return 1;
    }
    QTemporaryDir work;
    const QString site = work.filePath(QStringLiteral("site"));
    QDir().mkpath(site + QStringLiteral("/dl"));
    QDir().mkpath(site + QStringLiteral("/updater/docsviewer/databases"));
    const quint16 port = freePort();
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);

    QElapsedTimer clock;
    clock.start();
    const QString archive = site + QStringLiteral("/dl/large.zip");
    if (!writeArchive(work.path(), QStringLiteral("large.sqlite"), archive)) {
        std::printf("could not build the archive\nFAIL\n");
        return 1;
    }
    QFile listingFile(site + QStringLiteral("/updater/docsviewer/databases/releases.json"));
    listingFile.open(QIODevice::WriteOnly);
    listingFile.write(listing(base));
    listingFile.close();
    std::printf("fixture: %.1f MB archive and a listing of %d products x %d versions (%.1f MB) in %.1f s\n",
                QFileInfo(archive).size() / 1e6, kProducts, kVersions, QFileInfo(listingFile).size() / 1e6,
                clock.elapsed() / 1000.0);

    QProcess server;
    server.start(QStringLiteral("python3"),
                 {QStringLiteral("-m"), QStringLiteral("http.server"), QString::number(port),
                  QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--directory"),
                  site});
    server.waitForStarted();
    for (int i = 0; i < 100; ++i) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(100)) {
            break;
        }
        wait(50);
    }
    core::ServerAddress::setBaseForTesting(base);

    const QString versions = work.filePath(QStringLiteral("versions"));
    databases::windowDatabases window;
    window.setVersionsFolder(versions);
    window.show();
    wait(200);
    platform::RowList *list = window.versionList();

    double reloadMs = 0;
    for (int round = 0; round < 3; ++round) {
        clock.restart();
        window.reloadDatabases();
        list->viewport()->repaint();
        reloadMs = qMax(reloadMs, clock.nsecsElapsed() / 1e6);
    }
    const bool listed = list->rowCount() == kProducts + 1;

    double expandMs = 0;
    for (int row : {1, 2, 3}) {
        clock.restart();
        list->setRowExpanded(row, true);
        list->viewport()->repaint();
        expandMs = qMax(expandMs, clock.nsecsElapsed() / 1e6);
        list->setRowExpanded(row, false);
    }

    // unzip alone, on the same archive and disk.
    const QString unzipped = work.filePath(QStringLiteral("unzipped"));
    clock.restart();
    const int unzipStatus =
        QProcess::execute(QStringLiteral("unzip"), {QStringLiteral("-q"), QStringLiteral("-o"), archive,
                                                    QStringLiteral("-d"), unzipped});
    const double unzipMs = clock.nsecsElapsed() / 1e6;
    QDir(unzipped).removeRecursively();

    list->setSelectedRowIndex(0);
    const QString target = QDir(versions).filePath(QStringLiteral("large.sqlite"));
    const qint64 startKiB = statusKiB("VmRSS");
    resetPeakMemory();
    clock.restart();
    window.downloadSelected(false);
    double downloadMs = -1;
    for (int i = 0; i < 60000 && downloadMs < 0; ++i) {
        if (QFileInfo(target).size() == kDatabaseBytes) {
            downloadMs = clock.nsecsElapsed() / 1e6;
        } else {
            wait(2);
        }
    }
    const double peakMiB = (statusKiB("VmHWM") - startKiB) / 1024.0;
    wait(200);
    server.terminate();
    server.waitForFinished(3000);

    const bool listOk = listed && reloadMs < 200;
    const bool expandOk = expandMs < 20;
    const bool downloadOk = downloadMs >= 0 && unzipStatus == 0 && downloadMs < 2 * unzipMs;
    const bool memoryOk = peakMiB < 100;
    std::printf("reload and show the list (%d rows): %.1f ms (target < 200 ms) %s\n", list->rowCount(),
                reloadMs, listOk ? "ok" : "over");
    std::printf("expand a product of %d versions: %.2f ms (target < 20 ms) %s\n", kVersions, expandMs,
                expandOk ? "ok" : "over");
    std::printf("download and unpack 300 MB: %.0f ms; unzip alone: %.0f ms; ratio %.2f (target < 2) %s\n",
                downloadMs, unzipMs, unzipMs > 0 ? downloadMs / unzipMs : 0.0, downloadOk ? "ok" : "over");
    std::printf("peak memory during the download: %.1f MiB above the start (target < 100 MiB) %s\n", peakMiB,
                memoryOk ? "ok" : "over");
    const bool ok = listOk && expandOk && downloadOk && memoryOk;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
