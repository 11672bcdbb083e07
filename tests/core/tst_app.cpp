/*
 * Drives one core::App through opening, activation, menu commands, errors and quitting, with fakes
 * in place of the update checker and the manager window. The fakes write to a Log as they are
 * called, so a case can compare the exact order of events. The application object and its manager
 * live on from case to case, while init renews the log and the services before each one. Cases
 * that depend on the manager therefore begin with openedProgram or programWithoutManager, which
 * also clear the quitting state that an earlier case may have left.
 */
#include "common/modal.h"
#include "common/testmain.h"

#include "core/app.h"
#include "core/appidentity.h"
#include "core/mainmenubar.h"
#include "core/serveraddress.h"
#include "core/settings/settingskit.h"
#include "core/windowabout.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/windowregistry.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

namespace {

// Record shared by the fakes, which hold it by reference. It is reset by assigning a fresh Log to
// the same object, which keeps those references valid and also drops duringCheck.
struct Log {
    QStringList events;
    QList<int> timeouts;
    // Runs inside the check, after it is logged.
    std::function<void()> duringCheck;
    // These keep the latest value passed in, while events and timeouts grow with each call.
    QString appName, server, downloadLocation;
    bool useActualFilename = false;
    bool logoLoaded = false;
    int windowsCreated = 0;
};

class FakeChecker : public core::UpdateChecker {
public:
    explicit FakeChecker(Log &log) : mLog(log) {}
    void setDownloadLocation(const QString &folder) override { mLog.downloadLocation = folder; }
    void setUseActualFilename(bool use) override { mLog.useActualFilename = use; }
    void setRequestTimeout(int milliseconds) override { mLog.timeouts << milliseconds; }
    void CheckForNewVersion(bool silent) override {
        // The bools print as 0 or 1, so a start-up check reads "check silent=1 settings=1".
        // Looking at the settings here, inside the check, is what proves that they were opened
        // before it.
        mLog.events << QStringLiteral("check silent=%1 settings=%2")
                           .arg(silent)
                           .arg(core::App::instance()->settings() != nullptr);
        // Calling an empty std::function throws, hence the test. Whatever duringCheck itself
        // throws passes through this method to the program.
        if (mLog.duringCheck) {
            mLog.duringCheck();
        }
    }

private:
    Log &mLog;
};

// A manager window stand-in that carries the program's menu bar.
class FakeManager : public QMainWindow {
public:
    explicit FakeManager(Log &log) : mLog(log) { setMenuBar(core::MainMenuBar::instance().createFor(this)); }

protected:
    // Logged on showing, not on construction, so a window that is made but kept hidden leaves
    // "manager created" without "manager shown".
    void showEvent(QShowEvent *event) override {
        mLog.events << QStringLiteral("manager shown");
        QMainWindow::showEvent(event);
    }

private:
    Log &mLog;
};

// Both factories capture log by reference, so it must outlive their use by the App. The manager is
// handed over as a raw pointer, the checker as a unique_ptr.
core::App::Services fakeServices(Log &log,
                                 const QString &identifier = QStringLiteral("com.example.apptest")) {
    core::App::Services services;
    services.applicationIdentifier = identifier;
    services.createDatabaseWindow = [&log] {
        ++log.windowsCreated;
        log.events << QStringLiteral("manager created");
        return new FakeManager(log);
    };
    services.createVersionChecker = [&log](const QString &appName, const QString &server,
                                           const QImage &logo) {
        log.appName = appName;
        log.server = server;
        log.logoLoaded = !logo.isNull();
        return std::make_unique<FakeChecker>(log);
    };
    return services;
}

} // namespace

class AppTest : public QObject {
    Q_OBJECT
    Log mLog;
    core::App *app() { return core::App::instance(); }

    // The opened program with its manager, as the start-up leaves it: opened here when a case
    // runs alone or after one that took the manager away. Logs afresh from there.
    bool openedProgram() {
        app()->resetQuittingForTesting(); // a case that quit leaves the program quitting
        if (!app()->databaseWindow()) {
            app()->Event_Opening();
            // Drops the events, timeouts and window count of the start-up, so that a case
            // expecting windowsCreated to be 0, or a single timeout, sees just what it caused
            // itself.
            mLog = Log();
        }
        return app()->databaseWindow() != nullptr;
    }

