#pragma once

#include "platform/partfile.h"

#include <QByteArray>
#include <QString>

namespace platform {

// A new copy of a file, written beside it and renamed over it only when every byte went in and
// reached the disk. The copy is a part file: unnamed until the commit where the file system
// allows it, elsewhere under a locked name that PartFile::removeAbandoned tells from a running
// writer's (the manager sweeps its versions folder so). A failed write shows in the write itself,
// and after any failed or short write the copy is given up and nothing more is written, so the
// old file stays byte for byte. A link as the target is followed: the file it points to is
// replaced.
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
    QString targetPath() const { return mTarget; }
    QString errorString() const;

    // The whole of `content` as the new file, or the old file untouched.
    static bool replace(const QString &targetPath, const QByteArray &content);

private:
    bool fail(const QString &reason);

    QString mTarget;
    // The target with links followed.
    QString mFinalPath;
    PartFile mCopy;
    QString mError;
    bool mFailed = false;
};

} // namespace platform
