#include "browser/pagefile.h"

#include "core/appidentity.h"
#include "platform/errors.h"
#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace browser {

PageFile::PageFile(QObject *parent) : QObject(parent) {}

PageFile::~PageFile() = default; // the temporary file removes itself

QString PageFile::pageFolder() {
    QDir temp(platform::privateTempFolder());
    const QString name = core::AppIdentity::pageIdentifier();
    const QString path = temp.filePath(name);
    if (!QFileInfo(path).isDir() && !temp.mkdir(name)) {
        throw platform::IOException(QStringLiteral("Unable to create the folder %1.").arg(path));
    }
    return path;
}

QString PageFile::ensureIndexFile() {
    const QString path = QDir(pageFolder()).filePath(QStringLiteral("index.html"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw platform::IOException(QStringLiteral("Unable to create %1: %2").arg(path, file.errorString()));
    }
    return path;
}

QUrl PageFile::write(const QByteArray &page) {
    // The count keeps a name from coming back within the window even when the random part would.
    auto file = std::make_unique<QTemporaryFile>(
        QDir(pageFolder()).filePath(QStringLiteral("page-%1-XXXXXX.html").arg(++mWrites)));
    if (!file->open()) {
        throw platform::IOException(
            QStringLiteral("Unable to create a page file in %1: %2").arg(pageFolder(), file->errorString()));
    }
    if (file->write(page) != page.size() || !file->flush()) {
        throw platform::IOException(QStringLiteral("Unable to write the page file %1: %2")
                                        .arg(file->fileName(), file->errorString()));
    }
    // The previous file goes: its page has been read, or is being replaced by this one.
    mFile = std::move(file);
    return QUrl::fromLocalFile(mFile->fileName());
}

QString PageFile::path() const {
    return mFile ? mFile->fileName() : QString();
}

} // namespace browser
