// The C library's open calls, with O_TMPFILE refused as a file system without unnamed files
// refuses it; see notmpfile.h.

#undef _FORTIFY_SOURCE

#include "common/notmpfile.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>

namespace {

std::atomic<bool> refusing{std::getenv("CVXTEST_REFUSE_O_TMPFILE") != nullptr};

bool refused(int flags) {
    if (refusing.load() && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return true;
    }
    return false;
}

// The mode argument is there only with O_CREAT or O_TMPFILE.
mode_t modeOf(int flags, va_list arguments) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, int)) : 0;
}

template <typename Function> Function next(const char *name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

using Open = int (*)(const char *, int, ...);
using OpenAt = int (*)(int, const char *, int, ...);

} // namespace

extern "C" {

void cvxtest_refuseUnnamedFiles(int refuse) {
    refusing.store(refuse != 0);
}

int open(const char *path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    static const Open real = next<Open>("open");
    return refused(flags) ? -1 : real(path, flags, mode);
}

int open64(const char *path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    static const Open real = next<Open>("open64");
    return refused(flags) ? -1 : real(path, flags, mode);
}

int openat(int folder, const char *path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    static const OpenAt real = next<OpenAt>("openat");
    return refused(flags) ? -1 : real(folder, path, flags, mode);
}

int openat64(int folder, const char *path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    static const OpenAt real = next<OpenAt>("openat64");
    return refused(flags) ? -1 : real(folder, path, flags, mode);
}

} // extern "C"
