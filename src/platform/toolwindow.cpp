#include "platform/toolwindow.h"

#include <QWidget>

namespace platform {

void makeToolWindow(QWidget *window) {
    window->setWindowFlag(Qt::Tool, true);
}

} // namespace platform
