#include "databases/zipunpacker.h"

#include "platform/errors.h"
#include "platform/filereplacement.h"

#include <QFileInfo>
#include <QStorageInfo>

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace databases {

namespace {

[[noreturn]] void fail(const QString &reason) {
    throw platform::IOException(reason);
}

struct ArchiveCloser {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

const QByteArray sqliteHeader("SQLite format 3\0", 16);

std::unique_ptr<zip_t, ArchiveCloser> openArchive(int descriptor) {
    // libzip's stream closes its own duplicate. That shares the position the download left at the
    // end of the file, so it is sent back to the start.
    const int own = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    FILE *stream = own >= 0 && ::lseek(own, 0, SEEK_SET) == 0 ? ::fdopen(own, "rb") : nullptr;
    if (!stream) {
        const int error = errno;
        if (own >= 0) {
            ::close(own);
        }
        fail(QStringLiteral("The archive cannot be opened: ") + QString::fromLocal8Bit(std::strerror(error)));
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_filep_create(stream, 0, -1, &error);
    if (!source) {
        std::fclose(stream);
    }
    zip_t *archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (source && !archive) {
        zip_source_free(source); // closes the stream
    }
    const QString reason = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    if (!archive) {
        fail(QStringLiteral("The archive cannot be opened: ") + reason);
    }
    return std::unique_ptr<zip_t, ArchiveCloser>(archive);
}

} // namespace

void ZipUnpacker::unpack(int archiveDescriptor, const QString &entryName, const QString &targetPath) {
    const std::unique_ptr<zip_t, ArchiveCloser> archive = openArchive(archiveDescriptor);

    const QByteArray name = entryName.toUtf8();
    const zip_int64_t index = zip_name_locate(archive.get(), name.constData(), ZIP_FL_ENC_RAW);
    if (index < 0) {
        fail(QStringLiteral("The archive holds no entry named ") + entryName);
    }
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive.get(), zip_uint64_t(index), 0, &system, &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX) {
        const mode_t mode = mode_t(attributes >> 16);
        if (S_ISLNK(mode) || S_ISDIR(mode)) {
            fail(QStringLiteral("The entry is not a plain file."));
        }
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive.get(), zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        fail(QStringLiteral("The entry's size is unknown."));
    }
    if (stat.size > maxEntrySize) {
        fail(QStringLiteral("The entry is larger than allowed."));
    }
    const QString folder = QFileInfo(targetPath).absolutePath();
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.bytesAvailable() >= 0 && quint64(storage.bytesAvailable()) < stat.size) {
        fail(QStringLiteral("There is not enough free space for the entry."));
    }

    std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive.get(), zip_uint64_t(index), 0));
    if (!entry) {
        fail(QStringLiteral("The entry cannot be read: ") + QString::fromUtf8(zip_strerror(archive.get())));
    }
    platform::FileReplacement out(targetPath);
    if (!out.open()) {
        fail(QStringLiteral("The database file cannot be written: ") + out.errorString());
    }
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    QByteArray head;
    quint64 total = 0;
    for (;;) {
        const zip_int64_t read = zip_fread(entry.get(), buffer.data(), zip_uint64_t(buffer.size()));
        if (read < 0) {
            // A CRC mismatch is reported here, once the entry has been read to its end.
            fail(QStringLiteral("The entry is damaged: ") +
                 QString::fromUtf8(zip_file_strerror(entry.get())));
        }
        if (read == 0) {
            break;
        }
        total += quint64(read);
        if (total > stat.size || total > maxEntrySize) {
            fail(QStringLiteral("The entry is longer than it claims."));
        }
        if (head.size() < sqliteHeader.size()) {
            head += QByteArray::fromRawData(buffer.constData(), int(read))
                        .left(sqliteHeader.size() - head.size());
        }
        if (!out.write(buffer.constData(), read)) {
            fail(QStringLiteral("The database file cannot be written: ") + out.errorString());
        }
    }
    if (total != stat.size) {
        fail(QStringLiteral("The entry is shorter than it claims."));
    }
    if (zip_fclose(entry.release()) != 0) {
        fail(QStringLiteral("The entry is damaged."));
    }
    if (head != sqliteHeader) {
        fail(QStringLiteral("The entry is not a documentation database."));
    }
    if (!out.commit()) {
        fail(QStringLiteral("The database file cannot be replaced: ") + out.errorString());
    }
}

} // namespace databases
