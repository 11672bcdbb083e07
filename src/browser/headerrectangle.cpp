#include "browser/headerrectangle.h"

#include "platform/accessibletree.h"

#include <QPainter>

namespace browser {

HeaderRectangle::HeaderRectangle(QWidget *parent) : QWidget(parent) {
    // The icon buttons on it keep their backing buttons beside them.
    platform::AccessibleTree::holdLeftOutControls(staticMetaObject);
}

void HeaderRectangle::setFillColor(const QColor &color) {
    mFill = color;
    update();
}

void HeaderRectangle::paintEvent(QPaintEvent *) {
    QPainter g(this);
    g.fillRect(rect(), mFill);
}

} // namespace browser
