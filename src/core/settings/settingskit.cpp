#include "core/settings/settingskit.h"

#include "platform/errors.h"
#include "platform/folders.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

#include <filesystem>
#include <system_error>

namespace core {

using platform::DatabaseException;
using platform::InvalidArgumentException;
using platform::IOException;
using platform::KeyNotFoundException;
using platform::OutOfBoundsException;

namespace {

QString uniqueConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("settingskit-%1").arg(counter.fetchAndAddRelaxed(1));
}

[[noreturn]] void throwDatabaseError(const QSqlError &error) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    const QString message = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    throw DatabaseException(message, ok ? code : 0);
}

void exec(QSqlQuery &query) {
    if (!query.exec()) {
        throwDatabaseError(query.lastError());
    }
}

QSqlQuery prepared(const QSqlDatabase &db, const QString &sql) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        throwDatabaseError(query.lastError());
    }
    return query;
}

void execStatement(const QSqlDatabase &db, const QString &sql) {
    QSqlQuery query(db);
    if (!query.exec(sql)) {
        throwDatabaseError(query.lastError());
    }
}

QString textOf(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::QJsonObject:
        return QString::fromUtf8(QJsonDocument(value.toJsonObject()).toJson(QJsonDocument::Compact));
    case QMetaType::QJsonArray:
        return QString::fromUtf8(QJsonDocument(value.toJsonArray()).toJson(QJsonDocument::Compact));
    case QMetaType::QJsonDocument:
        return QString::fromUtf8(value.toJsonDocument().toJson(QJsonDocument::Compact));
    default:
        return value.toString();
    }
}

QVariant pragmaValue(const QSqlDatabase &db, const QString &name) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("PRAGMA ") + name)) {
        throwDatabaseError(query.lastError());
    }
    return query.next() ? query.value(0) : QVariant();
}

constexpr int userVersion = 1;

// Write-ahead logging and the user version, each written only when the file differs: an
// existing store opens without a write.
void settle(const QSqlDatabase &db) {
    const bool logged = pragmaValue(db, QStringLiteral("journal_mode")).toString() == QLatin1String("wal");
    const bool versioned = pragmaValue(db, QStringLiteral("user_version")).toInt() == userVersion;
    if (!logged) {
        execStatement(db, QStringLiteral("PRAGMA journal_mode=WAL"));
    }
    if (!versioned) {
        execStatement(db, QStringLiteral("PRAGMA user_version = ") + QString::number(userVersion) +
                              QStringLiteral(";"));
    }
}

// SQLite's I/O and full-disk errors; the driver may report the extended codes, whose low byte is
// the primary one.
bool isOutOfRoom(const DatabaseException &error) {
    const int primary = error.errorNumber() & 0xff;
    return primary == 10 || primary == 13;
}

// The first read of a store in write-ahead logging makes its shared-memory index, for which a
// full disk has no room. The store is then read as it lies on disk, without locks or index,
// leaving other instances free; every write to it fails.
bool reopenAsItLies(QSqlDatabase &db, const QString &file) {
    db.close();
    QUrl address = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    address.setQuery(QStringLiteral("immutable=1"));
    db.setDatabaseName(address.toString(QUrl::FullyEncoded));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    if (!db.open()) {
        return false;
    }
    QSqlQuery probe(db);
    return probe.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
}

// A store opened normally again after being read as it lies; false leaves the connection closed.
bool reopenForWriting(QSqlDatabase &db, const QString &file) {
    db.close();
    db.setDatabaseName(file);
    db.setConnectOptions(QString());
    if (!db.open()) {
        return false;
    }
    try {
        settle(db);
    } catch (const DatabaseException &) {
        db.close();
        return false;
    }
    return true;
}

// What a store that could not be made leaves: the file, its logs and its index.
void removeStoreFiles(const QString &file) {
    for (const char *suffix : {"", "-journal", "-wal", "-shm"}) {
        QFile::remove(file + QLatin1String(suffix));
    }
}

