#include "controls/morvantamaterialiconsbutton.h"

#include "controls/canvasbuttonaccessible.h"
#include "controls/icons/morvantasvg.h"
#include "platform/accessibletree.h"
#include "platform/darkmode.h"
#include "platform/unhandled.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace controls {

namespace {

// As a dialog reads its keys: Return without modifiers, Enter from the keypad.
bool isAcceptKey(const QKeyEvent *key) {
    const bool returnKey = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    return returnKey && (key->modifiers() == Qt::NoModifier ||
                         (key->modifiers() == Qt::KeypadModifier && key->key() == Qt::Key_Enter));
}

bool isCancelKey(const QKeyEvent *key) {
    return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
}

} // namespace

MorvantaMaterialIconsButton::MorvantaMaterialIconsButton(QWidget *parent) : MorvantaControlCanvas(parent) {
    CanvasButtonAccessible::install();
    // Colour groups draw the colour of the appearance in force.
    connect(&platform::DarkMode::instance(), &platform::DarkMode::changed, this, [this] { update(); });
}

MorvantaMaterialIconsButton::~MorvantaMaterialIconsButton() {
    if (keyWindow) {
        keyWindow->removeEventFilter(this);
    }
    // The backing button belongs to the parent control; it goes with the button.
    delete backingButton;
}

void MorvantaMaterialIconsButton::setBackgroundColor(std::optional<platform::ColorGroup> value) {
    mBackgroundColor = std::move(value);
    update();
}

void MorvantaMaterialIconsButton::setBackgroundColorHover(std::optional<platform::ColorGroup> value) {
    mBackgroundColorHover = std::move(value);
    update();
}

void MorvantaMaterialIconsButton::setBorderRadius(int value) {
    mBorderRadius = value;
    refreshIcon();
}

void MorvantaMaterialIconsButton::setCancel(bool value) {
    mCancel = value;
}

void MorvantaMaterialIconsButton::setDefault(bool value) {
    mDefault = value;
}

void MorvantaMaterialIconsButton::setIconCategory(MorvantaMaterialIcons::IconCategories value) {
    mIconCategory = value;
    refreshIcon();
}

void MorvantaMaterialIconsButton::setIconName(const QString &value) {
    mIconName = value;
    refreshIcon();
}

void MorvantaMaterialIconsButton::setIconType(MorvantaMaterialIcons::IconTypes value) {
    mIconType = value;
    refreshIcon();
}

void MorvantaMaterialIconsButton::setPadding(int value) {
    mPadding = value;
    refreshIcon();
}

void MorvantaMaterialIconsButton::setAllowFocusRing(bool value) {
    mAllowFocusRing = value;
    update();
}

void MorvantaMaterialIconsButton::Event_Opening() {
    QWidget *owner = parentWidget() ? parentWidget() : this;
    backingButton = new QPushButton(owner);
    // It stays for its keys: a screen reader finds the icon button alone.
    platform::AccessibleTree::leaveOut(backingButton);
    backingButton->setEnabled(true);
    backingButton->setText(QStringLiteral("Backing Button for ") + objectName());
    // Wholly outside the visible area; it takes no focus, so it is pressed only through the keys.
    backingButton->setGeometry(-10, -10, 10, 10);
    backingButton->setFocusPolicy(Qt::NoFocus);
    backingButton->setAutoDefault(false);
    backingButton->show();
    connect(backingButton, &QPushButton::clicked, this, &MorvantaMaterialIconsButton::onBackingButtonPressed);

    // Qt gives Return and Escape to default and cancel buttons only inside dialogs; the window's
    // unhandled keys come past this filter instead.
    keyWindow = window();
    keyWindow->installEventFilter(this);

    emit Opening();
}

void MorvantaMaterialIconsButton::Event_Closing() {
    if (backingButton) {
        disconnect(backingButton, &QPushButton::clicked, this,
                   &MorvantaMaterialIconsButton::onBackingButtonPressed);
        backingButton->close();
    }
    emit Closing();
}

bool MorvantaMaterialIconsButton::eventFilter(QObject *watched, QEvent *event) {
    if (watched == keyWindow) {
        if (event->type() == QEvent::KeyPress && backingButton) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if ((mDefault && isAcceptKey(key)) || (mCancel && isCancelKey(key))) {
                backingButton->click();
                return true;
            }
        } else if (event->type() == QEvent::Close) {
            // The window may still refuse to close: look once it has decided.
            QTimer::singleShot(0, this, &MorvantaMaterialIconsButton::closeIfWindowClosed);
        }
    }
    return MorvantaControlCanvas::eventFilter(watched, event);
}

void MorvantaMaterialIconsButton::closeIfWindowClosed() {
    if (keyWindow && !keyWindow->isVisible() && backingButton && !backingButton->isHidden()) {
        Event_Closing();
    }
}

void MorvantaMaterialIconsButton::onBackingButtonPressed() {
    emit Pressed();
}

void MorvantaMaterialIconsButton::Event_PointerPress(QPointF) {
    emit Pressed();
}
void MorvantaMaterialIconsButton::Event_PointerDoublePress(QPointF) {}
void MorvantaMaterialIconsButton::Event_PointerLongPress(QPointF) {}
bool MorvantaMaterialIconsButton::Event_PointerDown(QPointF) {
    return false;
}
bool MorvantaMaterialIconsButton::Event_PointerDrag(QPointF) {
    return false;
}
bool MorvantaMaterialIconsButton::Event_PointerUp(QPointF) {
    return false;
}

