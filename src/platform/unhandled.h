#pragma once

#include "platform/errors.h"

#include <exception>
#include <functional>

namespace platform {

// Where errors that nothing caught end up. The application installs its report here;
// until then they are written to standard error.
using UnhandledErrorHandler = std::function<void(const RuntimeException &)>;
void setUnhandledErrorHandler(UnhandledErrorHandler handler);

// Reports the given exception (ours or any other) on the user-interface thread.
// Safe to call from any thread; off the UI thread the report is queued.
void reportUnhandled(std::exception_ptr error);

// Runs `body` and reports whatever it throws: for every place where control passes back
// into Qt (timer callbacks, thread bodies, web-engine callbacks).
template <typename Body> void guarded(Body &&body) noexcept {
    try {
        body();
    } catch (...) {
        reportUnhandled(std::current_exception());
    }
}

} // namespace platform
