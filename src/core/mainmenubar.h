#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenuBar;
class QWidget;

namespace core {

// The program's menu bar. The actions exist once; every window gets its own QMenuBar built
// from them (Linux has no application-wide bar). Items are named, and the application
// registers what the named items do.
class MainMenuBar : public QObject {
    Q_OBJECT
public:
    static MainMenuBar &instance();

    // Registers the action of a named item; it answers whether the command was handled.
    void setHandler(const QString &itemName, std::function<bool()> handler);
    // Runs a named item as if it had been chosen.
    bool trigger(const QString &itemName);

    QAction *action(const QString &itemName) const { return mActions.value(itemName); }
    // A menu bar for `window` with the program's menus.
    QMenuBar *createFor(QWidget *window) const;

private:
    MainMenuBar();
    void MenuAbout();
    void FileMenu();
    void EditMenu();
    void HelpMenu();
    void WindowMenu();

    struct Entry {
        QString name;
        QString text;
        bool visible = true;
        QStringList items; // item names; "" for a separator
    };
    QAction *addItem(const QString &name, const QString &text, const QString &shortcut);
    bool runEditCommand(const QString &itemName);

    QList<Entry> mMenus; // top-level entries in bar order; an item entry has no items
    QHash<QString, QAction *> mActions;
    QHash<QString, std::function<bool()>> mHandlers;
};

} // namespace core
