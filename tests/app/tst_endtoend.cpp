#include "browser/docfixture.h"
#include "common/localhttpserver.h"
#include "common/modal.h"
#include "common/testmain.h"
#include "common/ziparchives.h"

#include "app/services.h"
#include "browser/windowmain.h"
#include "controls/morvantabadge.h"
#include "core/app.h"
#include "core/mainmenubar.h"
#include "core/serveraddress.h"
#include "databases/windowdatabases.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>

// The whole program from its start-up against a local server and a fresh data folder: the
// manager lists the server's databases, downloads a missing one on Continue, opens it in a
// browser window and shows the reloaded listing.
class EndToEndTest : public QObject {
    Q_OBJECT
    cvxtest::LocalHttpServer mServer;

    static QByteArray documentationDatabase() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("docs.sqlite"));
        cvxtest::writeStandardDocDatabase(path);
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    static browser::windowMain *browserWindowOn(const QString &path) {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *widget : windows) {
            auto *window = qobject_cast<browser::windowMain *>(widget);
            if (window && window->properties().path == path && window->isVisible()) {
                return window;
            }
        }
        return nullptr;
    }

private slots:
    void initTestCase() {
        QDir(databases::windowDatabases::defaultVersionsFolder()).removeRecursively();
        core::ServerAddress::setBaseForTesting(mServer.base());
        mServer.setRoute(QStringLiteral("/updater/docsviewer/applications.xml"), 200,
                         "<Applications><Application AppName=\"Cendrivox Documentation Viewer\">"
                         "<CurrentBuildVersion>32</CurrentBuildVersion></Application></Applications>");
        mServer.setRoute(QStringLiteral("/updater/docsviewer/databases/releases.json"), 200,
                         "[{\"name\": \"Charts\", \"versions\": [{\"number\": 1, \"date\": \"2025-11-09\", "
                         "\"filename\": \"charts-1.sqlite\", \"url\": \"" +
                             mServer.url(QStringLiteral("/dl/charts-1.zip")).toEncoded() + "\"}]}]");
        cvxtest::LocalHttpServer::Route archive;
        archive.body = cvxtest::makeZip({{QStringLiteral("charts-1.sqlite"), documentationDatabase(), true}});
        archive.chunkBytes = 2048;
        archive.chunkDelayMs = 20;
        mServer.setRoute(QStringLiteral("/dl/charts-1.zip"), archive);
    }

    void init() {
        // The later case starts from the database the first one downloads; run alone, the
        // database is put in place and the program opened here.
        if (core::App::instance()->databaseWindow() ||
            QByteArray(QTest::currentTestFunction()) == "downloadsAndOpensAMissingDatabase") {
            return;
        }
        const QDir folder(databases::windowDatabases::defaultVersionsFolder());
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        QFile file(folder.filePath(QStringLiteral("charts-1.sqlite")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(documentationDatabase()) > 0);
        file.close();
        core::App::instance()->Event_Opening();
        QVERIFY(core::App::instance()->databaseWindow());
    }

    void downloadsAndOpensAMissingDatabase() {
        cvxtest::MessageBoxCatcher boxes;
        core::App::instance()->Event_Opening();
        auto *manager = qobject_cast<databases::windowDatabases *>(core::App::instance()->databaseWindow());
        QVERIFY(manager);
        QVERIFY(QTest::qWaitForWindowExposed(manager));
        platform::RowList *list = manager->versionList();
        QCOMPARE(list->cellText(0, 2), QStringLiteral("Download Required"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(0).center());
        bool sawProgress = false;
        QTimer probe;
        connect(&probe, &QTimer::timeout, this,
                [&] { sawProgress = sawProgress || manager->versionModel().isDownloading(0); });
        probe.start(5);
        QTest::mouseClick(manager->continueButton(), Qt::LeftButton);
        const QString expected = QDir(databases::windowDatabases::defaultVersionsFolder())
                                     .filePath(QStringLiteral("charts-1.sqlite"));
        browser::windowMain *browserWindow = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((browserWindow = browserWindowOn(expected)) != nullptr, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(browserWindow->listCategories()->rowCount() == 3, 10000);
        QCOMPARE(browserWindow->listCategories()->cellText(0), QStringLiteral("Guides"));
        QTRY_VERIFY(!manager->isLocked());
        QVERIFY(sawProgress);
        QVERIFY(QFileInfo::exists(expected));
        QCOMPARE(
            mServer.requestedPaths().count(QStringLiteral("/updater/docsviewer/databases/releases.json")), 2);
        QCOMPARE(list->cellText(0, 2), QStringLiteral("Available Offline"));
        QVERIFY(boxes.texts.isEmpty());
        QPointer<browser::windowMain> closing(browserWindow);
        browserWindow->close();
        QTRY_VERIFY(closing.isNull());
    }

    void quitDeletesTheOpenBrowserWindowsFirst() {
        // The database is offline now, so Continue opens it at once.
        auto *manager = qobject_cast<databases::windowDatabases *>(core::App::instance()->databaseWindow());
        QVERIFY(manager);
        platform::RowList *list = manager->versionList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(0).center());
        QTest::mouseClick(manager->continueButton(), Qt::LeftButton);
        const QString path = QDir(databases::windowDatabases::defaultVersionsFolder())
                                 .filePath(QStringLiteral("charts-1.sqlite"));
        QPointer<browser::windowMain> browserWindow;
        QTRY_VERIFY_WITH_TIMEOUT(!(browserWindow = browserWindowOn(path)).isNull(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(browserWindow->listCategories()->rowCount() == 3, 10000);

        static QStringList warnings;
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { warnings << text; });
        QTimer::singleShot(0, [] { core::MainMenuBar::instance().trigger(QStringLiteral("FileQuit")); });
        QTimer::singleShot(10000, [] { QCoreApplication::exit(99); });
        const int code = core::App::instance()->run();
        qInstallMessageHandler(previous);
        QCOMPARE(code, 0);
        QVERIFY(browserWindow.isNull());
        QVERIFY2(warnings.filter(QStringLiteral("WebEnginePage")).isEmpty(), qPrintable(warnings.join('\n')));
    }
};

int main(int argc, char **argv) {
    cvxtest::prepareEnvironment();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    core::App app(argc, argv, app::programServices());
    EndToEndTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_endtoend.moc"
