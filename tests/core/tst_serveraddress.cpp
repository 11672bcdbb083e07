/*
 * Checks how core::ServerAddress chooses between an address set for testing, the CVX_UPDATE_SERVER
 * variable and the compiled address. The compiled address is read once, with the variable unset,
 * and is then the expected result wherever the variable is refused or empty. The variable and the
 * testing address both outlive a single test, so cleanup resets them after every test function and
 * data row.
 */
#include "common/testmain.h"

#include "core/serveraddress.h"

#include <QRegularExpression>

class ServerAddressTest : public QObject {
    Q_OBJECT
    QString compiled; // the address built in

private slots:
    void initTestCase() {
        // A value inherited from the calling shell would otherwise be stored as the compiled
        // address.
        qunsetenv("CVX_UPDATE_SERVER");
        compiled = core::ServerAddress::base();
        QVERIFY(compiled.startsWith(QLatin1String("https://")));
    }

    void cleanup() {
        qunsetenv("CVX_UPDATE_SERVER");
        // An empty string ends the testing override, so the next test starts from the environment
        // again.
        core::ServerAddress::setBaseForTesting({});
    }

    void environmentOverride_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected"); // empty: refused, the compiled address
        // The trailing slash is dropped, so updatePath can append "/updater/docsviewer" without
        // doubling it.
        QTest::newRow("https") << "https://updates.example.org/"
                               << "https://updates.example.org";
        QTest::newRow("https with port and path") << "https://updates.example.org:8443/mirror"
                                                  << "https://updates.example.org:8443/mirror";
        QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:8080"
                                           << "http://127.0.0.1:8080";
        QTest::newRow("http to 127.1.2.3") << "http://127.1.2.3:9"
                                           << "http://127.1.2.3:9";
        QTest::newRow("http to ::1") << "http://[::1]:8080"
                                     << "http://[::1]:8080";
        // Scheme and host are matched regardless of case, but the address comes back spelled as it
        // was given.
        QTest::newRow("http to localhost") << "HTTP://LocalHost:8080"
                                           << "HTTP://LocalHost:8080";
        QTest::newRow("http to another host") << "http://updates.example.org"
                                              << "";
        QTest::newRow("http to a private address") << "http://192.168.1.5"
                                                   << "";
        // A prefix match on the host would let this remote name through over plain http.
        QTest::newRow("http to a name that starts like localhost") << "http://localhost.example.org"
                                                                   << "";
        // A loopback host does not help a scheme other than http or https.
        QTest::newRow("ftp") << "ftp://127.0.0.1"
                             << "";
        QTest::newRow("file") << "file:///tmp/list"
                              << "";
        QTest::newRow("no scheme") << "127.0.0.1:8080"
                                   << "";
        QTest::newRow("not an address") << "https://"
                                        << "";
    }
    void environmentOverride() {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        qputenv("CVX_UPDATE_SERVER", value.toUtf8());
        if (expected.isEmpty()) {
            // Registered before base() runs. QtTest fails the row if the warning never comes, so a
            // silent refusal is caught too.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                                   "CVX_UPDATE_SERVER .* is refused: only https, or "
                                                   "http to a loopback host, is accepted")));
            expected = compiled;
        }
        QCOMPARE(core::ServerAddress::base(), expected);
        QCOMPARE(core::ServerAddress::updatePath(), expected + QStringLiteral("/updater/docsviewer"));
    }

    void emptyEnvironmentGivesTheCompiledAddress() {
        qputenv("CVX_UPDATE_SERVER", "");
        QCOMPARE(core::ServerAddress::base(), compiled);
        qunsetenv("CVX_UPDATE_SERVER");
        QCOMPARE(core::ServerAddress::base(), compiled);
    }

    void testAddressWinsOverTheEnvironment() {
        qputenv("CVX_UPDATE_SERVER", "https://updates.example.org");
        // The variable stays set throughout, so clearing the testing address must bring it back,
        // not the compiled address.
        core::ServerAddress::setBaseForTesting(QStringLiteral("http://127.0.0.1:1234/"));
        QCOMPARE(core::ServerAddress::base(), QStringLiteral("http://127.0.0.1:1234"));
        core::ServerAddress::setBaseForTesting({});
        QCOMPARE(core::ServerAddress::base(), QStringLiteral("https://updates.example.org"));
    }
};

CVX_TEST_MAIN_CORE(ServerAddressTest)
#include "tst_serveraddress.moc"
