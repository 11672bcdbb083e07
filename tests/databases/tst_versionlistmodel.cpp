#include "common/testmain.h"

#include "databases/rowmenu.h"
#include "databases/versionlistmodel.h"
#include "databases/versionrows.h"
#include "platform/rowmodel.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

const QDateTime now(QDate(2025, 11, 10), QTime(12, 0), Qt::LocalTime);

enum class Change { SetProgress, ClearProgress, ClearAllProgress, MarkDownloaded, Expand };

databases::VersionRecordPtr makeRecord(const QString &file, const QDate &date) {
    auto record = std::make_shared<databases::VersionRecord>();
    record->filename = file;
    record->date = date.startOfDay(Qt::LocalTime);
    record->location = databases::VersionRows::downloadRequired();
    return record;
}

} // namespace

Q_DECLARE_METATYPE(Change)

// The model over a bare row model: a product "2024" with versions 3, 2 and 1 (3 first, so the
// representative), and a product "Charts" with one version.
class VersionListModelTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> mDir;
    std::unique_ptr<platform::RowModel> mRows;
    std::unique_ptr<databases::VersionListModel> mModel;
    std::vector<databases::Product> mProducts;

    databases::VersionRecordPtr release(int number) const {
        return mProducts[0].versions->entries()[size_t(3 - number)].second;
    }
    databases::VersionRecordPtr charts() const { return mProducts[1].versions->representative(); }
    void place(const QString &file, const QDateTime &modified) {
        QFile out(QDir(mDir->path()).filePath(file));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("x");
        out.flush();
        QVERIFY(out.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    // Both products listed, the first one expanded: rows 0 "2024", 1-3 its versions, 4 "Charts".
    void listExpanded() {
        mModel->addProducts(mProducts);
        mRows->setRowExpanded(0, true);
        QCOMPARE(mRows->rowCount(), 5);
    }

private slots:
    void init() {
        mDir = std::make_unique<QTemporaryDir>();
        mRows = std::make_unique<platform::RowModel>();
        mModel = std::make_unique<databases::VersionListModel>(
            *mRows, databases::VersionsFolder(mDir->path(), [] { return now; }));
        connect(mRows.get(), &platform::RowModel::rowExpanded, this,
                [this](int row) { mModel->addVersionRows(row); });
        auto releases = std::make_shared<databases::ProductVersions>();
        releases->insert(3, makeRecord(QStringLiteral("r3.sqlite"), QDate(2025, 11, 9)));
        releases->insert(2, makeRecord(QStringLiteral("r2.sqlite"), QDate(2025, 6, 1)));
        releases->insert(1, makeRecord(QStringLiteral("r1.sqlite"), QDate(2025, 1, 1)));
        auto single = std::make_shared<databases::ProductVersions>();
        single->insert(1, makeRecord(QStringLiteral("charts.sqlite"), QDate(2025, 11, 9)));
        mProducts = {{QStringLiteral("2024"), releases}, {QStringLiteral("Charts"), single}};
    }

    void productRowsAndTheirRecords() {
        mModel->addProducts(mProducts);
        QCOMPARE(mRows->rowCount(), 2);
        QVERIFY(mRows->rowExpandable(0));
        QVERIFY(!mRows->rowExpandable(1));
        QCOMPARE(mRows->cellText(0, 1), QStringLiteral("Release 2024"));
        QCOMPARE(mRows->cellText(1, 2), databases::VersionRows::downloadRequired());
        QCOMPARE(mModel->productOfRow(0), mProducts[0].versions);
        QCOMPARE(mModel->recordOfRow(0), release(3)); // the representative version
        QCOMPARE(mModel->recordOfRow(1), charts());
        QVERIFY(!mModel->isVersionRow(0));
        QVERIFY(!mModel->recordOfRow(2));
        QVERIFY(!mModel->productOfRow(-1));
    }

    void versionRowsGoBelowTheirProduct() {
        listExpanded();
        const QList<databases::VersionRecordPtr> records{release(3), release(2), release(1)};
        for (int i = 0; i < 3; ++i) {
            QVERIFY(mModel->isVersionRow(1 + i));
            QVERIFY(!mModel->productOfRow(1 + i));
            QCOMPARE(mModel->recordOfRow(1 + i), records[i]);
            QCOMPARE(mModel->isLastVersionRow(1 + i), i == 2);
        }
        QCOMPARE(mRows->cellText(1, 0), QStringLiteral("Release 3"));
        QCOMPARE(mModel->recordOfRow(4), charts());
        QVERIFY(!mModel->isVersionRow(4));
        QVERIFY(!mModel->isLastVersionRow(5));
        QCOMPARE(mModel->addVersionRows(2), 2); // a version row has none
        QCOMPARE(mRows->rowCount(), 5);
        mModel->clear();
        QCOMPARE(mRows->rowCount(), 0);
    }

    // Read from the folder at every question, so a file that comes or goes shows at once.
    void presenceAndMenuState_data() {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("versionRow");
        QTest::addColumn<int>("versionCount");
        QTest::newRow("product, none here") << QStringList{} << 0 << QStringList{} << false << 3;
        QTest::newRow("product, one here")
            << QStringList{"r2.sqlite"} << 0 << QStringList{"r2.sqlite"} << false << 3;
        QTest::newRow("product, all here")
            << QStringList{"r1.sqlite", "r2.sqlite", "r3.sqlite"} << 0
            << QStringList{"r3.sqlite", "r2.sqlite", "r1.sqlite"} << false << 3;
        QTest::newRow("version here")
            << QStringList{"r2.sqlite"} << 2 << QStringList{"r2.sqlite"} << true << 1;
        QTest::newRow("version missing") << QStringList{"r3.sqlite"} << 2 << QStringList{} << true << 1;
        QTest::newRow("single product here")
            << QStringList{"charts.sqlite"} << 4 << QStringList{"charts.sqlite"} << false << 1;
    }
    void presenceAndMenuState() {
        QFETCH(QStringList, present);
        QFETCH(int, row);
        QFETCH(QStringList, files);
        QFETCH(bool, versionRow);
        QFETCH(int, versionCount);
        listExpanded();
        for (const QString &file : present) {
            place(file, now);
        }
        QCOMPARE(mModel->presentFiles(row), files);
        for (const bool online : {true, false}) {
            const std::optional<databases::RowMenu::RowState> state = mModel->menuState(row, online);
            QVERIFY(state);
            QCOMPARE(state->versionRow, versionRow);
            QCOMPARE(state->versionCount, versionCount);
            QCOMPARE(state->presentCount, int(files.size()));
            QCOMPARE(state->online, online);
        }
        QVERIFY(!mModel->menuState(5, true));
    }

    // The context menu that a row's state gives.
    void menus_data() {
        QTest::addColumn<bool>("versionRow");
        QTest::addColumn<int>("versions");
        QTest::addColumn<int>("present");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("expected"); // items, "+" enabled, "-" disabled
        QTest::newRow("version present") << true << 1 << 1 << false << "View+ | Delete+";
        QTest::newRow("version missing online") << true << 1 << 0 << true << "Download+ | Delete-";
        QTest::newRow("version missing offline") << true << 1 << 0 << false << "Download- | Delete-";
        QTest::newRow("product, one, present") << false << 1 << 1 << true << "View+ Download- | Delete+";
        QTest::newRow("product, one, missing") << false << 1 << 0 << true << "View+ Download+ | Delete-";
        QTest::newRow("product, three, one present")
            << false << 3 << 1 << true << "View Latest+ Download All+ | Delete All+";
        QTest::newRow("product, three, one present, offline")
            << false << 3 << 1 << false << "View Latest+ Download All- | Delete All+";
        QTest::newRow("product, three, all present")
            << false << 3 << 3 << true << "View Latest+ Download- | Delete All+";
        QTest::newRow("product, three, none, offline")
            << false << 3 << 0 << false << "View Latest+ Download All- | Delete-";
    }
    void menus() {
        QFETCH(bool, versionRow);
        QFETCH(int, versions);
        QFETCH(int, present);
        QFETCH(bool, online);
        QFETCH(QString, expected);
        QStringList shown;
        for (const databases::RowMenu::Item &item :
             databases::RowMenu::items({versionRow, versions, present, online})) {
            shown << (item.text == QLatin1String("-")
                          ? QStringLiteral("|")
                          : item.text + (item.enabled ? QStringLiteral("+") : QStringLiteral("-")));
        }
        QCOMPARE(shown.join(QLatin1Char(' ')), expected);
    }

    // A product row is outdated by its representative version, a version row by its own file.
    void outdatedRows_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QDateTime>("modified");
        QTest::addColumn<QList<int>>("outdatedRows");
        const QDateTime beforeRelease = QDate(2025, 11, 8).startOfDay(Qt::LocalTime);
        QTest::newRow("nothing here") << QString() << QDateTime() << QList<int>{};
        QTest::newRow("release 3 before its day") << "r3.sqlite" << beforeRelease << QList<int>{0, 1};
        QTest::newRow("release 3 on its day") << "r3.sqlite" << now << QList<int>{};
        QTest::newRow("release 2 before release 3's day") << "r2.sqlite" << beforeRelease << QList<int>{};
        QTest::newRow("release 1 long ago")
            << "r1.sqlite" << QDate(2024, 12, 1).startOfDay() << QList<int>{3};
        QTest::newRow("charts before its day") << "charts.sqlite" << beforeRelease << QList<int>{4};
    }
    void outdatedRows() {
        QFETCH(QString, file);
        QFETCH(QDateTime, modified);
        QFETCH(QList<int>, outdatedRows);
        listExpanded();
        if (!file.isEmpty()) {
            place(file, modified);
        }
        QList<int> outdated;
        for (int row = 0; row <= mRows->lastRowIndex(); ++row) {
            if (mModel->isOutdated(row)) {
                outdated << row;
            }
        }
        QCOMPARE(outdated, outdatedRows);
        QVERIFY(!mModel->isOutdated(5));
    }

    // A download shows on the row its record was queued from; the rows of a product queued whole
    // share that row, one record after another.
    void progressShowsOnTheQueuedRow() {
        listExpanded();
        for (int number : {3, 2, 1}) {
            release(number)->rowIndex = 0;
        }
        QVERIFY(!mModel->isDownloading(0));
        QVERIFY(mModel->setProgress(release(3), 12.5));
        QCOMPARE(mModel->progressAt(0), std::optional<double>(12.5));
        QVERIFY(mModel->setProgress(release(3), 80));
        QCOMPARE(mModel->progressAt(0), std::optional<double>(80));
        for (int row = 1; row <= mRows->lastRowIndex(); ++row) {
            QVERIFY2(!mModel->isDownloading(row), qPrintable(QString::number(row)));
        }
        QVERIFY(mModel->clearProgress(release(3)));
        QVERIFY(!mModel->isDownloading(0));
        QVERIFY(mModel->setProgress(release(2), 5));
        QCOMPARE(mModel->progressAt(0), std::optional<double>(5));

        charts()->rowIndex = 4;
        QVERIFY(mModel->setProgress(charts(), 40));
        QCOMPARE(mModel->progressAt(4), std::optional<double>(40));
        mModel->clearAllProgress();
        QVERIFY(!mModel->isDownloading(0));
        QVERIFY(!mModel->isDownloading(4));

        QVERIFY(mModel->setProgress(charts(), 40));
        mModel->clear(); // a reload starts without bars
        mModel->addProducts(mProducts);
        QVERIFY(!mModel->isDownloading(1));
    }

    void progressForARowThatIsNotThere() {
        mModel->addProducts(mProducts);
        const databases::VersionRecordPtr record = charts();
        for (int row : {-1, 2, 7}) {
            record->rowIndex = row;
            QVERIFY(!mModel->setProgress(record, 50));
            QVERIFY(!mModel->clearProgress(record));
            QVERIFY(!mModel->isDownloading(row));
        }
        record->rowIndex = 1;
        QVERIFY(!mModel->isDownloading(1));
    }

    void anArrivedFileSaysSoOnItsRow() {
        mModel->addProducts(mProducts);
        QVERIFY(!mModel->isAvailableOffline(1));
        charts()->rowIndex = 1;
        mModel->markDownloaded(charts());
        QCOMPARE(mRows->cellText(1, 2), databases::VersionRows::availableOffline());
        QVERIFY(mModel->isAvailableOffline(1));
        QVERIFY(!mModel->isAvailableOffline(0));
        charts()->rowIndex = 9;
        mModel->markDownloaded(charts()); // gone from the list: nothing to mark
        QCOMPARE(mRows->rowCount(), 2);
    }

    // Every change a view must show reaches it by a signal: a bar's by this model's own, a row's
    // texts by the row model's. Charts (row 1 when collapsed) is the record changed.
    void changesReachTheView_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<int>("rowIndex");
        QTest::addColumn<QList<int>>("progressRows");
        QTest::addColumn<int>("cleared");
        QTest::addColumn<QList<int>>("changedRows");
        QTest::newRow("a bar moves") << Change::SetProgress << 1 << QList<int>{1} << 0 << QList<int>{};
        QTest::newRow("a bar for a row not there")
            << Change::SetProgress << 7 << QList<int>{} << 0 << QList<int>{};
        QTest::newRow("a bar goes") << Change::ClearProgress << 1 << QList<int>{} << 1 << QList<int>{};
        QTest::newRow("a bar goes from a row not there")
            << Change::ClearProgress << -1 << QList<int>{} << 0 << QList<int>{};
        QTest::newRow("every bar goes") << Change::ClearAllProgress << 1 << QList<int>{} << 1 << QList<int>{};
        QTest::newRow("a file arrives") << Change::MarkDownloaded << 1 << QList<int>{} << 0 << QList<int>{1};
        QTest::newRow("a file arrives for a row not there")
            << Change::MarkDownloaded << 7 << QList<int>{} << 0 << QList<int>{};
        QTest::newRow("a product expands: its chevron turns")
            << Change::Expand << 1 << QList<int>{} << 0 << QList<int>{0};
    }
    void changesReachTheView() {
        QFETCH(Change, change);
        QFETCH(int, rowIndex);
        QFETCH(QList<int>, progressRows);
        QFETCH(int, cleared);
        QFETCH(QList<int>, changedRows);
        mModel->addProducts(mProducts);
        charts()->rowIndex = rowIndex;
        QSignalSpy progressSpy(mModel.get(), &databases::VersionListModel::progressChanged);
        QSignalSpy clearedSpy(mModel.get(), &databases::VersionListModel::progressCleared);
        QSignalSpy changedSpy(mRows.get(), &platform::RowModel::rowChanged);
        switch (change) {
        case Change::SetProgress:
            mModel->setProgress(charts(), 25);
            break;
        case Change::ClearProgress:
            mModel->clearProgress(charts());
            break;
        case Change::ClearAllProgress:
            mModel->clearAllProgress();
            break;
        case Change::MarkDownloaded:
            mModel->markDownloaded(charts());
            break;
        case Change::Expand:
            mRows->setRowExpanded(0, true); // the rows come through the row model's insertions
            QCOMPARE(mRows->rowCount(), 5);
            break;
        }
        QList<int> progressed;
        for (const QList<QVariant> &arguments : progressSpy) {
            progressed << arguments.at(0).toInt();
        }
        QCOMPARE(progressed, progressRows);
        QCOMPARE(clearedSpy.count(), cleared);
        QList<int> changed;
        for (const QList<QVariant> &arguments : changedSpy) {
            changed << arguments.at(0).toInt();
        }
        QCOMPARE(changed, changedRows);
    }
};

CVX_TEST_MAIN_CORE(VersionListModelTest)
#include "tst_versionlistmodel.moc"
