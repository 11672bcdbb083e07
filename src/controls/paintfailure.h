#pragma once

#include <functional>

namespace paintfailure {

// Runs the body of a paint and reports what it throws on the next turn of the event loop:
// the report may open a modal message box, which must not run inside a paint event.
void guardPaint(const std::function<void()> &body) noexcept;

} // namespace paintfailure
