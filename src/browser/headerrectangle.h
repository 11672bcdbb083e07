#pragma once

#include <QColor>
#include <QWidget>

namespace browser {

// A plain filled rectangle without a border, the window header's background.
class HeaderRectangle : public QWidget {
    Q_OBJECT
public:
    explicit HeaderRectangle(QWidget *parent = nullptr);

    QColor FillColor() const { return mFill; }
    void setFillColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor mFill{0xEE, 0xEE, 0xEE};
};

} // namespace browser
