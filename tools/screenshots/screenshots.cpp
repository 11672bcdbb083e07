// Takes pictures of the program's windows in the states a reviewer looks at, as PNG files in the
// folder it is given. It needs a display (xvfb-run will do) and reaches only a server it starts
// on 127.0.0.1; the windows read small databases it writes itself.

#include "browser/docfixture.h"
#include "common/localhttpserver.h"
#include "common/testmain.h"
#include "common/ziparchives.h"

#include "browser/homesearch.h"
#include "browser/windowmain.h"
#include "controls/morvantabadge.h"
#include "core/app.h"
#include "core/appidentity.h"
#include "core/serveraddress.h"
#include "core/settings/settingskit.h"
#include "core/windowabout.h"
#include "databases/versionlistmodel.h"
#include "databases/windowdatabases.h"
#include "platform/darkmode.h"
#include "platform/rowlist.h"
#include "updater/updaterwindow.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

using browser::windowMain;

namespace {

// Gathers the outcome of the whole run. A picture that can't be written and a check that doesn't
// hold set the same flag, and neither stops the program, so the remaining windows still get their
// turn.
class Shots {
public:
    explicit Shots(const QString &folder) : mFolder(folder) {}

    void save(QWidget *window, const QString &name) {
        const QString path = QDir(mFolder).filePath(name);
        // grab() draws the widget itself into a pixmap, so other windows lying over it don't show.
        // save() picks the format from the suffix, so the name has to end in .png, and a file
        // already there is overwritten.
        if (window->grab().save(path)) {
            std::printf("wrote %s\n", qPrintable(QDir::toNativeSeparators(path)));
        } else {
            fail(QStringLiteral("could not write ") + path);
        }
    }

    // Says what did not come about; the pictures that follow in that window are left out.
    bool check(bool ok, const QString &what) {
        if (!ok) {
            fail(what);
        }
        // Handing the value back lets a caller wrap its condition in an if, so that one expression
        // both records the failure and skips the pictures depending on it.
        return ok;
    }

    bool failed() const { return mFailed; }

private:
    void fail(const QString &what) {
        std::fprintf(stderr, "%s\n", qPrintable(what));
        mFailed = true;
    }

    QString mFolder;
    // Once true it stays true, so a later success can't hide an earlier failure from main.
    bool mFailed = false;
};

// Events keep being handled during the wait, so the windows go on loading and painting. It returns
// as soon as the condition holds, or false after the timeout. Callers that ignore the result
// simply carry on.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000) {
    return QTest::qWaitFor(condition, timeoutMs);
}

// Waits for the window's panels to come to rest: their place stays the same for a while.
void waitForStillPanels(windowMain &window) {
    QRect last = window.pages()->geometry();
    int still = 0;
    // Rest means five equal samples in a row, 20 ms apart, and any movement sets the count back to
    // 0. If the last change is seen in round 7, rounds 8 to 12 bring the count to 5. After 100
    // rounds, about two seconds, it gives up without reporting anything.
    for (int i = 0; i < 100 && still < 5; ++i) {
        QTest::qWait(20);
        const QRect now = window.pages()->geometry();
        still = now == last ? still + 1 : 0;
        last = now;
    }
}

// Closes the window and lets it go (the program's windows delete themselves when closed).
void closeAndWait(QPointer<windowMain> &window) {
    if (window) {
        window->close();
    }
    // The deletion happens while events are handled, so it has to be waited for. The QPointer is
    // captured by reference because it turns null when the window is destroyed.
    waitUntil([&window] { return window.isNull(); });
}

// Each browser opens at the default place and size, as a first start would show it.
windowMain *openBrowser(core::SettingsKit &store, const QString &database) {
    // The browser windows of a run share one store, so the key is removed before each window is
    // built, not once at the start.
    store.RemoveKey(QStringLiteral("windowMain.bounds"));
    // The window has no parent and no owner here. Callers keep it in a QPointer and end it with
    // closeAndWait, and the store has to outlive it.
    auto *window = new windowMain(database, &store);
    window->show();
    if (!QTest::qWaitForWindowExposed(window)) {
        std::fprintf(stderr, "the browser window did not show\n");
    }
    return window;
}

