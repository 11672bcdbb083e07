#include "platform/errors.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {

namespace {

// backtrace_symbols gives "binary(mangled+0x1f) [0xaddr]": demangle the middle part when we can.
QString describeFrame(const char *symbol) {
    const QByteArray text(symbol);
    const int open = text.indexOf('(');
    const int plus = text.indexOf('+', open);
    if (open < 0 || plus <= open + 1) {
        return QString::fromLocal8Bit(text);
    }
    const QByteArray mangled = text.mid(open + 1, plus - open - 1);
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status), &std::free);
    if (status != 0 || !demangled) {
        return QString::fromLocal8Bit(mangled);
    }
    return QString::fromLocal8Bit(demangled.get());
}

} // namespace

QString errnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

QStringList captureStack(int skip) {
    constexpr int maxFrames = 64;
    void *frames[maxFrames];
    const int count = ::backtrace(frames, maxFrames);
    std::unique_ptr<char *, decltype(&std::free)> symbols(::backtrace_symbols(frames, count), &std::free);
    QStringList lines;
    if (!symbols) {
        return lines;
    }
    for (int i = skip; i < count; ++i) {
        lines << describeFrame(symbols.get()[i]);
    }
    return lines;
}

RuntimeException::RuntimeException(QString message, int errorNumber)
    : mMessage(std::move(message)), mErrorNumber(errorNumber), mStack(captureStack(2)),
      mWhat(mMessage.toUtf8()) {}

RuntimeException::RuntimeException(QString kind, QString message, int errorNumber)
    : mKind(std::move(kind)), mMessage(std::move(message)), mErrorNumber(errorNumber),
      mStack(captureStack(3)), mWhat(mMessage.toUtf8()) {}

RuntimeException::RuntimeException(QString message, int errorNumber, QStringList stack)
    : mMessage(std::move(message)), mErrorNumber(errorNumber), mStack(std::move(stack)),
      mWhat(mMessage.toUtf8()) {}

} // namespace platform
