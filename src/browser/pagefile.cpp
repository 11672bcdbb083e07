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
    const QString name = AppIdentity::pageIdentifier();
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
    if (!mFile) {
        auto file =
            std::make_unique<QTemporaryFile>(QDir(pageFolder()).filePath(QStringLiteral("page-XXXXXX.html")));
        if (!file->open()) {
            throw platform::IOException(QStringLiteral("Unable to create a page file in %1: %2")
                                            .arg(pageFolder(), file->errorString()));
        }
        mFile = std::move(file);
    }
    if (!mFile->seek(0) || !mFile->resize(0) || mFile->write(page) != page.size() || !mFile->flush()) {
        throw platform::IOException(QStringLiteral("Unable to write the page file %1: %2")
                                        .arg(mFile->fileName(), mFile->errorString()));
    }
    return QUrl::fromLocalFile(mFile->fileName());
}

QString PageFile::path() const {
    return mFile ? mFile->fileName() : QString();
}

} // namespace browser
