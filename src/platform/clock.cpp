#include "platform/clock.h"

#include <QElapsedTimer>

namespace platform {

namespace {
std::function<qint64()> &sourceSlot() {
    static std::function<qint64()> source;
    return source;
}
} // namespace

qint64 MicrosecondClock::now() {
    if (const auto &source = sourceSlot()) {
        return source();
    }
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.nsecsElapsed() / 1000;
}

void MicrosecondClock::setSource(std::function<qint64()> source) {
    sourceSlot() = std::move(source);
}

} // namespace platform
