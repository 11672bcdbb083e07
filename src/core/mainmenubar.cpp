#include "core/mainmenubar.h"

#include "platform/unhandled.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace core {

namespace {
const QString separator;

// Edit commands go to the focused control. Controls of our own that handle them (the page
// viewer) offer an invokable handleEditCommand(QString) that answers whether they did.
bool editFocusWidget(QWidget *widget, const QString &command) {
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        bool handled = false;
        if (w->metaObject()->indexOfMethod("handleEditCommand(QString)") >= 0 &&
            QMetaObject::invokeMethod(w, "handleEditCommand", Q_RETURN_ARG(bool, handled),
                                      Q_ARG(QString, command))) {
            return handled;
        }
    }
    if (auto *line = qobject_cast<QLineEdit *>(widget)) {
        if (command == QLatin1String("EditClear")) {
            line->del();
            return true;
        }
    } else if (auto *text = qobject_cast<QTextEdit *>(widget)) {
        if (command == QLatin1String("EditClear")) {
            text->textCursor().removeSelectedText();
            return true;
        }
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
        if (command == QLatin1String("EditClear")) {
            plain->textCursor().removeSelectedText();
            return true;
        }
    } else {
        return false;
    }
    static const QHash<QString, const char *> editSlots = {{QStringLiteral("EditUndo"), "undo"},
                                                           {QStringLiteral("EditCut"), "cut"},
                                                           {QStringLiteral("EditCopy"), "copy"},
                                                           {QStringLiteral("EditPaste"), "paste"},
                                                           {QStringLiteral("EditSelectAll"), "selectAll"}};
    const char *slotName = editSlots.value(command);
    return slotName && QMetaObject::invokeMethod(widget, slotName);
}
} // namespace

MainMenuBar &MainMenuBar::instance() {
    static MainMenuBar *bar = new MainMenuBar;
    return *bar;
}

MainMenuBar::MainMenuBar() {
    MenuAbout();
    FileMenu();
    EditMenu();
    HelpMenu();
    WindowMenu();
}

QAction *MainMenuBar::addItem(const QString &name, const QString &text, const QString &shortcut) {
    auto *action = new QAction(text, this);
    action->setObjectName(name);
    if (!shortcut.isEmpty()) {
        action->setShortcut(QKeySequence(shortcut));
    }
    connect(action, &QAction::triggered, this, [this, name] { platform::guarded([&] { trigger(name); }); });
    mActions.insert(name, action);
    return action;
}

void MainMenuBar::MenuAbout() {
    addItem(QStringLiteral("MenuAbout"), QStringLiteral("About..."), {})->setMenuRole(QAction::AboutRole);
    mMenus.append({QStringLiteral("MenuAbout"), {}, true, {}});
}

void MainMenuBar::FileMenu() {
    addItem(QStringLiteral("FileNew"), QStringLiteral("New"), QStringLiteral("Ctrl+N"));
    addItem(QStringLiteral("FileQuit"), QStringLiteral("E&xit"), {})->setMenuRole(QAction::QuitRole);
    mMenus.append({QStringLiteral("FileMenu"),
                   QStringLiteral("&File"),
                   true,
                   {QStringLiteral("FileNew"), separator, QStringLiteral("FileQuit")}});
}

void MainMenuBar::EditMenu() {
    addItem(QStringLiteral("EditUndo"), QStringLiteral("&Undo"), QStringLiteral("Ctrl+Z"));
    addItem(QStringLiteral("EditCut"), QStringLiteral("Cu&t"), QStringLiteral("Ctrl+X"));
    addItem(QStringLiteral("EditCopy"), QStringLiteral("&Copy"), QStringLiteral("Ctrl+C"));
    addItem(QStringLiteral("EditPaste"), QStringLiteral("&Paste"), QStringLiteral("Ctrl+V"));
    addItem(QStringLiteral("EditClear"), QStringLiteral("&Delete"), {});
    addItem(QStringLiteral("EditSelectAll"), QStringLiteral("Select &All"), QStringLiteral("Ctrl+A"));
    mMenus.append({QStringLiteral("EditMenu"),
                   QStringLiteral("&Edit"),
                   true,
                   {QStringLiteral("EditUndo"), separator, QStringLiteral("EditCut"),
                    QStringLiteral("EditCopy"), QStringLiteral("EditPaste"), QStringLiteral("EditClear"),
                    separator, QStringLiteral("EditSelectAll")}});
}

void MainMenuBar::HelpMenu() {
    addItem(QStringLiteral("MenuUpdate"), QStringLiteral("Check for updates..."), {})
        ->setMenuRole(QAction::ApplicationSpecificRole);
    mMenus.append(
        {QStringLiteral("HelpMenu"), QStringLiteral("&Help"), false, {QStringLiteral("MenuUpdate")}});
}

void MainMenuBar::WindowMenu() {
    mMenus.append({QStringLiteral("WindowMenu"), QStringLiteral("Window"), true, {}});
}

void MainMenuBar::setHandler(const QString &itemName, std::function<bool()> handler) {
    mHandlers.insert(itemName, std::move(handler));
}

bool MainMenuBar::trigger(const QString &itemName) {
    if (const auto handler = mHandlers.value(itemName)) {
        return handler();
    }
    if (itemName.startsWith(QLatin1String("Edit"))) {
        return runEditCommand(itemName);
    }
    if (itemName == QLatin1String("FileQuit")) {
        QCoreApplication::quit();
        return true;
    }
    return false;
}

bool MainMenuBar::runEditCommand(const QString &itemName) {
    QWidget *focus = QApplication::focusWidget();
    return focus && editFocusWidget(focus, itemName);
}

QMenuBar *MainMenuBar::createFor(QWidget *window) const {
    auto *bar = new QMenuBar(window);
    for (const Entry &entry : mMenus) {
        if (entry.text.isEmpty()) {
            bar->addAction(mActions.value(entry.name));
            continue;
        }
        QMenu *menu = bar->addMenu(entry.text);
        menu->setObjectName(entry.name);
        for (const QString &item : entry.items) {
            if (item.isEmpty()) {
                menu->addSeparator();
            } else {
                menu->addAction(mActions.value(item));
            }
        }
        menu->menuAction()->setVisible(entry.visible);
    }
    // The bar's actions must also live on the window so their shortcuts work there.
    for (QAction *action : mActions) {
        window->addAction(action);
    }
    return bar;
}

} // namespace core
