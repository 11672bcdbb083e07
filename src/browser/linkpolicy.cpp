#include "browser/linkpolicy.h"

namespace browser {

LinkDecision LinkPolicy::decide(const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame,
                                bool userInitiated) {
    // The view's history holds page files already removed; the tree is the way back.
    if (type == QWebEnginePage::NavigationTypeBackForward) {
        return LinkDecision::Cancel;
    }
    // Only addresses the engine loads itself may go on: an accepted address that it cannot load,
    // it hands to the desktop's opener on its own.
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("file")) {
        return LinkDecision::Allow;
    }
    // A frame's own empty documents.
    if (!isMainFrame && scheme == QLatin1String("about") &&
        (url.path() == QLatin1String("blank") || url.path() == QLatin1String("srcdoc"))) {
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

QString LinkPolicy::scriptLinkGuardScript() {
    // The address is resolved as the engine resolves it, which drops tabs and line breaks
    // anywhere and blanks at the ends, so "java\tscript:" is caught too. Enter on a link
    // arrives as a click; a middle click as an auxclick.
    return QStringLiteral(R"JS(
(function () {
  var xlink = 'http://www.w3.org/1999/xlink';
  function protocolOf(link) {
    var address = link.getAttribute('href');
    if (address === null) { address = link.getAttributeNS(xlink, 'href'); }
    if (address === null) { return ''; }
    try { return new URL(address, document.baseURI).protocol; } catch (e) { return ''; }
  }
  function guard(event) {
    var node = event.target;
    if (node && node.nodeType !== Node.ELEMENT_NODE) { node = node.parentElement; }
    var link = node && node.closest ? node.closest('a, area') : null;
    if (link && protocolOf(link).toLowerCase() === 'javascript:') { event.preventDefault(); }
  }
  window.addEventListener('click', guard, true);
  window.addEventListener('auxclick', guard, true);
})();
)JS");
}

} // namespace browser
