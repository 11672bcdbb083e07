#pragma once

// Builds zip archives for tests, entry by entry, with libzip.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <zip.h>

namespace cvxtest {

struct ZipEntry {
    QString name;
    QByteArray data;
    bool stored = false;  // no compression, so the data's bytes sit in the archive as they are
    bool symlink = false; // marked as a symbolic link whose target is `data`
};

inline QByteArray makeZip(const QList<ZipEntry> &entries) {
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("a.zip")));
    int error = 0;
    zip_t *archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        return {};
    }
    QList<QByteArray> keep; // the buffers must live until the archive is written
    for (const ZipEntry &entry : entries) {
        keep << entry.data;
        zip_source_t *source =
            zip_source_buffer(archive, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        const zip_int64_t index =
            zip_file_add(archive, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            continue;
        }
        zip_set_file_compression(archive, zip_uint64_t(index), entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 0);
        if (entry.symlink) {
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
        }
    }
    zip_close(archive);
    QFile file(dir.filePath(QStringLiteral("a.zip")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bytes that pass for a documentation database: the SQLite header, then filler.
inline QByteArray fakeDatabase(int size = 4096, char fill = 'd') {
    QByteArray data("SQLite format 3\0", 16);
    data += QByteArray(size - 16, fill);
    return data;
}

} // namespace cvxtest
