#pragma once

#include <QPoint>
#include <QString>

#include <optional>

class QMenu;
class QWidget;

namespace browser {

// The settings button's pop-up menu of a browser window, built anew at every press: the heading
// "Color Mode" over the three modes with the window's marked, About, the update check and the
// maker's web site. A mode chosen is the window's to store and apply; the rest is carried out here.
class SettingsMenu {
public:
    // An item by its text and tag ("colorMode" for the modes).
    struct Choice {
        QString text;
        QString tag;
    };

    // The items, in their order, with a check mark on the one whose text is `colorMode`.
    static void fill(QMenu &menu, const QString &colorMode);
    // Shows the menu over `window` at the position and waits for the choice; nothing when the
    // menu closes without one or the window has gone meanwhile.
    static std::optional<Choice> exec(QWidget &window, const QPoint &globalPosition,
                                      const QString &colorMode);
    // Carries out a choice, recognised by its text first: the About window (modal over `window`),
    // the update check or the maker's site. A colour mode is answered for the window instead.
    static std::optional<QString> carryOut(QWidget &window, const Choice &choice);
};

} // namespace browser
