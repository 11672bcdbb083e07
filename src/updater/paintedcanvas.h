#pragma once

#include <QWidget>

#include <functional>

class QPainter;

namespace updater {

// A plain drawing surface whose owner paints it; it takes no focus and draws nothing itself.
class PaintedCanvas : public QWidget {
    Q_OBJECT
public:
    using PaintHandler = std::function<void(QPainter &g, const QSizeF &size)>;

    explicit PaintedCanvas(QWidget *parent = nullptr);
    void setPaintHandler(PaintHandler handler) { mPaint = std::move(handler); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PaintHandler mPaint;
};

} // namespace updater
