#pragma once

#include <QString>

#include <functional>

namespace controls {

namespace paintfailure {

// Runs the body of a paint and reports what it throws on the next turn of the event loop:
// the report may open a modal message box, which must not run inside a paint event.
void guardPaint(const std::function<void()> &body) noexcept;

// The same for a control that repaints often: a failure like the last one reported through
// `lastReported` (kept by the control) is not reported again, since one message box per
// repaint would be worse than the fault itself.
void guardPaint(const std::function<void()> &body, QString &lastReported) noexcept;

} // namespace paintfailure

} // namespace controls
