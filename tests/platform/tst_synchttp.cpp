/*
 * Runs blocking SyncHttp::get calls against a local server and checks the status, the body or the
 * NetworkException that comes back. Routes have to be set before the call, as get holds its caller
 * until it answers or raises. Its arguments after the address are a time-out in milliseconds and a
 * cap on the body in bytes. An HTTP error status is an ordinary answer; a time-out, a refused
 * connection, a body cut short or one past the cap raises.
 */
#include "common/localhttpserver.h"
#include "common/redirectcases.h"
#include "common/testmain.h"

#include "platform/errors.h"
#include "platform/synchttp.h"

#include <QElapsedTimer>
#include <QTimer>

using namespace platform;

class SyncHttpTest : public QObject {
    Q_OBJECT
private slots:
    void returnsBodyAndStatus_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("ok") << 200 << QByteArray("<list/>");
        QTest::newRow("error page still gives its body") << 500 << QByteArray("<html>oops</html>");
        QTest::newRow("empty") << 204 << QByteArray();
    }
    void returnsBodyAndStatus() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        cvxtest::LocalHttpServer server;
        server.setRoute(QStringLiteral("/x"), status, body);
        const HttpResponse response = SyncHttp::get(server.url(QStringLiteral("/x")));
        QCOMPARE(response.status, status);
        QCOMPARE(response.body, body);
    }

    void redirectsOnlyWhereTheProgramMayFetch_data() { cvxtest::addRedirectCases(); }
    void redirectsOnlyWhereTheProgramMayFetch() {
        QFETCH(QString, host);
        QFETCH(bool, followed);
        cvxtest::LocalHttpServer server;
        server.setRoute(QStringLiteral("/moved"), 200, "<list/>");
        server.setRoute(QStringLiteral("/x"),
                        cvxtest::redirectRoute(301, host, server, QStringLiteral("/moved")));
        try {
            const HttpResponse response = SyncHttp::get(server.url(QStringLiteral("/x")));
            QVERIFY(followed);
            QCOMPARE(response.body, QByteArray("<list/>"));
        } catch (const NetworkException &) {
            QVERIFY(!followed);
            // An exception alone is not enough: the target must not have been asked for, so the
            // redirect has to be refused before a second request goes out.
            QVERIFY(!server.requestedPaths().contains(QStringLiteral("/moved")));
        }
    }

    // Past the cap the answer is cut off when that shows, not once the server is done sending.
    void aBodyPastTheCapIsCutOffEarly_data() {
        QTest::addColumn<bool>("announced");
        QTest::addColumn<int>("chunkBytes");
        QTest::newRow("announced") << true << 0;
        QTest::newRow("unannounced") << false << 0;
        QTest::newRow("announced, slowly") << true << 16 * 1024;
        QTest::newRow("unannounced, slowly") << false << 16 * 1024;
    }
    void aBodyPastTheCapIsCutOffEarly() {
        QFETCH(bool, announced);
        QFETCH(int, chunkBytes);
        constexpr qint64 cap = 64 * 1024;
        cvxtest::LocalHttpServer server;
        cvxtest::LocalHttpServer::Route route;
        // In the slow cases 4 MiB goes out as 256 chunks of 16 KiB, 20 ms apart, about 5.1 s in
        // all. The fifth chunk passes the cap after roughly 0.1 s, so the bound of 2 s below tells
        // an early cut from a full download.
        route.body = QByteArray(chunkBytes > 0 ? 4 * 1024 * 1024 : 8 * 1024 * 1024, 'x');
        route.omitContentLength = !announced;
        route.chunkBytes = chunkBytes;
        route.chunkDelayMs = 20; // all of it would take over five seconds
        server.setRoute(QStringLiteral("/big"), route);
        QElapsedTimer timer;
        timer.start();
        try {
            // The time-out of 10 s is longer than the slow sending takes, so it is not what ends
            // the call.
            SyncHttp::get(server.url(QStringLiteral("/big")), 10000, cap);
            QFAIL("an answer past the cap was accepted");
        } catch (const NetworkException &e) {
            QCOMPARE(e.message(), QStringLiteral("The answer is larger than the 64 KiB allowed."));
        }
        // Without chunks the whole body may arrive at once, and the time would show nothing.
        if (chunkBytes > 0) {
            QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        }
    }

    void aBodyUpToTheCapIsWhole_data() {
        QTest::addColumn<bool>("announced");
        QTest::newRow("announced") << true;
        QTest::newRow("unannounced") << false;
    }
    void aBodyUpToTheCapIsWhole() {
        QFETCH(bool, announced);
        cvxtest::LocalHttpServer server;
        cvxtest::LocalHttpServer::Route route;
        route.body = QByteArray(1000, 'y');
        route.omitContentLength = !announced;
        route.chunkBytes = 300;
        route.chunkDelayMs = 5;
        server.setRoute(QStringLiteral("/exact"), route);
        // The cap equals the 1000 bytes of the body, so the limit is inclusive: chunks of 300,
        // 300, 300 and 100 bytes reach it without going past.
        const HttpResponse response = SyncHttp::get(server.url(QStringLiteral("/exact")), 5000, 1000);
        QCOMPARE(response.status, 200);
        QCOMPARE(response.body, route.body);
    }

    // A body cut short is no answer, even after a 200 header.
    void aBodyCutShortRaises_data() {
        QTest::addColumn<bool>("dropped"); // else it stalls until the time-out
        QTest::newRow("dropped") << true;
        QTest::newRow("stalled") << false;
    }
    void aBodyCutShortRaises() {
        QFETCH(bool, dropped);
        cvxtest::LocalHttpServer server;
        cvxtest::LocalHttpServer::Route route;
        // Either way the server stops after 1000 of the 5000 bytes. The conditional below yields
        // the field itself, so the assignment sets one of the two and leaves the other at its
        // default.
        route.body = QByteArray(5000, 'z');
        (dropped ? route.dropAfterBytes : route.stallAfterBytes) = 1000;
        server.setRoute(QStringLiteral("/cut"), route);
        // In the stalled case the connection stays open, and it is the time-out of 300 ms that
        // ends the call.
        QVERIFY_THROWS_EXCEPTION(NetworkException, SyncHttp::get(server.url(QStringLiteral("/cut")), 300));
    }

    void silentServerTimesOut() {
        cvxtest::LocalHttpServer server;
        cvxtest::LocalHttpServer::Route silent;
        silent.silent = true;
        server.setRoute(QStringLiteral("/hang"), silent);
        QElapsedTimer timer;
        timer.start();
        QVERIFY_THROWS_EXCEPTION(NetworkException, SyncHttp::get(server.url(QStringLiteral("/hang")), 300));
        QVERIFY(timer.elapsed() < 5000);
    }

    // A time-out has its own number, whichever bound ended it; a refusal has another.
    void aTimeOutIsToldFromARefusal_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("timedOut");
        QTest::newRow("accepts, never answers") << "silent" << true;
        QTest::newRow("stops mid-body") << "stalled" << true;
        QTest::newRow("refuses") << "refused" << false;
    }
    void aTimeOutIsToldFromARefusal() {
        QFETCH(QString, server);
        QFETCH(bool, timedOut);
        auto local = std::make_unique<cvxtest::LocalHttpServer>();
        cvxtest::LocalHttpServer::Route route;
        route.body = QByteArray(5000, 'z');
        route.silent = server == QLatin1String("silent");
        route.stallAfterBytes = server == QLatin1String("stalled") ? 1000 : -1;
        local->setRoute(QStringLiteral("/r"), route);
        // Taken while the server is alive: reset() below destroys it, and the connection to its
        // port is then refused.
        const QUrl url = local->url(QStringLiteral("/r"));
        if (server == QLatin1String("refused")) {
            local.reset();
        }
        try {
            SyncHttp::get(url, 300);
            QFAIL("no error raised");
        } catch (const NetworkException &e) {
            // Compared in both directions: the two time-outs must carry this number and the
            // refusal must not.
            QCOMPARE(e.errorNumber() == SyncHttp::timedOutError, timedOut);
        }
    }

    void aLoopEndedFromOutsideIsNeverAnAnswer() {
        // The program quits while the request waits: every event loop ends, the request's too.
        cvxtest::LocalHttpServer server;
        cvxtest::LocalHttpServer::Route silent;
        silent.silent = true;
        server.setRoute(QStringLiteral("/hang"), silent);
        bool raised = false;
        int status = -1;
        // Runs once exec() below has started, so get waits in a loop nested in the outer one. The
        // quitter fires inside that nested loop, its exit() ends both loops, get raises, and
        // exec() returns.
        QTimer::singleShot(0, [&] {
            try {
                // This time-out is twice the quitter's bound of 5 s, so it does not end the wait
                // first.
                status = SyncHttp::get(server.url(QStringLiteral("/hang")), 10000).status;
            } catch (const NetworkException &e) {
                raised = !e.message().isEmpty();
            }
        });
        // Quits once the server holds the request, so the request is surely waiting; or, at the
        // bound, with another code.
        QElapsedTimer timer;
        QTimer quitter;
        quitter.setInterval(5);
        connect(&quitter, &QTimer::timeout, [&] {
            const bool held = server.requestedPaths().contains(QStringLiteral("/hang"));
            if (held || timer.elapsed() > 5000) {
                quitter.stop();
                QCoreApplication::exit(held ? 3 : 99);
            }
        });
        // The slots cannot run before exec(), so the timer is already started when the quitter
        // first reads it.
        quitter.start();
        timer.start();
        // exec() answers the code given to exit(): 3 if the server held the request, 99 if the
        // bound was reached first.
        QCOMPARE(QCoreApplication::exec(), 3);
        QVERIFY(timer.elapsed() < 5000);
        QCOMPARE(status, -1);
        QVERIFY(raised);
    }

    void refusedConnectionRaisesNetworkError() {
        quint16 port = 0;
        {
            // The server lives just long enough to supply a port number. Leaving the block closes
            // it, so the connection below is refused.
            cvxtest::LocalHttpServer closed;
            port = closed.port();
        }
        try {
            SyncHttp::get(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)), 2000);
            QFAIL("no error raised");
        } catch (const NetworkException &e) {
            QVERIFY(!e.message().isEmpty());
            QVERIFY(e.errorNumber() != 0);
        }
    }
};

CVX_TEST_MAIN_CORE(SyncHttpTest)
#include "tst_synchttp.moc"
