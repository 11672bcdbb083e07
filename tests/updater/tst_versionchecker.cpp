/*
 * Checks how VersionChecker turns a server's answer into offers, message boxes or silence. Most
 * tests set a route on a local server and go through check(), which runs one complete check and
 * returns the offers and box texts it caused. That helper replaces the checker's showUpdateWindow
 * callback, so no window opens and each offer becomes a line of text to compare. The tests about
 * refused connections, time limits and the real window build their own checker instead. Build
 * numbers in the lists are to be read against the running build, 32.
 */
#include "common/localhttpserver.h"
#include "common/modal.h"
#include "common/testmain.h"

#include "core/app.h"
#include "updater/updaterwindow.h"
#include "updater/versionchecker.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>

namespace {
// Entries are matched by this name in their AppName attribute, and it also appears in the
// messages.
const QString appName = QStringLiteral("Cendrivox Documentation Viewer");
const QString listPath = QStringLiteral("/updater/docsviewer/applications.xml");

// The two-argument arg() fills both markers in one pass, so a %1 inside `children` would stay as
// it is. Nothing is escaped: the name and the children must already be valid XML.
QByteArray entry(const QString &name, const QString &children) {
    return (QStringLiteral("<Application AppName=\"%1\">%2</Application>").arg(name, children)).toUtf8();
}
QByteArray list(const QByteArray &entries) {
    return "<?xml version=\"1.0\"?><Applications>" + entries + "</Applications>";
}
} // namespace

class VersionCheckerTest : public QObject {
    Q_OBJECT
    cvxtest::LocalHttpServer mServer;

