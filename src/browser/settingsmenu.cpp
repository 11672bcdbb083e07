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
    QMenu menu(&window);
    menu.setObjectName(QStringLiteral("settingsMenu"));
    fill(menu, colorMode);
    QPointer<QWidget> alive(&window);
    QAction *chosen = menu.exec(globalPosition);
    if (!alive || !chosen) {
        return std::nullopt;
    }
    return Choice{chosen->text(), chosen->data().toString()};
}

std::optional<QString> SettingsMenu::carryOut(QWidget &window, const Choice &choice) {
    if (choice.text == QLatin1String("About")) {
        core::windowAbout about(&window);
        about.exec();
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
