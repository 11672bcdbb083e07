#include "common/localhttpserver.h"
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

    void aLoopEndedFromOutsideIsNeverAnAnswer() {
        // The program quits while the request waits: every event loop ends, the request's too.
        cvxtest::LocalHttpServer server;
        cvxtest::LocalHttpServer::Route silent;
        silent.silent = true;
        server.setRoute(QStringLiteral("/hang"), silent);
        bool raised = false;
        int status = -1;
        QTimer::singleShot(0, [&] {
            try {
                status = SyncHttp::get(server.url(QStringLiteral("/hang")), 10000).status;
            } catch (const NetworkException &e) {
                raised = !e.message().isEmpty();
            }
        });
        QTimer::singleShot(200, [] { QCoreApplication::exit(3); });
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(QCoreApplication::exec(), 3);
        QVERIFY(timer.elapsed() < 5000);
        QCOMPARE(status, -1);
        QVERIFY(raised);
    }

    void refusedConnectionRaisesNetworkError() {
        quint16 port = 0;
        {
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

CVX_TEST_MAIN(SyncHttpTest)
#include "tst_synchttp.moc"