const QString unavailableForWriting = QStringLiteral("Database is not currently available for writing.");

} // namespace

QString SettingsKit::folderFor(const QString &applicationIdentifier) {
    return QDir(platform::applicationDataFolder()).filePath(applicationIdentifier.trimmed());
}

SettingsKit::SettingsKit(const QString &applicationIdentifier, const QString &fileName,
                         const QString &encryptionKey, const QString &databaseFile) {
    const QString identifier = applicationIdentifier.trimmed();
    if (identifier.isEmpty()) {
        throw InvalidArgumentException(
            QStringLiteral("No bundle identifier found in SettingsKit.Constructor"));
    }
    if (!databaseFile.isEmpty()) {
        mFile = databaseFile;
    } else {
        const QString folder = folderFor(identifier);
        if (!QFileInfo(folder).isDir()) {
            std::error_code error;
            std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
            if (error) {
                throw IOException(QString::fromLocal8Bit(error.message().c_str()), error.value());
            }
        }
        if (!QFileInfo(folder).isDir()) {
            throw IOException(QStringLiteral("Unable to create or locate application data folder."), 0);
        }
        mFile = QDir(folder).filePath(fileName.isEmpty() ? QStringLiteral("settings.sqlite") : fileName);
    }
    // The SQLite driver has no cipher: refuse a key rather than keep the settings in the clear.
    if (!encryptionKey.isEmpty()) {
        throw DatabaseException(QStringLiteral("Encrypted settings files are not supported."), 0);
    }

    mConnectionName = uniqueConnectionName();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), mConnectionName);
    db.setDatabaseName(mFile);
    // An empty file holds no store: one left by a start that could not make its table is made anew.
    const QFileInfo existing(mFile);
    const bool isNew = !existing.exists() || (existing.isFile() && existing.size() == 0);
    try {
        if (!db.open()) {
            throwDatabaseError(db.lastError());
        }
        if (isNew) {
            execStatement(db,
                          QStringLiteral("CREATE TABLE \"keystore\" (\"key\" TEXT UNIQUE, \"value\" TEXT)"));
            settle(db);
        } else {
            try {
                settle(db);
            } catch (const DatabaseException &error) {
                if (!isOutOfRoom(error) || !reopenAsItLies(db, mFile)) {
                    throw;
                }
                mReadAsItLies = true;
            }
        }
    } catch (const DatabaseException &error) {
        forgetConnection(db);
        // A new store whose table found no room is left empty: removed, the next start makes it
        // again. Any other failure, such as another instance making the table meanwhile, leaves
        // the files as they are.
        if (isNew && isOutOfRoom(error) && QFileInfo(mFile).size() == 0) {
            removeStoreFiles(mFile);
        }
        throw;
    } catch (...) {
        forgetConnection(db);
        throw;
    }
}

void SettingsKit::forgetConnection(QSqlDatabase &db) {
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(mConnectionName);
    mConnectionName.clear();
}

