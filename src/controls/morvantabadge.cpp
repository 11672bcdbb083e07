#include "controls/morvantabadge.h"

#include "controls/canvasbuttonaccessible.h"
#include "controls/morvantacolors.h"
#include "controls/paintfailure.h"
#include "platform/darkmode.h"
#include "platform/errors.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QShowEvent>

#include <algorithm>

namespace controls {

namespace {

QColor requireColor(const std::optional<platform::ColorGroup> &group, const char *property) {
    if (!group) {
        throw platform::NilObjectException(
            QStringLiteral("The badge has no %1.").arg(QLatin1String(property)));
    }
    return group->current();
}

// Pressed and hover shades move away from the colour's own brightness.
QColor shaded(const QColor &color) {
    return MorvantaColors::IsDark(color) ? MorvantaColors::Lighten(color, 45)
                                         : MorvantaColors::Darken(color, 45);
}

} // namespace

MorvantaBadge::MorvantaBadge(QWidget *parent) : QWidget(parent) {
    CanvasButtonAccessible::install();
    // Colour groups draw the colour of the appearance in force.
    connect(&platform::DarkMode::instance(), &platform::DarkMode::changed, this, [this] { update(); });
}

MorvantaBadge::~MorvantaBadge() = default;

void MorvantaBadge::setBackgroundColor(std::optional<platform::ColorGroup> value) {
    mBackgroundColor = std::move(value);
    update();
}

void MorvantaBadge::setBold(bool value) {
    mBold = value;
    update();
}

void MorvantaBadge::setBorderRadius(int value) {
    mBorderRadius = value;
    update();
}

void MorvantaBadge::setIsButton(bool value) {
    mIsButton = value;
    update();
}

void MorvantaBadge::setIsPill(bool value) {
    mIsPill = value;
    update();
}

void MorvantaBadge::setItalic(bool value) {
    mItalic = value;
    update();
}

void MorvantaBadge::setText(const QString &value) {
    mText = value;
    update();
}

void MorvantaBadge::setTextColor(std::optional<platform::ColorGroup> value) {
    mTextColor = std::move(value);
    update();
}

void MorvantaBadge::setTextFont(const QString &value) {
    mTextFont = value;
    update();
}

void MorvantaBadge::setTextPadding(int value) {
    mTextPadding = value;
    update();
}

void MorvantaBadge::setUnderline(bool value) {
    mUnderline = value;
    update();
}

bool MorvantaBadge::Event_MouseDown(int, int) {
    if (!isEnabled()) {
        return false;
    }
    isMouseDown = true;
    update();
    return true;
}

void MorvantaBadge::Event_MouseUp(int, int) {
    if (!isEnabled()) {
        return;
    }
    isMouseDown = false;
    update();
    emit Pressed();
}

void MorvantaBadge::Event_DoublePressed(int, int) {
    if (!isEnabled()) {
        return;
    }
    isMouseDown = false;
    update();
    emit DoublePressed();
}

void MorvantaBadge::Event_MouseEnter() {
    if (!isEnabled()) {
        return;
    }
    isMouseOver = true;
    update();
    emit MouseEnter();
}

void MorvantaBadge::Event_MouseExit() {
    if (!isEnabled()) {
        return;
    }
    isMouseOver = false;
    update();
    emit MouseExit();
}

void MorvantaBadge::Event_ScaleFactorChanged() {
    update();
}

void MorvantaBadge::Event_Paint(QPainter &g) {
    const double w = width();
    const double h = height();
    g.setRenderHint(QPainter::Antialiasing);
    g.setRenderHint(QPainter::TextAntialiasing);

    QColor color = requireColor(mBackgroundColor, "BackgroundColor");
    if (isEnabled()) {
        if (isMouseDown && mIsButton) {
            color = shaded(color);
        }
    } else {
        color = MorvantaColors::Darken(color, 75);
    }

    // The arcs are corner diameters; Qt takes radii.
    const double arc = mIsPill ? std::min(w, h) : double(mBorderRadius);
    const QRectF whole(0, 0, w, h);
    g.setPen(Qt::NoPen);
    g.setBrush(color);
    g.drawRoundedRect(whole, arc / 2, arc / 2);
    g.setBrush(Qt::NoBrush);

    if (isMouseOver && mIsButton && !isMouseDown) {
        color = shaded(color);
        QPen pen(color);
        pen.setWidthF(2 * QPen().widthF());
        g.setPen(pen);
        g.drawRoundedRect(whole, arc / 2, arc / 2);
    }

    QFont font = g.font();
    if (!mTextFont.isEmpty() && mTextFont != QLatin1String("System")) {
        font.setFamily(mTextFont);
    }
    font.setBold(mBold);
    font.setItalic(mItalic);
    font.setUnderline(mUnderline);
    g.setFont(font);
    setFontSize(g);

    QColor textColor = requireColor(mTextColor, "TextColor");
    if (!isEnabled()) {
        textColor = MorvantaColors::Darken(textColor, 75);
    }
    const QFontMetricsF metrics(g.font(), g.device());
    const double textWidth = metrics.horizontalAdvance(mText);
    const double lineHeight = metrics.height();
    g.setPen(textColor);
    g.drawText(QPointF((w - textWidth) / 2, metrics.ascent() + (h - lineHeight) / 2), mText);
}

void MorvantaBadge::setFontSize(QPainter &g) {
    const double w = width();
    const double h = height();
    const double vertical = 6 * devicePixelRatioF() + 2 * mTextPadding;
    const double horizontal = mIsPill ? std::min(w, h) / 3 : vertical;

    QFont font = g.font();
    float size = 1.0f;
    const auto measure = [&](double &textWidth, double &lineHeight) {
        font.setPointSizeF(size);
        const QFontMetricsF metrics(font, g.device());
        textWidth = metrics.horizontalAdvance(mText);
        lineHeight = metrics.height();
    };
    double textWidth = 0;
    double lineHeight = 0;
    measure(textWidth, lineHeight);
    // A linear search: the first size at which the text no longer fits (or 1000) is kept.
    while (w - horizontal > textWidth && h - vertical > lineHeight && size < 1000) {
        size = float(double(size) + 0.2);
        measure(textWidth, lineHeight);
    }
    g.setFont(font);
    mPaintedFontSize = size;
}

bool MorvantaBadge::event(QEvent *event) {
    if (event->type() == QEvent::ScreenChangeInternal) {
        Event_ScaleFactorChanged();
    }
    return QWidget::event(event);
}

void MorvantaBadge::paintEvent(QPaintEvent *) {
    QPainter g(this);
    paintfailure::guardPaint([&] { Event_Paint(g); }, mLastPaintFailure);
}

void MorvantaBadge::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A spontaneous show is the window system's (the window coming back), not the opening.
    if (!event->spontaneous() && !mOpened) {
        mOpened = true;
        emit Opening();
    }
}

void MorvantaBadge::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint p = event->position().toPoint();
    event->setAccepted(Event_MouseDown(p.x(), p.y()));
}

void MorvantaBadge::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint p = event->position().toPoint();
    Event_MouseUp(p.x(), p.y());
}

void MorvantaBadge::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint p = event->position().toPoint();
    Event_DoublePressed(p.x(), p.y());
}

void MorvantaBadge::enterEvent(QEnterEvent *) {
    Event_MouseEnter();
}

void MorvantaBadge::leaveEvent(QEvent *) {
    Event_MouseExit();
}

} // namespace controls