// lastRowIndex() is inclusive, hence the <=. A text's position in the list equals its row number,
// so the result of indexOf can be used directly as a row index.
QStringList rowTexts(const platform::RowList &list) {
    QStringList texts;
    for (int row = 0; row <= list.lastRowIndex(); ++row) {
        texts << list.cellText(row, 0);
    }
    return texts;
}

void updaterWindow(Shots &shots, const QString &scratch) {
    // Declared before the window so that it is destroyed after it. The address passed to the
    // window thus belongs to a live server for the window's whole life.
    cvxtest::LocalHttpServer server;
    updater::UpdaterWindow window(
        QStringLiteral("1.0.18 (BUILD 33)"),
        QStringLiteral("Faster search.\nPages show before their code is highlighted."),
        server.url(QStringLiteral("/pkg/Setup.exe")).toString(), core::AppIdentity::applicationName(),
        QImage(), scratch, true);
    window.show();
    if (!shots.check(QTest::qWaitForWindowExposed(&window),
                     QStringLiteral("the update window did not show"))) {
        return;
    }
    QTest::qWait(500);
    shots.save(&window, QStringLiteral("updater.png"));
}

void aboutWindow(Shots &shots) {
    core::windowAbout window;
    window.show();
    if (!shots.check(QTest::qWaitForWindowExposed(&window),
                     QStringLiteral("the About window did not show"))) {
        return;
    }
    QTest::qWait(300);
    shots.save(&window, QStringLiteral("about.png"));
}

// Two groups, one with three versions and one with a single version. The listing is built at run
// time because the download addresses come from the running server.
QByteArray releaseListing(const cvxtest::LocalHttpServer &server) {
    const auto version = [&server](int number, const char *date, const QString &file) {
        // The first arg() fills %1. The second takes three strings and fills %2 to %4 in one pass,
        // so a percent sign inside an address isn't mistaken for a place marker. For r3.sqlite the
        // address ends in /dl/r3.sqlite.zip.
        return QStringLiteral("{\"number\": %1, \"date\": \"%2\", \"filename\": \"%3\", \"url\": \"%4\"}")
            .arg(number)
            .arg(QLatin1String(date), file,
                 server.url(QStringLiteral("/dl/") + file + QStringLiteral(".zip")).toString())
            .toUtf8();
    };
    return "[{\"name\": 2024, \"versions\": [" + version(3, "2025-11-09", QStringLiteral("r3.sqlite")) + "," +
           version(2, "2025-06-01", QStringLiteral("r2.sqlite")) + "," +
           version(1, "2025-01-01", QStringLiteral("r1.sqlite")) +
           "]}, {\"name\": \"Charts\", \"versions\": [" +
           version(1, "2025-11-09", QStringLiteral("charts.sqlite")) + "]}]";
}

void placeDatabase(const QString &folder, const QString &file, const QDateTime &modified) {
    QDir().mkpath(folder);
    QFile out(QDir(folder).filePath(file));
    if (out.open(QIODevice::WriteOnly)) {
        out.write(cvxtest::fakeDatabase(100, 'o'));
        // The bytes must leave QFile's buffer before the time is set. Written later, on closing,
        // they would move the modification time to the present again.
        out.flush();
        out.setFileTime(modified, QFileDevice::FileModificationTime);
    }
}

