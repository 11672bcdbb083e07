#include "updater/packagedownload.h"

#include "platform/errors.h"
#include "platform/filereplacement.h"
#include "platform/networkrules.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>

namespace updater {

PackageDownload::PackageDownload(QObject *parent) : QObject(parent) {}

PackageDownload::~PackageDownload() {
    cancel();
}

QString PackageDownload::fileNameFor(const QString &address, bool useActualFilename) {
    const QString fallback = QStringLiteral("WindowsInstaller.exe");
    if (!useActualFilename) {
        return fallback;
    }
    // No folder parts, no query, nothing hidden or special: the name can only land in the folder.
    static const QRegularExpression plainName(QStringLiteral(R"(^[A-Za-z0-9][A-Za-z0-9._-]{0,254}$)"));
    const QString last = address.section(QLatin1Char('/'), -1);
    return plainName.match(last).hasMatch() ? last : fallback;
}

bool PackageDownload::start(const QString &address, const QString &targetPath) {
    const QUrl url(address, QUrl::StrictMode);
    // Packages come over https only, or over http from this machine.
    if (!platform::isFetchableAddress(url)) {
        return false;
    }
    cancel();
    auto file = std::make_unique<platform::FileReplacement>(targetPath);
    if (!file->open()) {
        throw platform::IOException(QStringLiteral("Unable to write the update package to ") + targetPath +
                                    QStringLiteral(": ") + file->errorString());
    }
    mFile = std::move(file);
    mOverflowed = false;
    mReceived = 0;

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    mReply = mManager.get(request);
    connect(mReply, &QNetworkReply::readyRead, this, &PackageDownload::writeAvailable);
    connect(mReply, &QNetworkReply::finished, this, &PackageDownload::finish);
    return true;
}

void PackageDownload::writeAvailable() {
    if (!mReply || !mFile) {
        return;
    }
    const QByteArray data = mReply->readAll();
    if (!mFile->write(data)) {
        mOverflowed = true;
        mReply->abort();
        return;
    }
    mReceived += data.size();
    // The client's own progress signal is throttled and may skip the first chunks.
    if (!data.isEmpty()) {
        const QVariant length = mReply->header(QNetworkRequest::ContentLengthHeader);
        emit progressed(mReceived, length.isNull() ? -1 : length.toLongLong());
    }
}

void PackageDownload::finish() {
    QNetworkReply *reply = mReply;
    if (!reply) {
        return;
    }
    writeAvailable();
    mReply = nullptr;
    reply->deleteLater();

    const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusValue.isNull() ? 0 : statusValue.toInt();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const bool whole = reply->error() == QNetworkReply::NoError && !mOverflowed &&
                       (length.isNull() || length.toLongLong() == mReceived);
    if (status == 200 && whole) {
        const QString path = mFile->targetPath();
        const bool committed = mFile->commit();
        mFile.reset();
        if (committed) {
            emit succeeded(path);
        } else {
            emit failed(status, QStringLiteral("The package could not be saved."));
        }
        return;
    }
    const QString reason = mOverflowed ? QStringLiteral("The package could not be saved.")
                           : reply->error() != QNetworkReply::NoError
                               ? reply->errorString()
                               : QStringLiteral("HTTP status %1").arg(status);
    discard();
    emit failed(status, reason);
}

void PackageDownload::cancel() {
    if (QNetworkReply *reply = mReply) {
        mReply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    discard();
}

void PackageDownload::discard() {
    if (mFile) {
        mFile->cancel();
        mFile.reset();
    }
}

} // namespace updater
