#include "browser/settingsmenu.h"

#include "core/app.h"
#include "core/windowabout.h"
#include "platform/desktop.h"

#include <QMenu>
#include <QPointer>
#include <QUrl>

namespace browser {

namespace {

const QString colorModeTag = QStringLiteral("colorMode");
const QString visitText = QStringLiteral("Visit cendrivox.com");
const QUrl makerSite(QStringLiteral("https://www.cendrivox.com/"));

} // namespace

void SettingsMenu::fill(QMenu &menu, const QString &colorMode) {
    QAction *heading = menu.addAction(QStringLiteral("Color Mode"));
    heading->setEnabled(false);
    for (const QString &mode : {QStringLiteral("Auto"), QStringLiteral("Light"), QStringLiteral("Dark")}) {
        QAction *item = menu.addAction(mode);
        item->setData(colorModeTag);
        item->setCheckable(true);
        item->setChecked(mode == colorMode);
    }
    menu.addSeparator();
    menu.addAction(QStringLiteral("About"));
    menu.addAction(QStringLiteral("Check for Updates"));
    menu.addSeparator();
    menu.addAction(visitText);
}

std::optional<SettingsMenu::Choice> SettingsMenu::exec(QWidget &window, const QPoint &globalPosition,
                                                       const QString &colorMode) {
    // On the heap: a window that closes meanwhile deletes the menu with its other children.
    const QPointer<QWidget> alive(&window);
    const QPointer<QMenu> menu = new QMenu(&window);
    menu->setObjectName(QStringLiteral("settingsMenu"));
    fill(*menu, colorMode);
    QAction *chosen = menu->exec(globalPosition);
    if (!alive || !menu) {
        return std::nullopt;
    }
    std::optional<Choice> choice;
    if (chosen) {
        choice = Choice{chosen->text(), chosen->data().toString()};
    }
    delete menu;
    return choice;
}

std::optional<QString> SettingsMenu::carryOut(QWidget &window, const Choice &choice) {
    if (choice.text == QLatin1String("About")) {
        // Goes with the window when that closes first.
        const QPointer<core::windowAbout> about = new core::windowAbout(&window);
        about->exec();
        delete about;
    } else if (choice.text == QLatin1String("Check for Updates")) {
        if (core::App *app = core::App::instance()) {
            app->checkForUpdates(false);
        }
    } else if (choice.text == visitText) {
        platform::Desktop::openUrl(makerSite);
    } else if (choice.tag == colorModeTag) {
        return choice.text;
    }
    return std::nullopt;
}

} // namespace browser
