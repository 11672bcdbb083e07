#include "common/localhttpserver.h"
#include "common/testmain.h"

#include "core/serveraddress.h"
#include "databases/windowdatabases.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

// The shipped sample documentation, built by its own script and served from a local server,
// goes through the manager like a real release: listed, downloaded, unpacked and opened.
class SampleSiteTest : public QObject {
    Q_OBJECT
    cvxtest::LocalHttpServer mServer;
    QTemporaryDir mSite;

private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty()) {
            QSKIP("python3 is not installed");
        }
        const QString script = QStringLiteral(QT_TESTCASE_SOURCEDIR "/../tools/sample/build.py");
        QProcess build;
        build.start(QStringLiteral("python3"), {script, mSite.path(), mServer.base()});
        QVERIFY(build.waitForFinished(30000));
        QVERIFY2(build.exitCode() == 0, build.readAllStandardError().constData());
        QDirIterator files(mSite.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            mServer.setRoute(path.mid(mSite.path().size()), 200, file.readAll());
        }
        core::ServerAddress::setBaseForTesting(mServer.base());
    }

    void downloadsAndOpensASampleDatabase() {
        QTemporaryDir data;
        databases::windowDatabases window;
        window.setVersionsFolder(data.filePath(QStringLiteral("versions")));
        QStringList opened;
        window.setOpener([&](const QString &path) { opened << path; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        platform::RowList *list = window.versionList();
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(list->cellText(0, 1), QStringLiteral("Release 2024"));
        QVERIFY(list->rowExpandable(0));
        QCOMPARE(list->cellText(1, 0), QStringLiteral("Charts"));
        list->setSelectedRowIndex(0);
        window.launchSelected(true);
        QTRY_COMPARE(opened.size(), 1);
        QTRY_VERIFY(!window.isLocked());
        QCOMPARE(QFileInfo(opened.first()).fileName(), QStringLiteral("docs-2024-r3.sqlite"));

        // Every section that a table of contents names has its anchor on the page.
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sample"));
            db.setDatabaseName(opened.first());
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("SELECT name, content, tableofcontents FROM objects")));
            int pages = 0;
            int sections = 0;
            int codeBlocks = 0;
            int preTags = 0;
            // The highlighter warns about every element inside a code block: the code is text.
            static const QRegularExpression codeBlock(
                QStringLiteral("<pre( class=\"language-[a-z]+\")?>(.*?)</pre>"),
                QRegularExpression::DotMatchesEverythingOption);
            while (query.next()) {
                ++pages;
                preTags += int(query.value(1).toString().count(QLatin1String("<pre")));
                for (auto blocks = codeBlock.globalMatch(query.value(1).toString()); blocks.hasNext();) {
                    const QRegularExpressionMatch block = blocks.next();
                    QVERIFY2(!block.captured(2).contains(QLatin1Char('<')), qPrintable(block.captured(0)));
                    ++codeBlocks;
                }
                const QJsonObject toc = QJsonDocument::fromJson(query.value(2).toString().toUtf8()).object();
                for (const QString &title : toc.keys()) {
                    const QString id = title.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
                    const QString attribute = QStringLiteral("id=\"") + id.toHtmlEscaped() + QLatin1Char('"');
                    QVERIFY2(query.value(1).toString().contains(attribute), qPrintable(title));
                    ++sections;
                }
            }
            QVERIFY(pages >= 10);
            QVERIFY(sections >= 20);
            QCOMPARE(codeBlocks, preTags);
            QVERIFY(codeBlocks >= 10);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("sample"));
    }
};

CVX_TEST_MAIN(SampleSiteTest)
#include "tst_samplesite.moc"
