/*
 * Checks how a release listing in JSON becomes products and versions, how these become the texts
 * of rows, and how the loader chooses between the server's answer and the cached listing. Small
 * helpers build the JSON text, which goes either straight into the parser or onto a local HTTP
 * server that the loader asks. The loader tests first lay down a cache where they need one, then
 * load, then compare the products, the online state and the bytes left in the cache. Dates are
 * read in a fixed time zone, set for the length of one test row.
 */
#include "common/folderfiles.h"
#include "common/fulldisk.h"
#include "common/localhttpserver.h"
#include "common/testmain.h"

#include "databases/listingloader.h"
#include "databases/releaselisting.h"
#include "databases/versionrows.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <ctime>

using cvxtest::readAll;

namespace {

// Used both to set the server's route and to build the URL given to the loader, so the two cannot
// drift apart.
const QString listingPath = QStringLiteral("/updater/docsviewer/databases/releases.json");

// The number goes in without quotes, so the caller picks its JSON type: 3 gives a number, "\"1\""
// gives a string. Nothing is escaped, so a value with a quote or a backslash would break the JSON.
// The file name is used twice, as the name and inside the URL.
QByteArray version(const QString &number, const QString &date, const QString &file) {
    return QStringLiteral(
               "{\"number\": %1, \"date\": \"%2\", \"filename\": \"%3\", \"url\": \"https://h/dl/%3.zip\"}")
        .arg(number, date, file)
        .toUtf8();
}

// The name is pasted in as raw JSON, so text needs its own quotes: 2024 makes a number,
// "\"Charts\"" a string.
QByteArray product(const QString &name, const QList<QByteArray> &versions) {
    return "{\"name\": " + name.toUtf8() + ", \"versions\": [" + versions.join(", ") + "]}";
}

// Covers both accepted forms at once: a bare name with bare numbers and dates without a time, then
// a quoted name with a quoted number and a date with a time.
const QByteArray goodListing =
    "[" +
    product(QStringLiteral("2024"), {version("3", "2025-11-09", "docs-2024-r3.sqlite"),
                                     version("2", "2025-06-01", "docs-2024-r2.sqlite")}) +
    ", " +
    product(QStringLiteral("\"Charts\""), {version("\"1\"", "2025-11-09 23:54:08", "charts-1.sqlite")}) + "]";

// Lays down a one-byte file; its folder must exist already. The default time is worked out anew on
// each call. A failing QVERIFY returns only from this helper, so the calling test is marked as
// failed but runs on.
void touch(const QString &path, const QDateTime &modified = QDateTime::currentDateTime()) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    // Without this the byte could be written on closing, after the time has been set, and replace
    // that time with the present.
    file.flush();
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

// Sets the time zone for the life of the object and then puts the old one back.
class TimeZoneSetting {
public:
    // The old value is saved by the initialisers, before the body overwrites it. tzset then makes
    // the C library take up the new zone.
    explicit TimeZoneSetting(const QByteArray &zone)
        : mHad(qEnvironmentVariableIsSet("TZ")), mOld(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    // Runs on early returns too, so a failed check in one test does not leave its zone to the
    // next.
    ~TimeZoneSetting() {
        if (mHad) {
            qputenv("TZ", mOld);
        } else {
            // An unset TZ means the system's own zone while an empty one does not, so a variable
            // that was not there is removed rather than set to empty text.
            qunsetenv("TZ");
        }
        tzset();
    }
    // A copy would put the old zone back a second time, possibly while another setting is in
    // force.
    TimeZoneSetting(const TimeZoneSetting &) = delete;
    TimeZoneSetting &operator=(const TimeZoneSetting &) = delete;

private:
    bool mHad;
    QByteArray mOld;
};

} // namespace

class ReleaseListingTest : public QObject {
    Q_OBJECT
    QTemporaryDir mDir;
    // The tests that use this folder put no file in it, so the copies named in their listings
    // count as missing.
    databases::VersionsFolder folder() const {
        return databases::VersionsFolder(mDir.filePath(QStringLiteral("versions")));
    }

private slots:
    void readsProductsInListingOrder() {
        const auto products = databases::ReleaseListing::parse(goodListing, folder());
        // parse() gives a result that tests as false for an unusable listing. QVERIFY returns from
        // the test in that case, before the lines below reach into the result.
        QVERIFY(products);
        QCOMPARE(products->size(), size_t(2));
        QCOMPARE(products->at(0).name, QStringLiteral("2024"));
        QCOMPARE(products->at(0).versions->size(), 2);
        const databases::VersionRecordPtr first = products->at(0).versions->representative();
        QCOMPARE(first->number, QStringLiteral("3"));
        // A date without a time is read as midnight in local time, not in UTC.
        QCOMPARE(first->date, QDateTime(QDate(2025, 11, 9), QTime(0, 0), Qt::LocalTime));
        // The location is already filled in when parse() returns; it reflects the folder handed to
        // it.
        QCOMPARE(first->location, QStringLiteral("Download Required"));
        const databases::VersionRecordPtr charts = products->at(1).versions->representative();
        QCOMPARE(charts->date, QDateTime(QDate(2025, 11, 9), QTime(23, 54, 8), Qt::LocalTime));
        QCOMPARE(charts->url, QStringLiteral("https://h/dl/charts-1.sqlite.zip"));
    }

