#pragma once

#include <QTimer>
#include <QWidget>

namespace databases {

// A small spinning wheel that turns while it is visible.
class ProgressWheel : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWheel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer mTimer;
    int mStep = 0;
};

} // namespace databases
