#include "platform/unnamedfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

bool UnnamedFile::create(const QString &folder) {
    const QByteArray path = QFile::encodeName(folder);
    int fd = ::open(path.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // EISDIR: a kernel that does not know the flag.
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
        QByteArray name = path + "/.unnamed-XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0 && ::unlink(name.constData()) != 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            fd = -1;
        }
    }
    if (fd < 0) {
        setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (!open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

} // namespace platform
