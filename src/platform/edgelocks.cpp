#include "platform/edgelocks.h"

#include <QEvent>

namespace platform {

EdgeLockLayout::EdgeLockLayout(QWidget *container, QSize designSize)
    : QObject(container), mContainer(container), mDesignSize(designSize) {
    container->installEventFilter(this);
}

void EdgeLockLayout::place(QWidget *control, const QRect &designGeometry, EdgeLocks locks) {
    mEntries.push_back({control, designGeometry, locks});
    control->setGeometry(lockedGeometry(designGeometry, locks, mDesignSize, mContainer->size()));
}

void EdgeLockLayout::pin(QWidget *control, EdgeLocks locks) {
    // The design geometry that the locks turn into the present one.
    const int dx = mContainer->width() - mDesignSize.width();
    const int dy = mContainer->height() - mDesignSize.height();
    QRect design = control->geometry();
    if (locks.testFlag(EdgeLock::Right)) {
        if (locks.testFlag(EdgeLock::Left)) {
            design.setWidth(design.width() - dx);
        } else {
            design.moveLeft(design.left() - dx);
        }
    }
    if (locks.testFlag(EdgeLock::Bottom)) {
        if (locks.testFlag(EdgeLock::Top)) {
            design.setHeight(design.height() - dy);
        } else {
            design.moveTop(design.top() - dy);
        }
    }
    for (Entry &entry : mEntries) {
        if (entry.control == control) {
            entry.design = design;
            entry.locks = locks;
            return;
        }
    }
    mEntries.push_back({control, design, locks});
}

QRect EdgeLockLayout::lockedGeometry(const QRect &design, EdgeLocks locks, QSize designSize,
                                     QSize containerSize) {
    const int dx = containerSize.width() - designSize.width();
    const int dy = containerSize.height() - designSize.height();
    QRect r = design;
    if (locks.testFlag(EdgeLock::Right)) {
        if (locks.testFlag(EdgeLock::Left)) {
            r.setWidth(qMax(0, design.width() + dx));
        } else {
            r.moveLeft(design.left() + dx);
        }
    }
    if (locks.testFlag(EdgeLock::Bottom)) {
        if (locks.testFlag(EdgeLock::Top)) {
            r.setHeight(qMax(0, design.height() + dy));
        } else {
            r.moveTop(design.top() + dy);
        }
    }
    return r;
}

void EdgeLockLayout::relayout(QSize containerSize) {
    for (const Entry &entry : mEntries) {
        if (entry.control) {
            entry.control->setGeometry(lockedGeometry(entry.design, entry.locks, mDesignSize, containerSize));
        }
    }
}

bool EdgeLockLayout::eventFilter(QObject *watched, QEvent *event) {
    if (watched == mContainer && event->type() == QEvent::Resize) {
        relayout(mContainer->size());
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform
