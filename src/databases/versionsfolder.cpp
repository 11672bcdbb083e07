#include "databases/versionsfolder.h"

#include "platform/errors.h"
#include "platform/partfile.h"

#include <QDir>
#include <QFileInfo>

namespace databases {

VersionsFolder::VersionsFolder(QString path, Clock clock)
    : mPath(std::move(path)), mClock(std::move(clock)) {}

bool VersionsFolder::isValidFileName(const QString &name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name == cacheFileName() || platform::PartFile::isPartFileName(name) || name.toUtf8().size() > 255) {
        return false;
    }
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1String(".."))) {
        return false;
    }
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) {
            return false;
        }
    }
    return true;
}

bool VersionsFolder::ensureExists() const {
    return !mPath.isEmpty() && QDir().mkpath(mPath);
}

void VersionsFolder::removeAbandonedFiles() const {
    if (!mPath.isEmpty()) {
        platform::PartFile::removeAbandoned(mPath);
    }
}

QString VersionsFolder::localPath(const QString &fileName) const {
    if (!isValidFileName(fileName)) {
        return {};
    }
    ensureExists();
    return QDir(mPath).filePath(fileName);
}

bool VersionsFolder::fileExists(const QString &fileName) const {
    if (mPath.isEmpty() || !isValidFileName(fileName)) {
        return false;
    }
    const QFileInfo info(QDir(mPath).filePath(fileName));
    return info.exists() && info.isFile() && !info.isSymLink();
}

QString VersionsFolder::cachePath() const {
    ensureExists();
    return QDir(mPath).filePath(cacheFileName());
}

QDateTime VersionsFolder::now() const {
    return mClock ? mClock() : QDateTime::currentDateTime();
}

bool VersionsFolder::isOutdated(const VersionRecord &record) const {
    if (!record.date.isValid() || !isValidFileName(record.filename)) {
        return false;
    }
    QDateTime local = now();
    if (fileExists(record.filename)) {
        // A fresh QFileInfo: its answers are cached per object.
        local = QFileInfo(localPath(record.filename)).lastModified();
        if (!local.isValid()) {
            throw platform::IOException(QStringLiteral("Unable to read the modification time of ") +
                                        record.filename + QStringLiteral("."));
        }
    }
    return local.toMSecsSinceEpoch() < record.date.toMSecsSinceEpoch();
}

bool VersionsFolder::isOutdated(const ProductVersions &versions) const {
    const VersionRecordPtr first = versions.representative();
    return first && isOutdated(*first);
}

} // namespace databases
