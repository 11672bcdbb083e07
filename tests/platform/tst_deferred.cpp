#include "common/testmain.h"

#include "platform/deferred.h"

using namespace platform;

class DeferredTest : public QObject {
    Q_OBJECT
private slots:
    void runsOnceAfterItsDelay() {
        DeferredCall call;
        int runs = 0;
        call.schedule(5, [&] { ++runs; });
        QVERIFY(call.isPending());
        QCOMPARE(runs, 0);
        QTRY_COMPARE(runs, 1);
        QVERIFY(!call.isPending());
        QTest::qWait(20); // well past the delay: a second run would have come
        QCOMPARE(runs, 1);
    }

    void cancelledCallNeverRuns() {
        DeferredCall call;
        bool ran = false;
        call.schedule(1, [&] { ran = true; });
        call.cancel();
        QTest::qWait(20); // well past the delay
        QVERIFY(!ran);
    }

    void schedulingAgainReplacesThePendingCall() {
        DeferredCall call;
        QStringList seen;
        call.schedule<QString>(
            1, [&](QString v) { seen << v; }, QStringLiteral("first"));
        call.schedule<QString>(
            1, [&](QString v) { seen << v; }, QStringLiteral("second"));
        QTRY_COMPARE(seen, QStringList{QStringLiteral("second")});
    }

    void callLaterSkipsAContextThatIsGone() {
        bool ran = false;
        auto *context = new QObject;
        callLater(1, context, [&] { ran = true; });
        delete context;
        QTest::qWait(20); // well past the delay
        QVERIFY(!ran);
    }
};

CVX_TEST_MAIN_CORE(DeferredTest)
#include "tst_deferred.moc"