SettingsKit::~SettingsKit() {
    if (!mConnectionName.isEmpty()) {
        {
            QSqlDatabase db = QSqlDatabase::database(mConnectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(mConnectionName);
    }
}

QSqlDatabase SettingsKit::connection() const {
    return QSqlDatabase::database(mConnectionName, false);
}

bool SettingsKit::dbAvailable() const {
    return !mConnectionName.isEmpty() && QSqlDatabase::contains(mConnectionName) && connection().isOpen();
}

void SettingsKit::requireWritable() {
    if (!dbAvailable()) {
        throw DatabaseException(unavailableForWriting, 0);
    }
    // A store read as it lies takes no write; opened normally again once there is room, it does.
    // Still without room it is read as it lies again, and the write fails on it.
    if (mReadAsItLies) {
        QSqlDatabase db = connection();
        if (reopenForWriting(db, mFile)) {
            mReadAsItLies = false;
        } else if (!reopenAsItLies(db, mFile)) {
            throw DatabaseException(unavailableForWriting, 0);
        }
    }
}

bool SettingsKit::HasKey(const QString &key) const {
    const QString notFound = QStringLiteral("Key '") + key + QStringLiteral("' not found in ") +
                             QStringLiteral("SettingsKit.HasKey");
    if (!dbAvailable()) {
        throw KeyNotFoundException(notFound, 0);
    }
    QSqlQuery query = prepared(connection(), QStringLiteral("SELECT COUNT(*) FROM keystore WHERE key = ?;"));
    query.addBindValue(key);
    exec(query);
    if (!query.next()) {
        throw KeyNotFoundException(notFound, 0);
    }
    return query.value(QStringLiteral("COUNT(*)")).toLongLong() != 0;
}

QVariant SettingsKit::Lookup(const QString &key, const QVariant &defaultValue) const {
    if (!dbAvailable()) {
        return defaultValue;
    }
    QSqlQuery query = prepared(connection(), QStringLiteral("SELECT * FROM keystore WHERE key = ?;"));
    query.addBindValue(key);
    exec(query);
    if (!query.next()) {
        return defaultValue;
    }
    return query.value(QStringLiteral("value"));
}

QVariant SettingsKit::Value(const QString &key) const {
    if (!dbAvailable()) {
        return {};
    }
    QSqlQuery query = prepared(connection(), QStringLiteral("SELECT * FROM keystore WHERE key = ?;"));
    query.addBindValue(key);
    exec(query);
    if (!query.next()) {
        throw KeyNotFoundException(QStringLiteral("Key '") + key + QStringLiteral("' not found in ") +
                                       QStringLiteral("SettingsKit.Value"),
                                   0);
    }
    return query.value(QStringLiteral("value"));
}

void SettingsKit::Value(const QString &key, const QVariant &value) {
    if (key.isEmpty()) {
        throw InvalidArgumentException(QStringLiteral("Key cannot be empty in SettingsKit.Value"));
    }
    requireWritable();
    QSqlQuery query =
        prepared(connection(), QStringLiteral("INSERT OR REPLACE INTO keystore (key, value) VALUES (?,?);"));
    query.addBindValue(key);
    query.addBindValue(textOf(value));
    exec(query);
}

void SettingsKit::RemoveKey(const QString &key) {
    if (key.isEmpty()) {
        throw InvalidArgumentException(QStringLiteral("Key cannot be empty in SettingsKit.RemoveKey"));
    }
    requireWritable();
    QSqlQuery query = prepared(connection(), QStringLiteral("DELETE FROM keystore WHERE key = ?;"));
    query.addBindValue(key);
    exec(query);
}

void SettingsKit::RemoveAll() {
    requireWritable();
    QSqlQuery query = prepared(connection(), QStringLiteral("DELETE FROM keystore"));
    exec(query);
}

QString SettingsKit::KeyAt(qint64 index) const {
    if (!dbAvailable()) {
        return {};
    }
    QSqlQuery query = prepared(connection(), QStringLiteral("SELECT (key) FROM keystore"));
    exec(query);
    qint64 position = -1;
    while (query.next()) {
        ++position;
        if (position == index) {
            return query.value(QStringLiteral("key")).toString();
        }
    }
    throw OutOfBoundsException();
}

qint64 SettingsKit::LastIndex() const {
    if (!dbAvailable()) {
        return -1;
    }
    QSqlQuery query = prepared(connection(), QStringLiteral("SELECT (key) FROM keystore"));
    exec(query);
    qint64 last = -1;
    while (query.next()) {
        ++last;
    }
    return last;
}

void SettingsKit::Delete() {
    if (mConnectionName.isEmpty()) {
        throw platform::NilObjectException(QStringLiteral("The settings store has no connection."));
    }
    {
        QSqlDatabase db = connection();
        db.close();
    }
    QSqlDatabase::removeDatabase(mConnectionName);
    mConnectionName.clear();
    QFile file(mFile);
    if (file.exists() && !file.remove()) {
        throw IOException(file.errorString(), int(file.error()));
    }
}

} // namespace core
