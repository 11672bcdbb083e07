#pragma once

#include "core/updatechecker.h"
#include "platform/guardedapplication.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace core {

class SettingsKit;

// The application object: version data, the settings store, the one database manager
// window, the menu commands, the update check and the report of unhandled errors.
class App : public platform::GuardedApplication {
    Q_OBJECT
public:
    // What the application creates but does not itself know: the manager window and the
    // update checker come from subsystems built on top of this one.
    struct Services {
        std::function<QWidget *()> createDatabaseWindow;
        std::function<std::unique_ptr<UpdateChecker>(const QString &appName, const QString &serverAddress,
                                                     const QImage &logo)>
            createVersionChecker;
        QString applicationIdentifier; // empty: the program's own
    };

    App(int &argc, char **argv, Services services);
    void setServices(Services services);
    ~App() override;

    static App *instance();

    static constexpr int MajorVersion = 1;
    static constexpr int MinorVersion = 0;
    static constexpr int BugVersion = 17;
    static constexpr int NonReleaseVersion = 32;
    static constexpr int StageCodeFinal = 3;
    static constexpr int StageCodeBeta = 2;
    int StageCode() const { return mStageCode; }
    void setStageCodeForTesting(int stage) { mStageCode = stage; }
    // The build instant, 2025-11-09 23:54:08 UTC, in local time.
    static QDateTime BuildDateTime();

    // The identifier that names the program's folder (the injected one, else the program's own).
    QString applicationIdentifier() const { return mServices.applicationIdentifier; }
    // The program's folder in the user's application-data folder: the one that holds "settings.sqlite".
    QString applicationFolder() const;

    SettingsKit *settings() const { return mSettings.get(); }
    QWidget *databaseWindow() const { return mDatabaseWindow; }

    // Schedules Opening for when the event loop runs, then runs it; returns the code given to Quit.
    int run();
    // The start-up's silent check gives up sooner than one the user asked for.
    static constexpr int SilentCheckTimeoutMs = 5000;
    void checkForUpdates(bool silent);
    // True while the start-up opens the manager after a silent check that the server let run out
    // of time: the manager's listing then waits only briefly when its cache can stand in.
    bool startingWithSilentServer() const { return mStartingWithSilentServer; }
    // Quits through the program's own quit handling: the manager window closes first. Every event
    // loop ends, also a modal one that called it; the start-up then does nothing more.
    void Quit(int exitCode = 0);
    bool isQuitting() const { return mQuitting; }
    void resetQuittingForTesting() { mQuitting = false; }

    // The framework's events, raised on the user-interface thread.
    void Event_Opening();
    void Event_Activated();
    bool Event_CancelClosing();
    void Event_Closing();
    bool Event_UnhandledException(const platform::RuntimeException &error);

    bool FileNew_Action();
    bool MenuAbout_Action();
    bool MenuUpdate_Action();

    static QString unhandledReportText(const QString &message, const QStringList &stack);

private:
    void showDatabaseWindow();
    void deleteSelfDeletingWindows();

    Services mServices;
    std::unique_ptr<SettingsKit> mSettings;
    QPointer<QWidget> mDatabaseWindow;
    int mStageCode = StageCodeFinal;
    bool mQuitting = false;
    bool mStartingWithSilentServer = false;
    int mExitCode = 0;
};

} // namespace core
