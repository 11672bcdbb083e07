#include "controls/paintfailure.h"

#include "platform/unhandled.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <exception>

namespace paintfailure {

void guardPaint(const std::function<void()> &body) noexcept {
    try {
        body();
    } catch (...) {
        std::exception_ptr error = std::current_exception();
        if (QCoreApplication *app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                app, [error] { platform::reportUnhandled(error); }, Qt::QueuedConnection);
        } else {
            platform::reportUnhandled(error);
        }
    }
}

} // namespace paintfailure
