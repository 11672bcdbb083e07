// The browser window's look: its labels, the colour mode and the settings menu that sets it.

#include "browser/breadcrumblabel.h"
#include "browser/documentviewer.h"
#include "browser/headerrectangle.h"
#include "browser/homesearch.h"
#include "browser/windowfixture.h"
#include "common/modal.h"
#include "common/testmain.h"
#include "controls/morvantamaterialiconsbutton.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QTimer>

using browser::windowMain;

// Judges the window by what reaches the screen: label geometry, pixels of grabbed widgets, palette
// colours and the theme attribute that scripts read back from the loaded page. Modes are set
// through settingsMenuChosen() or planted in the store, and the desktop's own mode is simulated
// with DarkMode::setOverride(). That override is shared by the whole process, so tests that turn
// it on put it back to light. Menus and dialogs run loops of their own, so a timer started
// beforehand inspects and closes them from within.
class TestWindowLook : public cvxtest::WindowFixture {
    Q_OBJECT

private slots:
    void namesAreShownAsPlainText() {
        QVERIFY(waitForTree(window));
        for (QLabel *label : {window->labelBreadcrumb(), window->labelTitle(), window->labelWait(),
                              window->labelInstructions()}) {
            // A QLabel left on its default, AutoText, would take a name such as "Empty <b>x</b>"
            // for markup and show a bold x. Plain text keeps the tags visible as part of the name.
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        // The breadcrumb follows the selected row although no document opens: the pages stay on
        // home and the navigator records no last selection.
        window->listCategories()->setSelectedRowIndex(2); // "Empty <b>x</b>": a page with neither
        QTRY_COMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Home > Empty <b>x</b>"));
        QCOMPARE(window->pages()->currentIndex(), int(browser::pageHome));
        QVERIFY(!window->navigator().lastSelected());
    }

    // The home page's label fits its text on one line at the window's smallest size, inside its
    // own box, so that nothing of it reaches the search box under it.
    void theHomeLabelIsOneLineClearOfTheSearchBoxAtTheMinimumSize() {
        QVERIFY(waitForTree(window));
        // A request for 1 by 1 is raised to the smallest size the window allows. The result may
        // arrive with a later resize event, hence the polling.
        window->resize(1, 1);
        QTRY_COMPARE(window->client()->size(), windowMain::kMinimumSize);
        const QLabel *label = window->labelInstructions();
        const QWidget *box = window->HomeSearch1();
        // The y values compared below are relative to each widget's parent, so they can be
        // compared only while the label and the box share one.
        QCOMPARE(box->parentWidget(), label->parentWidget());
        const QFontMetrics metrics(label->font());
        QVERIFY2(metrics.horizontalAdvance(label->text()) <= label->contentsRect().width(),
                 qPrintable(QStringLiteral("%1 wide in %2")
                                .arg(metrics.horizontalAdvance(label->text()))
                                .arg(label->contentsRect().width())));
        // The height the text needs at the present width. Wrapping onto a second line would make
        // it exceed one line of the font, so equality with the font's height proves a single line.
        const int textHeight = label->heightForWidth(label->width());
        QCOMPARE(textHeight, metrics.height());
        // The label centres its text: the text's bottom is its box's bottom less half the room left.
        QVERIFY(textHeight <= label->height());
        // For example, a label at y 100 with height 40 and text 20 high gives 100 + (40 + 20) / 2
        // = 130. That is the box's bottom, 140, less half of the 20 left over.
        const int textBottom = label->y() + (label->height() + textHeight) / 2;
        QVERIFY2(textBottom <= box->y(),
                 qPrintable(QStringLiteral("text to %1, box from %2").arg(textBottom).arg(box->y())));
    }

    // A breadcrumb too long for its label keeps to the label's box, centred, clear of the buttons
    // over its right end, and shows the page's own name whole; the label's text stays whole.
    void aLongBreadcrumbStaysClearOfTheButtons_data() {
        QTest::addColumn<int>("width"); // of the window's client area; 0: the smallest
        QTest::newRow("the smallest window") << 0;
        QTest::newRow("a wider window") << 1300;
    }
    void aLongBreadcrumbStaysClearOfTheButtons() {
        QFETCH(int, width);
        const QStringList names{QStringLiteral("Getting started with the whole framework"),
                                QStringLiteral("Building the user interface of an application"),
                                QStringLiteral("Controls and every one of their properties"),
                                QStringLiteral("Buttons, toggles, switches and other pressables"),
                                QStringLiteral("The page's own rather long name")};
        const QString path = dir.filePath(QStringLiteral("deep.sqlite"));
        // Both data rows use the same tree, so the database is written by the first that runs and
        // reused by the next.
        if (!QFile::exists(path)) {
            QList<cvxtest::DocRow> rows;
            for (int i = 0; i < names.size(); ++i) {
                // Ids start at 1, and each page's parent is the one before it: i = 0 gives id 1
                // without a parent, i = 1 gives id 2 under 1, and so on to id 5 under 4. The
                // result is a single chain whose breadcrumb holds all five names.
                rows.append({i + 1, names.at(i), cvxtest::pageWithSections(names.at(i), {}),
                             i == 0 ? QVariant() : QVariant(i), QString()});
            }
            cvxtest::writeDocDatabase(path, rows);
        }
        window->close();
        QTRY_VERIFY(!window);
        window = open(path);
        QVERIFY(window);
        QVERIFY(waitForTree(window));
        // Width 0 in the data stands for the smallest window: 1 is requested and raised to the
        // minimum. The height stays as it was.
        window->resize(width > 0 ? width : 1, window->height());
        if (width == 0) {
            QTRY_COMPARE(window->client()->width(), windowMain::kMinimumSize.width());
        } else {
            QTRY_COMPARE(window->client()->width(), width);
        }
        // Follows the first child down to the page without children, the last in names.
        core::DocumentationObjectPtr node = item(window, 0);
        while (!node->Children.empty()) {
            node = node->Children.front();
        }
        QVERIFY(show(window, node));
        QLabel *label = window->labelBreadcrumb();
        QCOMPARE(label->text(), QStringLiteral("Home > ") + names.join(QStringLiteral(" > ")));
        QVERIFY(window->buttonPrint()->isVisible());

        // The columns the text is drawn in.
        const QImage picture = label->grab().toImage();
        // Columns of the picture are compared with widget coordinates below, which holds only if
        // one picture pixel is one widget unit. A scaled display would make the picture wider and
        // fail here.
        QCOMPARE(picture.width(), label->width());
        // Starting values outside the picture on both sides, so the first drawn column replaces
        // both.
        int left = picture.width();
        int right = -1;
        for (int x = 0; x < picture.width(); ++x) {
            for (int y = 0; y < picture.height(); ++y) {
                // Pixels the label did not draw on stay fully transparent in the grabbed picture,
                // so alpha above 0 marks text, including its faint smoothed edges.
                if (qAlpha(picture.pixel(x, y)) > 0) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                }
            }
        }
        int buttons = label->width();
        for (const QWidget *button : {window->buttonPrint(), window->buttonSettings()}) {
            // The button's position is relative to its parent, so it is mapped into the label's
            // coordinates. mapFrom() requires that parent to be an ancestor of the label. The
            // minimum of the two gives the left edge of whichever button comes first.
            buttons = qMin(buttons, label->mapFrom(button->parentWidget(), button->pos()).x());
        }
        const QString where = QStringLiteral("text from %1 to %2, buttons from %3 in a label %4 wide")
                                  .arg(left)
                                  .arg(right)
                                  .arg(buttons)
                                  .arg(label->width());
        QVERIFY2(left > 0 && right < buttons, qPrintable(where));
        // The free room is left on one side and width - 1 - right on the other, and this is their
        // difference. In a label 800 wide, text from column 100 to 699 gives 100 + 699 + 1 - 800 =
        // 0. Two columns are allowed for rounding and glyph edges.
        QVERIFY2(qAbs(left + right + 1 - label->width()) <= 2, qPrintable(where)); // centred
        const QString shown = static_cast<browser::BreadcrumbLabel *>(label)->shownText();
        // The label shortens only what it draws, and the cut must fall before the last separator,
        // so the page's own name survives in full.
        QVERIFY2(shown.endsWith(QStringLiteral(" > ") + names.last()), qPrintable(shown));
        // Ties the reported text to the pixels: its measured width must match the drawn columns
        // within 3. This also rules out an empty picture, where left stays at the width and right
        // at -1, values that pass the two position checks above.
        QVERIFY2(qAbs(QFontMetrics(label->font()).horizontalAdvance(shown) - (right - left + 1)) <= 3,
                 qPrintable(shown));
    }

