#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace platform {

// The program's open windows, hidden ones included. A window counts from track() (or from
// being shown again) until it is closed or destroyed; hiding it does not remove it. A close counts
// once every event filter and the window itself have answered it: GuardedApplication reports each
// delivered Close event, and the registry never holds one back from anyone.
class WindowRegistry : public QObject {
    Q_OBJECT
public:
    static WindowRegistry &instance();

    void track(QWidget *window);
    int openWindowCount() const;
    bool isOpen(const QWidget *window) const;
    // Called once a Close event has been delivered to `receiver`; an accepted one closes the window.
    void closeDelivered(QObject *receiver, const QEvent &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowRegistry() = default;
    void setOpen(QWidget *window, bool open);

    std::vector<QPointer<QWidget>> mOpen;
};

} // namespace platform
