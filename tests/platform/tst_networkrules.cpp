#include "common/testmain.h"

#include "platform/networkrules.h"

class NetworkRulesTest : public QObject {
    Q_OBJECT
private slots:
    void fetchableAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://updates.example.com/a.exe" << true;
        QTest::newRow("https in capitals") << "HTTPS://updates.example.com/a.zip" << true;
        QTest::newRow("http loopback") << "http://127.0.0.1:9/a.exe" << true;
        QTest::newRow("http other loopback") << "http://127.5.0.1/a.zip" << true;
        QTest::newRow("http IPv6 loopback") << "http://[::1]:8080/a.zip" << true;
        QTest::newRow("http localhost") << "http://localhost/a.exe" << true;
        QTest::newRow("http LOCALHOST") << "http://LOCALHOST/a.exe" << true;
        QTest::newRow("http elsewhere") << "http://updates.example.com/a.exe" << false;
        QTest::newRow("http private address") << "http://10.0.0.1/a.zip" << false;
        QTest::newRow("http name like localhost") << "http://localhost.example.org/a.zip" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("data") << "data:text/plain,x" << false;
        QTest::newRow("ftp to loopback") << "ftp://127.0.0.1/a.zip" << false;
        QTest::newRow("no host") << "https://" << false;
        QTest::newRow("empty") << "" << false;
    }
    void fetchableAddresses() {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QCOMPARE(platform::isFetchableAddress(QUrl(address, QUrl::StrictMode)), allowed);
    }
};

CVX_TEST_MAIN_CORE(NetworkRulesTest)
#include "tst_networkrules.moc"
