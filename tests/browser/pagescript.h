#pragma once

#include <QTest>
#include <QVariant>
#include <QWebEnginePage>

#include <memory>
#include <utility>

namespace cvxtest {

// Runs a script in the page and waits for its value; invalid when none came in time. The state is
// shared with the callback, so an answer that comes after the wait writes nowhere it should not.
inline QVariant evaluateScript(QWebEnginePage *page, const QString &script, int timeoutMs = 10000) {
    auto state = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    page->runJavaScript(script, [state](const QVariant &value) {
        state->first = true;
        state->second = value;
    });
    if (!QTest::qWaitFor([state] { return state->first; }, timeoutMs)) {
        qWarning("script gave no answer: %s", qPrintable(script));
    }
    return state->second;
}

} // namespace cvxtest
