/*
 * Drives the start-up update check against a local HTTP server, partly inside this process and
 * partly in a second copy of this same executable. The tests in this process publish an
 * application list, register an answer for the modal update window, then trigger the check and
 * look at what the window showed. The tests that need a whole program run, with its output and
 * exit code, start the executable again with two environment variables set, and main() then
 * branches into runChild(). Routes have to be set and the answer registered before the check
 * starts, because the modal window holds up the call that opens it.
 */
#include "common/localhttpserver.h"
#include "common/modal.h"
#include "common/testmain.h"
#include "common/xdgopenstub.h"

#include "controls/morvantabadge.h"
#include "core/app.h"
#include "core/serveraddress.h"
#include "updater/updaterwindow.h"
#include "updater/versionchecker.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

// The start-up as the program runs it: the silent check offers a newer build before the manager
// window appears, and the window's choices decide how the start-up goes on.

namespace {
const QString listPath = QStringLiteral("/updater/docsviewer/applications.xml");
const QString betaListPath = QStringLiteral("/updater/docsviewer/beta/applications.xml");
// A non-empty value turns this executable into the child program. "cancel" makes it press Cancel,
// and any other value makes it press Download.
const char *childScenario = "CVX_UPDATER_TEST_CHILD";
const char *childServer = "CVX_UPDATER_TEST_SERVER";

// arg() fills the lowest-numbered marker first, so packageBase goes to %1 and build to %2 although
// %2 stands earlier in the text. The leading entry with build 999 belongs to another product: if
// names were not matched, the window would offer 999 instead of 33.
QByteArray updateList(const QString &packageBase, int build = 33) {
    return QStringLiteral("<Applications>"
                          "<Application AppName=\"Some Other Product\"><CurrentBuildVersion>999"
                          "</CurrentBuildVersion></Application>"
                          "<Application AppName=\"Cendrivox Documentation Viewer\">"
                          "<CurrentMajorVersion>1</CurrentMajorVersion>"
                          "<CurrentMinorVersion>0</CurrentMinorVersion>"
                          "<CurrentBugVersion>18</CurrentBugVersion>"
                          "<CurrentBuildVersion>%2</CurrentBuildVersion>"
                          "<WinDownload>%1/pkg/Setup-old.exe</WinDownload>"
                          "<WinDownload64>%1/pkg/Setup-1.0.18.exe</WinDownload64>"
                          "<Changes>Fixed the search ranking.</Changes>"
                          "</Application></Applications>")
        .arg(packageBase)
        .arg(build)
        .toUtf8();
}

QByteArray packageBytes() {
    QByteArray bytes;
    // The bytes depend only on the index, so the served package and the expected one can be built
    // separately and still match. The i / 1013 term breaks the 256-byte period that i * 31 alone
    // would have: at i = 1013 the value is 172 rather than 171. A lost or repeated block therefore
    // shows up in the comparison.
    for (int i = 0; i < 300000; ++i) {
        bytes.append(char((i * 31 + i / 1013) & 0xFF));
    }
    return bytes;
}

// The manager window stands in for the real one, which has its own tests.
core::App::Services services() {
    core::App::Services result;
    result.createDatabaseWindow = [] {
        auto *window = new QWidget;
        window->setObjectName(QStringLiteral("manager"));
        window->resize(200, 100);
        return window;
    };
    // The checker is the real one, so the requests and the parsing are exercised for real; only
    // the manager window is replaced.
    result.createVersionChecker = [](const QString &appName, const QString &serverAddress,
                                     const QImage &logo) {
        return std::make_unique<updater::VersionChecker>(appName, serverAddress, logo);
    };
    return result;
}

// The defaults make a window that never appeared fail the test: beforeManager stays false and the
// texts stay empty.
struct Seen {
    bool beforeManager = false;
    QString title;
    QString yours;
    QString offered;
    QString headline;
    QString notes;
};

// Reads the update window when it appears, then answers it with `answer`.
void answerUpdateWindow(Seen &seen, std::function<void(updater::UpdaterWindow *)> answer) {
    // `seen` is held by reference and must outlive the window, while `answer` is copied into the
    // callback. Call this before starting the check, since the check returns only after the window
    // has been answered.
    cvxtest::whenModalAppears([&seen, answer](QWidget *modal) {
        auto *window = qobject_cast<updater::UpdaterWindow *>(modal);
        // Another kind of modal window is not read, which leaves `seen` at its defaults.
        if (!window) {
            return;
        }
        // The manager window is kept once made: a later start-up only shows it again.
        QWidget *manager = core::App::instance()->databaseWindow();
        seen.beforeManager = !manager || !manager->isVisible();
        seen.title = window->windowTitle();
        seen.yours = window->labelCurrentVersion()->text();
        seen.offered = window->labelNewVersion()->text();
        seen.headline = window->UpdateLabel()->text();
        seen.notes = window->ChangesArea()->toPlainText();
        // The answer comes last because it closes the window whose labels are read above.
        answer(window);
    });
}

// The child program: a real start-up whose update window is answered with Download.
int runChild(int argc, char **argv) {
    // Both watchers poll with timers because app.run() blocks; timers keep firing inside the modal
    // window's own event loop. The server address has to be replaced before run(), which starts
    // the check.
    core::App app(argc, argv, services());
    core::ServerAddress::setBaseForTesting(qEnvironmentVariable(childServer));
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&watcher] {
        if (auto *window = qobject_cast<updater::UpdaterWindow *>(QApplication::activeModalWidget())) {
            // Stopped before the click, so that a later tick cannot report the same window twice
            // while the click is being handled.
            watcher.stop();
            std::printf("update window: %s\n", qPrintable(window->labelNewVersion()->text()));
            // Output to a pipe is buffered, so each line is flushed at once and reaches the parent
            // however the program ends.
            std::fflush(stdout);
            if (qEnvironmentVariable(childScenario) == QLatin1String("cancel")) {
                QTest::mouseClick(window->buttonCancel(), Qt::LeftButton);
            } else {
                QTest::mouseClick(window->buttonDownload(), Qt::LeftButton);
            }
        }
    });
    // A program that goes on shows its manager and stays until told otherwise.
    QTimer managerWatch;
    QObject::connect(&managerWatch, &QTimer::timeout, [&managerWatch] {
        QWidget *manager = core::App::instance()->databaseWindow();
        if (manager && manager->isVisible()) {
            managerWatch.stop();
            std::printf("manager\n");
            std::fflush(stdout);
            // A while on screen shows that nothing else ends the program.
            QTimer::singleShot(500, [] { core::App::instance()->Quit(7); });
        }
    });
    managerWatch.start(10);
    watcher.start(10);
    // Shorter than the parent's 25 seconds: a stuck child ends itself with 99 before the parent
    // gives up waiting.
    QTimer::singleShot(20000, [] { QCoreApplication::exit(99); });
    return app.run();
}
} // namespace

