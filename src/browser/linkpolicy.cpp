#include "browser/linkpolicy.h"

namespace browser {

LinkDecision LinkPolicy::decide(const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame,
                                bool userInitiated) {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("file") || scheme == QLatin1String("internal")) {
        return LinkDecision::Allow;
    }
    if (!isMainFrame) {
        return LinkDecision::Allow;
    }
    // Only these handlers are known to be harmless; desktop-specific and script schemes open nothing.
    const bool openable = scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                          scheme == QLatin1String("mailto");
    if (openable && userInitiated && type == QWebEnginePage::NavigationTypeLinkClicked) {
        return LinkDecision::OpenExternally;
    }
    return LinkDecision::Cancel;
}

} // namespace browser
