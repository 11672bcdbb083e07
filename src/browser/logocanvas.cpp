#include "browser/logocanvas.h"

#include "core/pictures.h"

#include <QPainter>

namespace browser {

LogoCanvas::LogoCanvas(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

QRectF LogoCanvas::logoRect(QSize canvas, QSize picture) {
    if (picture.isEmpty()) {
        return {};
    }
    const double scale =
        qMin(double(canvas.width() - 40) / picture.width(), double(canvas.height() - 40) / picture.height());
    const double w = picture.width() * scale;
    const double h = picture.height() * scale;
    return {(canvas.width() - w) / 2.0, (canvas.height() - h) / 2.0, w, h};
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
        g.drawImage(logoRect(size(), logo.size()), logo);
    }
}

} // namespace browser
