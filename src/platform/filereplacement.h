#pragma once

#include <QSaveFile>
#include <QString>

namespace platform {

// A new copy of a file, written beside it and renamed over it only when every byte went in.
// Where the file system allows it, the copy has no name until the commit links it (QSaveFile on
// Linux writes it as an unnamed file), so a kill of the program leaves no part file behind.
// The copy is written unbuffered: a buffered write's failure would first show when the buffer
// is flushed, and the rename after it does not look at that. After any failed or short write
// the copy is given up and nothing more is written, so the old file stays byte for byte.
class FileReplacement {
public:
    explicit FileReplacement(const QString &targetPath);
    ~FileReplacement();
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    bool open();
    // False, and the copy is given up, unless all `size` bytes were written.
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &data) { return write(data.constData(), data.size()); }
    // Renames the copy over the target; false when a write failed or the rename did.
    bool commit();
    // Gives the copy up; the target stays as it was.
    void cancel();

    bool hasFailed() const { return mFailed; }
    QString targetPath() const { return mFile.fileName(); }
    QString errorString() const;

    // The whole of `content` as the new file, or the old file untouched.
    static bool replace(const QString &targetPath, const QByteArray &content);

private:
    QSaveFile mFile;
    QString mError;
    bool mFailed = false;
};

} // namespace platform