    // Each offer is written as version|address|changes, in the order it was made. An empty list
    // means that there was no offer or no box.
    struct Outcome {
        QStringList offers;
        QStringList messages;
    };
    // The stage is global to the App, so it is set before the check and put back to final
    // afterwards; otherwise a beta check would send the following tests to the beta list.
    Outcome check(bool silent, int stage = core::App::StageCodeFinal) {
        core::App::instance()->setStageCodeForTesting(stage);
        Outcome outcome;
        cvxtest::MessageBoxCatcher boxes;
        updater::VersionChecker checker(appName, mServer.base() + QStringLiteral("/updater/docsviewer"),
                                        QImage());
        // Capturing by reference is fine here because the checker that holds the callback ends
        // with this function.
        checker.showUpdateWindow = [&](const updater::UpdateOffer &offer) {
            outcome.offers << offer.versionText() + QLatin1Char('|') + offer.packageUrl + QLatin1Char('|') +
                                  offer.changes;
        };
        checker.CheckForNewVersion(silent); // a box it shows is read and closed inside the call
        outcome.messages = boxes.texts;
        core::App::instance()->setStageCodeForTesting(core::App::StageCodeFinal);
        return outcome;
    }

private slots:
    void decisions_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QStringList>("offers");
        QTest::addColumn<int>("messages");
        // The start expected of each box text. In rows that expect 0 messages it is not compared
        // with anything.
        QTest::addColumn<QString>("message");
        const QString current =
            QStringLiteral("You have the most recent version of Cendrivox Documentation Viewer.");
        const QString failed =
            QStringLiteral("Unable to check for updates of Cendrivox Documentation Viewer.");
        const QByteArray newer =
            entry(appName, "<CurrentMajorVersion>1</CurrentMajorVersion><CurrentMinorVersion>0"
                           "</CurrentMinorVersion><CurrentBugVersion>18</CurrentBugVersion>"
                           "<CurrentBuildVersion>33</CurrentBuildVersion>"
                           "<WinDownload>http://x/32.exe</WinDownload>"
                           "<WinDownload64>http://x/64.exe</WinDownload64>"
                           "<Changes>Fixes</Changes>");
        // A silent check still offers a newer build; silence only holds back the message boxes.
        QTest::newRow("newer build opens the window")
            << list(newer) << true << QStringList{"1.0.18 (BUILD 33)|http://x/64.exe|Fixes"} << 0 << current;
        QTest::newRow("equal build, not silent")
            << list(entry(appName, "<CurrentBuildVersion>32</CurrentBuildVersion>")) << false << QStringList{}
            << 1 << current;
        QTest::newRow("equal build, silent")
            << list(entry(appName, "<CurrentBuildVersion>32</CurrentBuildVersion>")) << true << QStringList{}
            << 0 << current;
        // 33.9 becomes 33, which is still above 32, and the offer shows the truncated number.
        QTest::newRow("fraction truncated")
            << list(entry(appName, "<CurrentBuildVersion>33.9</CurrentBuildVersion>")) << true
            << QStringList{"0.0.0 (BUILD 33)||"} << 0 << current;
        // The number has to stay signed: -5 read as unsigned would be huge and would count as
        // newer.
        QTest::newRow("negative never newer")
            << list(entry(appName, "<CurrentBuildVersion>-5</CurrentBuildVersion>")) << false << QStringList{}
            << 1 << current;
        // Without a build number the matching entry counts as not newer, so the user is told the
        // program is current.
        QTest::newRow("no build element")
            << list(entry(appName, "<Changes>c</Changes>")) << false << QStringList{} << 1 << current;
        // The 32-bit address is the fallback when the entry has no 64-bit one.
        QTest::newRow("32-bit address alone")
            << list(entry(
                   appName,
                   "<CurrentBuildVersion>40</CurrentBuildVersion><WinDownload>http://x/a</WinDownload>"))
            << true << QStringList{"0.0.0 (BUILD 40)|http://x/a|"} << 0 << current;
        // The 64-bit address wins even when the 32-bit one follows it, so a later element must not
        // simply overwrite an earlier one.
        QTest::newRow("64-bit first wins")
            << list(entry(
                   appName,
                   "<CurrentBuildVersion>40</CurrentBuildVersion><WinDownload64>http://x/64</WinDownload64>"
                   "<WinDownload>http://x/32</WinDownload>"))
            << true << QStringList{"0.0.0 (BUILD 40)|http://x/64|"} << 0 << current;
        // With no matching entry there is neither an offer nor a box, even when the check is not
        // silent. Build 99 would be offered if the name were ignored, or if an entry without
        // AppName counted as a match.
        QTest::newRow("other applications skipped")
            << list(entry(QStringLiteral("Other"), "<CurrentBuildVersion>99</CurrentBuildVersion>") +
                    "<Application><CurrentBuildVersion>99</CurrentBuildVersion></Application>")
            << false << QStringList{} << 0 << current;
        // Each matching entry is judged by itself, but values read from the first stay in place
        // for the second. The second gives only major version 2 and takes over build 40 and "one",
        // which makes the second offer "2.0.0 (BUILD 40)||one".
        QTest::newRow("two matches carry values over")
            << list(entry(appName, "<CurrentBuildVersion>40</CurrentBuildVersion><Changes>one</Changes>") +
                    entry(appName, "<CurrentMajorVersion>2</CurrentMajorVersion>"))
            << false << QStringList{"0.0.0 (BUILD 40)||one", "2.0.0 (BUILD 40)||one"} << 0 << current;
        // An empty build element reads as 0, which is not newer than 32.
        QTest::newRow("empty element reads empty") << list(entry(appName, "<CurrentBuildVersion/><Changes/>"))
                                                   << false << QStringList{} << 1 << current;
        // Only the AppName attribute decides a match, not the names of the elements around it.
        QTest::newRow("any root and entry names")
            << QByteArray("<r><e AppName=\"Cendrivox Documentation Viewer\"><CurrentBuildVersion>50"
                          "</CurrentBuildVersion></e></r>")
            << true << QStringList{"0.0.0 (BUILD 50)||"} << 0 << current;
        // Served with status 200, so the failure has to come from the body: the unclosed <br> and
        // <html> make it malformed XML.
        QTest::newRow("html error page, not silent")
            << QByteArray("<html><body>502 Bad gateway<br></body>") << false << QStringList{} << 1 << failed;
        QTest::newRow("html error page, silent")
            << QByteArray("<html><body>oops<br></body>") << true << QStringList{} << 0 << failed;
    }
    void decisions() {
        QFETCH(QByteArray, body);
        QFETCH(bool, silent);
        QFETCH(QStringList, offers);
        QFETCH(int, messages);
        QFETCH(QString, message);
        mServer.setRoute(listPath, 200, body);
        const Outcome outcome = check(silent);
        QCOMPARE(outcome.offers, offers);
        QCOMPARE(outcome.messages.size(), messages);
        // Does not run when no box was shown; the count above has already settled that case.
        for (const QString &text : outcome.messages) {
            QVERIFY2(text.startsWith(message), qPrintable(text));
        }
    }

    void betaBuildsAskForTheBetaList() {
        mServer.setRoute(QStringLiteral("/updater/docsviewer/beta/applications.xml"), 200,
                         list(entry(appName, "<CurrentBuildVersion>77</CurrentBuildVersion>")));
        const Outcome outcome = check(true, core::App::StageCodeBeta);
        QCOMPARE(outcome.offers, QStringList{"0.0.0 (BUILD 77)||"});
        // The last request shows that the offer was read from the beta address.
        QCOMPARE(mServer.requestedPaths().last(),
                 QStringLiteral("/updater/docsviewer/beta/applications.xml"));
    }

    // An error status or an oversized answer is a check that could not be made, never "current".
    void unusableAnswersAreFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        const QByteArray offer = list(entry(appName, "<CurrentBuildVersion>60</CurrentBuildVersion>"));
        // The list is valid and names build 60, so a checker that ignored the status would make an
        // offer.
        QTest::newRow("error status with a list") << 500 << offer;
        QTest::newRow("not found") << 404 << QByteArray("not found");
        // The padding alone is maxListBytes long, so the tags around it push the body over the
        // limit. A valid offer stands before the padding and must not be used.
        QTest::newRow("oversized") << 200
                                   << list(entry(appName, "<CurrentBuildVersion>60</CurrentBuildVersion>") +
                                           "<!--" + QByteArray(updater::VersionChecker::maxListBytes, 'x') +
                                           "-->");
    }
    void unusableAnswersAreFailures() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        mServer.setRoute(listPath, status, body);
        // Silence changes only whether the failure is shown, never whether an offer is made.
        for (bool silent : {false, true}) {
            const Outcome outcome = check(silent);
            QVERIFY(outcome.offers.isEmpty());
            QCOMPARE(outcome.messages.size(), silent ? 0 : 1);
            if (!silent) {
                QVERIFY2(outcome.messages[0].startsWith(QStringLiteral(
                             "Unable to check for updates of Cendrivox Documentation Viewer.")),
                         qPrintable(outcome.messages[0]));
            }
        }
    }

    // However it comes, a list past the cap is cut off and the check reports that it could not be made.
    void aListPastTheCapIsAFailedCheck_data() {
        // An announced length can give the excess away before the body arrives; without one it
        // shows only by counting the bytes received. The slow rows spread the body over many
        // chunks, so the limit is passed partway through.
        QTest::addColumn<bool>("announced");
        QTest::addColumn<int>("chunkBytes");
        QTest::newRow("unannounced") << false << 0;
        QTest::newRow("announced, slowly") << true << 64 * 1024;
        QTest::newRow("unannounced, slowly") << false << 128 * 1024;
    }
    void aListPastTheCapIsAFailedCheck() {
        QFETCH(bool, announced);
        QFETCH(int, chunkBytes);
        cvxtest::LocalHttpServer::Route route;
        // The padding is four times the limit, so most of the body is still to come when the limit
        // is reached.
        route.body = list(entry(appName, "<CurrentBuildVersion>60</CurrentBuildVersion>") + "<!--" +
                          QByteArray(4 * updater::VersionChecker::maxListBytes, 'x') + "-->");
        route.omitContentLength = !announced;
        route.chunkBytes = chunkBytes;
        route.chunkDelayMs = 10;
        mServer.setRoute(listPath, route);
        QElapsedTimer timer;
        timer.start();
        const Outcome outcome = check(false);
        // Bounds the whole check, so that it cannot hang on an answer it has already given up on.
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(outcome.offers.isEmpty());
        // The full text is compared here, since the reason after the first sentence tells this
        // failure from the others.
        QCOMPARE(outcome.messages,
                 QStringList{QStringLiteral("Unable to check for updates of Cendrivox Documentation Viewer. "
                                            "The answer is larger than the 1 MiB allowed.")});
    }

    void unreachableServerSaysTheCheckFailedUnlessSilent() {
        // The server exists only inside the block, long enough to be given a port. After the block
        // nothing listens there, and the connection is refused.
        quint16 port = 0;
        {
            cvxtest::LocalHttpServer gone;
            port = gone.port();
        }
        for (bool silent : {false, true}) {
            cvxtest::MessageBoxCatcher boxes;
            updater::VersionChecker checker(appName, QStringLiteral("http://127.0.0.1:%1/u").arg(port),
                                            QImage());
            // QFAIL leaves only this callback, but it still marks the test as failed.
            checker.showUpdateWindow = [](const updater::UpdateOffer &) { QFAIL("no offer expected"); };
            checker.CheckForNewVersion(silent);
            QCOMPARE(boxes.texts.size(), silent ? 0 : 1);
            if (!silent) {
                QVERIFY(boxes.texts[0].startsWith(QStringLiteral("Unable to check for updates of ")));
            }
        }
    }

    // Only a check that ran out of time found the server silent; a refusal or any answer did not.
    void aSilentServerIsToldFromOthers_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("silent");
        QTest::newRow("accepts, never answers") << "silent" << true;
        QTest::newRow("refuses") << "refused" << false;
        QTest::newRow("answers 500") << "500" << false;
        QTest::newRow("answers slowly") << "slow" << false;
    }
    void aSilentServerIsToldFromOthers() {
        QFETCH(QString, server);
        QFETCH(bool, silent);
        // Held by pointer so that the "refused" row can destroy the server before the check runs.
        auto local = std::make_unique<cvxtest::LocalHttpServer>();
        cvxtest::LocalHttpServer::Route route;
        // Build 1 is older than 32, so even a complete answer leads to no offer.
        route.body = list(entry(appName, QStringLiteral("<CurrentBuildVersion>1</CurrentBuildVersion>")));
        route.silent = server == QLatin1String("silent");
        route.status = server == QLatin1String("500") ? 500 : 200;
        if (server == QLatin1String("slow")) {
            route.chunkBytes = 10;
            route.chunkDelayMs = 40; // about half a second in all
        }
        local->setRoute(listPath, route);
        // Read before the reset below, after which `local` is null.
        const QString base = local->base() + QStringLiteral("/updater/docsviewer");
        if (server == QLatin1String("refused")) {
            local.reset();
        }
        cvxtest::MessageBoxCatcher boxes;
        updater::VersionChecker checker(appName, base, QImage());
        checker.showUpdateWindow = [](const updater::UpdateOffer &) {};
        // The slow answer needs more than 300 ms in all, so that row gets 5000 ms and can finish.
        // The server that never answers has to use up its 300 ms, which is what makes
        // serverWasSilent() true.
        checker.setRequestTimeout(server == QLatin1String("slow") ? 5000 : 300);
        checker.CheckForNewVersion(true);
        QCOMPARE(checker.serverWasSilent(), silent);
        // The check was silent, so the failing rows show no box either.
        QVERIFY(boxes.texts.isEmpty());
    }

    void theUpdateWindowOpensModally() {
        mServer.setRoute(
            listPath, 200,
            list(entry(appName, "<CurrentBuildVersion>33</CurrentBuildVersion><Changes>New</Changes>")));
        QString title;
        QString notes;
        // showUpdateWindow is left as the checker sets it up, so the real window opens here. If
        // none appeared, title would stay empty and the comparison below would fail.
        cvxtest::whenModalAppears([&](QWidget *w) {
            if (auto *window = qobject_cast<updater::UpdaterWindow *>(w)) {
                title = window->windowTitle();
                notes = window->ChangesArea()->toPlainText();
            }
        });
        updater::VersionChecker checker(appName, mServer.base() + QStringLiteral("/updater/docsviewer"),
                                        QImage());
        checker.CheckForNewVersion(true);
        QCOMPARE(title, appName);
        QCOMPARE(notes, QStringLiteral("New"));
    }

    void readNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");
        QTest::newRow("int") << "33" << qint64(33);
        QTest::newRow("fraction") << "33.9" << qint64(33);
        QTest::newRow("negative") << "-5" << qint64(-5);
        // Truncation goes towards zero: -5.7 gives -5, where rounding down would give -6.
        QTest::newRow("negative fraction") << "-5.7" << qint64(-5);
        // Leading spaces are skipped and reading stops at the first character that does not belong
        // to the number.
        QTest::newRow("leading number") << " 12abc" << qint64(12);
        // Text without a number gives 0 and not an error, so a damaged build number can never look
        // newer than the running build.
        QTest::newRow("not a number") << "abc" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
    }
    void readNumber() {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        QCOMPARE(updater::VersionChecker::readNumber(text), value);
    }
};

int main(int argc, char **argv) {
    cvxtest::prepareEnvironment();
    // No services are needed because the tests construct VersionChecker themselves. The App still
    // has to exist for the event loop, the widgets and the stage that check() sets.
    core::App app(argc, argv, core::App::Services{});
    VersionCheckerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_versionchecker.moc"
