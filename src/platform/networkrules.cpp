#include "platform/networkrules.h"

#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace platform {

bool isLoopbackHost(const QString &host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isFetchableAddress(const QUrl &url) {
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") ||
           (scheme == QLatin1String("http") && isLoopbackHost(url.host()));
}

bool isHttpAnswer(const QNetworkReply &reply) {
    if (reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isNull()) {
        return false;
    }
    // The content and server ranges are what an error status reads as; the rest broke the transfer.
    const QNetworkReply::NetworkError error = reply.error();
    return error == QNetworkReply::NoError ||
           (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

namespace {
const char *const refusedRedirect = "cvxRefusedRedirect";
}

void askBeforeRedirects(QNetworkRequest &request) {
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
}

void followOnlyFetchableRedirects(QNetworkReply *reply) {
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &target) {
        const bool fromHttps =
            reply->url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
        const bool toHttps = target.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
        if (isFetchableAddress(target) && (toHttps || !fromHttps)) {
            emit reply->redirectAllowed();
            return;
        }
        reply->setProperty(refusedRedirect, true);
        reply->abort();
    });
}

bool wasRedirectRefused(const QNetworkReply &reply) {
    return reply.property(refusedRedirect).toBool();
}

} // namespace platform
