#include "platform/partfile.h"

#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const QLatin1String namePrefix(".cvxpart-");
constexpr int randomLength = 12;
constexpr int nameAttempts = 100;

QByteArray randomName() {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name(namePrefix.data(), namePrefix.size());
    for (int i = 0; i < randomLength; ++i) {
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
    }
    return name;
}

// Writers lock the file's first byte and sweeps test it. Locks of the open file, not of the
// process, so that a sweep in the writer's own process sees them too; and away from the bytes
// that SQLite locks, so that a reader of a database just put in place is not held up.
struct flock firstByte(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    return lock;
}

// False where the file system keeps no locks: the file is then written unlocked, and no sweep
// can take it either.
bool lockForWriting(int descriptor) {
    struct flock lock = firstByte(F_WRLCK);
    while (::fcntl(descriptor, F_OFD_SETLKW, &lock) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

bool isNamedBy(const QByteArray &path, int descriptor) {
    struct stat named {};
    struct stat open {};
    return ::lstat(path.constData(), &named) == 0 && ::fstat(descriptor, &open) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

} // namespace

PartFile::~PartFile() {
    discard();
}

bool PartFile::fail() {
    mError = errnoText();
    return false;
}

bool PartFile::create(const QString &folder, mode_t mode) {
    discard();
    mError.clear();
    const QByteArray directory = QFile::encodeName(folder);
    int descriptor = ::open(directory.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (descriptor >= 0) {
        mDescriptor = descriptor;
        mFolder = folder;
        return true;
    }
    // EISDIR: a kernel that does not know the flag.
    if (errno != EOPNOTSUPP && errno != EISDIR) {
        return fail();
    }
    for (int attempt = 0; attempt < nameAttempts; ++attempt) {
        const QByteArray path = directory + '/' + randomName();
        descriptor = ::open(path.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, mode);
        if (descriptor < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return fail();
        }
        // A sweep that came between the file's making and its lock has removed it: another is made.
        if (!lockForWriting(descriptor) || isNamedBy(path, descriptor)) {
            mDescriptor = descriptor;
            mFolder = folder;
            mPath = QFile::decodeName(path);
            return true;
        }
        ::close(descriptor);
    }
    errno = EEXIST;
    return fail();
}

bool PartFile::moveTo(const QString &target) {
    if (mDescriptor < 0) {
        errno = EBADF;
        return fail();
    }
    if (mPath.isEmpty()) {
        // An unnamed file is linked under a part file's name first, locked, since a link cannot
        // replace a file: a kill before the rename leaves a name that the next sweep removes.
        lockForWriting(mDescriptor);
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(mDescriptor);
        const QByteArray directory = QFile::encodeName(mFolder);
        for (int attempt = 0; attempt < nameAttempts && mPath.isEmpty(); ++attempt) {
            const QByteArray path = directory + '/' + randomName();
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) == 0) {
                mPath = QFile::decodeName(path);
            } else if (errno != EEXIST) {
                return fail();
            }
        }
        if (mPath.isEmpty()) {
            errno = EEXIST;
            return fail();
        }
    }
    if (::rename(QFile::encodeName(mPath).constData(), QFile::encodeName(target).constData()) != 0) {
        return fail();
    }
    mPath.clear();
    ::close(mDescriptor);
    mDescriptor = -1;
    return true;
}

bool PartFile::dropName() {
    if (!mPath.isEmpty()) {
        if (::unlink(QFile::encodeName(mPath).constData()) != 0) {
            return fail();
        }
        mPath.clear();
    }
    return true;
}

int PartFile::takeHandle() {
    const int descriptor = mDescriptor;
    mDescriptor = -1;
    mPath.clear();
    return descriptor;
}

void PartFile::discard() {
    // Removed while still locked, so that no sweep is left to find it.
    if (!mPath.isEmpty()) {
        ::unlink(QFile::encodeName(mPath).constData());
        mPath.clear();
    }
    if (mDescriptor >= 0) {
        ::close(mDescriptor);
        mDescriptor = -1;
    }
}

bool PartFile::isPartFileName(const QString &name) {
    if (name.size() != namePrefix.size() + randomLength || !name.startsWith(namePrefix)) {
        return false;
    }
    for (qsizetype i = namePrefix.size(); i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))) {
            return false;
        }
    }
    return true;
}

void PartFile::removeAbandoned(const QString &folder) {
    const QDir directory(folder);
    const QStringList names =
        directory.entryList({namePrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!isPartFileName(name)) {
            continue;
        }
        const QByteArray path = QFile::encodeName(directory.filePath(name));
        const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (descriptor < 0) {
            continue;
        }
        // Taken, the lock shows that no writer holds the file; held, it keeps a writer that has
        // just made the file from taking it before the name is gone.
        struct stat info {};
        struct flock lock = firstByte(F_RDLCK);
        if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) &&
            ::fcntl(descriptor, F_OFD_SETLK, &lock) == 0 && isNamedBy(path, descriptor)) {
            ::unlink(path.constData());
        }
        ::close(descriptor);
    }
}

} // namespace platform
