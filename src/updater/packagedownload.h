#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

namespace platform {
class FileReplacement;
}

namespace updater {

// Fetches an update package into a file in the background. The bytes go to a temporary file
// beside the target, which takes the target's name only when the server answered 200 and the
// body arrived whole: a failed or cancelled download leaves nothing behind. Certificates are
// checked and redirects are not followed.
class PackageDownload : public QObject {
    Q_OBJECT
public:
    static constexpr int timeoutMs = 60000;

    explicit PackageDownload(QObject *parent = nullptr);
    ~PackageDownload() override;

    // The package's file name: the address's last "/" part when asked for and when it is a plain
    // file name, else "WindowsInstaller.exe".
    static QString fileNameFor(const QString &address, bool useActualFilename);

    // Starts fetching `address` into `targetPath`. Returns false, and starts nothing, for an
    // address that may not be fetched. A file that cannot be written raises IOException.
    bool start(const QString &address, const QString &targetPath);
    // Abandons a running download; no signal follows.
    void cancel();
    bool isRunning() const { return mReply != nullptr; }

signals:
    // After each chunk written; the total is -1 when the server did not give it.
    void progressed(qint64 received, qint64 total);
    // The package is in place at `path`.
    void succeeded(const QString &path);
    // The server answered with another status (0 when no answer came), or the transfer broke.
    void failed(int status, const QString &reason);

private:
    void writeAvailable();
    void finish();
    void discard();

    QNetworkAccessManager mManager;
    QPointer<QNetworkReply> mReply;
    std::unique_ptr<platform::FileReplacement> mFile;
    bool mOverflowed = false;
    qint64 mReceived = 0;
};

} // namespace updater
