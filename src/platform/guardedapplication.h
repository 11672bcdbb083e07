#pragma once

#include "platform/unhandled.h"

#include <QApplication>

namespace platform {

// An application whose event dispatch reports escaping exceptions and runs on, and tells the
// window registry how each Close event was answered.
class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    GuardedApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace platform
