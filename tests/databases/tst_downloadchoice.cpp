#include "common/testmain.h"

#include "databases/downloadchoice.h"

using databases::DownloadChoice::Queued;
using databases::DownloadChoice::SelectedRow;

namespace {

databases::VersionRecordPtr makeRecord(const QString &file) {
    auto record = std::make_shared<databases::VersionRecord>();
    record->filename = file;
    return record;
}

} // namespace

// The rows of an expanded list: 0 the product "2024" (versions 3, 2 and 1, 3 its representative),
// 1-3 those versions, 4 the product "Charts" with one version, 5 a row that stands for no record.
class DownloadChoiceTest : public QObject {
    Q_OBJECT
    std::vector<databases::VersionRecordPtr> mReleases; // releases 3, 2 and 1
    databases::VersionRecordPtr mCharts;
    databases::ProductVersionsPtr mProduct;
    databases::ProductVersionsPtr mSingle;

    databases::VersionRecordPtr byFile(const QString &file) const {
        for (const databases::VersionRecordPtr &record : mReleases) {
            if (record->filename == file) {
                return record;
            }
        }
        return file == mCharts->filename ? mCharts : nullptr;
    }
    SelectedRow rowAt(int row) const {
        switch (row) {
        case 0:
            return {row, mProduct, mProduct->representative()};
        case 1:
        case 2:
        case 3:
            return {row, nullptr, mReleases[size_t(row - 1)]};
        case 4:
            return {row, mSingle, mCharts};
        default:
            return {row, nullptr, nullptr};
        }
    }

private slots:
    void init() {
        mReleases = {makeRecord(QStringLiteral("r3.sqlite")), makeRecord(QStringLiteral("r2.sqlite")),
                     makeRecord(QStringLiteral("r1.sqlite"))};
        mCharts = makeRecord(QStringLiteral("charts.sqlite"));
        mProduct = std::make_shared<databases::ProductVersions>();
        for (int i = 0; i < 3; ++i) {
            mProduct->insert(3 - i, mReleases[size_t(i)]);
        }
        mSingle = std::make_shared<databases::ProductVersions>();
        mSingle->insert(1, mCharts);
    }

    // Each answer is "file@row", in the order the records are to be queued.
    void recordsToQueue_data() {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QStringList>("inQueue");
        QTest::addColumn<QStringList>("queued");
        QTest::newRow("no row") << QList<int>{} << false << QStringList{} << QStringList{};
        QTest::newRow("a version row")
            << QList<int>{2} << false << QStringList{} << QStringList{"r2.sqlite@2"};
        QTest::newRow("a product row: its representative")
            << QList<int>{0} << false << QStringList{} << QStringList{"r3.sqlite@0"};
        QTest::newRow("a product row, all: every version on its row")
            << QList<int>{0} << true << QStringList{}
            << QStringList{"r3.sqlite@0", "r2.sqlite@0", "r1.sqlite@0"};
        QTest::newRow("all on a version row: that version")
            << QList<int>{2} << true << QStringList{} << QStringList{"r2.sqlite@2"};
        QTest::newRow("all on a product of one version")
            << QList<int>{4} << true << QStringList{} << QStringList{"charts.sqlite@4"};
        QTest::newRow("several rows, from the top")
            << QList<int>{1, 3, 4} << false << QStringList{}
            << QStringList{"r3.sqlite@1", "r1.sqlite@3", "charts.sqlite@4"};
        QTest::newRow("a product and its representative's row: the first row keeps it")
            << QList<int>{0, 1} << false << QStringList{} << QStringList{"r3.sqlite@0"};
        QTest::newRow("all on a product and its version rows")
            << QList<int>{0, 1, 3} << true << QStringList{}
            << QStringList{"r3.sqlite@0", "r2.sqlite@0", "r1.sqlite@0"};
        QTest::newRow("a version already in the queue is left out")
            << QList<int>{0} << true << QStringList{"r2.sqlite"} << QStringList{"r3.sqlite@0", "r1.sqlite@0"};
        QTest::newRow("everything already in the queue")
            << QList<int>{1, 4} << false << QStringList{"r3.sqlite", "charts.sqlite"} << QStringList{};
        QTest::newRow("a row that stands for no record")
            << QList<int>{5, 4} << false << QStringList{} << QStringList{"charts.sqlite@4"};
    }
    void recordsToQueue() {
        QFETCH(QList<int>, selected);
        QFETCH(bool, all);
        QFETCH(QStringList, inQueue);
        QFETCH(QStringList, queued);
        std::vector<SelectedRow> rows;
        for (int row : selected) {
            rows.push_back(rowAt(row));
        }
        const auto isQueued = [this, &inQueue](const databases::VersionRecordPtr &record) {
            return inQueue.contains(record->filename) && byFile(record->filename) == record;
        };
        QStringList answer;
        for (const Queued &chosen : databases::DownloadChoice::recordsToQueue(rows, all, isQueued)) {
            QVERIFY(chosen.record);
            answer << chosen.record->filename + QLatin1Char('@') + QString::number(chosen.row);
        }
        QCOMPARE(answer, queued);
        for (const databases::VersionRecordPtr &record :
             {mReleases[0], mReleases[1], mReleases[2], mCharts}) {
            QCOMPARE(record->rowIndex, -1); // deciding marks no record
        }
    }
};

CVX_TEST_MAIN_CORE(DownloadChoiceTest)
#include "tst_downloadchoice.moc"
