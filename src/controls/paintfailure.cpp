#include "controls/paintfailure.h"

#include "platform/errors.h"
#include "platform/unhandled.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <exception>

namespace controls {

namespace paintfailure {

namespace {

void reportLater(std::exception_ptr error) {
    if (QCoreApplication *app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            app, [error] { platform::reportUnhandled(error); }, Qt::QueuedConnection);
    } else {
        platform::reportUnhandled(error);
    }
}

// What tells one failure from another: its kind and message.
QString describe(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const platform::RuntimeException &e) {
        return e.kind() + QLatin1Char(':') + e.message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("unknown");
    }
}

} // namespace

void guardPaint(const std::function<void()> &body) noexcept {
    try {
        body();
    } catch (...) {
        reportLater(std::current_exception());
    }
}

void guardPaint(const std::function<void()> &body, QString &lastReported) noexcept {
    try {
        body();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        QString description = describe(error);
        if (description != lastReported) {
            lastReported = std::move(description);
            reportLater(error);
        }
    }
}

} // namespace paintfailure

} // namespace controls
