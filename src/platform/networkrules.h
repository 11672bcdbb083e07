#pragma once

#include <QString>
#include <QUrl>

class QNetworkReply;
class QNetworkRequest;

namespace platform {

// "localhost" or a loopback address, IPv4 or IPv6.
bool isLoopbackHost(const QString &host);

// An address the program may ask: https anywhere, plain http only to this machine.
bool isFetchableAddress(const QUrl &url);

// Whether a finished reply is an HTTP answer to judge by its status (an error status included)
// rather than a transfer that broke off, timed out or never reached the server.
bool isHttpAnswer(const QNetworkReply &reply);

// Redirects go only to addresses the program may fetch, and never from https to anything else.
// Set on the request before it is sent, then hand the reply to followOnlyFetchableRedirects.
void askBeforeRedirects(QNetworkRequest &request);
// Follows each redirect the rules allow; any other ends the reply, which is then marked refused.
void followOnlyFetchableRedirects(QNetworkReply *reply);
bool wasRedirectRefused(const QNetworkReply &reply);

} // namespace platform