    // The program before its start-up has made the manager.
    bool programWithoutManager() {
        app()->resetQuittingForTesting();
        // Deleting null is allowed, so this also works when there is no manager. The return value
        // is true only if the program notices the deletion and reports null instead of a dangling
        // pointer.
        delete app()->databaseWindow();
        return !app()->databaseWindow();
    }

private slots:
    // Qt Test runs this before each test function. Renewing the services here also undoes a case
    // that put in its own identifier or window factory.
    void init() {
        mLog = Log();
        app()->setServices(fakeServices(mLog));
    }

    void buildDateTimeIsTheBuildInstantInLocalTime() {
        QCOMPARE(core::App::BuildDateTime().timeSpec(), Qt::LocalTime);
        // Compared in UTC, so the result does not depend on the time zone of the machine.
        QCOMPARE(core::App::BuildDateTime().toUTC(),
                 QDateTime(QDate(2025, 11, 9), QTime(23, 54, 8), Qt::UTC));
        // 23:54:08 UTC plus six hours is 05:54:08 on the next day, so the date moves from the 9th
        // to the 10th.
        QCOMPARE(core::App::BuildDateTime().toOffsetFromUtc(6 * 60).date(), QDate(2025, 11, 10));
    }

    void openingRunsSettingsThenSilentCheckThenManager() {
        QVERIFY(programWithoutManager());
        app()->Event_Activated(); // before the manager exists: nothing
        QVERIFY(mLog.events.isEmpty());
        app()->Event_Opening();
        // The whole list is compared, so an extra, missing or reordered step fails.
        QCOMPARE(mLog.events,
                 (QStringList{QStringLiteral("check silent=1 settings=1"), QStringLiteral("manager created"),
                              QStringLiteral("manager shown")}));
        QVERIFY(app()->databaseWindow()->isVisible());
        QCOMPARE(mLog.appName, QStringLiteral("Cendrivox Documentation Viewer"));
        QCOMPARE(mLog.server, core::ServerAddress::base() + QStringLiteral("/updater/docsviewer"));
        QVERIFY(mLog.logoLoaded);
        QVERIFY(mLog.useActualFilename);
        QCOMPARE(mLog.downloadLocation,
                 QDir(platform::privateTempFolder()).filePath(QStringLiteral("Cendrivx Downloads")));
        QVERIFY(QFileInfo(mLog.downloadLocation).isDir());
        const QString settingsFile = QDir(platform::applicationDataFolder())
                                         .filePath(QStringLiteral("com.example.apptest/settings.sqlite"));
        QCOMPARE(app()->settings()->databaseFile(), settingsFile);
        QVERIFY(QFileInfo::exists(settingsFile));
        // A single entry means the timeout was set once for this check; the check from the menu
        // expects 15000 instead.
        QCOMPARE(mLog.timeouts, QList<int>{5000});
    }

    void applicationFolderHoldsTheSettingsFile() {
        QVERIFY(openedProgram());
        QCOMPARE(app()->applicationIdentifier(), QStringLiteral("com.example.apptest"));
        QCOMPARE(app()->applicationFolder(),
                 QDir(platform::applicationDataFolder()).filePath(QStringLiteral("com.example.apptest")));
        QCOMPARE(QFileInfo(app()->settings()->databaseFile()).absolutePath(), app()->applicationFolder());

        core::App::Services own = fakeServices(mLog, QString());
        // Replaces the services of a program that is already open. The identifier and the folder
        // must follow the new services at once, without another opening.
        app()->setServices(own);
        QCOMPARE(app()->applicationIdentifier(), QStringLiteral("com.cendrivox.docsviewer"));
        QCOMPARE(
            app()->applicationFolder(),
            QDir(platform::applicationDataFolder()).filePath(QStringLiteral("com.cendrivox.docsviewer")));
    }

    void failedStartupCheckIsLoggedAndTheManagerOpens() {
        QVERIFY(openedProgram());
        QWidget *manager = app()->databaseWindow();
        // FakeManager does not set WA_DeleteOnClose, so closing hides the window and the pointer
        // stays usable below.
        manager->close();
        mLog.duringCheck = [] {
            throw platform::NetworkException(QStringLiteral("no route to the server"), 99);
        };
        // Must be registered before the opening that logs the warning. The case also fails if this
        // exact text does not turn up.
        QTest::ignoreMessage(QtWarningMsg, "The update check at start-up failed: no route to the server");
        app()->Event_Opening();
        // The two events are the check and the showing. The manager already exists, so no "manager
        // created" comes between them.
        QCOMPARE(mLog.events.size(), 2);
        QCOMPARE(mLog.events.back(), QStringLiteral("manager shown"));
        QVERIFY(manager->isVisible());
        manager->close();
    }

