#include "common/localhttpserver.h"
#include "common/modal.h"
#include "common/testmain.h"
#include "common/ziparchives.h"

#include "app/services.h"
#include "controls/morvantabadge.h"
#include "core/app.h"
#include "core/serveraddress.h"
#include "databases/windowdatabases.h"

#include <QDir>
#include <QFileInfo>

// The whole program from its start-up against a local server and a fresh data folder: the
// manager lists the server's databases, downloads a missing one on Continue, opens it and
// shows the reloaded listing.
class EndToEndTest : public QObject {
    Q_OBJECT
    cvxtest::LocalHttpServer mServer;

public:
    static QStringList opened;

private slots:
    void initTestCase() {
        QDir(windowDatabases::defaultVersionsFolder()).removeRecursively();
        ServerAddress::setBaseForTesting(mServer.base());
        mServer.setRoute(QStringLiteral("/updater/docsviewer/applications.xml"), 200,
                         "<Applications><Application AppName=\"Cendrivox Documentation Viewer\">"
                         "<CurrentBuildVersion>32</CurrentBuildVersion></Application></Applications>");
        mServer.setRoute(QStringLiteral("/updater/docsviewer/databases/releases.json"), 200,
                         "[{\"name\": \"Charts\", \"versions\": [{\"number\": 1, \"date\": \"2025-11-09\", "
                         "\"filename\": \"charts-1.sqlite\", \"url\": \"" +
                             mServer.url(QStringLiteral("/dl/charts-1.zip")).toEncoded() + "\"}]}]");
        cvxtest::LocalHttpServer::Route archive;
        archive.body =
            cvxtest::makeZip({{QStringLiteral("charts-1.sqlite"), cvxtest::fakeDatabase(300000), true}});
        archive.chunkBytes = 60000;
        archive.chunkDelayMs = 20;
        mServer.setRoute(QStringLiteral("/dl/charts-1.zip"), archive);
    }

    void downloadsAndOpensAMissingDatabase() {
        cvxtest::MessageBoxCatcher boxes;
        App::instance()->Event_Opening();
        auto *manager = qobject_cast<windowDatabases *>(App::instance()->databaseWindow());
        QVERIFY(manager);
        QVERIFY(QTest::qWaitForWindowExposed(manager));
        platform::RowList *list = manager->versionList();
        QCOMPARE(list->cellText(0, 2), QStringLiteral("Download Required"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(0).center());
        bool sawProgress = false;
        QTimer probe;
        connect(&probe, &QTimer::timeout, this, [&] {
            sawProgress = sawProgress || list->cellTag(0, 2).metaType() == QMetaType::fromType<double>();
        });
        probe.start(5);
        QTest::mouseClick(manager->continueButton(), Qt::LeftButton);
        const QString expected =
            QDir(windowDatabases::defaultVersionsFolder()).filePath(QStringLiteral("charts-1.sqlite"));
        QTRY_COMPARE(opened, QStringList{expected});
        QTRY_VERIFY(!manager->isLocked());
        QVERIFY(sawProgress);
        QVERIFY(QFileInfo::exists(expected));
        QCOMPARE(
            mServer.requestedPaths().count(QStringLiteral("/updater/docsviewer/databases/releases.json")), 2);
        QCOMPARE(list->cellText(0, 2), QStringLiteral("Available Offline"));
        QVERIFY(boxes.texts.isEmpty());
    }
};

QStringList EndToEndTest::opened;

int main(int argc, char **argv) {
    cvxtest::prepareEnvironment();
    App::Services services = programServices();
    services.createDatabaseWindow = [] {
        auto *window = new windowDatabases;
        window->setOpener([](const QString &path) { EndToEndTest::opened << path; });
        return window;
    };
    App app(argc, argv, services);
    EndToEndTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_endtoend.moc"
