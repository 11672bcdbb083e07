#pragma once

#include "databases/versionrecord.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace databases {

// The folder that holds the downloaded documentation databases and the cached release listing.
// Every path into it goes through here, and only plain base names get one.
class VersionsFolder {
public:
    using Clock = std::function<QDateTime()>;

    // `clock` gives "now" for the outdated test; empty means the system clock.
    explicit VersionsFolder(QString path = {}, Clock clock = {});

    static QString cacheFileName() { return QStringLiteral("releases.json"); }
    // A non-empty base name without "/", "\\", control characters or "..", not the cache's
    // name nor one of a part file, at most 255 bytes: the only names the server may give a
    // database file.
    static bool isValidFileName(const QString &name);

    const QString &path() const { return mPath; }
    // Creates the folder (and its parents) when missing; false when that fails.
    bool ensureExists() const;
    // Removes the part files that killed writers left in the folder; those being written stay.
    void removeAbandonedFiles() const;
    // The file of that name in the folder, whether or not it exists; empty for an invalid name.
    QString localPath(const QString &fileName) const;
    // True when a regular file of that name is in the folder; creates nothing.
    bool fileExists(const QString &fileName) const;
    QString cachePath() const;

    // True when the local copy is older than the release: its modification time (or now, when
    // it is missing) strictly before the record's date. A record without a date is never outdated.
    bool isOutdated(const VersionRecord &record) const;
    // The same for a product's representative version.
    bool isOutdated(const ProductVersions &versions) const;

    QDateTime now() const;

private:
    QString mPath;
    Clock mClock;
};

} // namespace databases
