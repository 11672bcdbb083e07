#pragma once

#include <QUrl>
#include <QWebEnginePage>

namespace browser {

enum class LinkDecision { Allow, Cancel, OpenExternally };

// What the viewer does with a navigation, in any frame: local files load in place, and so do a
// frame's empty documents; a web or mail link that the user clicked opens in the system's handler
// instead; a step through the view's history and everything else is cancelled.
class LinkPolicy {
public:
    static LinkDecision decide(const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame,
                               bool userInitiated);

    // A page script that makes activating a link to a "javascript:" address do nothing, since
    // such links run in the page without ever becoming a navigation. Other scripts and event
    // handlers of the page still run.
    static QString scriptLinkGuardScript();
};

} // namespace browser
