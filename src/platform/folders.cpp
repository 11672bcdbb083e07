#include "platform/folders.h"

#include "platform/errors.h"

#include <QDir>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QString applicationDataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString privateTempFolder() {
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("cendrivox-%1").arg(::geteuid()));
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        throw IOException(
            QStringLiteral("Unable to create the temporary folder %1: %2").arg(path, errnoText()), errno);
    }
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0) {
        throw IOException(QStringLiteral("Unable to read the temporary folder %1.").arg(path), errno);
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        throw IOException(QStringLiteral("The temporary folder %1 is not a folder of this user.").arg(path),
                          0);
    }
    if ((info.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0) {
        throw IOException(QStringLiteral("Unable to make the temporary folder %1 private.").arg(path), errno);
    }
    return path;
}

} // namespace platform