    // The second "Charts" joins the first instead of making another product: versions 1 (a.sqlite)
    // and 2 (b.sqlite) plus a later 1 (c.sqlite) leave 1 (c.sqlite) and 2 (b.sqlite). The replaced
    // version keeps its place in the order.
    void mergesNamesAndReplacesNumbers() {
        const QByteArray text =
            "[" +
            product(QStringLiteral("\"Charts\""),
                    {version("1", "2025-01-01", "a.sqlite"), version("2", "2025-01-02", "b.sqlite")}) +
            "," + product(QStringLiteral("\"Charts\""), {version("1", "2025-01-03", "c.sqlite")}) + "]";
        const auto products = databases::ReleaseListing::parse(text, folder());
        QVERIFY(products);
        QCOMPARE(products->size(), size_t(1));
        const auto &entries = products->at(0).versions->entries();
        QCOMPARE(entries.size(), size_t(2));
        QCOMPARE(entries[0].first, qint64(1));
        QCOMPARE(entries[0].second->filename, QStringLiteral("c.sqlite"));
    }

    // "name" may be any JSON value; the product is named by its text form.
    void namesInTheirTextForm_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("name");
        QTest::newRow("text") << "\"Charts\""
                              << "Charts";
        QTest::newRow("number") << "2024"
                                << "2024";
        QTest::newRow("true") << "true"
                              << "true";
        // A null name counts as empty text; it neither drops the product nor spoils the listing.
        QTest::newRow("null") << "null"
                              << "";
    }
    void namesInTheirTextForm() {
        QFETCH(QString, json);
        QFETCH(QString, name);
        const QByteArray text =
            "[" + product(json, {version("1", "2025-01-01", "a.sqlite")}) + "," +
            product(QStringLiteral("\"Other\""), {version("1", "2025-01-01", "b.sqlite")}) + "]";
        // The plain product that follows must be read as well, which is why two products are
        // expected even after an unusual name.
        const auto products = databases::ReleaseListing::parse(text, folder());
        QVERIFY(products);
        QCOMPARE(products->size(), size_t(2));
        QCOMPARE(products->at(0).name, name);
        // A version record carries its product's name too, in the same text form.
        QCOMPARE(products->at(0).versions->representative()->name, name);
    }

