#include "browser/headerrectangle.h"

#include <QPainter>

namespace browser {

HeaderRectangle::HeaderRectangle(QWidget *parent) : QWidget(parent) {}

void HeaderRectangle::setFillColor(const QColor &color) {
    mFill = color;
    update();
}

void HeaderRectangle::paintEvent(QPaintEvent *) {
    QPainter g(this);
    g.fillRect(rect(), mFill);
}

} // namespace browser
