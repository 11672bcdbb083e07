#include "platform/filereplacement.h"

namespace platform {

FileReplacement::FileReplacement(const QString &targetPath) : mFile(targetPath) {}

FileReplacement::~FileReplacement() {
    cancel();
}

bool FileReplacement::open() {
    mFailed = !mFile.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (mFailed) {
        mError = mFile.errorString();
    }
    return !mFailed;
}

bool FileReplacement::write(const char *data, qint64 size) {
    if (mFailed || !mFile.isOpen()) {
        mFailed = true;
        return false;
    }
    if (mFile.write(data, size) != size) {
        mError = mFile.errorString();
        cancel();
        return false;
    }
    return true;
}

bool FileReplacement::commit() {
    if (mFailed || !mFile.isOpen()) {
        cancel();
        return false;
    }
    if (!mFile.commit()) {
        mError = mFile.errorString();
        mFailed = true;
        return false;
    }
    return true;
}

void FileReplacement::cancel() {
    mFailed = true;
    if (mFile.isOpen()) {
        // The copy is removed when it closes, having been given up.
        mFile.cancelWriting();
        mFile.commit();
    }
}

QString FileReplacement::errorString() const {
    return mError.isEmpty() ? mFile.errorString() : mError;
}

bool FileReplacement::replace(const QString &targetPath, const QByteArray &content) {
    FileReplacement file(targetPath);
    return file.open() && file.write(content) && file.commit();
}

} // namespace platform
