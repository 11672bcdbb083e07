/*
 * Checks the rules that pick what happens when a user opens a database version: open the local
 * copy, ask, queue a download, report being offline or stop. A row's inputs go through prepare(),
 * which lays down a file of a chosen age and hands back the matching record, and then, with a
 * freshly built folder object, into a static function of OpenDecision. The decision comes back as
 * a word or a truth value and is compared with the row. Folder listings taken before and after
 * show that deciding changed no file, and a counter on the fixed clock shows whether the age of a
 * missing copy was looked at.
 */
#include "common/testmain.h"

#include "databases/opendecision.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using databases::OpenDecision::Step;

namespace {

// The rows hold their expected step as a word, so a failed comparison prints two readable words.
// The switch has no default, which lets a compiler that checks enum switches warn when a step is
// added.
QString nameOf(Step step) {
    switch (step) {
    case Step::Open:
        return QStringLiteral("open");
    case Step::Ask:
        return QStringLiteral("ask");
    case Step::Queue:
        return QStringLiteral("queue");
    case Step::ReportOffline:
        return QStringLiteral("offline");
    case Step::Stop:
        return QStringLiteral("stop");
    }
    // Reached only for a value outside the cases above. No row expects "?", so such a value fails
    // its comparison.
    return QStringLiteral("?");
}

// Noon leaves room on both sides: the start of the next day is still in the future, and the start
// of the day before is well past.
const QDateTime now(QDate(2025, 11, 10), QTime(12, 0), Qt::LocalTime);
// startOfDay gives the first moment that exists on that day, which also holds in a time zone whose
// clocks skip midnight.
const QDateTime released = QDate(2025, 11, 9).startOfDay(Qt::LocalTime);

// How the row's local file stands against a release at `released`.
enum class Copy { Fresh, Outdated, Missing, MissingReleasedTomorrow, NoFileName, NoRecord, NoDate };

} // namespace

// Lets QTest columns and QFETCH carry a Copy. The macro specialises a Qt template, so it has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Copy)

// A versions folder in a temporary folder whose "now" is fixed and counted, with one record
// whose local copy the test lays down with the modification time it needs.
class OpenDecisionTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> mDir;
    // Goes up with each call of the clock that folder() hands out. prepare() sets it back to 0, so
    // a test sees only the reads made after its set-up.
    int mClockReads = 0;
    // Kept in the fixture because prepare() returns a pointer to it. The next prepare() overwrites
    // it, so a test must not hold two records at once.
    databases::VersionRecord mRecord;

    // The clock captures this, so the returned object must not outlive the fixture. Separate calls
    // give separate objects that share the one counter.
    databases::VersionsFolder folder() {
        return databases::VersionsFolder(mDir->path(), [this] {
            ++mClockReads;
            return now;
        });
    }
    // The record, or null for a row that stands for none.
    const databases::VersionRecord *prepare(Copy copy) {
        // Starts from a blank record, as an earlier row may have cleared the name or the date.
        mRecord = databases::VersionRecord();
        mRecord.filename = QStringLiteral("docs.sqlite");
        mRecord.date = released;
        // Stays invalid for the cases without a local file; the block after the switch writes a
        // file only when a case has set it.
        QDateTime modified;
        switch (copy) {
        case Copy::Fresh:
            modified = released.addSecs(3600);
            break;
        case Copy::Outdated:
            // One second is enough to be outdated: the copy is from 2025-11-08 23:59:59, the
            // release from midnight. A whole second also survives file systems that store no
            // fractions.
            modified = released.addSecs(-1);
            break;
        case Copy::NoDate:
            // The copy is old, but with the record's date cleared there is nothing to measure it
            // against, so the row expects it to open.
            modified = released.addDays(-30);
            mRecord.date = QDateTime();
            break;
        case Copy::MissingReleasedTomorrow:
            // Gives 2025-11-11 00:00, twelve hours after the fixed noon unless the clocks change
            // in between.
            mRecord.date = now.date().addDays(1).startOfDay(Qt::LocalTime);
            break;
        case Copy::NoFileName:
            mRecord.filename.clear();
            break;
        case Copy::Missing:
        case Copy::NoRecord:
            break;
        }
        if (modified.isValid()) {
            QFile file(QDir(mDir->path()).filePath(mRecord.filename));
            // A failed set-up also returns null. Tests that compare the null result with
            // Copy::NoRecord stop there instead of reporting a wrong decision.
            if (!file.open(QIODevice::WriteOnly) || file.write("x") != 1) {
                return nullptr;
            }
            // The byte must reach the file before its time is set; written later, on closing, it
            // would move the modification time to the present.
            file.flush();
            if (!file.setFileTime(modified, QFileDevice::FileModificationTime)) {
                return nullptr;
            }
        }
        mClockReads = 0;
        return copy == Copy::NoRecord ? nullptr : &mRecord;
    }
    // Pairs a name with its modification time in seconds, so an added, removed or rewritten file
    // changes the list. QDir sorts by name by default, which keeps two listings comparable.
    QStringList entries() const {
        QStringList names;
        for (const QFileInfo &info : QDir(mDir->path()).entryInfoList(QDir::Files)) {
            names << info.fileName() + QLatin1Char('@') +
                         QString::number(info.lastModified().toSecsSinceEpoch());
        }
        return names;
    }