    void unsafeFileNamesAreDropped_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("climbs out") << "../evil.sqlite";
        QTest::newRow("absolute") << "/tmp/evil.sqlite";
        // The cached listing lies in the same folder under this name, so a downloaded version
        // called releases.json would take its place.
        QTest::newRow("the cache") << "releases.json";
        QTest::newRow("sub-folder") << "a/b.sqlite";
    }
    void unsafeFileNamesAreDropped() {
        QFETCH(QString, name);
        const QByteArray text = "[" +
                                product(QStringLiteral("\"P\""), {version("1", "2025-01-01", "good.sqlite"),
                                                                  version("2", "2025-01-01", name)}) +
                                "]";
        const auto products = databases::ReleaseListing::parse(text, folder());
        QVERIFY(products);
        // Only the version with the refused name goes; its product and the other version stay.
        // This is milder than a missing field, which makes the whole listing unusable.
        QCOMPARE(products->at(0).versions->size(), 1);
        QCOMPARE(products->at(0).versions->representative()->filename, QStringLiteral("good.sqlite"));
    }

    void unusableAnswers_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("not JSON") << QByteArray("{not json");
        QTest::newRow("an object") << QByteArray("{}");
        // One incomplete version is enough to refuse the whole answer, so a listing is taken whole
        // or not at all, apart from versions dropped for their file names.
        QTest::newRow("missing url") << QByteArray("[{\"name\":\"P\",\"versions\":[{\"number\":1,\"date\":"
                                                   "\"2025-01-01\",\"filename\":\"a.sqlite\"}]}]");
        QTest::newRow("bad date") << QByteArray("[{\"name\":\"P\",\"versions\":[{\"number\":1,\"date\":"
                                                "\"soon\",\"filename\":\"a\",\"url\":\"u\"}]}]");
        QTest::newRow("versions not an array") << QByteArray("[{\"name\":\"P\",\"versions\":3}]");
        // Quotes alone are no fault, as "1" is accepted elsewhere in these tests; the text inside
        // has to be a number.
        QTest::newRow("number not a number")
            << QByteArray("[{\"name\":\"P\",\"versions\":[{\"number\":\"x\",\"date\":\"2025-01-01\","
                          "\"filename\":\"a\",\"url\":\"u\"}]}]");
    }
    void unusableAnswers() {
        QFETCH(QByteArray, text);
        QVERIFY(!databases::ReleaseListing::parse(text, folder()));
    }

    // Dates where Berlin's clocks change: 2025-03-30 02:00 jumps to 03:00, 2025-10-26 03:00 goes
    // back to 02:00, so 02:30 is shown twice; the first is meant. Expected: the instant in UTC and
    // the local time of day, or "" when unreadable. Each row is read twice, as the overlap's reading
    // once depended on what was read before.
    void datesAroundClockChanges_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("utc");
        QTest::addColumn<QString>("local");
        // A time that the clocks skip is read with the offset from before the jump: 02:30 at one
        // hour ahead of UTC is 01:30 UTC, which Berlin's clocks show as 03:30.
        QTest::newRow("in the gap") << "2025-03-30 02:30:00"
                                    << "2025-03-30T01:30:00Z"
                                    << "03:30:00";
        QTest::newRow("gap's first second") << "2025-03-30 02:00:00"
                                            << "2025-03-30T01:00:00Z"
                                            << "03:00:00";
        QTest::newRow("gap's last second") << "2025-03-30 02:59:59"
                                           << "2025-03-30T01:59:59Z"
                                           << "03:59:59";
        QTest::newRow("before the gap") << "2025-03-30 01:59:59"
                                        << "2025-03-30T00:59:59Z"
                                        << "01:59:59";
        // The same instant as the gap's first second, since 02:00 and 03:00 on this day both mean
        // 01:00 UTC.
        QTest::newRow("after the gap") << "2025-03-30 03:00:00"
                                       << "2025-03-30T01:00:00Z"
                                       << "03:00:00";
        // Shows that the time is not simply added to midnight: 23:00 UTC plus 22:15 would give
        // 21:15 UTC, an hour late on this 23-hour day.
        QTest::newRow("later that day") << "2025-03-30 22:15:00"
                                        << "2025-03-30T20:15:00Z"
                                        << "22:15:00";
        QTest::newRow("in the gap, spaces around") << " 2025-03-30 02:30:00 "
                                                   << "2025-03-30T01:30:00Z"
                                                   << "03:30:00";
        // The first 02:30 is still in summer time, two hours ahead, hence 00:30 UTC; the second
        // would be 01:30 UTC.
        QTest::newRow("in the overlap") << "2025-10-26 02:30:00"
                                        << "2025-10-26T00:30:00Z"
                                        << "02:30:00";
        QTest::newRow("before the overlap") << "2025-10-26 01:59:59"
                                            << "2025-10-25T23:59:59Z"
                                            << "01:59:59";
        QTest::newRow("overlap's last second") << "2025-10-26 02:59:59"
                                               << "2025-10-26T00:59:59Z"
                                               << "02:59:59";
        // Lies an hour and a second after the row above, because the repeated hour passes in
        // between.
        QTest::newRow("after the overlap") << "2025-10-26 03:00:00"
                                           << "2025-10-26T02:00:00Z"
                                           << "03:00:00";
        // The day has 25 hours: midnight at 22:00 UTC plus 23 hours would give 21:00 UTC, one hour
        // too early.
        QTest::newRow("late on the long day") << "2025-10-26 23:00:00"
                                              << "2025-10-26T22:00:00Z"
                                              << "23:00:00";
        // Midnight comes before the jump, so the offset is still one hour and the instant falls on
        // the previous day in UTC.
        QTest::newRow("midnight, date only") << "2025-03-30"
                                             << "2025-03-29T23:00:00Z"
                                             << "00:00:00";
        QTest::newRow("midnight, with time") << "2025-03-30 00:00:00"
                                             << "2025-03-29T23:00:00Z"
                                             << "00:00:00";
        QTest::newRow("midnight in summer time") << "2025-10-26"
                                                 << "2025-10-25T22:00:00Z"
                                                 << "00:00:00";
        QTest::newRow("last second of a year") << "2025-12-31 23:59:59"
                                               << "2025-12-31T22:59:59Z"
                                               << "23:59:59";
        // Must be refused, not rolled over into March.
        QTest::newRow("no such day") << "2025-02-30 10:00:00"
                                     << ""
                                     << "";
        // The handling of skipped hours moves a time forward; it must not turn a day that does not
        // exist into a valid one on the way.
        QTest::newRow("no such day in the gap's hour") << "2025-02-30 02:30:00"
                                                       << ""
                                                       << "";
        QTest::newRow("hour 24") << "2025-03-30 24:00:00"
                                 << ""
                                 << "";
        // Not carried over into 03:00 either, although the hour itself is one that the clocks
        // skip.
        QTest::newRow("minute 60 in the gap") << "2025-03-30 02:60:00"
                                              << ""
                                              << "";
        // Exactly one space may part the date from the time, so neither the ISO form nor two
        // spaces is read.
        QTest::newRow("T between") << "2025-03-30T02:30:00"
                                   << ""
                                   << "";
        QTest::newRow("two spaces between") << "2025-03-30  02:30:00"
                                            << ""
                                            << "";
        QTest::newRow("no seconds") << "2025-03-30 02:30"
                                    << ""
                                    << "";
        QTest::newRow("other order") << "30.03.2025 02:30:00"
                                     << ""
                                     << "";
        QTest::newRow("words") << "soon"
                               << ""
                               << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void datesAroundClockChanges() {
        QFETCH(QString, text);
        QFETCH(QString, utc);
        QFETCH(QString, local);
        // Must be set before the first date is read and must live until the last comparison, as
        // local times are worked out from the zone in force.
        const TimeZoneSetting berlin("Europe/Berlin");
        const QDateTime date = databases::ReleaseListing::parseDate(text);
        // A second reading right after the first must give the same instant.
        QCOMPARE(databases::ReleaseListing::parseDate(text), date);
        if (utc.isEmpty()) {
            // The checks below need a valid date, so an unreadable row ends here.
            QVERIFY(!date.isValid());
            return;
        }
        QVERIFY(date.isValid());
        // Comparing two QDateTime values compares instants, so a result kept in UTC would pass the
        // later checks on the instant; this one pins the kind of time as well.
        QCOMPARE(date.timeSpec(), Qt::LocalTime);
        QCOMPARE(date.toUTC().toString(Qt::ISODate), utc);
        QCOMPARE(date.time().toString(QStringLiteral("HH:mm:ss")), local);
        // The whole listing stands with such a date in it.
        const QByteArray listing =
            "[" + product(QStringLiteral("\"P\""), {version("1", text.trimmed(), "p.sqlite")}) + "]";
        // Feeds the same date through the full parser, without the spaces around it, so a time in
        // the gap does not make a listing unusable.
        const auto products = databases::ReleaseListing::parse(listing, folder());
        QVERIFY(products);
        QCOMPARE(products->at(0).versions->representative()->date, date);
    }

    void numericNames_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numeric");
        // Products with a numeric name get other texts: "Release 2024" where a named product shows
        // the date of its update.
        QTest::newRow("year") << "2024" << true;
        QTest::newRow("padded") << " 7 " << true;
        QTest::newRow("fraction") << "1.5" << true;
        QTest::newRow("word") << "Charts" << false;
        QTest::newRow("empty") << "" << false;
    }
    void numericNames() {
        QFETCH(QString, text);
        QFETCH(bool, numeric);
        QCOMPARE(databases::ReleaseListing::isNumeric(text), numeric);
    }

    void productTexts_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QStringList>("expected");
        // The copy is missing and counts as old as now, so a release from 2020 is not newer and no
        // update is announced.
        QTest::newRow("numeric, one version")
            << QByteArray("[" + product(QStringLiteral("2024"), {version("3", "2020-01-01", "a.sqlite")}) +
                          "]")
            << false << QStringList{"2024", "Release 2024", ""};
        // The copy gets the present time, and a release dated 2099 is newer than that.
        QTest::newRow("numeric, outdated")
            << QByteArray("[" + product(QStringLiteral("2024"), {version("3", "2099-01-01", "a.sqlite")}) +
                          "]")
            << true << QStringList{"2024", "Release 2024 (Update Available)", ""};
        QTest::newRow("named, one version, present")
            << QByteArray("[" +
                          product(QStringLiteral("\"Charts\""), {version("1", "2025-11-09", "a.sqlite")}) +
                          "]")
            << true << QStringList{"Charts", "Updated 2025-11-09", "Available Offline"};
        // The time of day is left out of this text, though it is part of the date that was read.
        QTest::newRow("named, one version, missing")
            << QByteArray(
                   "[" +
                   product(QStringLiteral("\"Charts\""), {version("1", "2025-11-09 10:00:00", "a.sqlite")}) +
                   "]")
            << false << QStringList{"Charts", "Updated 2025-11-09", "Download Required"};
        // With more than one version no single date or state speaks for the product, so both texts
        // stay empty even though one copy is here.
        QTest::newRow("named, two versions")
            << QByteArray("[" +
                          product(QStringLiteral("\"Grid\""), {version("1", "2025-11-09", "a.sqlite"),
                                                               version("2", "2025-11-09", "b.sqlite")}) +
                          "]")
            << true << QStringList{"Grid", "", ""};
    }
    void productTexts() {
        QFETCH(QByteArray, text);
        QFETCH(bool, present);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const databases::VersionsFolder local(dir.path());
        if (present) {
            // Has to come before parse(), which looks into the folder to fill in the location of a
            // version.
            touch(local.localPath(QStringLiteral("a.sqlite")));
        }
        const auto products = databases::ReleaseListing::parse(text, local);
        QVERIFY(products);
        QCOMPARE(databases::VersionRows::productTexts(products->at(0), local), expected);
    }

    // Numbers are ordered by value: 3, 10, 2, 0 becomes 10, 3, 2, 0. Ordered as text, 10 would
    // land behind 2.
    void versionRowsRunHighestFirst() {
        const QByteArray text =
            "[" +
            product(QStringLiteral("\"P\""),
                    {version("3", "2025-01-03", "c.sqlite"), version("10", "2025-01-10", "j.sqlite"),
                     version("2", "2025-01-02", "b.sqlite"), version("0", "2025-01-01", "z.sqlite")}) +
            "]";
        const auto products = databases::ReleaseListing::parse(text, folder());
        QVERIFY(products);
        const auto rows = databases::VersionRows::versionRows(*products->at(0).versions);
        QCOMPARE(rows.size(), size_t(4));
        QCOMPARE(rows[0].texts, (QStringList{"Release 10", "On 2025-01-10 00:00:00", "Download Required"}));
        QCOMPARE(rows[1].texts.first(), QStringLiteral("Release 3"));
        QCOMPARE(rows[2].texts.first(), QStringLiteral("Release 2"));
        // Version 0 gets no release label but keeps its date text.
        QCOMPARE(rows[3].texts.first(), QString());
        QCOMPARE(rows[3].texts.at(1), QStringLiteral("On 2025-01-01 00:00:00"));
        // Marks the end of the list: the lowest version carries the flag, not the last one in the
        // listing by chance.
        QVERIFY(!rows[0].last && !rows[2].last && rows[3].last);
        // Version 10 is second in the listing, hence index 1. Comparing the pointers shows that
        // the row shares the record instead of copying it.
        QCOMPARE(rows[0].record.get(), products->at(0).versions->entries()[1].second.get());
    }

    // The loader against a real server: (answer, cache before) -> (source, online, cache after).
    void answers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<bool>("cached");
        QTest::addColumn<QString>("expected"); // "server", "cache" or "none"
        // Blanks between brackets are still valid JSON for an empty array, so only the size can be
        // the reason for refusing this answer.
        const QByteArray bigArray = "[" + QByteArray(9 * 1024 * 1024, ' ') + "]";
        QTest::newRow("200 array") << 200 << goodListing << "" << true << "server";
        // An empty listing is a usable answer, unlike an empty body: it is shown and it is cached,
        // here in a folder that does not exist beforehand.
        QTest::newRow("200 empty array") << 200 << QByteArray("[]") << "" << false << "server";
        QTest::newRow("empty body") << 200 << QByteArray() << "" << true << "cache";
        QTest::newRow("500") << 500 << QByteArray("[]") << "" << true << "cache";
        QTest::newRow("not JSON") << 200 << QByteArray("{not json") << "" << true << "cache";
        QTest::newRow("not an array") << 200 << QByteArray("{}") << "" << true << "cache";
        // Proper JSON and an array, but a product without versions, so it passes the outer check
        // and fails in the parser.
        QTest::newRow("breaks the model") << 200 << QByteArray("[{\"name\":\"P\"}]") << "" << true << "cache";
        QTest::newRow("past the cap") << 200 << bigArray << "" << true << "cache";
        QTest::newRow("refused") << 0 << QByteArray() << "refused" << true << "cache";
        QTest::newRow("silent") << 0 << QByteArray() << "silent" << true << "cache";
        // With neither an answer nor a cache nothing is available, and the attempt must not leave
        // a cache behind.
        QTest::newRow("refused, first run") << 0 << QByteArray() << "refused" << false << "none";
        QTest::newRow("not JSON, first run") << 200 << QByteArray("<html>") << "" << false << "none";
    }
    void answers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, behaviour);
        QFETCH(bool, cached);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        // Two levels that do not exist yet, so the loader has to cope with a folder that is not
        // there unless the cache is laid down first.
        const databases::VersionsFolder local(dir.filePath(QStringLiteral("app/versions")));
        const QByteArray goodCache =
            "[" + product(QStringLiteral("\"Cached\""), {version("1", "2025-01-01", "k.sqlite")}) + "]";
        if (cached) {
            local.ensureExists();
            QFile cache(local.cachePath());
            QVERIFY(cache.open(QIODevice::WriteOnly));
            // The file object ends with this block, which closes it and writes the bytes out
            // before the loader reads them.
            cache.write(goodCache);
        }
        auto server = std::make_unique<cvxtest::LocalHttpServer>();
        // Taken while the server is still alive, as the refused case destroys it and then uses the
        // address with nothing listening there.
        const QUrl url = server->url(listingPath);
        if (behaviour == QLatin1String("refused")) {
            server.reset();
        } else if (behaviour == QLatin1String("silent")) {
            cvxtest::LocalHttpServer::Route route;
            route.silent = true;
            server->setRoute(listingPath, route);
        } else {
            server->setRoute(listingPath, status, body);
        }
        // Half a second bounds the silent case, where no answer comes and only the time limit ends
        // the wait.
        const databases::ListingLoader::Result result = databases::ListingLoader(local, url, 500).load();
        const QByteArray cacheAfter = readAll(local.cachePath());
        if (expected == QLatin1String("server")) {
            QVERIFY(result.available);
            QCOMPARE(result.online, std::optional<bool>(true));
            // The cache holds the server's bytes as they came, not a listing written anew from the
            // parsed products.
            QCOMPARE(cacheAfter, body);
        } else if (expected == QLatin1String("cache")) {
            QVERIFY(result.available);
            QCOMPARE(result.online, std::optional<bool>(false));
            QCOMPARE(result.products.at(0).name, QStringLiteral("Cached"));
            QCOMPARE(cacheAfter, goodCache);
        } else {
            QVERIFY(!result.available);
            QVERIFY(!QFile::exists(local.cachePath()));
        }
        // Nothing but the cache is ever written there.
        const QStringList left =
            QDir(local.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // Hidden entries are listed too, so a temporary file left beside the cache would show up.
        // An empty cacheAfter stands for a cache that does not exist.
        QCOMPARE(left, cacheAfter.isEmpty() ? QStringList() : QStringList{QStringLiteral("releases.json")});
    }

    // A listing past the cap is cut off as soon as that shows; the cache stands in for it.
    void aListingPastTheCapFallsBackToTheCache_data() {
        QTest::addColumn<bool>("announced");
        QTest::addColumn<int>("chunkBytes");
        QTest::newRow("unannounced") << false << 0;
        // With the length announced, the loader can see from the header that the body is too
        // large; otherwise it has to count what arrives.
        QTest::newRow("announced, slowly") << true << 256 * 1024;
        QTest::newRow("unannounced, slowly") << false << 1024 * 1024;
    }
    void aListingPastTheCapFallsBackToTheCache() {
        QFETCH(bool, announced);
        QFETCH(int, chunkBytes);
        QTemporaryDir dir;
        const databases::VersionsFolder local(dir.path());
        const QByteArray goodCache =
            "[" + product(QStringLiteral("\"Cached\""), {version("1", "2025-01-01", "k.sqlite")}) + "]";
        QFile cache(local.cachePath());
        QVERIFY(cache.open(QIODevice::WriteOnly));
        cache.write(goodCache);
        // Closing writes out the buffered bytes; this object lives to the end of the test, so the
        // loader would otherwise find an empty file.
        cache.close();
        cvxtest::LocalHttpServer server;
        cvxtest::LocalHttpServer::Route route;
        // Again valid JSON made of blanks, sized from the loader's own cap so that it stays too
        // large if the cap is changed.
        route.body = "[" + QByteArray(databases::ListingLoader::maxBytes + 8 * 1024 * 1024, ' ') + "]";
        route.omitContentLength = !announced;
        route.chunkBytes = chunkBytes;
        route.chunkDelayMs = 10; // the whole body would take about a second at least
        server.setRoute(listingPath, route);
        QElapsedTimer timer;
        timer.start();
        // The time limit of 20 seconds is far above the 500 ms checked below, so a quick end
        // cannot come from the limit.
        const databases::ListingLoader::Result result =
            databases::ListingLoader(local, server.url(listingPath), 20000).load();
        // Only an announced length can be refused before the body arrives, so the short time is
        // asked for in that case alone.
        if (announced) {
            QVERIFY2(timer.elapsed() < 500, qPrintable(QString::number(timer.elapsed())));
        }
        QVERIFY(result.available);
        QCOMPARE(result.online, std::optional<bool>(false));
        QCOMPARE(result.products.at(0).name, QStringLiteral("Cached"));
        QCOMPARE(readAll(local.cachePath()), goodCache);
    }

    // The server's listing is shown, but a cache that cannot be written whole stays as it was.
    void aFullDiskKeepsTheCachedListing_data() { cvxtest::addFullDiskRows(); }
    void aFullDiskKeepsTheCachedListing() {
        QFETCH(int, kind);
        cvxtest::FullDisk disk{cvxtest::FullDisk::Kind(kind)};
        // Not every machine can supply such a disk, so the row is skipped with the reason instead
        // of failing.
        if (!disk.isReady()) {
            QSKIP(qPrintable(disk.whyNot()));
        }
        const databases::VersionsFolder local(disk.path());
        const QByteArray oldCache =
            "[" + product(QStringLiteral("\"Cached\""), {version("1", "2025-01-01", "k.sqlite")}) + "]";
        QFile cache(local.cachePath());
        QVERIFY(cache.open(QIODevice::WriteOnly));
        cache.write(oldCache);
        cache.close();
        QList<QByteArray> versions;
        // Forty versions make the new listing far larger than the old cache, so it cannot fit into
        // whatever small space is left.
        for (int i = 1; i <= 40; ++i) {
            versions << version(QString::number(i), "2025-01-01", QStringLiteral("docs-r%1.sqlite").arg(i));
        }
        const QByteArray newListing = "[" + product(QStringLiteral("\"Fresh\""), versions) + "]";
        QVERIFY(newListing.size() > 2000);
        cvxtest::LocalHttpServer server;
        server.setRoute(listingPath, 200, newListing);
        // Filled only after the old cache is safely closed, and before the loader tries to replace
        // it.
        QVERIFY(disk.fill());
        const databases::ListingLoader::Result result =
            databases::ListingLoader(local, server.url(listingPath), 2000).load();
        disk.release();
        QVERIFY(result.available);
        QCOMPARE(result.products.at(0).name, QStringLiteral("Fresh"));
        // No value is a third state beside the other two: true for an answer that was also cached,
        // false when the cache stands in, and none here, where the server answered but its listing
        // could not be kept.
        QCOMPARE(result.online, std::optional<bool>());
        QCOMPARE(readAll(local.cachePath()), oldCache);
        // A single entry shows that the failed attempt left no partly written file behind.
        QCOMPARE(QDir(local.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("releases.json")});
        // With room again the next answer is kept.
        QVERIFY(databases::ListingLoader(local, server.url(listingPath), 2000).load().online.value_or(false));
        // The second load must replace the old cache with the complete new listing.
        QCOMPARE(readAll(local.cachePath()), newListing);
    }

    // The short bound holds only when the cache can stand in; a first run waits the full time.
    void theBoundWhenCachedNeedsACache_data() {
        QTest::addColumn<bool>("cached");
        QTest::newRow("cache") << true;
        QTest::newRow("first run") << false;
    }
    void theBoundWhenCachedNeedsACache() {
        QFETCH(bool, cached);
        QTemporaryDir dir;
        const databases::VersionsFolder local(dir.path());
        const QByteArray goodCache =
            "[" + product(QStringLiteral("\"Cached\""), {version("1", "2025-01-01", "k.sqlite")}) + "]";
        if (cached) {
            QFile cache(local.cachePath());
            QVERIFY(cache.open(QIODevice::WriteOnly));
            cache.write(goodCache);
        }
        cvxtest::LocalHttpServer server;
        cvxtest::LocalHttpServer::Route silent;
        silent.silent = true;
        server.setRoute(listingPath, silent);
        // The full limit is 2000 ms and the one for a present cache 200 ms, far enough apart to
        // tell from the measured time which one applied.
        databases::ListingLoader loader(local, server.url(listingPath), 2000);
        loader.setTimeoutWhenCached(200);
        QElapsedTimer timer;
        timer.start();
        const databases::ListingLoader::Result result = loader.load();
        // Read once, before any check, so that the checks add nothing to the time.
        const qint64 waited = timer.elapsed();
        QCOMPARE(result.available, cached);
        if (cached) {
            // Allows a slow machine far more than 200 ms, yet stays below the full 2000 ms.
            QVERIFY2(waited < 1500, qPrintable(QString::number(waited)));
            QCOMPARE(result.products.at(0).name, QStringLiteral("Cached"));
        } else {
            // The request's timers are coarse ones, which may fire up to 5 % early: 1,900 ms and a
            // millisecond lost in the rounding happen, so the bound leaves twice that room.
            QVERIFY2(waited >= 1800, qPrintable(QString::number(waited)));
        }
    }

    // Both sources are broken, so nothing is available: a cache that exists but cannot be parsed
    // counts the same as none.
    void damagedCacheIsNoListing() {
        QTemporaryDir dir;
        const databases::VersionsFolder local(dir.path());
        QFile cache(local.cachePath());
        QVERIFY(cache.open(QIODevice::WriteOnly));
        cache.write("[{broken");
        cache.close();
        cvxtest::LocalHttpServer server;
        server.setRoute(listingPath, 200, "{not json");
        QVERIFY(!databases::ListingLoader(local, server.url(listingPath), 2000).load().available);
    }

    // The cache passes through the same rules for file names as an answer from the server, so a
    // changed cache file cannot bring in "../x.sqlite".
    void cachedListingDropsUnsafeNamesToo() {
        QTemporaryDir dir;
        const databases::VersionsFolder local(dir.path());
        QFile cache(local.cachePath());
        QVERIFY(cache.open(QIODevice::WriteOnly));
        cache.write("[" +
                    product(QStringLiteral("\"P\""), {version("1", "2025-01-01", "../x.sqlite"),
                                                      version("2", "2025-01-01", "ok.sqlite")}) +
                    "]");
        cache.close();
        // Port 1 on the own machine normally has no listener, so the request fails and the cache
        // has to serve.
        const databases::ListingLoader::Result result =
            databases::ListingLoader(local, QUrl(QStringLiteral("http://127.0.0.1:1/r")), 500).load();
        QVERIFY(result.available);
        QCOMPARE(result.products.at(0).versions->size(), 1);
    }
};

// The moc include has to follow the class, since the generated code needs its full declaration.
CVX_TEST_MAIN_CORE(ReleaseListingTest)
#include "tst_releaselisting.moc"