    void colourModes() {
        QVERIFY(waitForTree(window));
        window->settingsMenuChosen(QStringLiteral("Dark"), QStringLiteral("colorMode"));
        const QImage home = window->client()->grab().toImage();
        // A pixel near the bottom right corner, where the home page shows its bare background.
        QVERIFY(near(home.pixelColor(home.width() - 5, home.height() - 5), QColor(0x12, 0x12, 0x12)));
        QVERIFY(show(window, item(window, 1)));
        QCOMPARE(store->Lookup(QStringLiteral("colorMode"), QString()).toString(), QStringLiteral("Dark"));
        QCOMPARE(window->properties().colorMode, QStringLiteral("Dark"));
        QCOMPARE(window->rectHeader()->FillColor(), QColor(0x33, 0x33, 0x33));
        QCOMPARE(window->labelBreadcrumb()->palette().color(QPalette::WindowText), QColor(0xEE, 0xEE, 0xEE));
        QCOMPARE(window->labelTitle()->palette().color(QPalette::WindowText), QColor(0xFF, 0xFF, 0xFE));
        // The theme is set by a script that runs in the page's own process, so the attribute
        // changes some time after the widgets, whose colours are compared above without waiting.
        QTRY_COMPARE(
            evaluate(*window, QStringLiteral("document.documentElement.getAttribute('data-bs-theme')")),
            QVariant(QStringLiteral("dark")));

        window->settingsMenuChosen(QStringLiteral("Auto"), QStringLiteral("colorMode"));
        QVERIFY(!window->darkAppearance());
        // No signal or menu choice follows the override: in Auto, darkAppearance() must give the
        // desktop's mode at the moment it is asked.
        platform::DarkMode::setOverride(true);
        QVERIFY(window->darkAppearance());
        platform::DarkMode::setOverride(false);
        window->settingsMenuChosen(QStringLiteral("Light"), QStringLiteral("colorMode"));
        QCOMPARE(window->rectHeader()->FillColor(), QColor(0xEE, 0xEE, 0xEE));
        QTRY_COMPARE(
            evaluate(*window, QStringLiteral("document.documentElement.getAttribute('data-bs-theme')")),
            QVariant(QStringLiteral("light")));
    }

