#include "platform/deferred.h"

#include "platform/unhandled.h"

namespace platform {

DeferredCall::DeferredCall(QObject *parent) : QObject(parent) {
    mTimer.setSingleShot(true);
    connect(&mTimer, &QTimer::timeout, this, &DeferredCall::fire);
}

void DeferredCall::schedule(int milliseconds, std::function<void()> call) {
    mCall = std::move(call);
    mTimer.start(qMax(0, milliseconds));
}

void DeferredCall::cancel() {
    mTimer.stop();
    mCall = nullptr;
}

void DeferredCall::fire() {
    auto call = std::move(mCall);
    mCall = nullptr;
    if (call) {
        guarded(call);
    }
}

void callLater(int milliseconds, QObject *context, std::function<void()> call) {
    QTimer::singleShot(qMax(0, milliseconds), context, [call = std::move(call)] { guarded(call); });
}

} // namespace platform
