#pragma once

#include <QString>
#include <QUrl>

class QNetworkReply;

namespace platform {

// "localhost" or a loopback address, IPv4 or IPv6.
bool isLoopbackHost(const QString &host);

// An address the program may ask: https anywhere, plain http only to this machine.
bool isFetchableAddress(const QUrl &url);

// Whether a finished reply is an HTTP answer to judge by its status (an error status included)
// rather than a transfer that broke off, timed out or never reached the server.
bool isHttpAnswer(const QNetworkReply &reply);

} // namespace platform
