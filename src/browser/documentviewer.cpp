#include "browser/documentviewer.h"

#include <QHash>
#include <QWebEnginePage>

namespace browser {

DocumentViewer::DocumentViewer(QWidget *parent) : QWebEngineView(parent) {}

bool DocumentViewer::handleEditCommand(const QString &command) {
    static const QHash<QString, QWebEnginePage::WebAction> actions = {
        {QStringLiteral("EditCopy"), QWebEnginePage::Copy},
        {QStringLiteral("EditCut"), QWebEnginePage::Cut},
        {QStringLiteral("EditPaste"), QWebEnginePage::Paste},
        {QStringLiteral("EditUndo"), QWebEnginePage::Undo}};
    if (command == QLatin1String("EditSelectAll")) {
        // The engine's own action selects nothing while its frame lacks the keyboard focus.
        page()->runJavaScript(QStringLiteral("document.execCommand('selectAll');"));
        return true;
    }
    if (command == QLatin1String("EditClear")) {
        // The engine has no action of its own for deleting the selection.
        page()->runJavaScript(QStringLiteral("document.execCommand('delete');"));
        return true;
    }
    const auto action = actions.constFind(command);
    if (action == actions.constEnd()) {
        return false;
    }
    page()->triggerAction(*action);
    return true;
}

} // namespace browser
