#include "browser/logocanvas.h"

#include "browser/windowbounds.h"
#include "core/pictures.h"

#include <QPainter>

namespace browser {

LogoCanvas::LogoCanvas(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void LogoCanvas::paintEvent(QPaintEvent *) {
    QPainter g(this);
    const int W = width();
    const int H = height();
    g.fillRect(rect(), QColor(0x25, 0x96, 0xBE));
    g.setPen(QColor(0, 0, 0, 255 - 200));
    g.drawLine(0, H - 2, W, H - 2);
    g.setPen(QColor(255, 255, 255, 255 - 200));
    g.drawLine(0, H - 1, W, H - 1);
    const QImage logo = core::Pictures::long_();
    if (!logo.isNull()) {
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        g.drawImage(WindowBounds::logoRect(size(), logo.size()), logo);
    }
}

} // namespace browser