    void fileNewShowsTheOneManagerAgain() {
        QVERIFY(openedProgram());
        QWidget *manager = app()->databaseWindow();
        QVERIFY(manager);
        manager->close();
        QVERIFY(!manager->isVisible());
        QVERIFY(core::MainMenuBar::instance().trigger(QStringLiteral("FileNew")));
        // This second trigger finds the manager visible already. The same pointer and a count of 0
        // afterwards show that neither trigger made another window.
        QVERIFY(core::MainMenuBar::instance().trigger(QStringLiteral("FileNew")));
        QCOMPARE(app()->databaseWindow(), manager);
        QCOMPARE(mLog.windowsCreated, 0);
        QVERIFY(manager->isVisible());
    }

    void ctrlNOnAWindowRunsFileNew() {
        QVERIFY(openedProgram());
        QWidget *manager = app()->databaseWindow();
        manager->show();
        QVERIFY(QTest::qWaitForWindowActive(manager));
        manager->hide();
        QWidget other;
        // A window shortcut needs an active window that holds the action, so the action is added
        // to this plain widget and activation is awaited before the key press.
        other.addAction(core::MainMenuBar::instance().action(QStringLiteral("FileNew")));
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTest::keyClick(&other, Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(manager->isVisible());
    }

    void menuBarLayout() {
        QWidget window;
        QMenuBar *bar = core::MainMenuBar::instance().createFor(&window);
        const QList<QAction *> top = bar->actions();
        QCOMPARE(top.size(), 5);
        QCOMPARE(top[0]->text(), QStringLiteral("About..."));
        QCOMPARE(top[1]->text(), QStringLiteral("&File"));
        QCOMPARE(top[2]->text(), QStringLiteral("&Edit"));
        QCOMPARE(top[3]->text(), QStringLiteral("&Help"));
        // Help is hidden but stays in the list, so the index of Window after it is still 4.
        QVERIFY(!top[3]->isVisible());
        QCOMPARE(top[4]->text(), QStringLiteral("Window"));
        QVERIFY(top[4]->menu()->actions().isEmpty());

        // Flattens a menu into strings: "New|Ctrl+N" for an item with a shortcut, "E&xit|" for one
        // without, "-" for a separator. toString uses the portable form by default, so the key
        // names do not change with the platform or language.
        auto texts = [](QMenu *menu) {
            QStringList list;
            for (QAction *a : menu->actions()) {
                list << (a->isSeparator() ? QStringLiteral("-")
                                          : a->text() + QLatin1Char('|') + a->shortcut().toString());
            }
            return list;
        };
        QCOMPARE(texts(top[1]->menu()), (QStringList{"New|Ctrl+N", "-", "E&xit|"}));
        QCOMPARE(texts(top[2]->menu()),
                 (QStringList{"&Undo|Ctrl+Z", "-", "Cu&t|Ctrl+X", "&Copy|Ctrl+C", "&Paste|Ctrl+V", "&Delete|",
                              "-", "Select &All|Ctrl+A"}));
        QCOMPARE(texts(top[3]->menu()), (QStringList{"Check for updates...|"}));
    }

    void editItemsServeTheFocusedField() {
        QWidget window;
        auto *field = new QLineEdit(QStringLiteral("hello world"), &window);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The field gets real focus once its window is active, which is why activation is awaited
        // first. The commands below name no target and rely on this focus.
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QVERIFY(core::MainMenuBar::instance().trigger(QStringLiteral("EditSelectAll")));
        QCOMPARE(field->selectedText(), QStringLiteral("hello world"));
        // Works on the selection made above: clearing it empties the field, and one undo must
        // bring back the whole text.
        QVERIFY(core::MainMenuBar::instance().trigger(QStringLiteral("EditClear")));
        QCOMPARE(field->text(), QString());
        QVERIFY(core::MainMenuBar::instance().trigger(QStringLiteral("EditUndo")));
        QCOMPARE(field->text(), QStringLiteral("hello world"));
    }

    void menuUpdateRunsANonSilentCheck() {
        QVERIFY(openedProgram());
        QVERIFY(core::MainMenuBar::instance().trigger(QStringLiteral("MenuUpdate")));
        QCOMPARE(mLog.events, QStringList{QStringLiteral("check silent=0 settings=1")});
        // The user waits for an answer on purpose: the longer bound.
        QCOMPARE(mLog.timeouts, QList<int>{15000});
    }

    void menuAboutShowsTheAboutWindowModally() {
        QString title;
        bool modal = false;
        // The handler must be in place before the trigger, since its results are read as soon as
        // trigger returns. It stores them instead of checking them, because a failing QVERIFY in
        // the lambda would return from the lambda and not from the test.
        cvxtest::whenModalAppears([&](QWidget *w) {
            title = w->windowTitle();
            modal = qobject_cast<core::windowAbout *>(w) && w->isModal() && !w->parentWidget();
        });
        QVERIFY(core::MainMenuBar::instance().trigger(QStringLiteral("MenuAbout")));
        QCOMPARE(title, QStringLiteral("About Cendrivox Documentation"));
        QVERIFY(modal);
    }

    void activationRule() {
        QVERIFY(openedProgram());
        auto &registry = platform::WindowRegistry::instance();
        QWidget *manager = app()->databaseWindow();
        manager->close();
        // Closing takes the manager out of the count, while hiding it further down does not. The
        // count goes from 0 to 1 with hiddenOther, and to 2 once the manager is back and then
        // hidden. Activation brings the manager back at 1 but not at 2.
        QCOMPARE(registry.openWindowCount(), 0);

        // The one open window is a hidden one (as the icon renderer's is): the manager comes back.
        QWidget hiddenOther;
        registry.track(&hiddenOther);
        QCOMPARE(registry.openWindowCount(), 1);
        app()->Event_Activated();
        QVERIFY(manager->isVisible());

        // Hidden but not closed, the manager is a second open window: nothing happens.
        manager->hide();
        QCOMPARE(registry.openWindowCount(), 2);
        app()->Event_Activated();
        QVERIFY(!manager->isVisible());

        manager->show();
        app()->Event_Activated();
        QVERIFY(manager->isVisible());
        manager->close();
    }

    void cancelClosingClosesTheManagerAndNeverRefuses() {
        QVERIFY(openedProgram());
        QWidget *manager = app()->databaseWindow();
        manager->show();
        // False means that closing is not cancelled. The manager is closed in the course of the
        // same call.
        QVERIFY(!app()->Event_CancelClosing());
        QVERIFY(!manager->isVisible());
    }

    void unhandledErrorReportText_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("stack");
        QTest::addColumn<QString>("expected");
        const QString opening = QStringLiteral(
            "Oops. Something went wrong. Please open a support ticket with the following information: ");
        // Blank lines set off the message, and the stack entries are joined by single newlines: x
        // stands alone, then a and b follow on lines of their own.
        QTest::newRow("message and stack") << "x" << QStringList{"a", "b"} << opening + "\n\nx\n\na\nb";
        QTest::newRow("empty") << "" << QStringList{} << opening + "\n\n\n\n";
    }
    void unhandledErrorReportText() {
        QFETCH(QString, message);
        QFETCH(QStringList, stack);
        QFETCH(QString, expected);
        QCOMPARE(core::App::unhandledReportText(message, stack), expected);
    }

