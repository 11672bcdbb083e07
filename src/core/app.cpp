#include "core/app.h"

#include "core/appidentity.h"
#include "core/mainmenubar.h"
#include "core/pictures.h"
#include "core/serveraddress.h"
#include "core/settings/settingskit.h"
#include "core/windowabout.h"
#include "platform/desktop.h"
#include "platform/errors.h"
#include "platform/filesizelimit.h"
#include "platform/folders.h"
#include "platform/synchttp.h"
#include "platform/windowregistry.h"

#include <QDir>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

namespace core {

namespace {
constexpr qint64 buildInstant = 1762732448; // seconds since 1970-01-01 00:00:00 UTC
} // namespace

App::App(int &argc, char **argv, Services services) : GuardedApplication(argc, argv) {
    // On Linux the web engine shows a screen reader a page's headings, links and text only with
    // this set. It reads it when it starts, with the first page view; a user's own value stays.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY")) {
        qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
    }
    // A file-size limit then takes the path of a full disk: old files stay and the user is told.
    platform::ignoreFileSizeLimitSignal();
    setServices(std::move(services));
    setApplicationName(AppIdentity::applicationName());
    // No display name: Qt would append it to every window title.
    setApplicationVersion(QStringLiteral("%1.%2.%3").arg(MajorVersion).arg(MinorVersion).arg(BugVersion));
    setOrganizationDomain(QStringLiteral("cendrivox.com"));
    setWindowIcon(QIcon(QStringLiteral(":/pictures/long.png")));

    platform::setUnhandledErrorHandler(
        [this](const platform::RuntimeException &error) { Event_UnhandledException(error); });

    MainMenuBar &bar = MainMenuBar::instance();
    bar.setHandler(QStringLiteral("FileNew"), [this] { return FileNew_Action(); });
    bar.setHandler(QStringLiteral("MenuAbout"), [this] { return MenuAbout_Action(); });
    bar.setHandler(QStringLiteral("MenuUpdate"), [this] { return MenuUpdate_Action(); });
    bar.setHandler(QStringLiteral("FileQuit"), [this] {
        Quit(0);
        return true;
    });

    connect(this, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            Event_Activated();
        }
    });
    connect(this, &QCoreApplication::aboutToQuit, this, [this] { Event_Closing(); });
}

void App::setServices(Services services) {
    mServices = std::move(services);
    if (mServices.applicationIdentifier.isEmpty()) {
        mServices.applicationIdentifier = AppIdentity::applicationIdentifier();
    }
}

App::~App() {
    platform::setUnhandledErrorHandler(nullptr);
    for (const QString &name : {QStringLiteral("FileNew"), QStringLiteral("MenuAbout"),
                                QStringLiteral("MenuUpdate"), QStringLiteral("FileQuit")}) {
        MainMenuBar::instance().setHandler(name, nullptr);
    }
}

App *App::instance() {
    return qobject_cast<App *>(QCoreApplication::instance());
}

QDateTime App::BuildDateTime() {
    return QDateTime::fromSecsSinceEpoch(buildInstant, Qt::LocalTime);
}

QString App::applicationFolder() const {
    return SettingsKit::folderFor(mServices.applicationIdentifier);
}

int App::run() {
    QTimer::singleShot(0, this, [this] { Event_Opening(); });
    const int code = exec();
    deleteSelfDeletingWindows();
    return mQuitting ? mExitCode : code;
}

void App::deleteSelfDeletingWindows() {
    // A quit leaves open windows behind; the ones that delete themselves on close go now, while
    // the application still exists, since their web pages must not outlive it.
    QList<QPointer<QWidget>> windows;
    for (QWidget *window : topLevelWidgets()) {
        if (!window->parentWidget() && window->testAttribute(Qt::WA_DeleteOnClose)) {
            windows << window;
        }
    }
    for (const QPointer<QWidget> &window : windows) {
        delete window.data();
    }
}

