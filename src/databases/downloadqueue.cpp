#include "databases/downloadqueue.h"

#include "databases/zipunpacker.h"
#include "platform/errors.h"
#include "platform/networkrules.h"
#include "platform/unhandled.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace databases {

DownloadQueue::DownloadQueue(VersionsFolder folder, QObject *parent)
    : QObject(parent), mFolder(std::move(folder)) {
    qRegisterMetaType<VersionRecordPtr>();
    mFolder.removeAbandonedFiles();
    connect(&mUnpackWatch, &QFutureWatcher<bool>::finished, this, &DownloadQueue::onUnpacked);
}

DownloadQueue::~DownloadQueue() {
    releaseReply();
    // The worker reads the archive that goes with this object.
    mUnpackWatch.waitForFinished();
}

QString DownloadQueue::lastSegment(const QString &url) {
    return url.section(QLatin1Char('/'), -1);
}

void DownloadQueue::append(const VersionRecordPtr &record) {
    if (record && !contains(record)) {
        mQueue.push_back(record);
    }
}

bool DownloadQueue::contains(const VersionRecordPtr &record) const {
    return std::find(mQueue.begin(), mQueue.end(), record) != mQueue.end();
}

void DownloadQueue::start() {
    if (!isRunning()) {
        startNext();
    }
}

void DownloadQueue::releaseReply() {
    if (mReply) {
        QNetworkReply *reply = mReply;
        mReply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
    mArchive.reset(); // frees the archive
}

void DownloadQueue::startNext() {
    while (!mQueue.empty()) {
        const VersionRecordPtr record = mQueue.front();
        const QUrl url(record->url);
        // In the versions folder: the archive takes its room from the disk the database goes to.
        mArchive = std::make_unique<platform::UnnamedFile>();
        if (!platform::isFetchableAddress(url) || !mFolder.ensureExists() ||
            !mArchive->create(mFolder.path())) {
            mArchive.reset();
            mQueue.pop_front();
            mStepping = true;
            platform::guarded([&] { emit downloadFailed(record, lastSegment(record->url)); });
            mStepping = false;
            continue;
        }
        mWriteFailed = false;
        QNetworkRequest request(url);
        platform::askBeforeRedirects(request);
        request.setTransferTimeout(mTimeoutMs);
        QNetworkReply *reply = mNetwork.get(request);
        platform::followOnlyFetchableRedirects(reply);
        reply->setReadBufferSize(4 << 20);
        mReply = reply;
        connect(reply, &QNetworkReply::readyRead, this, &DownloadQueue::onReadyRead);
        connect(reply, &QNetworkReply::downloadProgress, this, [this, record](qint64 received, qint64 total) {
            if (total > 0) {
                emit progress(record, double(received) / double(total) * 100.0);
            }
        });
        connect(reply, &QNetworkReply::finished, this, &DownloadQueue::onFinished);
        return;
    }
    platform::guarded([&] { emit finished(); });
}

void DownloadQueue::onReadyRead() {
    if (!mReply || !mArchive || mWriteFailed) {
        return;
    }
    const QByteArray data = mReply->readAll();
    if (mArchive->write(data) != data.size()) {
        // A full disk or a size limit: the rest of the archive could only be thrown away. The
        // abort may finish the reply, and start the next record, before it returns.
        mWriteFailed = true;
        mReply->abort();
    }
}

void DownloadQueue::onFinished() {
    QNetworkReply *reply = mReply;
    if (!reply || mQueue.empty()) {
        return;
    }
    onReadyRead();
    mReply = nullptr;
    reply->deleteLater();
    disconnect(reply, nullptr, this, nullptr);
    mStepping = true;
    const VersionRecordPtr record = mQueue.front();
    // A redirect elsewhere is this record's failure, as an address that may not be fetched is;
    // so is an archive that could not be written, whose transfer was stopped for it.
    if (platform::wasRedirectRefused(*reply) || mWriteFailed) {
        mQueue.pop_front();
        mArchive.reset();
        platform::guarded([&] { emit downloadFailed(record, lastSegment(record->url)); });
        mStepping = false;
        startNext();
        return;
    }
    if (!platform::isHttpAnswer(*reply)) {
        const QString message = reply->error() == QNetworkReply::OperationCanceledError
                                    ? QStringLiteral("The server did not answer in time.")
                                    : reply->errorString();
        const int number = int(reply->error());
        mArchive.reset();
        mQueue.clear();
        platform::guarded([&] { emit connectionFailed(message, number); });
        mStepping = false;
        return;
    }
    mQueue.pop_front();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString name = lastSegment(record->url);
    if (status != 200 || !mArchive->flush()) {
        mArchive.reset();
        platform::guarded([&] { emit downloadFailed(record, name); });
    } else {
        unpack(record, name);
        return;
    }
    mStepping = false;
    startNext();
}

void DownloadQueue::unpack(const VersionRecordPtr &record, const QString &name) {
    mUnpacking = std::move(mArchive);
    mUnpackingRecord = record;
    mUnpackingName = name;
    const int archive = mUnpacking->handle();
    const QString entry = record->filename;
    const QString target = mFolder.localPath(record->filename);
    mUnpackWatch.setFuture(QtConcurrent::run([archive, entry, target] {
        try {
            ZipUnpacker::unpack(archive, entry, target);
            return true;
        } catch (const platform::RuntimeException &) {
            return false;
        }
    }));
}

void DownloadQueue::onUnpacked() {
    const bool unpacked = mUnpackWatch.result();
    const VersionRecordPtr record = std::move(mUnpackingRecord);
    const QString name = std::move(mUnpackingName);
    mUnpacking.reset(); // frees the archive
    // What a slot throws is reported; the queue goes on either way.
    platform::guarded([&] {
        if (unpacked) {
            emit downloaded(record);
        } else {
            emit extractionFailed(record, name);
        }
    });
    mStepping = false;
    startNext();
}

} // namespace databases