    void unhandledErrorShowsOneBoxAndTheProgramRunsOn() {
        cvxtest::MessageBoxCatcher boxes;
        // Thrown during event delivery and not in the test function, so the program's own handling
        // has to catch it. QTRY_COMPARE runs the event loop in which this timer fires.
        QTimer::singleShot(0, [] { throw platform::DatabaseException(QStringLiteral("broken here")); });
        QTRY_COMPARE(boxes.texts.size(), 1);
        QVERIFY(boxes.texts[0].startsWith(QStringLiteral("Oops. Something went wrong.")));
        QVERIFY(boxes.texts[0].contains(QStringLiteral("\n\nbroken here\n\n")));
        bool ranOn = false;
        // A second timer that still fires proves that the event loop survived the error.
        QTimer::singleShot(0, [&] { ranOn = true; });
        QTRY_VERIFY(ranOn);
    }

    void failedSettingsStopsOpeningBeforeTheCheck() {
        // A file where the settings folder should be: the store cannot be opened.
        const QString blocked = QStringLiteral("com.example.blocked");
        QFile blocker(QDir(platform::applicationDataFolder()).filePath(blocked));
        // The folder must exist before the blocking file can be created in it; opening with
        // WriteOnly then creates the file.
        QVERIFY(QDir().mkpath(platform::applicationDataFolder()));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        app()->setServices(fakeServices(mLog, blocked));
        QVERIFY_THROWS_EXCEPTION(platform::IOException, app()->Event_Opening());
        // An empty log shows the order: the settings come first, and their exception leaves
        // Event_Opening before a check or a window is reached.
        QVERIFY(mLog.events.isEmpty());
        blocker.remove();
    }

