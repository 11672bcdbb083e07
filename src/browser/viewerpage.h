#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QVariantList>
#include <QWebEnginePage>

class QWebEngineNewWindowRequest;

namespace browser {

class PageHost;
class UserActivation;

// The pages' console messages; off unless turned on, for example with
// QT_LOGGING_RULES="cvx.page=true".
Q_DECLARE_LOGGING_CATEGORY(pageConsoleLog)

// The viewer's page: its own off-the-record profile with the program's user agent, the host
// bridge that page scripts call as window.morvantaHost(name, arg), and the link rules applied to
// navigations, to requests for a new window and to links that would run a script. A link counts
// as the user's only right after the user's own input in the view (UserActivation).
class ViewerPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit ViewerPage(QObject *parent = nullptr);
    ~ViewerPage() override;

    // "MorvantaDocsViewer <major>.<minor>.<bug> (BUILD <non-release>)".
    static QString userAgent();

    // A request from the page; always answers the empty text. "currentSection" with an argument
    // reports the section in view; anything else changes nothing.
    QString handleJavaScriptRequest(const QString &name, const QVariantList &args);

    PageHost *host() const { return mHost; }

signals:
    // Every request that reaches the host, before it is handled.
    void javaScriptRequest(const QString &name, const QVariantList &args);
    void sectionReported(const QString &id);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    // Into pageConsoleLog instead of the terminal: real pages write a lot there.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;
    // No page is ever made for a new window: those requests follow the link rules instead.
    QWebEnginePage *createWindow(WebWindowType type) override;

private:
    void installHostBridge();
    void installScriptLinkGuard();
    void forgetHistory();
    void onNewWindowRequested(QWebEngineNewWindowRequest &request);

    PageHost *mHost = nullptr;
    UserActivation *mUserActivation = nullptr;
};

} // namespace browser
