#pragma once

#include <QWebEngineView>

namespace browser {

// The browser window's page view. It takes the edit menu's commands while it has the focus, and
// its context menu offers only what the viewer carries out.
class DocumentViewer : public QWebEngineView {
    Q_OBJECT
public:
    explicit DocumentViewer(QWidget *parent = nullptr);

    // "EditCopy", "EditCut", "EditPaste", "EditSelectAll", "EditUndo" and "EditClear" (which
    // deletes the selection); answers whether the command was one of them.
    Q_INVOKABLE bool handleEditCommand(const QString &command);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
};

} // namespace browser
