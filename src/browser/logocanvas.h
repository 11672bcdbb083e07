#pragma once

#include <QRectF>
#include <QSize>
#include <QWidget>

namespace browser {

// The accent tile above the category tree with the application logo centred in it.
class LogoCanvas : public QWidget {
    Q_OBJECT
public:
    explicit LogoCanvas(QWidget *parent = nullptr);

    // Where a logo of `picture` pixels goes on a canvas of `canvas`: as large as fits with 20 to
    // spare on every side, aspect kept, centred.
    static QRectF logoRect(QSize canvas, QSize picture);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace browser
