#pragma once

#include <QWidget>

namespace browser {

// The accent tile above the category tree with the application logo centred in it.
class LogoCanvas : public QWidget {
    Q_OBJECT
public:
    explicit LogoCanvas(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace browser
