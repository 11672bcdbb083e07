/*
 * Tests the settings menu at three levels: the items fill() puts into a QMenu, the effect of
 * carryOut() on a chosen text and tag, and the choice exec() returns from a popup that is really
 * clicked or closed. Each test slot is driven by the rows of the slot with the same name plus
 * _data. The text and tag pair links the levels, since exec() answers with one and carryOut()
 * takes one.
 */
#include "browser/settingsmenu.h"
#include "common/modal.h"
#include "common/testmain.h"
#include "core/windowabout.h"
#include "platform/desktop.h"

#include <QMenu>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>

using browser::SettingsMenu;

class TestSettingsMenu : public QObject {
    Q_OBJECT

private slots:
    void itemsAndTheMarkedMode_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("marked");
        for (const char *mode : {"Auto", "Light", "Dark"}) {
            QTest::newRow(mode) << QString::fromLatin1(mode) << QStringList(QString::fromLatin1(mode));
        }
        // Modes are matched exactly: an unknown name, another case or an empty string marks
        // nothing, with no fall back to Auto.
        QTest::newRow("an unknown mode") << "Sepia" << QStringList();
        QTest::newRow("a mode in other case") << "dark" << QStringList();
        QTest::newRow("none") << "" << QStringList();
    }
    void itemsAndTheMarkedMode() {
        QFETCH(QString, mode);
        QFETCH(QStringList, marked);
        QMenu menu;
        SettingsMenu::fill(menu, mode);
        QStringList items;
        QStringList checked;
        QStringList modes; // the items tagged as modes
        for (const QAction *action : menu.actions()) {
            // Each action becomes one string, so a single list comparison covers order, separators
            // and enabled state. The disabled heading reads "Color Mode (off)" and a separator
            // reads "-".
            items << (action->isSeparator() ? QStringLiteral("-")
                                            : action->text() + (action->isEnabled() ? "" : " (off)"));
            if (action->isChecked()) {
                checked << action->text();
            }
            // The tag in data() tells modes from other items, so the heading must not carry it or
            // it would turn up in modes.
            if (action->data().toString() == QLatin1String("colorMode")) {
                QVERIFY(action->isCheckable());
                modes << action->text();
            }
        }
        QCOMPARE(items, QStringList({"Color Mode (off)", "Auto", "Light", "Dark", "-", "About",
                                     "Check for Updates", "-", "Visit cendrivox.com"}));
        QCOMPARE(modes, QStringList({"Auto", "Light", "Dark"}));
        QCOMPARE(checked, marked);
    }

    void aChoiceIsCarriedOut_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("mode");   // the mode answered; empty for none
        QTest::addColumn<bool>("about");     // the About window opened over the window
        QTest::addColumn<QString>("opened"); // the address handed to the desktop
        QTest::newRow("Dark") << "Dark"
                              << "colorMode"
                              << "Dark" << false << "";
        QTest::newRow("Auto") << "Auto"
                              << "colorMode"
                              << "Auto" << false << "";
        QTest::newRow("About") << "About"
                               << ""
                               << "" << true << "";
        QTest::newRow("the site") << "Visit cendrivox.com"
                                  << ""
                                  << "" << false << "https://www.cendrivox.com/";
        QTest::newRow("the update check without an application") << "Check for Updates"
                                                                 << ""
                                                                 << "" << false << "";
        // The text has to win here: if the tag were looked at first, "About" would be answered as
        // a mode and no window would open.
        QTest::newRow("an item by its text before its tag") << "About"
                                                            << "colorMode"
                                                            << "" << true << "";
        QTest::newRow("the heading") << "Color Mode"
                                     << ""
                                     << "" << false << "";
    }
    void aChoiceIsCarriedOut() {
        QFETCH(QString, text);
        QFETCH(QString, tag);
        QFETCH(QString, mode);
        QFETCH(bool, about);
        QFETCH(QString, opened);
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QList<QUrl> urls;
        platform::Desktop::setUrlHandlerForTesting([&urls](const QUrl &url) { urls << url; });
        // Runs on early returns from failed checks too, and before urls is destroyed because it is
        // declared later, so the handler never outlives the list it captures by reference.
        const auto restore = qScopeGuard([] { platform::Desktop::setUrlHandlerForTesting({}); });
        bool aboutSeen = false;
        if (about) {
            // Set up before carryOut(), because aboutSeen is compared as soon as that call
            // returns.
            cvxtest::whenModalAppears([&](QWidget *modal) {
                aboutSeen = qobject_cast<core::windowAbout *>(modal) && modal->parentWidget() == &window;
            });
        }
        const std::optional<QString> answer = SettingsMenu::carryOut(window, {text, tag});
        QCOMPARE(answer.value_or(QString()), mode);
        // value_or() turns a missing answer into an empty string, so this second check tells no
        // answer from an answer that is empty.
        QCOMPARE(answer.has_value(), !mode.isEmpty());
        QCOMPARE(aboutSeen, about);
        QCOMPARE(urls, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>({QUrl(opened)}));
    }

    void theMenuAnswersTheItemChosen_data() {
        QTest::addColumn<QString>("item"); // empty: closed without a choice
        QTest::newRow("a mode") << "Light";
        QTest::newRow("About") << "About";
        QTest::newRow("closed") << "";
    }
    void theMenuAnswersTheItemChosen() {
        QFETCH(QString, item);
        QWidget window;
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // exec() does not return until the menu is done, so the timer is started first and its
        // ticks act on the menu from inside that call.
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            // The popup may not be up at the first ticks; returning leaves the timer running for
            // another try.
            if (!menu || !menu->isVisible()) {
                return;
            }
            // Stopped before acting, so that a later tick cannot click or close a second time.
            watch.stop();
            if (item.isEmpty()) {
                menu->close();
                return;
            }
            for (QAction *action : menu->actions()) {
                if (action->text() == item) {
                    // actionGeometry() is in the menu's own coordinates, which mouseClick()
                    // expects, so no mapping is needed.
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                }
            }
        });
        watch.start();
        const std::optional<SettingsMenu::Choice> chosen =
            SettingsMenu::exec(window, window.mapToGlobal(QPoint(20, 20)), QStringLiteral("Dark"));
        QCOMPARE(chosen.has_value(), !item.isEmpty());
        if (chosen) {
            QCOMPARE(chosen->text, item);
            // "About" comes back with an empty tag, while "Light" comes back with "colorMode".
            QCOMPARE(chosen->tag, item == QLatin1String("About") ? QString() : QStringLiteral("colorMode"));
        }
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output is included after it.
CVX_TEST_MAIN(TestSettingsMenu)
#include "tst_settingsmenu.moc"
