#pragma once

// A test program as a screen reader finds it: Qt's AT-SPI bridge turned on as when one listens,
// and the accessibility events the program raises, recorded in order. The bridge needs the
// accessibility bus of at-spi2-core on the session bus, which dbus-run-session starts on demand.

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QList>
#include <QPointer>
#include <QTest>

namespace cvxtest {

// Before the application object: the bridge then counts as listened to once it reaches the bus.
inline void prepareScreenReader() {
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
}

// Starts the accessibility bus and waits until Qt's accessibility is active.
inline bool startScreenReader() {
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    if (!bus || !bus->startService(QStringLiteral("org.a11y.Bus")).isValid()) {
        qWarning("no accessibility bus: at-spi2-core is missing or there is no session bus");
        return false;
    }
    return QTest::qWaitFor([] { return QAccessible::isActive(); }, 10000);
}

// Records every accessibility event while it exists; the events then reach no bridge.
class AccessibleEvents {
public:
    struct Event {
        QAccessible::Event type;
        QPointer<QObject> object;
        int child;
        QAccessible::State changed; // of a state change
    };

    AccessibleEvents() : mPrevious(QAccessible::installUpdateHandler(&record)) { events().clear(); }
    ~AccessibleEvents() { QAccessible::installUpdateHandler(mPrevious); }
    AccessibleEvents(const AccessibleEvents &) = delete;
    AccessibleEvents &operator=(const AccessibleEvents &) = delete;

    static QList<Event> &events() {
        static QList<Event> recorded;
        return recorded;
    }

    // The events about `object`, as "Focus 3", "Selected 2" (a change of the selected state),
    // "SelectionAdd 2", "Expanded 0" (of the expanded state), "Reorder", "Show", "Hide" or the
    // number of any other type, with the child index where there is one.
    static QStringList about(const QObject *object) {
        QStringList lines;
        for (const Event &event : events()) {
            if (event.object != object) {
                continue;
            }
            QString line;
            switch (event.type) {
            case QAccessible::Focus:
                line = QStringLiteral("Focus");
                break;
            case QAccessible::SelectionWithin:
                line = QStringLiteral("SelectionWithin");
                break;
            case QAccessible::SelectionAdd:
                line = QStringLiteral("SelectionAdd");
                break;
            case QAccessible::SelectionRemove:
                line = QStringLiteral("SelectionRemove");
                break;
            case QAccessible::ObjectReorder:
                line = QStringLiteral("Reorder");
                break;
            case QAccessible::ObjectShow:
                line = QStringLiteral("Show");
                break;
            case QAccessible::ObjectHide:
                line = QStringLiteral("Hide");
                break;
            case QAccessible::StateChanged:
                line = event.changed.selected   ? QStringLiteral("Selected")
                       : event.changed.expanded ? QStringLiteral("Expanded")
                                                : QStringLiteral("State");
                break;
            default:
                line = QString::number(int(event.type), 16);
            }
            if (event.child >= 0) {
                line += QLatin1Char(' ') + QString::number(event.child);
            }
            lines << line;
        }
        return lines;
    }

private:
    static void record(QAccessibleEvent *event) {
        QAccessible::State changed;
        if (event->type() == QAccessible::StateChanged) {
            changed = static_cast<QAccessibleStateChangeEvent *>(event)->changedStates();
        }
        events().append({event->type(), event->object(), event->child(), changed});
    }

    QAccessible::UpdateHandler mPrevious;
};

} // namespace cvxtest
