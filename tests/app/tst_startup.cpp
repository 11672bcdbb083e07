#include "common/fulldisk.h"
#include "common/localhttpserver.h"
#include "common/modal.h"
#include "common/testmain.h"

#include "app/services.h"
#include "browser/viewerpage.h"
#include "core/app.h"
#include "core/mainmenubar.h"
#include "core/serveraddress.h"
#include "core/settings/settingskit.h"
#include "databases/windowdatabases.h"
#include "platform/folders.h"
#include "updater/updaterwindow.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
QByteArray updateList(int build) {
    return QStringLiteral("<Applications><Application AppName=\"Cendrivox Documentation Viewer\">"
                          "<CurrentBuildVersion>%1</CurrentBuildVersion><Changes>Notes</Changes>"
                          "</Application></Applications>")
        .arg(build)
        .toUtf8();
}

QByteArray listingOf(const QString &name) {
    return QStringLiteral("[{\"name\": \"%1\", \"versions\": [{\"number\": 1, \"date\": \"2025-01-01\", "
                          "\"filename\": \"k.sqlite\", \"url\": \"https://h/k.zip\"}]}]")
        .arg(name)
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
    QTemporaryDir mVersions;

private slots:
    void initTestCase() {
        core::ServerAddress::setBaseForTesting(mServer.base());
        mServer.setRoute(QStringLiteral("/updater/docsviewer/databases/releases.json"), 200, "[]");
    }

    void init() {
        // The later cases work on the manager the first one opens; run alone, they open it here.
        if (!core::App::instance()->databaseWindow() &&
            QByteArray(QTest::currentTestFunction()) != "newerBuildShowsTheUpdateWindowBeforeTheManager") {
            mServer.setRoute(QStringLiteral("/updater/docsviewer/applications.xml"), 200, updateList(32));
            core::App::instance()->Event_Opening();
            QVERIFY(core::App::instance()->databaseWindow());
        }
    }

    void newerBuildShowsTheUpdateWindowBeforeTheManager() {
        mServer.setRoute(QStringLiteral("/updater/docsviewer/applications.xml"), 200, updateList(33));
        bool updateWindowFirst = false;
        cvxtest::whenModalAppears([&](QWidget *w) {
            updateWindowFirst =
                qobject_cast<updater::UpdaterWindow *>(w) && !core::App::instance()->databaseWindow();
        });
        core::App::instance()->Event_Opening();
        QVERIFY(updateWindowFirst);
        auto *manager = qobject_cast<databases::windowDatabases *>(core::App::instance()->databaseWindow());
        QVERIFY(manager);
        QVERIFY(manager->isVisible());
    }

    void currentBuildStartsSilentlyIntoTheManager() {
        mServer.setRoute(QStringLiteral("/updater/docsviewer/applications.xml"), 200, updateList(32));
        cvxtest::MessageBoxCatcher boxes;
        QWidget *manager = core::App::instance()->databaseWindow();
        manager->close();
        core::App::instance()->Event_Opening();
        QTest::qWait(50); // a message left for later would be up by now
        QVERIFY(boxes.texts.isEmpty());
        QCOMPARE(core::App::instance()->databaseWindow(), manager);
        QVERIFY(QTest::qWaitForWindowExposed(manager));
        QCOMPARE(manager->windowTitle(), QStringLiteral("Cendrivox Documentation Viewer"));
        QTRY_COMPARE(systemTitle(manager), QStringLiteral("Cendrivox Documentation Viewer"));
        QVERIFY(QFileInfo::exists(core::App::instance()->settings()->databaseFile()));
        auto *bar = manager->findChild<QMenuBar *>();
        QVERIFY(bar);
        QCOMPARE(bar->actions().first()->text(), QStringLiteral("About..."));
    }

    void aboutOpensFromTheManagersMenuBar() {
        auto *manager = qobject_cast<databases::windowDatabases *>(core::App::instance()->databaseWindow());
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

    // The About window, the pages' user agent and the update check all take the program's version
    // from its one version data.
    void everyVersionShownComesFromTheVersionData() {
        const QString version = QStringLiteral("%1.%2.%3")
                                    .arg(core::App::MajorVersion)
                                    .arg(core::App::MinorVersion)
                                    .arg(core::App::BugVersion);
        const QString build = version + QStringLiteral(" (BUILD %1)").arg(core::App::NonReleaseVersion);
        QCOMPARE(QCoreApplication::applicationVersion(), version);

        QStringList about;
        cvxtest::whenModalAppears([&](QWidget *w) {
            if (auto *label = w->findChild<QLabel *>(QStringLiteral("labelVersion"))) {
                about = label->text().split(QLatin1Char('\n'));
            }
        });
        QVERIFY(core::MainMenuBar::instance().trigger(QStringLiteral("MenuAbout")));
        QCOMPARE(about.value(0), QStringLiteral("Version: ") + version);
        QCOMPARE(about.value(1),
                 QStringLiteral("Build Date: ") + core::App::BuildDateTime().date().toString(Qt::ISODate));

        QCOMPARE(browser::ViewerPage::userAgent(), QStringLiteral("MorvantaDocsViewer ") + build);

        // The running build is current; the next one is offered beside the running version. This
        // build's stage asks the final list.
        const QString list = QStringLiteral("/updater/docsviewer/applications.xml");
        const auto shownByACheckOffering = [this, &list](int offered) {
            mServer.setRoute(list, 200, updateList(offered));
            QString shown;
            cvxtest::whenModalAppears([&shown](QWidget *w) {
                if (auto *box = qobject_cast<QMessageBox *>(w)) {
                    shown = box->text();
                } else if (auto *window = qobject_cast<updater::UpdaterWindow *>(w)) {
                    shown = window->labelCurrentVersion()->text();
                }
            });
            core::App::instance()->checkForUpdates(false);
            return shown;
        };
        QCOMPARE(shownByACheckOffering(core::App::NonReleaseVersion),
                 QStringLiteral("You have the most recent version of Cendrivox Documentation Viewer."));
        QCOMPARE(shownByACheckOffering(core::App::NonReleaseVersion + 1),
                 QStringLiteral("Your Version: ") + build);
        QCOMPARE(mServer.requestedPaths().last(), list);
    }

    void silentServerDelaysTheFirstWindowByAtMostFiveSeconds() {
        cvxtest::LocalHttpServer::Route silent;
        silent.silent = true;
        mServer.setRoute(QStringLiteral("/updater/docsviewer/applications.xml"), silent);
        cvxtest::MessageBoxCatcher boxes;
        QWidget *manager = core::App::instance()->databaseWindow();
        manager->close();
        QElapsedTimer clock;
        clock.start();
        core::App::instance()->Event_Opening();
        const qint64 waited = clock.elapsed();
        QVERIFY2(waited >= 4500 && waited < 7000, qPrintable(QString::number(waited)));
        QVERIFY(manager->isVisible());
        QTest::qWait(50); // a message left for later would be up by now
        QVERIFY(boxes.texts.isEmpty());
    }

    // A new manager at start-up with a cached listing: a server that accepts and never answers
    // costs at most 6 s in all, one that answers, however slowly, is still waited for, and a
    // refused connection goes straight to the cache.
    void theManagerShowsWithinSixSecondsWhateverTheServer_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("shown");
        QTest::newRow("accepts, never answers") << "silent"
                                                << "Cached";
        QTest::newRow("answers slowly") << "slow"
                                        << "Fresh";
        QTest::newRow("refuses") << "refused"
                                 << "Cached";
    }
    void theManagerShowsWithinSixSecondsWhateverTheServer() {
        QFETCH(QString, server);
        QFETCH(QString, shown);
        const QString checkPath = QStringLiteral("/updater/docsviewer/applications.xml");
        const QString listingPath = QStringLiteral("/updater/docsviewer/databases/releases.json");
        const auto restore = qScopeGuard([this, listingPath] {
            core::ServerAddress::setBaseForTesting(mServer.base());
            mServer.setRoute(listingPath, 200, "[]");
            core::App::instance()->setServices(app::programServices());
        });
        // A folder of its own, which outlives the test with the manager: other test programs may
        // run at the same time on the default one.
        QDir(mVersions.path()).removeRecursively();
        core::App::Services services = app::programServices();
        services.createDatabaseWindow = [create = services.createDatabaseWindow, path = mVersions.path()] {
            QWidget *window = create();
            qobject_cast<databases::windowDatabases *>(window)->setVersionsFolder(path);
            return window;
        };
        core::App::instance()->setServices(services);
        const databases::VersionsFolder folder(mVersions.path());
        QVERIFY(folder.ensureExists());
        QFile cache(folder.cachePath());
        QVERIFY(cache.open(QIODevice::WriteOnly));
        cache.write(listingOf(QStringLiteral("Cached")));
        cache.close();
        cvxtest::LocalHttpServer::Route check;
        cvxtest::LocalHttpServer::Route listing;
        check.body = updateList(32);
        listing.body = listingOf(QStringLiteral("Fresh"));
        if (server == QLatin1String("silent")) {
            check.silent = true;
            listing.silent = true;
        } else if (server == QLatin1String("slow")) {
            // Each answer takes about a second, longer than the wait for a silent server.
            check.chunkBytes = 20;
            check.chunkDelayMs = 80;
            listing.chunkBytes = 10;
            listing.chunkDelayMs = 80;
        }
        mServer.setRoute(checkPath, check);
        mServer.setRoute(listingPath, listing);
        if (server == QLatin1String("refused")) {
            QString base;
            {
                cvxtest::LocalHttpServer closed;
                base = closed.base();
            }
            core::ServerAddress::setBaseForTesting(base);
        }
        cvxtest::MessageBoxCatcher boxes;
        delete core::App::instance()->databaseWindow(); // a new manager lists afresh
        QElapsedTimer clock;
        clock.start();
        core::App::instance()->Event_Opening();
        const qint64 waited = clock.elapsed();
        auto *manager = qobject_cast<databases::windowDatabases *>(core::App::instance()->databaseWindow());
        QVERIFY(manager);
        QVERIFY(manager->isVisible());
        QVERIFY2(waited < 6000, qPrintable(QString::number(waited)));
        QCOMPARE(manager->isOnline(), shown == QLatin1String("Fresh"));
        QCOMPARE(manager->versionList()->rowCount(), 1);
        QCOMPARE(manager->versionList()->cellText(0), shown);
        QTest::qWait(50); // a message left for later would be up by now
        QVERIFY(boxes.texts.isEmpty());
    }

    // A full home folder that holds the settings and the cached listing of an earlier run: the
    // program starts offline from them instead of reporting the disk and ending.
    void theProgramStartsOnAFullDisk_data() { cvxtest::addFullDiskRows(); }
    void theProgramStartsOnAFullDisk() {
        QFETCH(int, kind);
        cvxtest::FullDisk disk{cvxtest::FullDisk::Kind(kind)};
        if (!disk.isReady()) {
            QSKIP(qPrintable(disk.whyNot()));
        }
        // The program's folder lies on the small disk.
        const QString identifier = QStringLiteral("com.example.fulldisk");
        const QString folder = core::SettingsKit::folderFor(identifier);
        QFile::remove(folder);
        QVERIFY(QDir().mkpath(platform::applicationDataFolder()));
        QVERIFY(QFile::link(disk.path(), folder));
        const auto restore = qScopeGuard([this, folder] {
            delete core::App::instance()->databaseWindow();
            core::ServerAddress::setBaseForTesting(mServer.base());
            core::App::instance()->setServices(app::programServices());
            QFile::remove(folder);
        });
        core::App::Services services = app::programServices();
        services.applicationIdentifier = identifier;
        core::App::instance()->setServices(services);
        {
            core::SettingsKit earlier(identifier, {}, {});
            earlier.Value(QStringLiteral("colorMode"), QStringLiteral("Dark"));
        }
        const databases::VersionsFolder versions(QDir(folder).filePath(QStringLiteral("versions")));
        QVERIFY(versions.ensureExists());
        QFile cache(versions.cachePath());
        QVERIFY(cache.open(QIODevice::WriteOnly));
        cache.write(listingOf(QStringLiteral("Cached")));
        cache.close();
        QString offline;
        {
            cvxtest::LocalHttpServer closed;
            offline = closed.base();
        }
        core::ServerAddress::setBaseForTesting(offline);
        delete core::App::instance()->databaseWindow();
        cvxtest::MessageBoxCatcher boxes;
        QVERIFY(disk.fill());
        // As the program starts: from the event loop, where an error becomes the report.
        QTimer::singleShot(0, core::App::instance(), [] { core::App::instance()->Event_Opening(); });
        QTRY_VERIFY_WITH_TIMEOUT(core::App::instance()->databaseWindow() || !boxes.texts.isEmpty(), 10000);
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(QLatin1Char('\n'))));
        auto *manager = qobject_cast<databases::windowDatabases *>(core::App::instance()->databaseWindow());
        QVERIFY(manager);
        QVERIFY(QTest::qWaitForWindowExposed(manager));
        QCOMPARE(manager->versionList()->rowCount(), 1);
        QCOMPARE(manager->versionList()->cellText(0), QStringLiteral("Cached"));
        QCOMPARE(
            core::App::instance()->settings()->Lookup(QStringLiteral("colorMode"), QStringLiteral("Auto")),
            QVariant(QStringLiteral("Dark")));
        QTest::qWait(50); // a message left for later would be up by now
        QVERIFY(boxes.texts.isEmpty());
    }

    // Past a file-size limit a write fails with EFBIG, the path of a full disk, instead of the
    // limit's signal ending the program. The child shares the program's start-up.
    void aWritePastTheFileSizeLimitFailsAndTheProgramRunsOn() {
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("large")));
        const pid_t child = ::fork();
        if (child == 0) {
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 1024;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            static const char block[4096] = {};
            const ssize_t first = ::write(fd, block, sizeof block);
            const ssize_t second = ::write(fd, block, sizeof block);
            const bool failedAsFull = first == 1024 && second < 0 && errno == EFBIG;
            ::_exit(failedAsFull ? 0 : 1);
        }
        QVERIFY(child > 0);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(!WIFSIGNALED(status),
                 qPrintable(QStringLiteral("ended by signal %1").arg(WTERMSIG(status))));
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }
};

int main(int argc, char **argv) {
    cvxtest::prepareEnvironment();
    core::App app(argc, argv, app::programServices());
    StartupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
