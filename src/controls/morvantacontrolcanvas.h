#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QTimer>
#include <QWidget>

#include <optional>

class QPainter;

namespace controls {

// Base of the kit's custom-drawn controls: turns the raw mouse notifications into pointer
// gestures (down, drag, up, press, long press, double press) and reports a new size after the
// first paint that sees it.
//
// Each gesture is raised twice over: first through a protected virtual Event_ hook, which
// subclasses override, and whose default emits the signal of the same name. A hook that
// answers a Boolean answers false by default, as an event with no handler does.
class MorvantaControlCanvas : public QWidget {
    Q_OBJECT
public:
    // Pointer movements up to this distance from the press position are not a drag.
    static constexpr double kDragThreshold = 10.0;
    static constexpr int kLongPressMilliseconds = 1000;
    static constexpr double kDoublePressMilliseconds = 500.0;

    explicit MorvantaControlCanvas(QWidget *parent = nullptr);
    ~MorvantaControlCanvas() override;

    // A transparent picture of width x height points (truncated) at the scale factor of the
    // canvas's window, for drawing that is then copied to the screen. Null when canvas is null.
    static QImage BitmapForCaching(double width, double height, QPointF unused, const QWidget *canvas);
    // A picture of one colour in the shape (alpha) of the given one; null for a null picture.
    static QImage ColorizeImage(const QImage &picture, const QColor &color);
    // Fills the rectangle (0, 0, size) with a two-stop linear gradient running top to bottom
    // when vertical, else left to right.
    static void DrawGradient(QPainter &g, const QSizeF &size, const QColor &startColor,
                             const QColor &endColor, bool vertical);

    // The long press pending for the current press, for tests that drive it by hand: its
    // delay in milliseconds, or -1 when none is pending; and running it at once.
    int PendingLongPressDelay() const;
    void FirePendingLongPress();

signals:
    void Opening();
    void Paint(QPainter &g);
    void PointerDoublePress(QPointF position);
    void PointerDown(QPointF position);
    void PointerDrag(QPointF position);
    void PointerLongPress(QPointF position);
    void PointerPress(QPointF position);
    void PointerUp(QPointF position);
    void Resized();

protected:
    virtual void Event_Opening();
    virtual void Event_Paint(QPainter &g);
    virtual void Event_PointerDoublePress(QPointF position);
    // True claims the press and its whole gesture: no drag, up, press or double press follows
    // from it.
    virtual bool Event_PointerDown(QPointF position);
    // The answer is not used.
    virtual bool Event_PointerDrag(QPointF position);
    virtual void Event_PointerLongPress(QPointF position);
    virtual void Event_PointerPress(QPointF position);
    // True ends the handling of the release.
    virtual bool Event_PointerUp(QPointF position);
    virtual void Event_Resized();
    // The control now shows on a screen of another scale factor. Nothing by default.
    virtual void Event_ScaleFactorChanged();

    // The raw notifications, in the canvas's own terms. MouseDown answers whether the control
    // wants the drag and release notifications of this press.
    bool Event_MouseDown(int x, int y);
    void Event_MouseDrag(int x, int y);
    void Event_MouseUp(int x, int y);

    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct PointerRecord {
        double downTime = 0; // microseconds
        QPointF downPos;
        bool isDrag = false;
        std::optional<double> upTime;
        std::optional<QPointF> upPos;
    };

    void internal_LongPressDelegate();
    void internal_PressDelegate();
    void openOnce();

    std::optional<QSizeF> lastSize;
    QPointF longPress_Position;
    std::optional<PointerRecord> pointerData;
    std::optional<PointerRecord> pointerLastData;
    QTimer mLongPress; // single-shot, precise: a coarse timer may fire 5 % early
    bool mOpened = false;
    bool mPressClaimed = false; // the current press was claimed by Event_PointerDown
};

} // namespace controls
