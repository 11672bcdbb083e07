// A program for the crash tests: it downloads one archive with the download queue and stops for
// good at the stage it is told, where the test kills it.
//
//   downloadchild <versions folder> <archive address> <database name> <stage>
//
// stage: "archive" (the archive's file made under a name, which goes next: only where the file
// system has no unnamed files), "transfer" (the first bytes received), "unpack" (a part of the
// database written), "replace" (the whole database written, not yet put in place) or "end" (runs
// to its end). It prints the stage it stopped in, or how the download ended.
//
// It is linked with --wrap=zip_fread and --wrap=unlink, so that every read of an archive entry and
// every removal of a name by the program's own code passes through here: that is where it stops in
// the middle of an unpack, or before the archive's name is gone.

#include "databases/downloadqueue.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>
#include <zip.h>

namespace {

QString stopStage;
int entryReads = 0;

void say(const QString &line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

[[noreturn]] void stopHere(const QString &stage) {
    say(stage);
    for (;;) {
        ::pause();
    }
}

} // namespace

extern "C" zip_int64_t __real_zip_fread(zip_file_t *file, void *buffer, zip_uint64_t size);
extern "C" zip_int64_t __wrap_zip_fread(zip_file_t *file, void *buffer, zip_uint64_t size);

// Runs on the unpacking thread; the part file is open from the first read on.
extern "C" zip_int64_t __wrap_zip_fread(zip_file_t *file, void *buffer, zip_uint64_t size) {
    const zip_int64_t read = __real_zip_fread(file, buffer, size);
    ++entryReads;
    // The second read comes after the first piece was written.
    if (stopStage == QLatin1String("unpack") && entryReads == 2 && read > 0) {
        stopHere(stopStage);
    }
    // The end of the entry: every byte is in the part file, which is not in place yet.
    if (stopStage == QLatin1String("replace") && read == 0) {
        stopHere(stopStage);
    }
    return read;
}

extern "C" int __real_unlink(const char *path);
extern "C" int __wrap_unlink(const char *path);

// The first name of a hidden file that the program removes is the archive's.
extern "C" int __wrap_unlink(const char *path) {
    if (stopStage == QLatin1String("archive") &&
        QFileInfo(QFile::decodeName(path)).fileName().startsWith(QLatin1Char('.'))) {
        stopHere(stopStage);
    }
    return __real_unlink(path);
}

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        say(QStringLiteral("usage: downloadchild <folder> <address> <database> <stage>"));
        return 2;
    }
    stopStage = args.at(4);
    auto record = std::make_shared<databases::VersionRecord>();
    record->url = args.at(2);
    record->filename = args.at(3);

    databases::DownloadQueue queue{databases::VersionsFolder(args.at(1))};
    QObject::connect(&queue, &databases::DownloadQueue::progress, &app,
                     [](const databases::VersionRecordPtr &, double percent) {
                         if (stopStage == QLatin1String("transfer") && percent > 0.0 && percent < 100.0) {
                             stopHere(stopStage);
                         }
                     });
    QObject::connect(&queue, &databases::DownloadQueue::downloaded, &app,
                     [] { say(QStringLiteral("downloaded")); });
    QObject::connect(&queue, &databases::DownloadQueue::downloadFailed, &app,
                     [] { say(QStringLiteral("download failed")); });
    QObject::connect(&queue, &databases::DownloadQueue::extractionFailed, &app,
                     [] { say(QStringLiteral("extraction failed")); });
    QObject::connect(&queue, &databases::DownloadQueue::connectionFailed, &app, [&app] {
        say(QStringLiteral("connection failed"));
        app.quit();
    });
    QObject::connect(&queue, &databases::DownloadQueue::finished, &app, [&app] { app.quit(); });
    queue.append(record);
    queue.start();
    return app.exec();
}
