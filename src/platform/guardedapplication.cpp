#include "platform/guardedapplication.h"

#include "platform/windowregistry.h"

namespace platform {

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject *receiver, QEvent *event) {
    try {
        const bool handled = QApplication::notify(receiver, event);
        if (event->type() == QEvent::Close) {
            WindowRegistry::instance().closeDelivered(receiver, *event);
        }
        return handled;
    } catch (...) {
        reportUnhandled(std::current_exception());
        return false;
    }
}

} // namespace platform
