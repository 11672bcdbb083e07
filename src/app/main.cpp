#include "app/services.h"
#include "core/app.h"

#include <QApplication>

int main(int argc, char **argv) {
    // Page views and the hidden icon renderer share one GL context group.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    App app(argc, argv, programServices());
    return app.run();
}
