#include "platform/synchttp.h"

#include "platform/errors.h"
#include "platform/networkrules.h"

#include <QEventLoop>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace platform {

static_assert(SyncHttp::timedOutError == int(QNetworkReply::TimeoutError));

namespace {

QString tooLargeMessage(qint64 maxBodyBytes) {
    return QStringLiteral("The answer is larger than the %1 allowed.")
        .arg(QLocale::c().formattedDataSize(maxBodyBytes, 0));
}

} // namespace

HttpResponse SyncHttp::get(const QUrl &url, int timeoutMs, qint64 maxBodyBytes) {
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    askBeforeRedirects(request);
    request.setTransferTimeout(qMax(1, timeoutMs));

    QNetworkReply *reply = manager.get(request);
    followOnlyFetchableRedirects(reply);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The body is drained as it comes, so that a cap can stop it before it is all in memory.
    QByteArray body;
    bool tooLarge = false;
    const bool capped = maxBodyBytes >= 0;
    auto cutOff = [&] {
        tooLarge = true;
        reply->abort();
    };
    if (capped) {
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
            const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
            if (!tooLarge && announced.isValid() && announced.toLongLong() > maxBodyBytes) {
                cutOff();
            }
        });
    }
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (tooLarge) {
            return;
        }
        body += capped ? reply->read(maxBodyBytes + 1 - body.size()) : reply->readAll();
        if (capped && body.size() > maxBodyBytes) {
            body.clear();
            cutOff();
        }
    });
    // A server that accepts but never answers must not hold the program: bound the whole request too.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline.start(qMax(1, timeoutMs));
    if (!reply->isFinished()) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    deadline.stop();

    if (!reply->isFinished()) {
        // The loop was ended from outside (the program is quitting): there is no answer.
        QObject::disconnect(reply, nullptr, &loop, nullptr);
        reply->abort();
        reply->deleteLater();
        throw NetworkException(QStringLiteral("The request was cancelled before the server answered."),
                               int(QNetworkReply::OperationCanceledError));
    }
    if (tooLarge) {
        reply->deleteLater();
        throw NetworkException(tooLargeMessage(maxBodyBytes), int(QNetworkReply::OperationCanceledError));
    }
    if (wasRedirectRefused(*reply)) {
        reply->deleteLater();
        throw NetworkException(QStringLiteral("The server redirected to an address that is not allowed."),
                               int(QNetworkReply::InsecureRedirectError));
    }
    const bool timedOut = reply->error() == QNetworkReply::OperationCanceledError ||
                          reply->error() == QNetworkReply::TimeoutError;
    // An error status still gives its answer; a transfer that broke off gives none.
    if (!isHttpAnswer(*reply)) {
        const QString message = timedOut ? QStringLiteral("The request timed out.") : reply->errorString();
        // One number for a time-out, whichever bound ended it, so callers can tell it from a refusal.
        const int code = timedOut ? timedOutError : int(reply->error());
        reply->deleteLater();
        throw NetworkException(message, code);
    }
    HttpResponse response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    body += reply->readAll();
    if (capped && body.size() > maxBodyBytes) {
        reply->deleteLater();
        throw NetworkException(tooLargeMessage(maxBodyBytes), int(QNetworkReply::OperationCanceledError));
    }
    response.body = body;
    reply->deleteLater();
    return response;
}

} // namespace platform
