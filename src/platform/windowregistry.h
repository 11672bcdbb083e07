#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace platform {

// The program's open windows, hidden ones included. A window counts from track() (or from
// being shown again) until it is closed or destroyed; hiding it does not remove it.
class WindowRegistry : public QObject {
    Q_OBJECT
public:
    static WindowRegistry &instance();

    void track(QWidget *window);
    int openWindowCount() const;
    bool isOpen(const QWidget *window) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowRegistry() = default;
    void setOpen(QWidget *window, bool open);

    std::vector<QPointer<QWidget>> mOpen;
};

} // namespace platform