// The manager with two releases downloaded, then while it downloads a third.
void managerWindow(Shots &shots, const QString &scratch) {
    cvxtest::LocalHttpServer server;
    core::ServerAddress::setBaseForTesting(server.base());
    server.setRoute(QStringLiteral("/updater/docsviewer/databases/releases.json"), 200,
                    releaseListing(server));
    const QString versions = QDir(scratch).filePath(QStringLiteral("versions"));
    placeDatabase(versions, QStringLiteral("r3.sqlite"), QDateTime::currentDateTime());
    // This time lies before the release's listed date of 2025-06-01, while r3.sqlite is stamped
    // with the present moment, so the two files differ in age relative to their releases.
    placeDatabase(versions, QStringLiteral("r2.sqlite"), QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    cvxtest::LocalHttpServer::Route slow;
    slow.body = cvxtest::makeZip({{QStringLiteral("charts.sqlite"), cvxtest::fakeDatabase(40000), true}});
    // Slows the transfer so that there is a moment to picture it half done. A body of 400000
    // bytes, for example, would go out in 40 chunks and take about 2.4 seconds.
    slow.chunkBytes = 10000;
    slow.chunkDelayMs = 60;
    server.setRoute(QStringLiteral("/dl/charts.sqlite.zip"), slow);

    databases::windowDatabases window;
    window.setVersionsFolder(versions);
    // Both handlers do nothing, so the window can call them without opening a database or ending
    // this run.
    window.setOpener([](const QString &) {});
    window.setQuitHandler([](int) {});
    window.show();
    if (!shots.check(QTest::qWaitForWindowExposed(&window), QStringLiteral("the manager did not show"))) {
        return;
    }
    platform::RowList *list = window.versionList();
    list->setRowExpanded(0, true);
    QTest::qWait(300);
    shots.save(&window, QStringLiteral("manager.png"));

    // Read only after the first row was expanded, since expanding changes the row numbers. The
    // Charts group comes last in the listing, so the last row belongs to it.
    const int charts = list->lastRowIndex();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(charts).center() + QPoint(60, 0));
    QTest::mouseClick(window.continueButton(), Qt::LeftButton);
    const bool downloading = waitUntil([&window, charts] {
        const std::optional<double> done = window.versionModel().progressAt(charts);
        // An empty optional counts as not started yet. Waiting for more than 30 puts visible
        // progress in the picture.
        return done && *done > 30;
    });
    if (shots.check(downloading, QStringLiteral("the manager did not start the download"))) {
        shots.save(&window, QStringLiteral("manager-downloading.png"));
    }
    // Gives the download time to end before the window and the server are destroyed on return.
    // After ten seconds it goes on regardless.
    waitUntil([&window] { return !window.isLocked(); });
    core::ServerAddress::setBaseForTesting(QString());
}

QString bigDatabase(const QString &scratch) {
    const QString path = QDir(scratch).filePath(QStringLiteral("big.sqlite"));
    cvxtest::writeBigDocDatabase(path);
    return path;
}

// The browser loading, on its home page, on a page, and on that page in dark mode.
void browserWindow(Shots &shots, core::SettingsKit &store, const QString &scratch) {
    const QString standard = QDir(scratch).filePath(QStringLiteral("standard.2024r1.sqlite"));
    cvxtest::writeStandardDocDatabase(standard);
    QPointer<windowMain> window = openBrowser(store, standard);
    // The first window loads in the background meanwhile. This one gets the big database and is
    // pictured with no pause after it shows, because a pause could let the loading finish.
    QPointer<windowMain> loading = openBrowser(store, bigDatabase(scratch));
    shots.save(loading, QStringLiteral("browser-loading.png"));
    closeAndWait(loading);

    if (shots.check(waitUntil([&window] { return window->pages()->currentIndex() == browser::pageHome; }),
                    QStringLiteral("the browser did not show its tree"))) {
        QTest::qWait(300);
        shots.save(window, QStringLiteral("browser-home.png"));
        platform::RowList *list = window->listCategories();
        list->setRowExpanded(0, true);
        // Row 1 is counted with row 0 already open, so these two calls can't change places.
        list->setRowExpanded(1, true);
        list->setSelectedRowIndex(rowTexts(*list).indexOf(QStringLiteral("Controls")));
        if (shots.check(
                waitUntil([&window] { return window->pages()->currentIndex() == browser::pageDocument; }),
                QStringLiteral("the browser did not show the page"))) {
            // The stack's index tells only that the page was switched to, not that its content is
            // painted, hence the extra pause.
            QTest::qWait(1200);
            shots.save(window, QStringLiteral("browser-page.png"));
            window->settingsMenuChosen(QStringLiteral("Dark"), QStringLiteral("colorMode"));
            QTest::qWait(800);
            shots.save(window, QStringLiteral("browser-dark.png"));
            // Back to light, so that the dark choice doesn't carry over to windows opened later
            // with the same store.
            window->settingsMenuChosen(QStringLiteral("Light"), QStringLiteral("colorMode"));
        }
    }
    closeAndWait(window);
}

