#pragma once

#include <QAccessible>

class QMetaObject;
class QObject;
class QWidget;

namespace platform {

// Which controls assistive technology finds in a window's accessible tree: every control but
// those left out, such as a push button that stays only for its keys or a picture that repeats
// the name of the control beside it. Qt lists every child widget of a container; a container
// whose type holds left-out controls lists them not.
class AccessibleTree {
public:
    // Leaves `control` out of its container's list, and its own accessible object, for whoever
    // still asks for it, reads as not showing. Call it before anything builds that object
    // (setting a button's text does, and Qt keeps what it built).
    static void leaveOut(QWidget *control);
    static bool isLeftOut(const QObject *object);

    // Lets the widgets of exactly this type list their child controls less the left-out ones,
    // under `role`. Call it before any of them is asked for its accessible object: first in the
    // type's constructor.
    static void holdLeftOutControls(const QMetaObject &type, QAccessible::Role role = QAccessible::Client);

private:
    static void install();
    static QAccessibleInterface *create(const QString &className, QObject *object);
};

} // namespace platform
