#include "common/localhttpserver.h"
#include "common/modal.h"
#include "common/testmain.h"

#include "app/services.h"
#include "core/app.h"
#include "core/serveraddress.h"
#include "core/settings/settingskit.h"
#include "databases/windowdatabases.h"
#include "updater/updaterwindow.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenuBar>
#include <QProcess>
#include <QTimer>

namespace {
QByteArray updateList(int build) {
    return QStringLiteral("<Applications><Application AppName=\"Cendrivox Documentation Viewer\">"
                          "<CurrentBuildVersion>%1</CurrentBuildVersion><Changes>Notes</Changes>"
                          "</Application></Applications>")
        .arg(build)
        .toUtf8();
}

// The title as the window system holds it, read from outside the program (xprop, of x11-utils).
QString systemTitle(QWidget *window) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("_NET_WM_NAME")});
    if (!xprop.waitForFinished(5000) || xprop.exitCode() != 0) {
        return QStringLiteral("<xprop failed: %1>").arg(QString::fromLocal8Bit(xprop.readAllStandardError()));
    }
    // _NET_WM_NAME(UTF8_STRING) = "title"
    const QString line = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const qsizetype start = line.indexOf(QLatin1Char('"'));
    return start < 0 ? line : line.mid(start + 1).chopped(1);
}
} // namespace

class StartupTest : public QObject {
    Q_OBJECT
    cvxtest::LocalHttpServer mServer;

private slots:
    void initTestCase() {
        ServerAddress::setBaseForTesting(mServer.base());
        mServer.setRoute(QStringLiteral("/updater/docsviewer/databases/releases.json"), 200, "[]");
    }

    void init() {
        // The later cases work on the manager the first one opens; run alone, they open it here.
        if (!App::instance()->databaseWindow() &&
            QByteArray(QTest::currentTestFunction()) != "newerBuildShowsTheUpdateWindowBeforeTheManager") {
            mServer.setRoute(QStringLiteral("/updater/docsviewer/applications.xml"), 200, updateList(32));
            App::instance()->Event_Opening();
            QVERIFY(App::instance()->databaseWindow());
        }
    }

    void newerBuildShowsTheUpdateWindowBeforeTheManager() {
        mServer.setRoute(QStringLiteral("/updater/docsviewer/applications.xml"), 200, updateList(33));
        bool updateWindowFirst = false;
        cvxtest::whenModalAppears([&](QWidget *w) {
            updateWindowFirst = qobject_cast<UpdaterWindow *>(w) && !App::instance()->databaseWindow();
        });
        App::instance()->Event_Opening();
        QVERIFY(updateWindowFirst);
        auto *manager = qobject_cast<windowDatabases *>(App::instance()->databaseWindow());
        QVERIFY(manager);
        QVERIFY(manager->isVisible());
    }

    void currentBuildStartsSilentlyIntoTheManager() {
        mServer.setRoute(QStringLiteral("/updater/docsviewer/applications.xml"), 200, updateList(32));
        cvxtest::MessageBoxCatcher boxes;
        QWidget *manager = App::instance()->databaseWindow();
        manager->close();
        App::instance()->Event_Opening();
        QTest::qWait(50);
        QVERIFY(boxes.texts.isEmpty());
        QCOMPARE(App::instance()->databaseWindow(), manager);
        QVERIFY(QTest::qWaitForWindowExposed(manager));
        QCOMPARE(manager->windowTitle(), QStringLiteral("Cendrivox Documentation Viewer"));
        QTRY_COMPARE(systemTitle(manager), QStringLiteral("Cendrivox Documentation Viewer"));
        QVERIFY(QFileInfo::exists(App::instance()->settings()->databaseFile()));
        auto *bar = manager->findChild<QMenuBar *>();
        QVERIFY(bar);
        QCOMPARE(bar->actions().first()->text(), QStringLiteral("About..."));
    }

    void aboutOpensFromTheManagersMenuBar() {
        auto *manager = qobject_cast<windowDatabases *>(App::instance()->databaseWindow());
        QAction *about = manager->findChild<QMenuBar *>()->actions().first();
        QString title;
        QString shownTitle;
        cvxtest::whenModalAppears([&](QWidget *w) {
            title = w->windowTitle();
            shownTitle = systemTitle(w);
        });
        about->trigger();
        QCOMPARE(title, QStringLiteral("About Cendrivox Documentation"));
        QCOMPARE(shownTitle, QStringLiteral("About Cendrivox Documentation"));
    }

    void silentServerDelaysTheFirstWindowByAtMostFiveSeconds() {
        cvxtest::LocalHttpServer::Route silent;
        silent.silent = true;
        mServer.setRoute(QStringLiteral("/updater/docsviewer/applications.xml"), silent);
        cvxtest::MessageBoxCatcher boxes;
        QWidget *manager = App::instance()->databaseWindow();
        manager->close();
        QElapsedTimer clock;
        clock.start();
        App::instance()->Event_Opening();
        const qint64 waited = clock.elapsed();
        QVERIFY2(waited >= 4500 && waited < 7000, qPrintable(QString::number(waited)));
        QVERIFY(manager->isVisible());
        QTest::qWait(50);
        QVERIFY(boxes.texts.isEmpty());
    }
};

int main(int argc, char **argv) {
    cvxtest::prepareEnvironment();
    App app(argc, argv, programServices());
    StartupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
