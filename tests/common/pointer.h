#pragma once

// Pointer enter and leave sent straight to a widget: tests that share one Xvfb display
// under parallel ctest cannot rely on the real pointer.

#include <QApplication>
#include <QEnterEvent>
#include <QWidget>

namespace cvxtest {

inline void sendEnter(QWidget *w) {
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(w, &enter);
}

inline void sendLeave(QWidget *w) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w, &leave);
}

} // namespace cvxtest
