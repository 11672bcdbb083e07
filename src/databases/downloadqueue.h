#pragma once

#include "databases/versionrecord.h"
#include "databases/versionsfolder.h"
#include "platform/unnamedfile.h"

#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>

#include <deque>
#include <memory>

namespace databases {

// Downloads the archives of queued versions one at a time, each into a file without a name in the
// versions folder, and unpacks the expected database from it. It knows nothing of rows or
// windows: it reports by signals, and a slot may queue more while a signal is being handled.
// Unpacking runs on a worker thread, so a large archive does not stall the window.
// The archive and every temporary file are gone after each record, whatever happened. Where the
// file system has unnamed files nothing has a name that a kill of the program could leave behind;
// elsewhere what a kill left is removed when the next queue opens the folder.
class DownloadQueue : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultTimeoutMs = 60000;

    explicit DownloadQueue(VersionsFolder folder, QObject *parent = nullptr);
    ~DownloadQueue() override;

    // The last "/"-separated field of an address, as messages name the file.
    static QString lastSegment(const QString &url);

    void setTimeout(int milliseconds) { mTimeoutMs = milliseconds; }
    // Queues the record behind the others; a record already waiting or downloading is not queued again.
    void append(const VersionRecordPtr &record);
    bool contains(const VersionRecordPtr &record) const;
    // Starts the head's download unless one is running.
    void start();
    bool isRunning() const { return mReply || mStepping; }
    bool isEmpty() const { return mQueue.empty(); }
    int count() const { return int(mQueue.size()); }
    VersionRecordPtr head() const { return mQueue.empty() ? nullptr : mQueue.front(); }

signals:
    // Bytes received of a known total, as a percentage (not rounded, not clamped).
    void progress(const VersionRecordPtr &record, double percent);
    // The database file of the record has been replaced by the downloaded one.
    void downloaded(const VersionRecordPtr &record);
    // A status other than 200, or an address that is never requested; `name` is the url's last field.
    void downloadFailed(const VersionRecordPtr &record, const QString &name);
    // The archive arrived but did not give a good database file.
    void extractionFailed(const VersionRecordPtr &record, const QString &name);
    // The connection broke or timed out; the queue has been emptied.
    void connectionFailed(const QString &message, int number);
    // The queue has run dry.
    void finished();

private:
    void startNext();
    void onReadyRead();
    void onFinished();
    void releaseReply();
    void unpack(const VersionRecordPtr &record, const QString &name);
    void onUnpacked();

    VersionsFolder mFolder;
    int mTimeoutMs = defaultTimeoutMs;
    QNetworkAccessManager mNetwork;
    std::deque<VersionRecordPtr> mQueue;
    QPointer<QNetworkReply> mReply;
    std::unique_ptr<platform::UnnamedFile> mArchive;
    bool mWriteFailed = false;
    bool mStepping = false;
    // The archive being unpacked, its record and name.
    std::unique_ptr<platform::UnnamedFile> mUnpacking;
    VersionRecordPtr mUnpackingRecord;
    QString mUnpackingName;
    QFutureWatcher<bool> mUnpackWatch;
};

} // namespace databases
