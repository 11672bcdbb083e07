#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace core {

// The program's key/value store of text values in a SQLite file ("keystore" table).
class SettingsKit {
public:
    // An empty `databaseFile` stores in `fileName` (default "settings.sqlite") inside the folder
    // named by the identifier in the user's application-data folder.
    SettingsKit(const QString &applicationIdentifier, const QString &fileName, const QString &encryptionKey,
                const QString &databaseFile = {});
    ~SettingsKit();
    // The folder that holds the default file for the identifier.
    static QString folderFor(const QString &applicationIdentifier);
    SettingsKit(const SettingsKit &) = delete;
    SettingsKit &operator=(const SettingsKit &) = delete;

    bool HasKey(const QString &key) const;
    QVariant Lookup(const QString &key, const QVariant &defaultValue) const;
    // The stored text, or a null QVariant when the store is unavailable.
    QVariant Value(const QString &key) const;
    // Stores the value as text: a JSON object, array or document as its JSON text.
    void Value(const QString &key, const QVariant &value);
    void RemoveKey(const QString &key);
    void RemoveAll();
    QString KeyAt(qint64 index) const;
    qint64 LastIndex() const;
    // Closes the connection and removes the file.
    void Delete();

    QString databaseFile() const { return mFile; }

private:
    bool dbAvailable() const;
    QSqlDatabase connection() const;
    // Closes and removes the connection that a failed construction opened.
    void forgetConnection(QSqlDatabase &db);
    // Throws when the store cannot take a write; one read as it lies is first opened normally.
    void requireWritable();

    QString mConnectionName;
    QString mFile;
    // Opened read-only as it lies on a full disk.
    bool mReadAsItLies = false;
};

} // namespace core