    void aModeChosenWhileAPageLoadsReachesThatPage() {
        QVERIFY(waitForTree(window));
        QVERIFY(show(window, item(window, 1)));
        QSignalSpy loaded(window.data(), &windowMain::documentLoaded);
        // Changes the mode from inside the start of the load, when the old page is on its way out
        // and the new one cannot take a script yet. The single shot confines the change to this
        // one load.
        connect(
            window->viewerPage(), &QWebEnginePage::loadStarted, window,
            [this] { window->settingsMenuChosen(QStringLiteral("Dark"), QStringLiteral("colorMode")); },
            Qt::SingleShotConnection);
        window->navigateTo(item(window, 0)->Children.at(0)); // Controls
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() > 0, 10000);
        QCOMPARE(window->properties().colorMode, QStringLiteral("Dark"));
        QTRY_COMPARE(
            evaluate(*window, QStringLiteral("document.documentElement.getAttribute('data-bs-theme')")),
            QVariant(QStringLiteral("dark")));
    }

    // Until a page paints, the viewer shows its page's background: a dark window's first page
    // must not open on white, and the background follows every change of mode.
    void aDarkWindowShowsNoWhiteWhileItsFirstPageLoads() {
        window->close();
        QTRY_VERIFY(!window);
        // Stored while no window is open, so that the next one starts dark instead of being
        // switched later.
        store->Value(QStringLiteral("colorMode"), QStringLiteral("Dark"));
        window = open(standardPath);
        QVERIFY(window);
        QVERIFY(waitForTree(window));
        // The same colour as the rgb(33, 37, 41) read from the page's style below, so the viewer's
        // background and the loaded page meet without a visible step.
        const QColor darkPage(0x21, 0x25, 0x29);
        QCOMPARE(window->viewerPage()->backgroundColor(), darkPage);

        QSignalSpy loaded(window.data(), &windowMain::documentLoaded);
        window->navigateTo(item(window, 1)); // Reference
        int pictures = 0;
        int white = 0;
        QElapsedTimer clock;
        clock.start();
        // Pictures of the view as it comes up, through the load and a moment after it.
        while (clock.elapsed() < 10000 && (loaded.isEmpty() || pictures < 5)) {
            if (window->viewer()->isVisible()) {
                const QImage picture = window->viewer()->grab().toImage();
                const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() * 3 / 4);
                ++pictures;
                // The dark page has a lightness of (41 + 33) / 2 = 37 and white has 255, so 200
                // separates them clearly. The comparison adds 1 for a white picture and 0
                // otherwise.
                white += middle.lightness() > 200;
            }
            QTest::qWait(5);
        }
        QVERIFY(!loaded.isEmpty());
        // Without this, a view that never became visible would pass the next check with no
        // pictures at all.
        QVERIFY(pictures >= 5);
        QCOMPARE(white, 0);
        const QString bodyBackground = QStringLiteral("getComputedStyle(document.body).backgroundColor");
        QCOMPARE(evaluate(*window, bodyBackground), QVariant(QStringLiteral("rgb(33, 37, 41)")));

        window->settingsMenuChosen(QStringLiteral("Light"), QStringLiteral("colorMode"));
        // The viewer's background must change within the call itself, while the page's own style
        // follows through a script and is polled for.
        QCOMPARE(window->viewerPage()->backgroundColor(), QColor(0xFF, 0xFF, 0xFF));
        QTRY_COMPARE(evaluate(*window, bodyBackground), QVariant(QStringLiteral("rgb(255, 255, 255)")));
        window->settingsMenuChosen(QStringLiteral("Dark"), QStringLiteral("colorMode"));
        QCOMPARE(window->viewerPage()->backgroundColor(), darkPage);
    }

    // A page opened after the desktop changed its mode takes the theme the mode gives now, not
    // the one the window last applied.
    void aPageOpenedAfterTheDesktopChangedTakesItsTheme_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("desktopBefore");
        QTest::addColumn<bool>("desktopAfter");
        QTest::addColumn<QString>("theme");
        // Traced: Auto is chosen while the desktop is light, so light is applied; the desktop then
        // turns dark, and the page opened afterwards must be dark. The Light and Dark rows change
        // the desktop the same way and must ignore it.
        QTest::newRow("Auto, the desktop turned dark") << "Auto" << false << true << "dark";
        QTest::newRow("Auto, the desktop turned light") << "Auto" << true << false << "light";
        QTest::newRow("Light, the desktop turned dark") << "Light" << false << true << "light";
        QTest::newRow("Dark, the desktop turned light") << "Dark" << true << false << "dark";
    }
    void aPageOpenedAfterTheDesktopChangedTakesItsTheme() {
        QFETCH(QString, mode);
        QFETCH(bool, desktopBefore);
        QFETCH(bool, desktopAfter);
        QFETCH(QString, theme);
        // A failed check returns from the test early; the guard still puts the desktop back to
        // light for the tests that follow.
        const auto lightDesktop = qScopeGuard([] { platform::DarkMode::setOverride(false); });
        QVERIFY(waitForTree(window));
        platform::DarkMode::setOverride(desktopBefore);
        window->settingsMenuChosen(mode, QStringLiteral("colorMode"));
        platform::DarkMode::setOverride(desktopAfter);
        QVERIFY(show(window, item(window, 1)));
        // The window's scripts run in order: this one reads after any theme it set at the load's end.
        QCOMPARE(evaluate(*window, QStringLiteral("document.documentElement.getAttribute('data-bs-theme')")),
                 QVariant(theme));
    }

    // A screen reader's press on a header button returns at once; what it opens comes after, from
    // the event loop, and waits there for the user.
    void aScreenReadersPressReturnsAtOnce_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("opens");
        QTest::newRow("settings") << "buttonSettings"
                                  << "QMenu";
        QTest::newRow("print") << "buttonPrint"
                               << "QPrintDialog";
    }
    void aScreenReadersPressReturnsAtOnce() {
        QFETCH(QString, button);
        QFETCH(QString, opens);
        QVERIFY(waitForTree(window));
        QVERIFY(show(window, item(window, 1)));
        // The data rows carry object names, so the button is found by the name it has in the
        // widget tree.
        auto *control = window->findChild<controls::MorvantaMaterialIconsButton *>(button);
        QVERIFY(control && control->isVisible());
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
        QVERIFY(accessible && accessible->actionInterface());
        bool returned = false;
        QString seen;
        bool returnedBeforeIt = false;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, [&] {
            QWidget *open = cvxtest::shownPopupOrModal();
            if (!open) {
                return;
            }
            watch.stop();
            seen = QString::fromLatin1(open->metaObject()->className());
            // returned turns true only after doAction() has come back. If the press itself ran the
            // menu's or dialog's loop, this tick would come from inside that call and record
            // false.
            returnedBeforeIt = returned;
            // Ends the loop that the menu or dialog is running; otherwise the wait below would not
            // get control back.
            open->close();
        });
        watch.start();
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        returned = true;
        QTRY_VERIFY_WITH_TIMEOUT(!seen.isEmpty(), 10000);
        QVERIFY2(returnedBeforeIt, "the press waited for what it opened");
        // The class name is compared exactly, so a subclass of the expected class would not pass
        // here.
        QCOMPARE(seen, opens);
        QTRY_COMPARE(QApplication::activePopupWidget(), nullptr);
        QTRY_COMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void settingsMenuMarksTheMode_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("checked");
        QTest::newRow("Dark") << "Dark" << QStringList({"Dark"});
        // A mode the menu does not offer leaves all its items unchecked instead of marking a
        // default.
        QTest::newRow("unknown") << "Sepia" << QStringList();
    }
    void settingsMenuMarksTheMode() {
        QFETCH(QString, stored);
        QFETCH(QStringList, checked);
        store->Value(QStringLiteral("colorMode"), stored);
        // The store was changed behind the window's back, so the window is told to take up the
        // mode again before its menu is shown.
        window->updateColorMode();
        QStringList marked;
        QStringList items;
        // Read as soon as the menu is up, however late; a menu that never comes up ends the wait
        // at the bound instead of leaving the menu's loop running.
        QTimer watch;
        watch.setInterval(10);
        QElapsedTimer waited;
        waited.start();
        connect(&watch, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu) {
                if (waited.elapsed() > 10000) {
                    watch.stop();
                    // The menu may exist without being the active popup. It is then found by
                    // object name and closed, which lets the blocked call below return and the
                    // comparisons fail with empty lists.
                    if (auto *late = window->findChild<QMenu *>(QStringLiteral("settingsMenu"))) {
                        late->close();
                    }
                }
                return;
            }
            watch.stop();
            for (QAction *action : menu->actions()) {
                // Separators have no text of their own, so a dash stands for them and the list
                // compared below also fixes where the groups divide.
                items << (action->isSeparator() ? QStringLiteral("-") : action->text());
                if (action->isChecked()) {
                    marked << action->text();
                }
            }
            menu->close();
        });
        watch.start();
        // Returns only when the menu has closed, so the timer has to be running already. The lists
        // the timer fills are complete by the next line.
        window->showSettingsMenu(window->mapToGlobal(QPoint(100, 100)));
        QCOMPARE(items, QStringList({"Color Mode", "Auto", "Light", "Dark", "-", "About", "Check for Updates",
                                     "-", "Visit cendrivox.com"}));
        QCOMPARE(marked, checked);
    }
};

CVX_TEST_MAIN(TestWindowLook)
#include "moc_windowfixture.cpp"
#include "tst_windowlook.moc"
