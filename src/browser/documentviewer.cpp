#include "browser/documentviewer.h"

#include <QContextMenuEvent>
#include <QHash>
#include <QMenu>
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

void DocumentViewer::contextMenuEvent(QContextMenuEvent *event) {
    QMenu *menu = createStandardContextMenu();
    // Saving asks for a download, which the viewer never takes, the source opens in a window the
    // viewer does not make, and the view keeps no history to step through: those entries would
    // do nothing.
    for (const QWebEnginePage::WebAction unused :
         {QWebEnginePage::Back, QWebEnginePage::Forward, QWebEnginePage::SavePage, QWebEnginePage::ViewSource,
          QWebEnginePage::DownloadLinkToDisk, QWebEnginePage::DownloadImageToDisk,
          QWebEnginePage::DownloadMediaToDisk}) {
        menu->removeAction(pageAction(unused));
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace browser
