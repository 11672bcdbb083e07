#include "databases/progresswheel.h"

#include <QPainter>

namespace databases {

namespace {
constexpr int spokes = 8;
}

ProgressWheel::ProgressWheel(QWidget *parent) : QWidget(parent) {
    mTimer.setInterval(100);
    connect(&mTimer, &QTimer::timeout, this, [this] {
        mStep = (mStep + 1) % spokes;
        update();
    });
}

void ProgressWheel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const double radius = qMin(width(), height()) / 2.0;
    for (int i = 0; i < spokes; ++i) {
        QColor color(Qt::white);
        color.setAlphaF(0.25 + 0.75 * ((i - mStep + spokes) % spokes) / double(spokes - 1));
        painter.setPen(QPen(color, radius / 3.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.85));
        painter.rotate(360.0 / spokes);
    }
}

void ProgressWheel::showEvent(QShowEvent *) {
    mTimer.start();
}

void ProgressWheel::hideEvent(QHideEvent *) {
    mTimer.stop();
}

} // namespace databases
