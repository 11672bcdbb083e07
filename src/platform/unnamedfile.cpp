#include "platform/unnamedfile.h"

#include "platform/partfile.h"

#include <unistd.h>

namespace platform {

bool UnnamedFile::create(const QString &folder) {
    // Where the file system has no unnamed files, the part file's name, locked meanwhile, goes at once.
    PartFile part;
    if (!part.create(folder, 0600) || !part.dropName()) {
        setErrorString(part.errorString());
        return false;
    }
    const int descriptor = part.takeHandle();
    if (!open(descriptor, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return false;
    }
    return true;
}

} // namespace platform
