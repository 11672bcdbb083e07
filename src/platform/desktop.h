#pragma once

#include <QUrl>

#include <functional>

class QWidget;

namespace platform {

// Opening addresses and files with the system's handlers; tests capture them instead.
class Desktop {
public:
    static void openUrl(const QUrl &url);
    static void setUrlHandlerForTesting(std::function<void(const QUrl &)> handler);
};

// A modal message box with one OK button, titled after the application.
void showMessage(QWidget *parent, const QString &text);

} // namespace platform
