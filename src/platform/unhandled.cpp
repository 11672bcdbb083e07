#include "platform/unhandled.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <cstdio>

namespace platform {

namespace {

UnhandledErrorHandler &handlerSlot() {
    static UnhandledErrorHandler handler;
    return handler;
}

// Ours stay as they are (keeping their kind); anything else becomes a RuntimeException.
std::exception_ptr normalised(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const RuntimeException &) {
        return error;
    } catch (const std::exception &other) {
        return std::make_exception_ptr(
            RuntimeException(QString::fromLocal8Bit(other.what()), 0, captureStack(3)));
    } catch (...) {
        return std::make_exception_ptr(RuntimeException(QStringLiteral("Unknown error"), 0, captureStack(3)));
    }
}

void deliver(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const RuntimeException &e) {
        if (const auto &handler = handlerSlot()) {
            try {
                handler(e);
                return;
            } catch (...) {
                // A report that fails falls back to standard error rather than recursing.
            }
        }
        std::fprintf(stderr, "Unhandled %s: %s\n%s\n", qPrintable(e.kind()), qPrintable(e.message()),
                     qPrintable(e.stack().join(QLatin1Char('\n'))));
    }
}

} // namespace

void setUnhandledErrorHandler(UnhandledErrorHandler handler) {
    handlerSlot() = std::move(handler);
}

void reportUnhandled(std::exception_ptr error) {
    std::exception_ptr converted = normalised(error);
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(
            app, [converted] { deliver(converted); }, Qt::QueuedConnection);
        return;
    }
    deliver(converted);
}

} // namespace platform
