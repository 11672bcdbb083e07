#include "platform/desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>

namespace platform {

namespace {
std::function<void(const QUrl &)> &handlerSlot() {
    static std::function<void(const QUrl &)> handler;
    return handler;
}
} // namespace

void Desktop::openUrl(const QUrl &url) {
    if (const auto &handler = handlerSlot()) {
        handler(url);
        return;
    }
    QDesktopServices::openUrl(url);
}

void Desktop::setUrlHandlerForTesting(std::function<void(const QUrl &)> handler) {
    handlerSlot() = std::move(handler);
}

void showMessage(QWidget *parent, const QString &text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok,
                    parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace platform