// One server and one App serve all the test functions, so each test sets the routes it relies on
// before it triggers a check.
class UpdateStartupTest : public QObject {
    Q_OBJECT
    cvxtest::LocalHttpServer mServer;

    // Closing hides the manager left by the previous test. Without it the "escape" row would find
    // the window from the "cancel" row still visible, and beforeManager would be false. Before the
    // first start-up there may be no manager, hence the null check.
    void startAgain() {
        if (QWidget *manager = core::App::instance()->databaseWindow()) {
            manager->close();
        }
    }

private slots:
    // Runs once, ahead of the first check in this process. Child processes do not share this
    // setting and get the address through the environment.
    void initTestCase() { core::ServerAddress::setBaseForTesting(mServer.base()); }
    void init() { startAgain(); }

    void aNewerBuildIsOfferedBeforeTheManager_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("cancel") << false;
        QTest::newRow("escape") << true;
    }
    void aNewerBuildIsOfferedBeforeTheManager() {
        QFETCH(bool, escape);
        mServer.setRoute(listPath, 200, updateList(mServer.base()));
        Seen seen;
        answerUpdateWindow(seen, [escape](updater::UpdaterWindow *window) {
            if (escape) {
                QTest::keyClick(window, Qt::Key_Escape);
            } else {
                QTest::mouseClick(window->buttonCancel(), Qt::LeftButton);
            }
        });
        // Returns after the window has been answered, so `seen` is filled in by the next line.
        core::App::instance()->Event_Opening();
        QVERIFY(seen.beforeManager);
        QCOMPARE(seen.title, QStringLiteral("Cendrivox Documentation Viewer"));
        // The running build is 32, so the 33 that updateList() gives by default is newer by
        // exactly one.
        QCOMPARE(seen.yours, QStringLiteral("Your Version: 1.0.17 (BUILD 32)"));
        QCOMPARE(seen.offered, QStringLiteral("New Version: 1.0.18 (BUILD 33)"));
        QCOMPARE(seen.headline, QStringLiteral("There is an update available"));
        QCOMPARE(seen.notes, QStringLiteral("Fixed the search ranking."));
        QWidget *manager = core::App::instance()->databaseWindow();
        QVERIFY(manager);
        QVERIFY(manager->isVisible());
        // Declining the offer must not have fetched any package.
        QVERIFY(mServer.requestedPaths().filter(QStringLiteral("/pkg/")).isEmpty());
    }

    void betaBuildsAreOfferedTheBetaList() {
        // The ordinary list carries build 32, equal to the running one, so it offers nothing. An
        // offer of 40 can only come from the beta list.
        mServer.setRoute(listPath, 200, updateList(mServer.base(), 32));
        mServer.setRoute(betaListPath, 200, updateList(mServer.base(), 40));
        core::App::instance()->setStageCodeForTesting(core::App::StageCodeBeta);
        Seen seen;
        answerUpdateWindow(seen, [](updater::UpdaterWindow *window) { window->reject(); });
        core::App::instance()->checkForUpdates(false);
        // Put back before the comparisons, because a failing QCOMPARE leaves the function at once
        // and would pass the beta stage on to later tests.
        core::App::instance()->setStageCodeForTesting(core::App::StageCodeFinal);
        QCOMPARE(seen.offered, QStringLiteral("New Version: 1.0.18 (BUILD 40)"));
        QCOMPARE(mServer.requestedPaths().last(), betaListPath);
    }

    void aFailedCheckOnRequestSaysSo() {
        mServer.setRoute(listPath, 503, "<html><body>Service Unavailable</body></html>");
        cvxtest::MessageBoxCatcher boxes;
        core::App::instance()->checkForUpdates(false); // its box is read and closed inside the call
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts[0].startsWith(
                     QStringLiteral("Unable to check for updates of Cendrivox Documentation Viewer.")),
                 qPrintable(boxes.texts[0]));
        // "most recent" belongs to the message for an up-to-date program, which a failed check
        // must not claim.
        QVERIFY(!boxes.texts[0].contains(QStringLiteral("most recent")));
    }

    void cancelAtStartUpGoesOnToTheManager() {
        mServer.setRoute(listPath, 200, updateList(mServer.base()));
        QProcess child;
        // Starts from the parent's environment, so that the child keeps settings such as the
        // display platform, and adds the two variables to it.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(childScenario), QStringLiteral("cancel"));
        environment.insert(QLatin1String(childServer), mServer.base());
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        // QTRY keeps this process's event loop running, which waitForFinished() would block, while
        // mServer has to answer the child.
        QTRY_VERIFY_WITH_TIMEOUT(child.state() == QProcess::NotRunning, 25000);
        const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
        // The whole output is compared, so the order counts: first the update window, then the
        // manager, and nothing else.
        QCOMPARE(output, QStringLiteral("update window: New Version: 1.0.18 (BUILD 33)\nmanager\n"));
        QCOMPARE(child.exitCode(), 7);
    }

    // Download fetches the 64-bit package, hands it to the desktop and the program ends with 0.
    void downloadHandsThePackageOverAndQuits() {
        mServer.setRoute(listPath, 200, updateList(mServer.base()));
        mServer.setRoute(QStringLiteral("/pkg/Setup-1.0.18.exe"), 200, packageBytes());
        // The 32-bit package is available too, so the request log shows a real choice and not a
        // missing file.
        mServer.setRoute(QStringLiteral("/pkg/Setup-old.exe"), 200, "the 32-bit package");
        cvxtest::XdgOpenStub stub(0);
        QTemporaryDir temp;
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(childScenario), QStringLiteral("download"));
        environment.insert(QLatin1String(childServer), mServer.base());
        // On Unix, Qt takes its temporary directory from TMPDIR. The download thus lands in `temp`
        // and is removed with it at the end of the test.
        environment.insert(QStringLiteral("TMPDIR"), temp.path());
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(child.state() == QProcess::NotRunning, 25000);
        const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
        // Checked first because exitCode() is only meaningful after a normal exit.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == 0, qPrintable(output + child.readAllStandardError()));
        QVERIFY2(output.startsWith(QStringLiteral("update window: New Version: 1.0.18 (BUILD 33)\n")),
                 qPrintable(output));

        QVERIFY(mServer.requestedPaths().contains(QStringLiteral("/pkg/Setup-1.0.18.exe")));
        QVERIFY(!mServer.requestedPaths().contains(QStringLiteral("/pkg/Setup-old.exe")));
        const QStringList calls = stub.calls();
        QCOMPARE(calls.size(), 1);
        QVERIFY2(calls[0].endsWith(QStringLiteral("/Cendrivx Downloads/Setup-1.0.18.exe")),
                 qPrintable(calls[0]));
        // Shows that the download went below the TMPDIR given to the child.
        QVERIFY(calls[0].startsWith(temp.path() + QLatin1Char('/')));
        QFile package(calls[0]);
        QVERIFY(package.open(QIODevice::ReadOnly));
        QCOMPARE(package.readAll(), packageBytes());
        // The package is handed over as plain data, without the owner's execute permission.
        QVERIFY(!(package.permissions() & QFileDevice::ExeOwner));
    }
};

int main(int argc, char **argv) {
    cvxtest::prepareEnvironment();
    // Decided before any App exists, since each branch constructs its own and a process can hold
    // only one application object.
    if (!qEnvironmentVariableIsEmpty(childScenario)) {
        return runChild(argc, argv);
    }
    core::App app(argc, argv, services());
    UpdateStartupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_updatestartup.moc"
