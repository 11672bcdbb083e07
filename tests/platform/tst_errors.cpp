#include "common/testmain.h"

#include "platform/deferred.h"
#include "platform/errors.h"
#include "platform/unhandled.h"

#include <QThread>

using namespace platform;

namespace {
[[noreturn]] void throwFromNamedFunction() {
    throw IOException(QStringLiteral("disk gone"), 5);
}
} // namespace

class ErrorsTest : public QObject {
    Q_OBJECT
    QList<RuntimeException> mReports;

private slots:
    void init() {
        mReports.clear();
        setUnhandledErrorHandler([this](const RuntimeException &e) { mReports << e; });
    }
    void cleanup() { setUnhandledErrorHandler(nullptr); }

    void carriesMessageNumberKindAndStack() {
        try {
            throwFromNamedFunction();
        } catch (const RuntimeException &e) {
            QCOMPARE(e.message(), QStringLiteral("disk gone"));
            QCOMPARE(e.errorNumber(), 5);
            QCOMPARE(e.kind(), QStringLiteral("IOException"));
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("disk gone"));
            QVERIFY(!e.stack().isEmpty());
        }
    }

    void everyKindIsARuntimeException_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("kind");
        const QStringList kinds = {
            "InvalidArgumentException", "KeyNotFoundException", "OutOfBoundsException", "IOException",
            "DatabaseException",        "NetworkException",     "XmlException",         "NilObjectException"};
        for (int i = 0; i < kinds.size(); ++i) {
            QTest::newRow(qPrintable(kinds[i])) << i << kinds[i];
        }
    }
    void everyKindIsARuntimeException() {
        QFETCH(int, which);
        QFETCH(QString, kind);
        const QString m = QStringLiteral("m");
        try {
            switch (which) {
            case 0:
                throw InvalidArgumentException(m);
            case 1:
                throw KeyNotFoundException(m);
            case 2:
                throw OutOfBoundsException(m);
            case 3:
                throw IOException(m);
            case 4:
                throw DatabaseException(m);
            case 5:
                throw NetworkException(m);
            case 6:
                throw XmlException(m);
            default:
                throw NilObjectException(m);
            }
        } catch (const RuntimeException &e) {
            QCOMPARE(e.kind(), kind);
        }
    }

    void foreignExceptionsAreReportedWithTheirText() {
        guarded([] { throw std::runtime_error("plain std error"); });
        QCOMPARE(mReports.size(), 1);
        QCOMPARE(mReports[0].message(), QStringLiteral("plain std error"));
        QVERIFY(!mReports[0].stack().isEmpty());
    }

    void workerThreadErrorIsReportedOnTheUiThread() {
        QThread *uiThread = QThread::currentThread();
        QThread *reportThread = nullptr;
        setUnhandledErrorHandler([&](const RuntimeException &e) {
            reportThread = QThread::currentThread();
            mReports << e;
        });
        std::unique_ptr<QThread> worker(
            QThread::create([] { guarded([] { throw NetworkException(QStringLiteral("w")); }); }));
        worker->start();
        worker->wait();
        QTRY_COMPARE(mReports.size(), 1);
        QCOMPARE(reportThread, uiThread);
    }

    void deferredCallErrorsAreReported() {
        DeferredCall call;
        call.schedule(1, [] { throw OutOfBoundsException(); });
        QTRY_COMPARE(mReports.size(), 1);
        QCOMPARE(mReports[0].kind(), QStringLiteral("OutOfBoundsException"));
    }
};

CVX_TEST_MAIN_CORE(ErrorsTest)
#include "tst_errors.moc"
