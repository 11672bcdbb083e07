#pragma once

#include <QTimer>
#include <QWidget>

namespace databases {

// A small spinning wheel that turns while it is visible. A control laid over it hides it from
// sight, not from Qt: assistive technology reads it as not showing while a later sibling covers
// it whole, and is told when that changes.
class ProgressWheel : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWheel(QWidget *parent = nullptr);

    bool isCovered() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void announceCover();

    QTimer mTimer;
    int mStep = 0;
    bool mCovered = false; // as last announced
};

} // namespace databases
