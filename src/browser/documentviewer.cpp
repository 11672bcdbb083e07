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
        {QStringLiteral("EditSelectAll"), QWebEnginePage::SelectAll},
        {QStringLiteral("EditUndo"), QWebEnginePage::Undo}};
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
