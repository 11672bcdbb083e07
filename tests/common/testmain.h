#pragma once

// A test main that works for widgets and Qt WebEngine alike: WebEngine refuses to start as
// root unless its sandbox is off, and a QTest binary rejects the command-line switch for it.
// Tests of the widget-free libraries link no widgets, so CVX_TEST_MAIN (a QApplication) exists
// only where Qt Widgets is linked; theirs is CVX_TEST_MAIN_CORE.

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

#ifdef QT_WIDGETS_LIB
#include <QApplication>
#endif

namespace cvxtest {
inline void prepareEnvironment() {
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QStandardPaths::setTestModeEnabled(true);
}
} // namespace cvxtest

#define CVX_TEST_MAIN_WITH_APP(AppClass, TestClass)                                                          \
    int main(int argc, char **argv) {                                                                        \
        cvxtest::prepareEnvironment();                                                                       \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                          \
        AppClass app(argc, argv);                                                                            \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        TestClass tc;                                                                                        \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }

#define CVX_TEST_MAIN_CORE(TestClass) CVX_TEST_MAIN_WITH_APP(QCoreApplication, TestClass)

#ifdef QT_WIDGETS_LIB
#define CVX_TEST_MAIN(TestClass) CVX_TEST_MAIN_WITH_APP(QApplication, TestClass)
#endif
