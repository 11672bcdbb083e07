/*
 * Exercises core::SettingsKit, a key-value store in an SQLite file, from creation and reopening
 * through reads, writes and deletion to disks without room. Tests work on paths in a temporary
 * folder that init empties, in the application data folder or on a FullDisk, and check results
 * through the store itself or through scalar, which uses a separate connection. Full-disk tests
 * that need an existing store build it before fill takes the room away, and release gives the room
 * back. Errors are checked by exception type or by their text, through messageOf and writeError.
 */
#include "common/fulldisk.h"
#include "common/testmain.h"

#include "core/settings/settingskit.h"
#include "platform/errors.h"
#include "platform/folders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <functional>
#include <optional>

using namespace platform;

namespace {

// Reads one value from a settings file through a connection of the test's own.
QVariant scalar(const QString &file, const QString &sql) {
    // Stays an invalid QVariant when the statement fails or gives no row. It then reads as an
    // empty string or 0, so a comparison with "wal" or 1 fails rather than passing by accident.
    QVariant result;
    {
        // The handle and the query live in an inner block because removeDatabase needs both gone
        // first; Qt otherwise warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(file);
        // The connection can write, and SQLite creates a missing file. Tests use this to change
        // user_version or to make a database that no store has touched.
        db.open();
        QSqlQuery query(db);
        // A statement without a result row, such as CREATE TABLE, is carried out by exec; next()
        // then returns false and the result stays invalid.
        if (query.exec(sql) && query.next()) {
            result = query.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return result;
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray bytesOf(const QString &file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Catches the named exception type and those derived from it; any other goes on to the caller.
// When nothing is thrown the placeholder text is returned, so a comparison with the expected
// message fails and shows why.
template <typename Exception> QString messageOf(const std::function<void()> &call) {
    try {
        call();
    } catch (const Exception &e) {
        return e.message();
    }
    return QStringLiteral("<no exception>");
}

// The message of a write that fails, or the empty text.
QString writeError(core::SettingsKit &store, const QString &key, const QString &value) {
    try {
        // Value writes when given two arguments and reads when given one.
        store.Value(key, value);
    } catch (const DatabaseException &error) {
        return error.message();
    }
    return {};
}

} // namespace

class SettingsKitTest : public QObject {
    Q_OBJECT
    QTemporaryDir mDir;
    // Only builds the path; the file does not exist until a test or a store creates it.
    QString file(const QString &name = QStringLiteral("s.sqlite")) const { return mDir.filePath(name); }

private slots:
    // removeRecursively takes the folder itself away with its contents, so it has to be made again
    // before a store can put a file in it.
    void init() { QDir(mDir.path()).removeRecursively(), QDir().mkpath(mDir.path()); }

    void identifierRules() {
        // An identifier of blanks alone counts as missing.
        QCOMPARE(
            messageOf<InvalidArgumentException>([] { core::SettingsKit(QStringLiteral("   "), {}, {}); }),
            QStringLiteral("No bundle identifier found in SettingsKit.Constructor"));
        // A given file still needs an identifier, but creates no folder.
        QCOMPARE(
            messageOf<InvalidArgumentException>([this] { core::SettingsKit(QString(), {}, {}, file()); }),
            QStringLiteral("No bundle identifier found in SettingsKit.Constructor"));
        // A folder left by an earlier run would fail the last check, so it is removed before the
        // store is opened.
        const QString folder = QDir(applicationDataFolder()).filePath(QStringLiteral("com.example.given"));
        QDir(folder).removeRecursively();
        // The full path in the fourth argument wins over the file name in the second, and the
        // constructor itself creates the file.
        core::SettingsKit given(QStringLiteral("com.example.given"), QStringLiteral("ignored.sqlite"), {},
                                file());
        QCOMPARE(given.databaseFile(), file());
        QVERIFY(QFileInfo::exists(file()));
        QVERIFY(!QFileInfo::exists(folder));
    }

    void defaultLocation_data() {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("expectedRelative");
        // An empty file name selects settings.sqlite inside the identifier's folder.
        QTest::newRow("default file") << "com.example.one"
                                      << ""
                                      << "com.example.one/settings.sqlite";
        QTest::newRow("blanks trimmed") << "  com.example.two \t"
                                        << ""
                                        << "com.example.two/settings.sqlite";
        QTest::newRow("named file") << "com.example.three"
                                    << "other.db"
                                    << "com.example.three/other.db";
    }
    void defaultLocation() {
        QFETCH(QString, identifier);
        QFETCH(QString, fileName);
        QFETCH(QString, expectedRelative);
        const QString expected = QDir(applicationDataFolder()).filePath(expectedRelative);
        // This path comes from applicationDataFolder, not from mDir, so init does not clear it.
        // The file is removed before the test, so that its existence proves something, and again
        // afterwards.
        QFile::remove(expected);
        {
            core::SettingsKit store(identifier, fileName, {});
            QCOMPARE(store.databaseFile(), expected);
            store.Value(QStringLiteral("k"), QStringLiteral("v"));
        }
        QVERIFY(QFileInfo::exists(expected));
        QFile::remove(expected);
    }

    void newFileGetsTableWalAndUserVersion() {
        {
            core::SettingsKit store(QStringLiteral("id"), {}, {}, file());
            // Write-ahead logging is recorded in the database file, so a second connection sees
            // the mode the store has set.
            QCOMPARE(scalar(file(), QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        }
        // SQLite keeps the text of the CREATE statement, so a change to the table's quoting or
        // column order fails here as well.
        QCOMPARE(scalar(file(), QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'keystore'"))
                     .toString(),
                 QStringLiteral("CREATE TABLE \"keystore\" (\"key\" TEXT UNIQUE, \"value\" TEXT)"));
        QCOMPARE(scalar(file(), QStringLiteral("PRAGMA user_version")).toInt(), 1);
    }

    void existingFileIsReopenedAsItIs() {
        {
            core::SettingsKit store(QStringLiteral("id"), {}, {}, file());
            store.Value(QStringLiteral("kept"), QStringLiteral("yes"));
        }
        // Changes the version behind the store's back. Reopening must set it to 1 again and still
        // keep the row written before.
        scalar(file(), QStringLiteral("PRAGMA user_version = 7"));
        core::SettingsKit again(QStringLiteral("id"), {}, {}, file());
        QCOMPARE(again.Lookup(QStringLiteral("kept"), {}).toString(), QStringLiteral("yes"));
        QCOMPARE(scalar(file(), QStringLiteral("PRAGMA user_version")).toInt(), 1);
    }

    // Another program holding the write lock does not keep the store from opening: reading
    // the journal mode and the user version takes no write of its own.
    void openingAnExistingStoreWritesNothing() {
        {
            core::SettingsKit store(QStringLiteral("id"), {}, {}, file());
            store.Value(QStringLiteral("kept"), QStringLiteral("yes"));
        }
        const QString writer = QStringLiteral("writer");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), writer);
            db.setDatabaseName(file());
            QVERIFY(db.open());
            QSqlQuery lock(db);
            // BEGIN IMMEDIATE takes the write lock at once, without changing any data. In
            // write-ahead mode readers carry on, while another writer has to wait or fail.
            QVERIFY(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));
            QElapsedTimer clock;
            clock.start();
            {
                core::SettingsKit again(QStringLiteral("id"), {}, {}, file());
                QCOMPARE(again.Lookup(QStringLiteral("kept"), {}).toString(), QStringLiteral("yes"));
            }
            // An open that tried to write might still succeed after waiting for the lock. The
            // limit of 2000 ms catches such a wait.
            QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
            // The transaction ends and the connection closes inside the block, so the query and
            // the handle are gone when the connection is removed by name.
            QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
            db.close();
        }
        QSqlDatabase::removeDatabase(writer);
    }

    // A store of an earlier run is read where no byte can be written; a write fails with the
    // engine's error, and the file stays as it was.
    // Open elsewhere, the store's index is already whole, and only a write needs room.
    void anExistingStoreIsReadOnAFullDisk_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("openElsewhere");
        QTest::newRow("full file system") << int(cvxtest::FullDisk::FullFileSystem) << false;
        QTest::newRow("file size limit") << int(cvxtest::FullDisk::FileSizeLimit) << false;
        QTest::newRow("full file system, open elsewhere") << int(cvxtest::FullDisk::FullFileSystem) << true;
        QTest::newRow("file size limit, open elsewhere") << int(cvxtest::FullDisk::FileSizeLimit) << true;
    }
    void anExistingStoreIsReadOnAFullDisk() {
        QFETCH(int, kind);
        QFETCH(bool, openElsewhere);
        cvxtest::FullDisk disk{cvxtest::FullDisk::Kind(kind)};
        // Not every machine can provide such a disk; the row is then skipped with the reason
        // instead of failing.
        if (!disk.isReady()) {
            QSKIP(qPrintable(disk.whyNot()));
        }
        const QString path = disk.filePath(QStringLiteral("settings.sqlite"));
        {
            core::SettingsKit store(QStringLiteral("id"), {}, {}, path);
            store.Value(QStringLiteral("colorMode"), QStringLiteral("Dark"));
        }
        // Read after the store has gone out of scope. SQLite folds the write-ahead log into the
        // main file when the last connection closes, so these bytes include the "Dark" row.
        const QByteArray before = bytesOf(path);
        // An optional lets the second store be opened only in some rows and closed at a chosen
        // moment further down.
        std::optional<core::SettingsKit> elsewhere;
        if (openElsewhere) {
            // Has to happen before fill, while there is still room for the files SQLite keeps
            // beside the database.
            elsewhere.emplace(QStringLiteral("id"), QString(), QString(), path);
        }
        QVERIFY(disk.fill());
        {
            core::SettingsKit store(QStringLiteral("id"), {}, {}, path);
            QVERIFY(store.HasKey(QStringLiteral("colorMode")));
            QCOMPARE(store.Lookup(QStringLiteral("colorMode"), QStringLiteral("Auto")).toString(),
                     QStringLiteral("Dark"));
            // LastIndex is the number of keys less one, so a single key gives 0.
            QCOMPARE(store.LastIndex(), 0);
            // Stays 0 when nothing is thrown, so the check below fails both for a write that
            // succeeds and for an error without an engine code.
            int code = 0;
            try {
                store.Value(QStringLiteral("colorMode"), QStringLiteral("Light"));
            } catch (const DatabaseException &error) {
                code = error.errorNumber();
            }
            QVERIFY(code != 0);
            // The failed write must leave the old row readable through the same store object.
            QCOMPARE(store.Lookup(QStringLiteral("colorMode"), {}).toString(), QStringLiteral("Dark"));
        }
        // Closed while the disk is still full and before the bytes are compared, so the comparison
        // also covers whatever closing the stores does to the file.
        elsewhere.reset();
        disk.release();
        QCOMPARE(bytesOf(path), before);
        // With room again the store is written as before.
        core::SettingsKit store(QStringLiteral("id"), {}, {}, path);
        store.Value(QStringLiteral("colorMode"), QStringLiteral("Light"));
        QCOMPARE(store.Lookup(QStringLiteral("colorMode"), {}).toString(), QStringLiteral("Light"));
    }

    // Without a store there is nothing to read: a new one that cannot be made still fails.
    void aNewStoreOnAFullDiskRaises_data() { cvxtest::addFullDiskRows(); }
    void aNewStoreOnAFullDiskRaises() {
        QFETCH(int, kind);
        cvxtest::FullDisk disk{cvxtest::FullDisk::Kind(kind)};
        if (!disk.isReady()) {
            QSKIP(qPrintable(disk.whyNot()));
        }
        // Filled before any store exists, so it is the constructor that has to raise, not a later
        // write.
        QVERIFY(disk.fill());
        QVERIFY_THROWS_EXCEPTION(DatabaseException,
                                 core::SettingsKit(QStringLiteral("id"), {}, {},
                                                   disk.filePath(QStringLiteral("settings.sqlite"))));
    }

    // A store read as it lies takes writes again once the disk has room, and keeps them.
    void aStoreReadOnAFullDiskIsWrittenWhenRoomReturns_data() { cvxtest::addFullDiskRows(); }
    void aStoreReadOnAFullDiskIsWrittenWhenRoomReturns() {
        QFETCH(int, kind);
        cvxtest::FullDisk disk{cvxtest::FullDisk::Kind(kind)};
        if (!disk.isReady()) {
            QSKIP(qPrintable(disk.whyNot()));
        }
        const QString path = disk.filePath(QStringLiteral("settings.sqlite"));
        {
            core::SettingsKit store(QStringLiteral("id"), {}, {}, path);
            store.Value(QStringLiteral("colorMode"), QStringLiteral("Dark"));
        }
        QVERIFY(disk.fill());
        {
            core::SettingsKit store(QStringLiteral("id"), {}, {}, path);
            QVERIFY_THROWS_EXCEPTION(DatabaseException,
                                     store.Value(QStringLiteral("colorMode"), QStringLiteral("Auto")));
            QCOMPARE(store.Lookup(QStringLiteral("colorMode"), {}).toString(), QStringLiteral("Dark"));
            // The room returns while the store is still open: the same object must recover from
            // its failed write without being reopened.
            disk.release();
            // Comparing the message with an empty text, rather than only checking for success,
            // prints the engine's error when the write fails.
            QCOMPARE(writeError(store, QStringLiteral("colorMode"), QStringLiteral("Light")), QString());
            QCOMPARE(store.Lookup(QStringLiteral("colorMode"), {}).toString(), QStringLiteral("Light"));
        }
        // A fresh store shows that the value reached the file and was not just held by the first
        // object.
        core::SettingsKit next(QStringLiteral("id"), {}, {}, path);
        QCOMPARE(next.Lookup(QStringLiteral("colorMode"), {}).toString(), QStringLiteral("Light"));
    }

    // A first start that cannot make the store leaves no file behind, so the next start makes
    // it. An empty file, left by such a start, counts as no store.
    void aStoreThatCannotBeMadeIsMadeAtTheNextStart_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("emptyFileBefore");
        QTest::newRow("full file system") << int(cvxtest::FullDisk::FullFileSystem) << false;
        QTest::newRow("file size limit") << int(cvxtest::FullDisk::FileSizeLimit) << false;
        QTest::newRow("full file system, empty file") << int(cvxtest::FullDisk::FullFileSystem) << true;
        QTest::newRow("file size limit, empty file") << int(cvxtest::FullDisk::FileSizeLimit) << true;
    }
    void aStoreThatCannotBeMadeIsMadeAtTheNextStart() {
        QFETCH(int, kind);
        QFETCH(bool, emptyFileBefore);
        cvxtest::FullDisk disk{cvxtest::FullDisk::Kind(kind)};
        if (!disk.isReady()) {
            QSKIP(qPrintable(disk.whyNot()));
        }
        const QString path = disk.filePath(QStringLiteral("settings.sqlite"));
        if (emptyFileBefore) {
            // Opening for writing creates a file of zero length, and the QFile closes it at the
            // end of the block, before the disk is filled.
            QFile empty(path);
            QVERIFY(empty.open(QIODevice::WriteOnly));
        }
        QVERIFY(disk.fill());
        QVERIFY_THROWS_EXCEPTION(DatabaseException, core::SettingsKit(QStringLiteral("id"), {}, {}, path));
        // Hidden entries are listed too, and the whole folder is compared, so a leftover journal
        // or log file fails the test as well. In the rows with an empty file beforehand, that file
        // must be gone too.
        QCOMPARE(QDir(disk.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
        disk.release();
        {
            core::SettingsKit store(QStringLiteral("id"), {}, {}, path);
            QCOMPARE(writeError(store, QStringLiteral("colorMode"), QStringLiteral("Dark")), QString());
        }
        core::SettingsKit next(QStringLiteral("id"), {}, {}, path);
        QCOMPARE(next.Lookup(QStringLiteral("colorMode"), {}).toString(), QStringLiteral("Dark"));
    }

    void anEmptyFileIsMadeAStore() {
        {
            QFile empty(file());
            QVERIFY(empty.open(QIODevice::WriteOnly));
        }
        {
            core::SettingsKit store(QStringLiteral("id"), {}, {}, file());
            QCOMPARE(writeError(store, QStringLiteral("colorMode"), QStringLiteral("Dark")), QString());
        }
        // Read through a separate connection, after the store has closed, to show that the row is
        // in the file.
        QCOMPARE(
            scalar(file(), QStringLiteral("SELECT value FROM keystore WHERE key = 'colorMode'")).toString(),
            QStringLiteral("Dark"));
        // An empty file gets the same setup as a missing one, the journal mode included.
        QCOMPARE(scalar(file(), QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    }

    void fileWithoutKeystoreIsNotRepaired() {
        // Makes a valid database that has content but no keystore table, which sets it apart from
        // an empty file.
        scalar(file(), QStringLiteral("CREATE TABLE other (x)"));
        // Opening succeeds and adds no table; the missing table shows only when a value is
        // written.
        core::SettingsKit store(QStringLiteral("id"), {}, {}, file());
        QVERIFY(messageOf<DatabaseException>([&] {
                    store.Value(QStringLiteral("k"), 1);
                }).contains(QStringLiteral("no such table")));
    }

    void corruptFileRaisesDatabaseError() {
        QFile junk(file());
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // These bytes are not an SQLite header, and since the file is not empty it does not count
        // as a missing store either.
        junk.write(QByteArray(4096, 'x'));
        // Closing flushes the bytes to the file before the store opens it.
        junk.close();
        QVERIFY_THROWS_EXCEPTION(DatabaseException, core::SettingsKit(QStringLiteral("id"), {}, {}, file()));
    }

    void encryptionKeyIsRefusedNotIgnored() {
        // Ignoring the key would leave settings in plain text for a caller who expects them
        // encrypted. The refusal comes before any file is created.
        QVERIFY_THROWS_EXCEPTION(DatabaseException,
                                 core::SettingsKit(QStringLiteral("id"), {}, QStringLiteral("k"), file()));
        QVERIFY(!QFileInfo::exists(file()));
    }

    void readAndWrite() {
        core::SettingsKit store(QStringLiteral("id"), {}, {}, file());
        QCOMPARE(store.Lookup(QStringLiteral("colorMode"), QStringLiteral("Auto")).toString(),
                 QStringLiteral("Auto"));
        QVERIFY(!store.HasKey(QStringLiteral("colorMode")));
        store.Value(QStringLiteral("colorMode"), QStringLiteral("Dark"));
        // The second write replaces the first: the table holds one row afterwards, not two.
        store.Value(QStringLiteral("colorMode"), QStringLiteral("Light"));
        QCOMPARE(scalar(file(), QStringLiteral("SELECT COUNT(*) FROM keystore")).toInt(), 1);
        QVERIFY(store.HasKey(QStringLiteral("colorMode")));
        QCOMPARE(store.Value(QStringLiteral("colorMode")).toString(), QStringLiteral("Light"));
        // Keys are case-sensitive.
        QVERIFY(!store.HasKey(QStringLiteral("COLORMODE")));

        const QJsonObject bounds{{QStringLiteral("left"), 10}, {QStringLiteral("maximized"), false}};
        // A JSON object is stored as compact text. QJsonObject keeps its keys sorted, which makes
        // the expected string stable.
        store.Value(QStringLiteral("windowMain.bounds"), bounds);
        QCOMPARE(store.Lookup(QStringLiteral("windowMain.bounds"), QStringLiteral("{}")).toString(),
                 QStringLiteral("{\"left\":10,\"maximized\":false}"));
        // Values come back as text: the number 42 is read as "42".
        store.Value(QStringLiteral("n"), 42);
        QCOMPARE(store.Value(QStringLiteral("n")).toString(), QStringLiteral("42"));

        // Used as both key and value. It must come back unchanged, which shows that quotes in the
        // text do not end up as part of the SQL.
        const QString hostile = QStringLiteral("x'; DROP TABLE keystore; --");
        store.Value(hostile, hostile);
        QCOMPARE(store.Value(hostile).toString(), hostile);
        // Only the empty key is refused. Blanks are neither trimmed nor rejected, unlike those in
        // the bundle identifier.
        store.Value(QStringLiteral("  "), QStringLiteral("blank key is a key"));
        QVERIFY(store.HasKey(QStringLiteral("  ")));

        // Reading a missing key with Value raises, whereas Lookup returns the default it is given.
        QCOMPARE(messageOf<KeyNotFoundException>([&] { store.Value(QStringLiteral("missing")); }),
                 QStringLiteral("Key 'missing' not found in SettingsKit.Value"));
        store.RemoveKey(QStringLiteral("n"));
        // Removing a key that does not exist does nothing and raises no error.
        store.RemoveKey(QStringLiteral("never there"));
        QVERIFY(!store.HasKey(QStringLiteral("n")));
    }

    void keyPositions() {
        core::SettingsKit store(QStringLiteral("id"), {}, {}, file());
        // An empty store gives -1, so a loop from 0 up to LastIndex does not run at all.
        QCOMPARE(store.LastIndex(), -1);
        QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, store.KeyAt(0));
        for (const char *key : {"a", "b", "c"}) {
            store.Value(QString::fromLatin1(key), 1);
        }
        QCOMPARE(store.LastIndex(), 2);
        QStringList keys;
        for (qint64 i = 0; i <= store.LastIndex(); ++i) {
            keys << store.KeyAt(i);
        }
        // Sorted because the test does not rely on positions following the order of insertion.
        keys.sort();
        QCOMPARE(keys, (QStringList{"a", "b", "c"}));
        QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, store.KeyAt(-1));
        // With three keys the valid positions are 0 to 2, so this asks for position 3.
        QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, store.KeyAt(store.LastIndex() + 1));
        store.RemoveAll();
        QCOMPARE(store.LastIndex(), -1);
    }

    void emptyKeysAreRefusedFirst() {
        core::SettingsKit store(QStringLiteral("id"), {}, {}, file());
        // The store is deleted first, so a write with a proper key would fail as unavailable.
        // Getting the message about the key instead shows that the key is checked before the
        // database.
        store.Delete();
        QCOMPARE(messageOf<InvalidArgumentException>([&] { store.Value(QString(), 1); }),
                 QStringLiteral("Key cannot be empty in SettingsKit.Value"));
        QCOMPARE(messageOf<InvalidArgumentException>([&] { store.RemoveKey(QString()); }),
                 QStringLiteral("Key cannot be empty in SettingsKit.RemoveKey"));
    }

    void deletedStore() {
        core::SettingsKit store(QStringLiteral("id"), {}, {}, file());
        store.Value(QStringLiteral("k"), QStringLiteral("v"));
        store.Delete();
        // Delete removes the file while the object lives on; the checks below fix what each call
        // does in that state.
        QVERIFY(!QFileInfo::exists(file()));
        // HasKey raises here, although on an open store it returns false for a missing key.
        QCOMPARE(messageOf<KeyNotFoundException>([&] { store.HasKey(QStringLiteral("k")); }),
                 QStringLiteral("Key 'k' not found in SettingsKit.HasKey"));
        QCOMPARE(store.Lookup(QStringLiteral("k"), QStringLiteral("d")).toString(), QStringLiteral("d"));
        // Value gives a null result here instead of raising KeyNotFoundException, and KeyAt gives
        // an empty string instead of raising OutOfBoundsException.
        QVERIFY(store.Value(QStringLiteral("k")).isNull());
        QCOMPARE(store.KeyAt(0), QString());
        QCOMPARE(store.LastIndex(), -1);
        // Writing, removing one key and removing all keys share this message, so a change to it
        // affects all three.
        const QString unavailable = QStringLiteral("Database is not currently available for writing.");
        QCOMPARE(messageOf<DatabaseException>([&] { store.Value(QStringLiteral("k"), 1); }), unavailable);
        QCOMPARE(messageOf<DatabaseException>([&] { store.RemoveKey(QStringLiteral("k")); }), unavailable);
        QCOMPARE(messageOf<DatabaseException>([&] { store.RemoveAll(); }), unavailable);
        // Delete works once; a second call raises instead of being ignored.
        QVERIFY_THROWS_EXCEPTION(RuntimeException, store.Delete());
    }
};

CVX_TEST_MAIN_CORE(SettingsKitTest)
#include "tst_settingskit.moc"