// The browser's search results, light and dark, then the first result's page.
void browserSearch(Shots &shots, core::SettingsKit &store, const QString &scratch) {
    const QString database = QDir(scratch).filePath(QStringLiteral("search.2024r1.sqlite"));
    cvxtest::writeSearchDocDatabase(database);
    QPointer<windowMain> window = openBrowser(store, database);
    const bool home = waitUntil([&window] { return window->pages()->currentIndex() == browser::pageHome; });
    if (shots.check(home, QStringLiteral("the search window did not show its tree"))) {
        QLineEdit *field = window->HomeSearch1()->fieldSearch();
        QTest::keyClicks(field, QStringLiteral("button,list"));
        QTest::keyClick(field, Qt::Key_Return);
        // Switching to the results isn't enough: the search area must have reached its full width
        // too, and then the panels must come to rest.
        const bool results = waitUntil([&window] {
            return window->pages()->currentIndex() == browser::pageSearchResults &&
                   window->HomeSearch1()->isFullWidth();
        });
        if (shots.check(results, QStringLiteral("the search showed no results"))) {
            waitForStillPanels(*window);
            QTest::qWait(300);
            shots.save(window, QStringLiteral("browser-results.png"));
            window->settingsMenuChosen(QStringLiteral("Dark"), QStringLiteral("colorMode"));
            QTest::qWait(300);
            shots.save(window, QStringLiteral("browser-results-dark.png"));
            window->settingsMenuChosen(QStringLiteral("Light"), QStringLiteral("colorMode"));

            // Set up before the click so that a signal sent early isn't missed. Loads from before
            // this point aren't counted.
            QSignalSpy loaded(window.data(), &windowMain::documentLoaded);
            platform::RowList *list = window->listSearchResults();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(0).center());
            const bool page = waitUntil([&] {
                return loaded.count() > 0 && window->pages()->currentIndex() == browser::pageDocument;
            });
            if (shots.check(page, QStringLiteral("the first result did not open"))) {
                QTest::qWait(800);
                shots.save(window, QStringLiteral("browser-result-page.png"));
            }
        }
    }
    closeAndWait(window);
}

} // namespace

int main(int argc, char **argv) {
    cvxtest::prepareEnvironment();
    // Qt requires this attribute to be set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // As the program does: no report of the engine's graphics set-up, unless QT_LOGGING_RULES asks.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    core::App app(argc, argv, core::App::Services{});
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // Windows are closed one after another while more are still to come. Otherwise closing the
    // last visible one would ask the application to quit in mid-run.
    app.setQuitOnLastWindowClosed(false);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", qPrintable(arguments.value(0)));
        return 2;
    }
    const QString folder = QDir(arguments.at(1)).absolutePath();
    // Holds the settings file and the databases written for the run. It is declared before the
    // store, so the store is destroyed first and the folder removed after it.
    QTemporaryDir scratch;
    if (!QDir().mkpath(folder) || !scratch.isValid()) {
        std::fprintf(stderr, "cannot write to %s\n", qPrintable(folder));
        return 1;
    }
    core::SettingsKit store(QStringLiteral("com.example.screenshots"), QString(), QString(),
                            scratch.filePath(QStringLiteral("settings.sqlite")));
    store.Value(QStringLiteral("colorMode"), QStringLiteral("Light"));
    // Set before any window is built, so that the desktop's own dark mode doesn't decide how the
    // pictures look.
    platform::DarkMode::setOverride(false);

    Shots shots(folder);
    updaterWindow(shots, scratch.path());
    aboutWindow(shots);
    managerWindow(shots, scratch.path());
    browserWindow(shots, store, scratch.path());
    browserSearch(shots, store, scratch.path());
    // Status 1 means that a picture is missing or the folder couldn't be used; a wrong call gives
    // 2.
    return shots.failed() ? 1 : 0;
}
