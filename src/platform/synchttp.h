#pragma once

#include <QByteArray>
#include <QUrl>

namespace platform {

struct HttpResponse {
    int status = 0;
    QByteArray body;
};

// A blocking GET for the start-up requests: runs a nested event loop that ignores user input
// until the answer is read. A network failure, a refused certificate or the time-out
// raises NetworkException with the client's message and error number; the status is not judged.
// A loop ended before the answer (the program quitting) raises it too: never an empty answer.
class SyncHttp {
public:
    static constexpr int defaultTimeoutMs = 15000;
    static HttpResponse get(const QUrl &url, int timeoutMs = defaultTimeoutMs);
};

} // namespace platform
