#include "browser/boundskeeper.h"

#include "browser/windowbounds.h"
#include "platform/deferred.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>

#include <optional>

namespace browser {

BoundsKeeper::BoundsKeeper(QMainWindow &window, const QWidget &client, BrowserSettings settings,
                           QSize minimum, QSize maximum, bool &isMaximized, bool &isMinimized,
                           bool &isReadyForBounds)
    : mWindow(window), mClient(client), mSettings(settings), mMinimum(minimum), mMaximum(maximum),
      mIsMaximized(isMaximized), mIsMinimized(isMinimized), mIsReadyForBounds(isReadyForBounds) {}

void BoundsKeeper::applyStored() {
    const std::optional<StoredBounds> stored = mSettings.bounds();
    if (!stored) {
        return;
    }
    QRect bounds = contentBounds();
    bounds.moveLeft(stored->left.value_or(bounds.left()));
    bounds.moveTop(stored->top.value_or(bounds.top()));
    bounds.setWidth(qMax(stored->width.value_or(mMinimum.width()), mMinimum.width()));
    bounds.setHeight(qMax(stored->height.value_or(mMinimum.height()), mMinimum.height()));
    setContentBounds(bounds);
    moveToNearestDisplay();
    if (stored->maximized) {
        mWindow.setWindowState(mWindow.windowState() | Qt::WindowMaximized);
    }
}

QRect BoundsKeeper::contentBounds() const {
    return QRect(mWindow.geometry().topLeft(), mClient.size());
}

void BoundsKeeper::setContentBounds(const QRect &bounds) {
    const int bar = mWindow.menuBar() ? mWindow.menuBar()->sizeHint().height() : 0;
    mWindow.setGeometry(bounds.left(), bounds.top(), bounds.width(), bounds.height() + bar);
    if (mWindow.layout()) {
        mWindow.layout()->activate();
    }
}

void BoundsKeeper::moveToNearestDisplay() {
    QList<QRect> areas;
    for (QScreen *screen : QGuiApplication::screens()) {
        areas << screen->availableGeometry();
    }
    const QRect current = mWindow.geometry();
    const QRect fitted = WindowBounds::fitToNearestDisplay(current, areas);
    if (fitted != current) {
        mWindow.setGeometry(fitted);
    }
}

void BoundsKeeper::store() {
    if (!mIsReadyForBounds) {
        return;
    }
    mSettings.storeBounds(
        WindowBounds::toJson(contentBounds(), mMinimum, mMaximum, mIsMaximized, mIsMinimized));
}

void BoundsKeeper::maximized() {
    mIsMaximized = true;
    mIsMinimized = false;
    store();
}

void BoundsKeeper::minimized() {
    mIsMinimized = true;
}

void BoundsKeeper::restored() {
    mIsMaximized = false;
    mIsMinimized = false;
    store();
}

void BoundsKeeper::windowShown() {
    if (!mIsReadyForBounds && !mStopped && mWindow.windowHandle()) {
        mWindow.windowHandle()->installEventFilter(this);
    }
}

void BoundsKeeper::stop() {
    mStopped = true;
    mIsReadyForBounds = false;
}

bool BoundsKeeper::eventFilter(QObject *watched, QEvent *event) {
    QWindow *handle = mWindow.windowHandle();
    if (watched == handle && event->type() == QEvent::Expose && handle->isExposed()) {
        // The window system places and sizes a new window before it first shows it; what it still
        // has queued then belongs to the showing too.
        handle->removeEventFilter(this);
        platform::callLater(0, this, [this] { mIsReadyForBounds = !mStopped; });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace browser
