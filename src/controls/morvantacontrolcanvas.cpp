#include "controls/morvantacontrolcanvas.h"

#include "controls/paintfailure.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/unhandled.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QShowEvent>

#include <cmath>
#include <utility>

namespace controls {

MorvantaControlCanvas::MorvantaControlCanvas(QWidget *parent) : QWidget(parent) {
    mLongPress.setSingleShot(true);
    mLongPress.setTimerType(Qt::PreciseTimer);
    mLongPress.setInterval(kLongPressMilliseconds);
    connect(&mLongPress, &QTimer::timeout, this,
            [this] { platform::guarded([this] { internal_LongPressDelegate(); }); });
}

MorvantaControlCanvas::~MorvantaControlCanvas() = default;

QImage MorvantaControlCanvas::BitmapForCaching(double width, double height, QPointF, const QWidget *canvas) {
    if (!canvas) {
        return {};
    }
    const QWidget *window = canvas->window();
    if (!window) {
        throw platform::NilObjectException(QStringLiteral("The canvas is on no window."));
    }
    const qreal scale = window->devicePixelRatioF();
    const int w = int(width);
    const int h = int(height);
    QImage picture(qMax(0, qRound(w * scale)), qMax(0, qRound(h * scale)),
                   QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::transparent);
    return picture;
}

QImage MorvantaControlCanvas::ColorizeImage(const QImage &picture, const QColor &color) {
    if (picture.isNull()) {
        return {};
    }
    // Composed in pixels; the source's scale factor is given back to the result at the end.
    QImage mask = picture;
    mask.setDevicePixelRatio(1);
    QImage result(picture.size(), QImage::Format_ARGB32_Premultiplied);
    result.setDotsPerMeterX(picture.dotsPerMeterX());
    result.setDotsPerMeterY(picture.dotsPerMeterY());
    result.fill(color);
    {
        QPainter g(&result);
        g.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        g.drawImage(0, 0, mask);
    }
    result.setDevicePixelRatio(picture.devicePixelRatio());
    return result;
}

void MorvantaControlCanvas::DrawGradient(QPainter &g, const QSizeF &size, const QColor &startColor,
                                         const QColor &endColor, bool vertical) {
    QLinearGradient gradient(QPointF(0, 0), vertical ? QPointF(0, size.height()) : QPointF(size.width(), 0));
    gradient.setColorAt(0, startColor);
    gradient.setColorAt(1, endColor);
    g.save();
    g.setBrush(gradient);
    g.setPen(Qt::NoPen);
    g.drawRect(QRectF(QPointF(0, 0), size));
    g.setBrush(Qt::NoBrush);
    g.restore();
}

int MorvantaControlCanvas::PendingLongPressDelay() const {
    return mLongPress.isActive() ? mLongPress.interval() : -1;
}

void MorvantaControlCanvas::FirePendingLongPress() {
    if (!mLongPress.isActive()) {
        return;
    }
    mLongPress.stop();
    internal_LongPressDelegate();
}

void MorvantaControlCanvas::Event_Opening() {
    emit Opening();
}
void MorvantaControlCanvas::Event_Paint(QPainter &g) {
    emit Paint(g);
}
void MorvantaControlCanvas::Event_PointerDoublePress(QPointF position) {
    emit PointerDoublePress(position);
}
bool MorvantaControlCanvas::Event_PointerDown(QPointF position) {
    emit PointerDown(position);
    return false;
}
bool MorvantaControlCanvas::Event_PointerDrag(QPointF position) {
    emit PointerDrag(position);
    return false;
}
void MorvantaControlCanvas::Event_PointerLongPress(QPointF position) {
    emit PointerLongPress(position);
}
void MorvantaControlCanvas::Event_PointerPress(QPointF position) {
    emit PointerPress(position);
}
bool MorvantaControlCanvas::Event_PointerUp(QPointF position) {
    emit PointerUp(position);
    return false;
}
void MorvantaControlCanvas::Event_Resized() {
    emit Resized();
}
void MorvantaControlCanvas::Event_ScaleFactorChanged() {}

bool MorvantaControlCanvas::Event_MouseDown(int x, int y) {
    const QPointF p(x, y);
    mLongPress.stop();
    mPressClaimed = false;
    if (Event_PointerDown(p)) {
        // The subclass takes the whole gesture: its drags and release raise nothing here, and
        // the press after it is no double press of the one before it.
        mPressClaimed = true;
        pointerData.reset();
        pointerLastData.reset();
        return false;
    }
    pointerLastData = pointerData;
    pointerData =
        PointerRecord{double(platform::MicrosecondClock::now()), p, false, std::nullopt, std::nullopt};
    longPress_Position = p;
    mLongPress.start();
    return true;
}

void MorvantaControlCanvas::Event_MouseDrag(int x, int y) {
    const QPointF p(x, y);
    // Any movement ends the wait for a long press, even one inside the drag threshold.
    mLongPress.stop();
    if (mPressClaimed || !pointerData) {
        return;
    }
    const QPointF offset = p - pointerData->downPos;
    const double distance = std::hypot(offset.x(), offset.y());
    if (distance > kDragThreshold) {
        pointerData->isDrag = true;
        Event_PointerDrag(p);
    }
}

void MorvantaControlCanvas::Event_MouseUp(int x, int y) {
    mLongPress.stop();
    if (std::exchange(mPressClaimed, false)) {
        return;
    }
    const QPointF p(x, y);
    if (Event_PointerUp(p)) {
        return;
    }
    const auto elapsedMs = [](double since) {
        return (double(platform::MicrosecondClock::now()) - since) / 1000;
    };
    if (pointerLastData && pointerData && !pointerData->isDrag &&
        elapsedMs(pointerLastData->downTime) < kDoublePressMilliseconds) {
        Event_PointerDoublePress(p);
        return;
    }
    if (!pointerData) {
        return;
    }
    pointerData->upTime = double(platform::MicrosecondClock::now());
    pointerData->upPos = p;
    if (pointerData->isDrag) {
        return;
    }
    if (elapsedMs(pointerData->downTime) < double(kLongPressMilliseconds)) {
        internal_PressDelegate();
    }
}

void MorvantaControlCanvas::internal_LongPressDelegate() {
    Event_PointerLongPress(longPress_Position);
}

void MorvantaControlCanvas::internal_PressDelegate() {
    if (!pointerData || !pointerData->upPos) {
        throw platform::NilObjectException(QStringLiteral("No press to report."));
    }
    Event_PointerPress(*pointerData->upPos);
}

void MorvantaControlCanvas::openOnce() {
    if (mOpened) {
        return;
    }
    mOpened = true;
    Event_Opening();
    lastSize = QSizeF(width(), height());
}

bool MorvantaControlCanvas::event(QEvent *event) {
    if (event->type() == QEvent::ScreenChangeInternal) {
        Event_ScaleFactorChanged();
    }
    return QWidget::event(event);
}

void MorvantaControlCanvas::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) {
        openOnce();
    }
}

void MorvantaControlCanvas::paintEvent(QPaintEvent *) {
    QPainter g(this);
    const QSizeF size(width(), height());
    paintfailure::guardPaint([&] {
        Event_Paint(g);
        // A control painted before it opened (a grab of a hidden control) takes its size here.
        if (!lastSize) {
            lastSize = size;
        } else if (*lastSize != size) {
            lastSize = size;
            Event_Resized();
        }
    });
}

void MorvantaControlCanvas::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint p = event->position().toPoint();
    event->setAccepted(Event_MouseDown(p.x(), p.y()));
}

void MorvantaControlCanvas::mouseMoveEvent(QMouseEvent *event) {
    // Without mouse tracking only moves with a button held arrive here.
    const QPoint p = event->position().toPoint();
    Event_MouseDrag(p.x(), p.y());
}

void MorvantaControlCanvas::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint p = event->position().toPoint();
    Event_MouseUp(p.x(), p.y());
}

} // namespace controls
