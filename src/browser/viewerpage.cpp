#include "browser/viewerpage.h"

#include "browser/linkpolicy.h"
#include "browser/pagehost.h"
#include "browser/useractivation.h"
#include "browser/weblibraries.h"
#include "core/app.h"
#include "platform/desktop.h"
#include "platform/unhandled.h"

#include <QWebChannel>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace browser {

// Fatal as the threshold: every level stays off until a rule turns it on.
Q_LOGGING_CATEGORY(pageConsoleLog, "cvx.page", QtFatalMsg)

namespace {

const QString kHostObjectName = QStringLiteral("morvantaHost");

// Calls made before the channel is up are queued and sent in their order once it is.
const char kHostShim[] = R"JS(
(function () {
  if (window.morvantaHost) { return; }
  var host = null;
  var queue = [];
  window.morvantaHost = function (name) {
    var args = Array.prototype.slice.call(arguments, 1);
    if (host) { host.request(String(name), args); } else { queue.push([String(name), args]); }
    return '';
  };
  // A new renderer may get its transport only after the document exists: wait for it.
  var tries = 0;
  function connect() {
    if (typeof qt === 'undefined' || !qt.webChannelTransport) {
      if (++tries < 400) { setTimeout(connect, 25); }
      return;
    }
    new QWebChannel(qt.webChannelTransport, function (channel) {
      host = channel.objects.morvantaHost;
      var pending = queue;
      queue = [];
      pending.forEach(function (call) { host.request(call[0], call[1]); });
    });
  }
  connect();
})();
)JS";

// Owned by the page that uses it, so every window has its own and nothing outlives the page.
QWebEngineProfile *createProfile() {
    auto *profile = new QWebEngineProfile();
    profile->setHttpUserAgent(ViewerPage::userAgent());
    return profile;
}

} // namespace

ViewerPage::ViewerPage(QObject *parent) : QWebEnginePage(createProfile(), parent) {
    // Children are deleted after the page itself is gone, which is the order the engine needs.
    profile()->setParent(this);
    installHostBridge();
    installScriptLinkGuard();
    mUserActivation = new UserActivation(this);
    forgetHistory();
    connect(this, &QWebEnginePage::newWindowRequested, this, &ViewerPage::onNewWindowRequested);
}

ViewerPage::~ViewerPage() = default;

QString ViewerPage::userAgent() {
    return QStringLiteral("MorvantaDocsViewer %1.%2.%3 (BUILD %4)")
        .arg(core::App::MajorVersion)
        .arg(core::App::MinorVersion)
        .arg(core::App::BugVersion)
        .arg(core::App::NonReleaseVersion);
}

void ViewerPage::installHostBridge() {
    mHost = new PageHost(this);
    connect(mHost, &PageHost::javaScriptRequest, this,
            [this](const QString &name, const QVariantList &args) { handleJavaScriptRequest(name, args); });
    auto *channel = new QWebChannel(this);
    channel->registerObject(kHostObjectName, mHost);
    setWebChannel(channel, QWebEngineScript::MainWorld);

    QWebEngineScript script;
    script.setName(kHostObjectName);
    script.setSourceCode(QString::fromUtf8(WebLibraries::webChannelJs()) + QString::fromUtf8(kHostShim));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    scripts().insert(script);
}

void ViewerPage::installScriptLinkGuard() {
    QWebEngineScript script;
    script.setName(QStringLiteral("scriptLinkGuard"));
    script.setSourceCode(LinkPolicy::scriptLinkGuardScript());
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // Out of reach of the page's own scripts, which see the same events.
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    scripts().insert(script);
}

void ViewerPage::forgetHistory() {
    // Every page loads from a new file that removes the one before, so the view's history leads
    // only to removed files: keep none, and the view offers no step back or forward. Queued, since
    // the engine is still committing the navigation when it reports it.
    const auto clear = [this] { history()->clear(); };
    connect(this, &QWebEnginePage::urlChanged, this, clear, Qt::QueuedConnection);
    connect(this, &QWebEnginePage::loadFinished, this, clear, Qt::QueuedConnection);
}

void ViewerPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                          int lineNumber, const QString &sourceID) {
    const QString text = QStringLiteral("%1:%2: %3").arg(sourceID).arg(lineNumber).arg(message);
    switch (level) {
    case InfoMessageLevel:
        qCInfo(pageConsoleLog).noquote() << text;
        break;
    case WarningMessageLevel:
        qCWarning(pageConsoleLog).noquote() << text;
        break;
    case ErrorMessageLevel:
        qCCritical(pageConsoleLog).noquote() << text;
        break;
    }
}

QString ViewerPage::handleJavaScriptRequest(const QString &name, const QVariantList &args) {
    emit javaScriptRequest(name, args);
    if (name == QLatin1String("currentSection") && !args.isEmpty()) {
        emit sectionReported(args.first().toString());
    }
    return QString();
}

bool ViewerPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) {
    // An accepted address that the engine has no loader for goes to the desktop's opener straight
    // from the engine, so the policy allows only what the engine loads itself.
    // The engine reports a script's change of address as a clicked link too: only one that
    // follows the user's own input in the view counts as the user's.
    const bool userInitiated =
        type == QWebEnginePage::NavigationTypeLinkClicked && mUserActivation->isActive();
    const LinkDecision decision = LinkPolicy::decide(url, type, isMainFrame, userInitiated);
    if (decision == LinkDecision::OpenExternally) {
        platform::guarded([&] { platform::Desktop::openUrl(url); });
    }
    return decision == LinkDecision::Allow;
}

QWebEnginePage *ViewerPage::createWindow(WebWindowType) {
    return nullptr;
}

void ViewerPage::onNewWindowRequested(QWebEngineNewWindowRequest &request) {
    const QUrl url = request.requestedUrl();
    const bool userInitiated = request.isUserInitiated() && mUserActivation->isActive();
    switch (LinkPolicy::decide(url, NavigationTypeLinkClicked, true, userInitiated)) {
    case LinkDecision::OpenExternally:
        platform::guarded([&] { platform::Desktop::openUrl(url); });
        break;
    case LinkDecision::Allow:
        // A local page asked for in a new window is shown here: the viewer has no other window.
        if (userInitiated) {
            load(url);
        }
        break;
    case LinkDecision::Cancel:
        break;
    }
}

} // namespace browser
