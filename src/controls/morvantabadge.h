#pragma once

#include "platform/color.h"

#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

namespace controls {

// A custom-drawn label that doubles as a flat button: a filled rounded rectangle with one line
// of centred text whose font size grows to fill the control inside its padding. Tracks hover
// and press itself, raises Pressed at the release of an accepted press, and darkens itself
// while disabled. Raises Opening once, when it is first shown on its window.
class MorvantaBadge : public QWidget {
    Q_OBJECT
public:
    explicit MorvantaBadge(QWidget *parent = nullptr);
    ~MorvantaBadge() override;

    // Each setter stores the value as given and asks for a repaint.
    std::optional<platform::ColorGroup> BackgroundColor() const { return mBackgroundColor; }
    void setBackgroundColor(std::optional<platform::ColorGroup> value);
    bool Bold() const { return mBold; }
    void setBold(bool value);
    // Width and height of the corner arcs (twice the corner radius) when not a pill.
    int BorderRadius() const { return mBorderRadius; }
    void setBorderRadius(int value);
    // Enables the pressed shading and the hover outline.
    bool IsButton() const { return mIsButton; }
    void setIsButton(bool value);
    // Corner arcs of Min(width, height) and a side padding of a third of that.
    bool IsPill() const { return mIsPill; }
    void setIsPill(bool value);
    bool Italic() const { return mItalic; }
    void setItalic(bool value);
    QString Text() const { return mText; }
    void setText(const QString &value);
    std::optional<platform::ColorGroup> TextColor() const { return mTextColor; }
    void setTextColor(std::optional<platform::ColorGroup> value);
    // A font family; "" or "System" is the user-interface font.
    QString TextFont() const { return mTextFont; }
    void setTextFont(const QString &value);
    // Extra padding, counted twice in the vertical padding.
    int TextPadding() const { return mTextPadding; }
    void setTextPadding(int value);
    bool Underline() const { return mUnderline; }
    void setUnderline(bool value);

    // The font size that the last paint chose for the text.
    float PaintedFontSize() const { return mPaintedFontSize; }

signals:
    void DoublePressed();
    void Opening();
    void MouseEnter();
    void MouseExit();
    void Pressed();

protected:
    // The canvas notifications, handled only while the badge is enabled.
    bool Event_MouseDown(int x, int y);
    void Event_MouseUp(int x, int y);
    void Event_DoublePressed(int x, int y);
    void Event_MouseEnter();
    void Event_MouseExit();
    void Event_Paint(QPainter &g);
    void Event_ScaleFactorChanged();

    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setFontSize(QPainter &g);

    std::optional<platform::ColorGroup> mBackgroundColor;
    bool mBold = false;
    int mBorderRadius = 8;
    bool mIsButton = false;
    bool mIsPill = false;
    bool mItalic = false;
    QString mText = QStringLiteral("Untitled");
    std::optional<platform::ColorGroup> mTextColor;
    QString mTextFont;
    int mTextPadding = 0;
    bool mUnderline = false;

    bool isMouseDown = false;
    bool isMouseOver = false;
    bool mOpened = false;
    float mPaintedFontSize = 0;
    QString mLastPaintFailure; // reported once, not at every repaint
};

} // namespace controls
