#pragma once

#include "browser/browsersettings.h"

#include <QObject>
#include <QRect>
#include <QSize>

class QMainWindow;
class QWidget;

namespace browser {

// Keeps a browser window's bounds: applies the stored ones at start-up, moves the window onto the
// nearest display, and stores position, size and state once the first showing is over. The
// window's state handlers call it, after the base class has handled the change; the flags it keeps
// (`isMaximized`, `isMinimized`, `isReadyForBounds`) are the window's. WindowBounds is the part
// without a window.
class BoundsKeeper : public QObject {
    Q_OBJECT
public:
    // `client` is the area below the menu bar, whose size the bounds hold; `minimum` and `maximum`
    // limit the size stored.
    BoundsKeeper(QMainWindow &window, const QWidget &client, BrowserSettings settings, QSize minimum,
                 QSize maximum, bool &isMaximized, bool &isMinimized, bool &isReadyForBounds);

    // The stored position and size, fitted to a display, then the stored maximized state.
    void applyStored();
    // The client area's position and size, as the bounds are stored.
    QRect contentBounds() const;
    void setContentBounds(const QRect &bounds);
    void moveToNearestDisplay();
    // Stores the bounds; nothing until start-up is over.
    void store();

    // What the window's state handlers do.
    void maximized();
    void minimized();
    void restored();

    // Called as the window is shown: once the window system has shown it, and the moves and
    // resizes it had queued for the showing are through, bounds are stored.
    void windowShown();
    // Stores nothing from now on, also when a showing under way comes to its end.
    void stop();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMainWindow &mWindow;
    const QWidget &mClient;
    BrowserSettings mSettings;
    QSize mMinimum;
    QSize mMaximum;
    bool &mIsMaximized;
    bool &mIsMinimized;
    bool &mIsReadyForBounds;
    bool mStopped = false;
};

} // namespace browser
