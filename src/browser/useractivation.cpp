#include "browser/useractivation.h"

#include "platform/clock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace browser {

UserActivation::UserActivation(QWebEnginePage *page) : QObject(page), mPage(page) {
    // The view's surface is replaced when its renderer is, and its menus are windows of their
    // own: watching the whole application sees them all without following the view.
    QCoreApplication::instance()->installEventFilter(this);
}

bool UserActivation::isActive() const {
    return mLastInputUs && platform::MicrosecondClock::now() - *mLastInputUs <= kLifespanUs;
}

bool UserActivation::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchEnd:
        if (event->spontaneous() && isInView(watched)) {
            mLastInputUs = platform::MicrosecondClock::now();
        }
        break;
    default:
        break;
    }
    return false;
}

bool UserActivation::isInView(const QObject *object) const {
    const QWebEngineView *view = QWebEngineView::forPage(mPage);
    if (!view) {
        return false;
    }
    for (const QObject *current = object; current; current = current->parent()) {
        if (current == view) {
            return true;
        }
    }
    return false;
}

} // namespace browser
