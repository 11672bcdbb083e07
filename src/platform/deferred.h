#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace platform {

// A one-shot call run on the owner's thread after a delay. Scheduling again replaces the
// pending call; cancel() drops it. What the call throws reaches the unhandled-error report.
class DeferredCall : public QObject {
    Q_OBJECT
public:
    explicit DeferredCall(QObject *parent = nullptr);

    void schedule(int milliseconds, std::function<void()> call);
    template <typename Value> void schedule(int milliseconds, std::function<void(Value)> call, Value value) {
        schedule(milliseconds, [call = std::move(call), value = std::move(value)] { call(value); });
    }
    void cancel();
    bool isPending() const { return mTimer.isActive(); }

private:
    void fire();

    QTimer mTimer;
    std::function<void()> mCall;
};

// Fire-and-forget form: runs `call` after `milliseconds` unless `context` is gone by then.
void callLater(int milliseconds, QObject *context, std::function<void()> call);

} // namespace platform
