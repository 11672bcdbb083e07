#include "updater/paintedcanvas.h"

#include <QPainter>

namespace updater {

PaintedCanvas::PaintedCanvas(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void PaintedCanvas::paintEvent(QPaintEvent *) {
    if (!mPaint) {
        return;
    }
    QPainter g(this);
    mPaint(g, QSizeF(size()));
}

} // namespace updater