    void quitDuringTheStartupCheckShowsNoWindow() {
        QVERIFY(programWithoutManager());
        // The check's modal window quits the program (the update window starting a package).
        mLog.duringCheck = [] {
            QDialog dialog;
            // Set up before exec, which blocks in a nested event loop until the dialog ends.
            // Quit(3) is thus called from within the check, and the start-up must notice it once
            // the check returns.
            cvxtest::whenModalAppears([](QWidget *) { core::App::instance()->Quit(3); });
            dialog.exec();
        };
        // Guards against a hang: if quitting did not end the loop, run would return 99 instead of
        // 3 and the comparison would fail.
        QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
        QCOMPARE(app()->run(), 3);
        QVERIFY(app()->isQuitting());
        QCOMPARE(mLog.events, QStringList{QStringLiteral("check silent=1 settings=1")});
        QVERIFY(!app()->databaseWindow());
        // Nothing opens the manager once quitting.
        QVERIFY(core::MainMenuBar::instance().trigger(QStringLiteral("FileNew")));
        QVERIFY(!app()->databaseWindow());
        app()->resetQuittingForTesting();
    }

    void quitWhileTheManagerOpensShowsNoWindow() {
        QVERIFY(programWithoutManager());
        // The manager's first-run message quits while the window is being made.
        core::App::Services services = fakeServices(mLog);
        // Taken out first because the member is replaced by the next statement. The new lambda
        // holds its own copy and calls the usual factory after Quit(4).
        auto create = services.createDatabaseWindow;
        services.createDatabaseWindow = [create] {
            core::App::instance()->Quit(4);
            return create();
        };
        app()->setServices(services);
        QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
        QCOMPARE(app()->run(), 4);
        // The list ends without "manager shown": the window is finished and the program keeps it,
        // but the quit that came during its making holds back the showing.
        QCOMPARE(mLog.events, (QStringList{QStringLiteral("check silent=1 settings=1"),
                                           QStringLiteral("manager created")}));
        QVERIFY(app()->databaseWindow());
        QVERIFY(!app()->databaseWindow()->isVisible());
        app()->resetQuittingForTesting();
        app()->setServices(fakeServices(mLog));
    }

    void quitClosesTheManagerAndEndsTheRun() {
        QVERIFY(openedProgram());
        QWidget *manager = app()->databaseWindow();
        manager->show();
        int exitCode = -1;
        // Queued for the event loop, since the quit has to arrive while exec is running.
        QTimer::singleShot(0, [&] { core::MainMenuBar::instance().trigger(QStringLiteral("FileQuit")); });
        QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
        exitCode = app()->exec();
        QCOMPARE(exitCode, 0);
        QVERIFY(!manager->isVisible());
    }

    void quitDeletesTheWindowsThatDeleteThemselvesBeforeTheRunEnds() {
        // Browser windows hold web pages, which must go while the application exists.
        QPointer<QWidget> browser = new QWidget;
        // Qt defers this kind of deletion to the event loop, so quitting has to let it finish
        // before run returns. A deletion still pending would leave browser non-null.
        browser->setAttribute(Qt::WA_DeleteOnClose);
        browser->show();
        QPointer<QWidget> kept = new QWidget;
        kept->show();
        QTimer::singleShot(0, [] { core::App::instance()->Quit(5); });
        QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
        QCOMPARE(app()->run(), 5);
        QVERIFY(!browser);
        QVERIFY(kept);
        // Without WA_DeleteOnClose this widget outlives the quit, so the case deletes it itself.
        delete kept.data();
        app()->resetQuittingForTesting();
    }
};

// Has its own main because the cases need a core::App as the application object, and they all
// share this one. The environment is prepared before that object exists.
int main(int argc, char **argv) {
    cvxtest::prepareEnvironment();
    // Declared before app and so destroyed after it. The first services refer to this log until
    // init installs those bound to the log of the test.
    Log unused;
    core::App app(argc, argv, fakeServices(unused));
    AppTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app.moc"
