#include "app/services.h"
#include "core/app.h"

#include <QApplication>
#include <QLoggingCategory>

int main(int argc, char **argv) {
    // Page views and the hidden icon renderer share one GL context group.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The engine's context dumps its graphics set-up at info level when the first page view
    // starts it. QT_LOGGING_RULES is applied after this, so a user can still turn it on.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    core::App application(argc, argv, app::programServices());
    return application.run();
}
