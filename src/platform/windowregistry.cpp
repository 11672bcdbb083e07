#include "platform/windowregistry.h"

#include <QCloseEvent>

#include <algorithm>

namespace platform {

WindowRegistry &WindowRegistry::instance() {
    static WindowRegistry registry;
    return registry;
}

void WindowRegistry::track(QWidget *window) {
    if (!window) {
        return;
    }
    window->removeEventFilter(this);
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, this, [this] { setOpen(nullptr, false); });
    setOpen(window, true);
}

int WindowRegistry::openWindowCount() const {
    return int(
        std::count_if(mOpen.begin(), mOpen.end(), [](const QPointer<QWidget> &w) { return !w.isNull(); }));
}

bool WindowRegistry::isOpen(const QWidget *window) const {
    return std::any_of(mOpen.begin(), mOpen.end(),
                       [window](const QPointer<QWidget> &w) { return w == window; });
}

void WindowRegistry::closeDelivered(QObject *receiver, const QEvent &event) {
    // Compared by address only: a close handler may have deleted the receiver.
    const bool tracked = std::any_of(mOpen.begin(), mOpen.end(),
                                     [receiver](const QPointer<QWidget> &w) { return w.data() == receiver; });
    if (tracked && event.isAccepted()) {
        setOpen(static_cast<QWidget *>(receiver), false);
    }
}

void WindowRegistry::setOpen(QWidget *window, bool open) {
    mOpen.erase(std::remove_if(mOpen.begin(), mOpen.end(),
                               [window](const QPointer<QWidget> &w) { return w.isNull() || w == window; }),
                mOpen.end());
    if (open) {
        mOpen.emplace_back(window);
    }
}

bool WindowRegistry::eventFilter(QObject *watched, QEvent *event) {
    auto *window = qobject_cast<QWidget *>(watched);
    if (!window || !window->isWindow()) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::Show:
        setOpen(window, true);
        break;
    case QEvent::Destroy:
        setOpen(window, false);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform
