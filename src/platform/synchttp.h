#pragma once

#include <QByteArray>
#include <QUrl>

namespace platform {

struct HttpResponse {
    int status = 0;
    QByteArray body;
};

// A blocking GET for the start-up requests: runs a nested event loop that ignores user input
// until the answer is read. A network failure (a dropped connection mid-body included), a refused
// certificate, the time-out or a body past the cap raises NetworkException with a message and
// error number; the status is not judged. A loop ended before the answer (the program quitting)
// raises it too: never an empty or partial answer.
class SyncHttp {
public:
    static constexpr int defaultTimeoutMs = 15000;
    // The error number of a request that ran out of time (QNetworkReply::TimeoutError).
    static constexpr int timedOutError = 4;
    static constexpr qint64 noBodyCap = -1;
    // With a cap, a body announced or received beyond `maxBodyBytes` is cut off as soon as that shows.
    static HttpResponse get(const QUrl &url, int timeoutMs = defaultTimeoutMs,
                            qint64 maxBodyBytes = noBodyCap);
};

} // namespace platform