void App::Event_Opening() {
    if (mQuitting) {
        return;
    }
    auto store = std::make_unique<SettingsKit>(mServices.applicationIdentifier, QString(), QString());
    mSettings = std::move(store);
    // What the check found holds for this start-up's manager only.
    mStartingWithSilentServer = false;
    const auto startedUp = qScopeGuard([this] { mStartingWithSilentServer = false; });
    // An update check that fails must not keep the program from starting.
    try {
        checkForUpdates(true);
    } catch (const platform::RuntimeException &error) {
        qWarning("The update check at start-up failed: %s", qPrintable(error.message()));
    } catch (const std::exception &error) {
        qWarning("The update check at start-up failed: %s", error.what());
    }
    if (mQuitting) {
        return;
    }
    showDatabaseWindow();
}

void App::checkForUpdates(bool silent) {
    QDir temp(platform::privateTempFolder());
    const QString downloads = temp.filePath(QStringLiteral("Cendrivx Downloads"));
    if (!QDir(downloads).exists() && !temp.mkdir(QStringLiteral("Cendrivx Downloads"))) {
        throw platform::IOException(QStringLiteral("Unable to create the folder ") + downloads +
                                    QStringLiteral("."));
    }
    if (!mServices.createVersionChecker) {
        return;
    }
    std::unique_ptr<UpdateChecker> checker = mServices.createVersionChecker(
        AppIdentity::applicationName(), ServerAddress::updatePath(), Pictures::long_());
    checker->setDownloadLocation(downloads);
    checker->setUseActualFilename(true);
    checker->setRequestTimeout(silent ? SilentCheckTimeoutMs : platform::SyncHttp::defaultTimeoutMs);
    checker->CheckForNewVersion(silent);
    if (silent) {
        mStartingWithSilentServer = checker->serverWasSilent();
    }
}

void App::showDatabaseWindow() {
    if (mQuitting) {
        return;
    }
    if (!mDatabaseWindow) {
        if (!mServices.createDatabaseWindow) {
            return;
        }
        QWidget *window = mServices.createDatabaseWindow();
        mDatabaseWindow = window;
        platform::WindowRegistry::instance().track(window);
        // The window may quit while it opens (a first-run message): it is then never shown.
        if (mQuitting) {
            return;
        }
    }
    mDatabaseWindow->show();
    mDatabaseWindow->raise();
    mDatabaseWindow->activateWindow();
}

void App::Event_Activated() {
    if (mQuitting) {
        return;
    }
    if (platform::WindowRegistry::instance().openWindowCount() == 1 && mDatabaseWindow &&
        !mDatabaseWindow->isVisible()) {
        mDatabaseWindow->show();
        mDatabaseWindow->raise();
    }
}

bool App::Event_CancelClosing() {
    if (mDatabaseWindow) {
        mDatabaseWindow->close();
    }
    return false;
}

void App::Event_Closing() {
    if (mDatabaseWindow) {
        mDatabaseWindow->close();
    }
}

void App::Quit(int exitCode) {
    if (!mQuitting && Event_CancelClosing()) {
        return;
    }
    mQuitting = true;
    mExitCode = exitCode;
    Event_Closing();
    // Ends every running event loop, modal ones included, and keeps later ones from starting.
    exit(exitCode);
}

QString App::unhandledReportText(const QString &message, const QStringList &stack) {
    const QString eol = QStringLiteral("\n");
    return QStringLiteral(
               "Oops. Something went wrong. Please open a support ticket with the following information: ") +
           eol + eol + message + eol + eol + stack.join(eol);
}

bool App::Event_UnhandledException(const platform::RuntimeException &error) {
    platform::showMessage(nullptr, unhandledReportText(error.message(), error.stack()));
    return true;
}

bool App::FileNew_Action() {
    showDatabaseWindow();
    return true;
}

bool App::MenuAbout_Action() {
    windowAbout about;
    platform::WindowRegistry::instance().track(&about);
    about.exec();
    return true;
}

bool App::MenuUpdate_Action() {
    instance()->checkForUpdates(false);
    return true;
}

} // namespace core
