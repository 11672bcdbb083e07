#pragma once

#include <QFlags>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <vector>

namespace platform {

enum class EdgeLock { None = 0, Left = 1, Top = 2, Right = 4, Bottom = 8 };
Q_DECLARE_FLAGS(EdgeLocks, EdgeLock)
Q_DECLARE_OPERATORS_FOR_FLAGS(EdgeLocks)

constexpr EdgeLocks lockLeftTop() {
    return EdgeLocks(EdgeLock::Left) | EdgeLock::Top;
}
constexpr EdgeLocks lockAll() {
    return EdgeLocks(EdgeLock::Left) | EdgeLock::Top | EdgeLock::Right | EdgeLock::Bottom;
}

// Absolute placement for controls laid out from a stored layout. Each control keeps its
// distance to every locked edge of its container as the container is resized; locked on
// both sides it stretches, on neither it stays where it was placed.
class EdgeLockLayout : public QObject {
    Q_OBJECT
public:
    // `designSize` is the container size the stored coordinates were written for.
    EdgeLockLayout(QWidget *container, QSize designSize);

    void place(QWidget *control, const QRect &designGeometry, EdgeLocks locks);
    void place(QWidget *control, int left, int top, int width, int height, EdgeLocks locks) {
        place(control, QRect(left, top, width, height), locks);
    }
    // Keeps the control where it is now and from now on by these locks, as if it had been placed
    // so at the container's present size; replaces its earlier placement, if any.
    void pin(QWidget *control, EdgeLocks locks);
    // Applies the locks for a container of the given size (also called on every resize).
    void relayout(QSize containerSize);
    static QRect lockedGeometry(const QRect &design, EdgeLocks locks, QSize designSize, QSize containerSize);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry {
        QPointer<QWidget> control;
        QRect design;
        EdgeLocks locks;
    };
    QWidget *mContainer;
    QSize mDesignSize;
    std::vector<Entry> mEntries;
};

} // namespace platform
