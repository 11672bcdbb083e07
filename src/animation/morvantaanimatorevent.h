#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace animation {

// One handler slot for an event. Raising it keeps the handler alive while it runs, so a
// handler may replace or clear its own slot (an adapter that is released inside its own
// completion handler detaches its bindings while one of them is still on the stack).
template <typename... Args> class MorvantaAnimatorEvent {
public:
    using Handler = std::function<void(Args...)>;

    MorvantaAnimatorEvent() = default;
    MorvantaAnimatorEvent(const MorvantaAnimatorEvent &) = delete;
    MorvantaAnimatorEvent &operator=(const MorvantaAnimatorEvent &) = delete;

    MorvantaAnimatorEvent &operator=(Handler handler) {
        mHandler = handler ? std::make_shared<const Handler>(std::move(handler)) : nullptr;
        return *this;
    }
    MorvantaAnimatorEvent &operator=(std::nullptr_t) {
        mHandler.reset();
        return *this;
    }

    explicit operator bool() const noexcept { return static_cast<bool>(mHandler); }

    void operator()(Args... args) const {
        if (const std::shared_ptr<const Handler> running = mHandler) {
            (*running)(args...);
        }
    }

private:
    std::shared_ptr<const Handler> mHandler;
};

} // namespace animation