// The icon is drawn at the control's size, so a new size needs a new rendering; Resized comes
// from inside a paint, where the rasteriser's wait must not run, so the rendering comes after.
void MorvantaMaterialIconsButton::Event_Resized() {
    QMetaObject::invokeMethod(this, &MorvantaMaterialIconsButton::refreshIcon, Qt::QueuedConnection);
    update();
}

void MorvantaMaterialIconsButton::Event_ScaleFactorChanged() {
    refreshIcon();
}

void MorvantaMaterialIconsButton::Event_MouseEnter() {
    if (!isEnabled()) {
        return;
    }
    isHover = true;
    setCursor(Qt::PointingHandCursor);
    update();
}

void MorvantaMaterialIconsButton::Event_MouseExit() {
    isHover = false;
    setCursor(Qt::ArrowCursor);
    update();
}

void MorvantaMaterialIconsButton::enterEvent(QEnterEvent *) {
    Event_MouseEnter();
}

void MorvantaMaterialIconsButton::leaveEvent(QEvent *) {
    Event_MouseExit();
}

void MorvantaMaterialIconsButton::refreshIcon() {
    if (mIconName.isEmpty()) {
        return;
    }
    renderRetries = 0;
    try {
        MorvantaSVG::Initialize(this, [this] { renderIcon(); });
    } catch (...) {
        // A button without its icon is still a button.
    }
}

// Renders outside painting (the rasteriser waits in a nested event loop) at the scale factor,
// and keeps the picture for the paints that follow. Since paints do not render again, a
// rendering that gave nothing for an icon the set holds is tried again: once the rasteriser is
// back when it was restarting, else a few times (a rasteriser still warming up may time out).
void MorvantaMaterialIconsButton::renderIcon() {
    const qreal scale = devicePixelRatioF();
    const QPointer<MorvantaMaterialIconsButton> alive(this);
    QImage picture = MorvantaMaterialIcons::Render(
        mIconCategory, mIconType, mIconName, platform::ColorGroup(QColor(Qt::white)),
        (width() - mPadding) * scale, (height() - mPadding) * scale);
    // The wait runs timers and queued calls: one of them may have destroyed this button.
    if (!alive) {
        return;
    }
    icon = std::move(picture);
    update();
    if (!icon.isNull() || !MorvantaSVG::IsInitialized() ||
        !MorvantaMaterialIcons::HasRepresentation(mIconCategory, mIconType, mIconName)) {
        return;
    }
    if (!MorvantaSVG::IsAvailable()) {
        if (!waitingForRasteriser) {
            waitingForRasteriser = true;
            MorvantaSVG::Initialize(this, [this] {
                waitingForRasteriser = false;
                renderRetries = 0;
                renderIcon();
            });
        }
        return;
    }
    if (renderRetries < kRenderRetries) {
        ++renderRetries;
        QTimer::singleShot(kRenderRetryMs, this, [this] { platform::guarded([this] { renderIcon(); }); });
    }
}

void MorvantaMaterialIconsButton::Event_Paint(QPainter &g) {
    const double w = width();
    const double h = height();
    const qreal scale = devicePixelRatioF();

    QColor color(Qt::white);
    if (mBackgroundColor) {
        color = mBackgroundColor->current();
    }
    if (isHover && mBackgroundColorHover) {
        color = mBackgroundColorHover->current();
    }

    // The tile and its mask in one picture: the rounded rectangle keeps the colour, everything
    // outside it and the icon's shape (in proportion to its alpha) become transparent.
    QImage tile = BitmapForCaching(w, h, {}, this);
    {
        QPainter tileGraphics(&tile);
        tileGraphics.setRenderHint(QPainter::Antialiasing);
        tileGraphics.setRenderHint(QPainter::SmoothPixmapTransform);
        tileGraphics.setPen(Qt::NoPen);
        tileGraphics.setBrush(color);
        // Corner arcs are diameters; Qt takes radii.
        const double tileWidth = int(w);
        const double tileHeight = int(h);
        tileGraphics.drawRoundedRect(QRectF(0, 0, tileWidth, tileHeight), mBorderRadius / 2.0,
                                     mBorderRadius / 2.0);
        if (mAllowFocusRing && hasFocus()) {
            // Inside the tile, which fills the control, in a colour that stands out from it; the
            // icon is cut out after it, so the ring never covers the icon.
            const double inset = kFocusRingInset + kFocusRingWidth / 2;
            const double radius = qMax(0.0, mBorderRadius / 2.0 - inset);
            tileGraphics.setPen(
                QPen(qGray(color.rgb()) < 160 ? QColor(Qt::white) : QColor(Qt::black), kFocusRingWidth));
            tileGraphics.setBrush(Qt::NoBrush);
            tileGraphics.drawRoundedRect(
                QRectF(0, 0, tileWidth, tileHeight).adjusted(inset, inset, -inset, -inset), radius, radius);
        }
        if (!icon.isNull()) {
            const QRectF target((tileWidth - icon.width() / scale) / 2,
                                (tileHeight - icon.height() / scale) / 2, w - mPadding, h - mPadding);
            tileGraphics.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            tileGraphics.drawImage(target, icon, QRectF(icon.rect()));
        }
    }
    g.drawImage(QPointF(0, 0), tile);
}

} // namespace controls