private slots:
    // QTest calls this before each data row, so a row starts with an empty folder. Replacing the
    // pointer destroys the previous QTemporaryDir, which removes its folder.
    void init() {
        mDir = std::make_unique<QTemporaryDir>();
        QVERIFY(mDir->isValid());
    }

    void decideOpen_data() {
        QTest::addColumn<Copy>("copy");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("promptForUpdate");
        QTest::addColumn<QString>("step");
        QTest::newRow("fresh, online") << Copy::Fresh << true << true << "open";
        QTest::newRow("fresh, offline") << Copy::Fresh << false << true << "open";
        QTest::newRow("outdated, online") << Copy::Outdated << true << true << "ask";
        // Without leave to prompt, an outdated copy opens as it is; asking here would repeat the
        // question after the queue has run.
        QTest::newRow("outdated, online, reopened by the queue") << Copy::Outdated << true << false << "open";
        QTest::newRow("outdated, offline") << Copy::Outdated << false << true << "open";
        QTest::newRow("no release date") << Copy::NoDate << true << true << "open";
        QTest::newRow("missing, online") << Copy::Missing << true << true << "queue";
        // Leave to prompt makes no difference when the file is missing and its release is not
        // newer than now: there is nothing to open, so it is fetched.
        QTest::newRow("missing, online, reopened by the queue") << Copy::Missing << true << false << "queue";
        QTest::newRow("missing, offline") << Copy::Missing << false << true << "offline";
        QTest::newRow("missing, offline, reopened by the queue")
            << Copy::Missing << false << false << "offline";
        // A missing copy is as old as now, so a release that starts tomorrow is newer.
        QTest::newRow("missing, released tomorrow, online")
            << Copy::MissingReleasedTomorrow << true << true << "ask";
        QTest::newRow("missing, released tomorrow, offline")
            << Copy::MissingReleasedTomorrow << false << true << "offline";
        QTest::newRow("no file name") << Copy::NoFileName << true << true << "stop";
        // A record without a file name stops even when offline, so "stop" wins over "offline".
        QTest::newRow("no file name, offline") << Copy::NoFileName << false << false << "stop";
        QTest::newRow("no record") << Copy::NoRecord << true << true << "stop";
    }
    void decideOpen() {
        QFETCH(Copy, copy);
        QFETCH(bool, online);
        QFETCH(bool, promptForUpdate);
        QFETCH(QString, step);
        const databases::VersionRecord *record = prepare(copy);
        QCOMPARE(record == nullptr, copy == Copy::NoRecord);
        // Taken after prepare(), so that the file laid down there counts as the starting state.
        const QStringList before = entries();
        QCOMPARE(nameOf(databases::OpenDecision::decideOpen(record, folder(), online, promptForUpdate)),
                 step);
        QCOMPARE(entries(), before); // deciding touches no file
    }

    // "Yes" fetches the release again whether or not a copy is here; "No" decides as if unasked.
    void decideAfterAnswer_data() {
        QTest::addColumn<Copy>("copy");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("downloadAgain");
        QTest::addColumn<QString>("step");
        QTest::newRow("outdated, yes") << Copy::Outdated << true << true << "queue";
        QTest::newRow("outdated, no") << Copy::Outdated << true << false << "open";
        QTest::newRow("missing, released tomorrow, yes")
            << Copy::MissingReleasedTomorrow << true << true << "queue";
        // After "No" there is still no copy to open, so the release is queued just as for a
        // missing copy without a prompt.
        QTest::newRow("missing, released tomorrow, no")
            << Copy::MissingReleasedTomorrow << true << false << "queue";
        // The old copy is here, yet "yes" asks for a download, which cannot be had offline. The
        // same copy opens offline when no answer has been given.
        QTest::newRow("yes, offline") << Copy::Outdated << false << true << "offline";
        QTest::newRow("no, missing, offline") << Copy::Missing << false << false << "offline";
        QTest::newRow("yes, no file name") << Copy::NoFileName << true << true << "stop";
        QTest::newRow("yes, no record") << Copy::NoRecord << true << true << "stop";
    }
    void decideAfterAnswer() {
        QFETCH(Copy, copy);
        QFETCH(bool, online);
        QFETCH(bool, downloadAgain);
        QFETCH(QString, step);
        const databases::VersionRecord *record = prepare(copy);
        QCOMPARE(record == nullptr, copy == Copy::NoRecord);
        const QStringList before = entries();
        QCOMPARE(nameOf(databases::OpenDecision::decideAfterAnswer(record, folder(), online, downloadAgain)),
                 step);
        QCOMPARE(entries(), before); // the old copy stays until a new one replaces it
    }

    // The outdated test reads the clock for a missing copy; it is only run when a prompt may follow.
    void theOutdatedTestRunsOnlyWhenAPromptMayFollow_data() {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("promptForUpdate");
        QTest::addColumn<bool>("tested");
        QTest::newRow("online, prompt") << true << true << true;
        QTest::newRow("online, no prompt") << true << false << false;
        QTest::newRow("offline, prompt") << false << true << false;
        QTest::newRow("offline, no prompt") << false << false << false;
    }
    void theOutdatedTestRunsOnlyWhenAPromptMayFollow() {
        QFETCH(bool, online);
        QFETCH(bool, promptForUpdate);
        QFETCH(bool, tested);
        // A missing file has no modification time, so the clock has to supply its age; that makes
        // the outdated test visible in the counter.
        const databases::VersionRecord *record = prepare(Copy::Missing);
        // The returned step is dropped on purpose, as only the clock reads matter here.
        databases::OpenDecision::decideOpen(record, folder(), online, promptForUpdate);
        QCOMPARE(mClockReads > 0, tested);
    }

    // Once a run is over, only an opening that waited for it, and only when something arrived.
    void takesUpAfterRun_data() {
        QTest::addColumn<bool>("waited");
        QTest::addColumn<bool>("anyArrived");
        QTest::addColumn<bool>("takesUp");
        QTest::newRow("waited, arrived") << true << true << true;
        QTest::newRow("waited, nothing arrived") << true << false << false;
        QTest::newRow("nobody waited, arrived") << false << true << false;
        QTest::newRow("nobody waited, nothing arrived") << false << false << false;
    }
    void takesUpAfterRun() {
        QFETCH(bool, waited);
        QFETCH(bool, anyArrived);
        QFETCH(bool, takesUp);
        QCOMPARE(databases::OpenDecision::takesUpAfterRun(waited, anyArrived), takesUp);
    }

    // A selected row opens after the run when its copy is here and its download did not fail in
    // it, outdated or not: nothing is asked again.
    void opensAfterRun_data() {
        QTest::addColumn<Copy>("copy");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("opens");
        QTest::newRow("here") << Copy::Fresh << false << true;
        QTest::newRow("here, failed in this run") << Copy::Fresh << true << false;
        QTest::newRow("outdated") << Copy::Outdated << false << true;
        // A failed download keeps the row closed even though the old copy is still there and could
        // be opened.
        QTest::newRow("outdated, failed in this run") << Copy::Outdated << true << false;
        QTest::newRow("missing") << Copy::Missing << false << false;
        QTest::newRow("missing, failed in this run") << Copy::Missing << true << false;
        QTest::newRow("no file name") << Copy::NoFileName << false << false;
        QTest::newRow("no record") << Copy::NoRecord << false << false;
    }
    void opensAfterRun() {
        QFETCH(Copy, copy);
        QFETCH(bool, failed);
        QFETCH(bool, opens);
        const databases::VersionRecord *record = prepare(copy);
        QCOMPARE(record == nullptr, copy == Copy::NoRecord);
        const QStringList before = entries();
        QCOMPARE(databases::OpenDecision::opensAfterRun(record, folder(), failed), opens);
        // folder() counts on the same fixture, so 0 covers the call just made.
        QCOMPARE(mClockReads, 0); // no outdated test: no prompt follows
        QCOMPARE(entries(), before);
    }
};

// The class with Q_OBJECT is declared in a source file, so the moc output has to be included below
// it; without that its meta-object code would be missing at link time.
CVX_TEST_MAIN_CORE(OpenDecisionTest)
#include "tst_opendecision.moc"
