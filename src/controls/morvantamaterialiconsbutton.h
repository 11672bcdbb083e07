#pragma once

#include "controls/icons/morvantamaterialicons.h"
#include "controls/morvantacontrolcanvas.h"
#include "platform/color.h"

#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include <optional>

namespace controls {

// A small custom-drawn button: a tile of the background colour with rounded corners, out of
// which a Material Icons icon is cut so that what lies behind shows through its shape. Raises
// Pressed when clicked, and, through a hidden push button made when it opens, when Return
// (Default) or Escape (Cancel) reaches its window.
//
// Its users see Opening (inherited, raised after the backing button exists), Pressed and
// Closing; the canvas's other signals are never raised.
class MorvantaMaterialIconsButton : public MorvantaControlCanvas {
    Q_OBJECT
public:
    explicit MorvantaMaterialIconsButton(QWidget *parent = nullptr);
    ~MorvantaMaterialIconsButton() override;

    // Colour setters store the value and repaint; icon setters store it and render the icon again.
    std::optional<platform::ColorGroup> BackgroundColor() const { return mBackgroundColor; }
    void setBackgroundColor(std::optional<platform::ColorGroup> value);
    // Used instead of the background while the pointer is over the enabled button.
    std::optional<platform::ColorGroup> BackgroundColorHover() const { return mBackgroundColorHover; }
    void setBackgroundColorHover(std::optional<platform::ColorGroup> value);
    // Width and height of the corner arcs (twice the corner radius).
    int BorderRadius() const { return mBorderRadius; }
    void setBorderRadius(int value);
    // Escape in the window presses the button (also while it is disabled).
    bool Cancel() const { return mCancel; }
    void setCancel(bool value);
    // Return or Enter in the window presses the button (also while it is disabled).
    bool Default() const { return mDefault; }
    void setDefault(bool value);
    MorvantaMaterialIcons::IconCategories IconCategory() const { return mIconCategory; }
    void setIconCategory(MorvantaMaterialIcons::IconCategories value);
    QString IconName() const { return mIconName; }
    void setIconName(const QString &value);
    MorvantaMaterialIcons::IconTypes IconType() const { return mIconType; }
    void setIconType(MorvantaMaterialIcons::IconTypes value);
    // Points taken off the icon's width and height: the sum of the two margins.
    int Padding() const { return mPadding; }
    void setPadding(int value);
    // A ring inside the tile's edge while the button holds the keyboard focus.
    bool AllowFocusRing() const { return mAllowFocusRing; }
    void setAllowFocusRing(bool value);

    // The hidden push button behind Default and Cancel; null until the button opens.
    QPushButton *BackingButton() const { return backingButton; }

signals:
    void Closing();
    void Pressed();

protected:
    void Event_Opening() override;
    void Event_Paint(QPainter &g) override;
    void Event_PointerDoublePress(QPointF position) override;
    bool Event_PointerDown(QPointF position) override;
    bool Event_PointerDrag(QPointF position) override;
    void Event_PointerLongPress(QPointF position) override;
    void Event_PointerPress(QPointF position) override;
    bool Event_PointerUp(QPointF position) override;
    void Event_Resized() override;
    void Event_ScaleFactorChanged() override;
    void Event_MouseEnter();
    void Event_MouseExit();
    void Event_Closing();

    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onBackingButtonPressed();
    void refreshIcon();
    void renderIcon();
    void closeIfWindowClosed();

    std::optional<platform::ColorGroup> mBackgroundColor;
    std::optional<platform::ColorGroup> mBackgroundColorHover;
    int mBorderRadius = 0;
    bool mCancel = false;
    bool mDefault = false;
    MorvantaMaterialIcons::IconCategories mIconCategory = MorvantaMaterialIcons::IconCategories::Action;
    QString mIconName;
    MorvantaMaterialIcons::IconTypes mIconType = MorvantaMaterialIcons::IconTypes::Filled;
    int mPadding = 0;
    bool mAllowFocusRing = false;

    QPointer<QPushButton> backingButton;
    QPointer<QWidget> keyWindow; // the window whose Return and Escape the button watches
    QImage icon;                 // rendered at the scale factor, in pixels
    bool isHover = false;
    int renderRetries = 0;
    bool waitingForRasteriser = false; // a render is queued for when the restarted rasteriser is back
    static constexpr int kRenderRetries = 3;
    static constexpr int kRenderRetryMs = 250;
    static constexpr double kFocusRingInset = 1.5; // points from the edge to the ring
    static constexpr double kFocusRingWidth = 1.5;
};

} // namespace controls
