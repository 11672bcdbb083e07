#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class QLineEdit;

namespace browser {

// The browser window's search box: a borderless text field and a magnifying-glass icon on a
// painted frame in a darkened accent colour, rounded until the box is full width. Its colours do
// not follow the colour mode.
class HomeSearch : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kDesignSize{442, 60};
    static constexpr int kInset = 10;

    explicit HomeSearch(QWidget *parent = nullptr);

    // The field's text as it is, untrimmed.
    QString SearchText() const;
    void setSearchText(const QString &text);
    bool isFullWidth() const { return misFullWidth; }
    void setFullWidth(bool fullWidth);

    // Set whenever the text changes and whenever a key other than Return goes down; only the
    // owner clears it.
    bool isChanged = false;

    QLineEdit *fieldSearch() const { return mFieldSearch; }
    QWidget *canvasSearchIcon() const { return mCanvasSearchIcon; }

signals:
    // Return was released in the field (key repeats of a held Return raise nothing).
    void EnterPressed(browser::HomeSearch *sender);
    void TextChanged(browser::HomeSearch *sender);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fieldSearch_TextChanged();
    bool fieldSearch_KeyDown(const QKeyEvent &event);
    void fieldSearch_KeyUp(const QKeyEvent &event);
    void canvasSearchIcon_Paint();
    void onSVGInitialized();
    void renderIcon();
    const QImage &shadowFor(QSize size);

    QLineEdit *mFieldSearch;
    QWidget *mCanvasSearchIcon;
    QImage iconSearch;
    bool isInitialized = false;
    bool misFullWidth = false;
    bool mOpened = false;
    bool mRenderPending = false;
    QImage mShadow;
    QSize mShadowSize;
};

} // namespace browser
