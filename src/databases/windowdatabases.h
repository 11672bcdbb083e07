#pragma once

#include <QMainWindow>

// The documentation database manager: the first window of the program, from which the user
// picks the documentation databases to read.
class windowDatabases : public QMainWindow {
    Q_OBJECT
public:
    explicit windowDatabases(QWidget *parent = nullptr);

    // Closing is never refused; the window stays alive, hidden, to be shown again.
    bool Event_CancelClosing() { return false; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
