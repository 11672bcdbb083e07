#include "platform/filereplacement.h"

#include "platform/errors.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileReplacement::FileReplacement(const QString &targetPath) : mTarget(targetPath) {}

FileReplacement::~FileReplacement() {
    cancel();
}

bool FileReplacement::fail(const QString &reason) {
    mError = reason;
    cancel();
    return false;
}

bool FileReplacement::open() {
    mError.clear();
    mFailed = false;
    const QFileInfo target(mTarget);
    mFinalPath = !target.isSymLink() ? mTarget
                 : target.exists()   ? target.canonicalFilePath()
                                     : target.symLinkTarget();
    // The copy of a file that exists gets its permissions; until then nobody else may read it.
    struct stat old {};
    const bool exists = ::stat(QFile::encodeName(mFinalPath).constData(), &old) == 0;
    if (!mCopy.create(QFileInfo(mFinalPath).absolutePath(), exists ? 0600 : 0666)) {
        return fail(mCopy.errorString());
    }
    if (exists) {
        ::fchmod(mCopy.handle(), old.st_mode & 07777);
    }
    return true;
}

bool FileReplacement::write(const char *data, qint64 size) {
    if (mFailed || !mCopy.isOpen()) {
        mFailed = true;
        return false;
    }
    while (size > 0) {
        const ssize_t written = ::write(mCopy.handle(), data, size_t(size));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return fail(written < 0 ? errnoText() : QStringLiteral("No space left for the file."));
        }
        data += written;
        size -= written;
    }
    return true;
}

bool FileReplacement::commit() {
    if (mFailed || !mCopy.isOpen()) {
        cancel();
        return false;
    }
    // The bytes reach the disk before the name does: a crash after the rename finds them whole.
    if (::fdatasync(mCopy.handle()) != 0 && errno != EINVAL) {
        return fail(errnoText());
    }
    if (!mCopy.moveTo(mFinalPath)) {
        return fail(mCopy.errorString());
    }
    return true;
}

void FileReplacement::cancel() {
    mFailed = true;
    mCopy.discard();
}

QString FileReplacement::errorString() const {
    return mError.isEmpty() ? mCopy.errorString() : mError;
}

bool FileReplacement::replace(const QString &targetPath, const QByteArray &content) {
    FileReplacement file(targetPath);
    return file.open() && file.write(content) && file.commit();
}

} // namespace platform
