// The browser window's look: its labels, the colour mode and the settings menu that sets it.

#include "browser/documentviewer.h"
#include "browser/headerrectangle.h"
#include "browser/homesearch.h"
#include "browser/windowfixture.h"
#include "common/testmain.h"
#include "controls/morvantamaterialiconsbutton.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QTimer>

using browser::windowMain;

class TestWindowLook : public cvxtest::WindowFixture {
    Q_OBJECT

private slots:
    void namesAreShownAsPlainText() {
        QVERIFY(waitForTree(window));
        for (QLabel *label : {window->labelBreadcrumb(), window->labelTitle(), window->labelWait(),
                              window->labelInstructions()}) {
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        window->listCategories()->setSelectedRowIndex(2); // "Empty <b>x</b>": a page with neither
        QTRY_COMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Home > Empty <b>x</b>"));
        QCOMPARE(window->pages()->currentIndex(), int(browser::pageHome));
        QVERIFY(!window->navigator().lastSelected());
    }

    // The home page's label fits its text on one line at the window's smallest size, inside its
    // own box, so that nothing of it reaches the search box under it.
    void theHomeLabelIsOneLineClearOfTheSearchBoxAtTheMinimumSize() {
        QVERIFY(waitForTree(window));
        window->resize(1, 1);
        QTRY_COMPARE(window->client()->size(), windowMain::kMinimumSize);
        const QLabel *label = window->labelInstructions();
        const QWidget *box = window->HomeSearch1();
        QCOMPARE(box->parentWidget(), label->parentWidget());
        const QFontMetrics metrics(label->font());
        QVERIFY2(metrics.horizontalAdvance(label->text()) <= label->contentsRect().width(),
                 qPrintable(QStringLiteral("%1 wide in %2")
                                .arg(metrics.horizontalAdvance(label->text()))
                                .arg(label->contentsRect().width())));
        const int textHeight = label->heightForWidth(label->width());
        QCOMPARE(textHeight, metrics.height());
        // The label centres its text: the text's bottom is its box's bottom less half the room left.
        QVERIFY(textHeight <= label->height());
        const int textBottom = label->y() + (label->height() + textHeight) / 2;
        QVERIFY2(textBottom <= box->y(),
                 qPrintable(QStringLiteral("text to %1, box from %2").arg(textBottom).arg(box->y())));
    }

    void colourModes() {
        QVERIFY(waitForTree(window));
        window->settingsMenuChosen(QStringLiteral("Dark"), QStringLiteral("colorMode"));
        const QImage home = window->client()->grab().toImage();
        QVERIFY(near(home.pixelColor(home.width() - 5, home.height() - 5), QColor(0x12, 0x12, 0x12)));
        QVERIFY(show(window, item(window, 1)));
        QCOMPARE(store->Lookup(QStringLiteral("colorMode"), QString()).toString(), QStringLiteral("Dark"));
        QCOMPARE(window->properties().colorMode, QStringLiteral("Dark"));
        QCOMPARE(window->rectHeader()->FillColor(), QColor(0x33, 0x33, 0x33));
        QCOMPARE(window->labelBreadcrumb()->palette().color(QPalette::WindowText), QColor(0xEE, 0xEE, 0xEE));
        QCOMPARE(window->labelTitle()->palette().color(QPalette::WindowText), QColor(0xFF, 0xFF, 0xFE));
        QTRY_COMPARE(
            evaluate(*window, QStringLiteral("document.documentElement.getAttribute('data-bs-theme')")),
            QVariant(QStringLiteral("dark")));

        window->settingsMenuChosen(QStringLiteral("Auto"), QStringLiteral("colorMode"));
        QVERIFY(!window->darkAppearance());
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
        store->Value(QStringLiteral("colorMode"), QStringLiteral("Dark"));
        window = open(standardPath);
        QVERIFY(window);
        QVERIFY(waitForTree(window));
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
                white += middle.lightness() > 200;
            }
            QTest::qWait(5);
        }
        QVERIFY(!loaded.isEmpty());
        QVERIFY(pictures >= 5);
        QCOMPARE(white, 0);
        const QString bodyBackground = QStringLiteral("getComputedStyle(document.body).backgroundColor");
        QCOMPARE(evaluate(*window, bodyBackground), QVariant(QStringLiteral("rgb(33, 37, 41)")));

        window->settingsMenuChosen(QStringLiteral("Light"), QStringLiteral("colorMode"));
        QCOMPARE(window->viewerPage()->backgroundColor(), QColor(0xFF, 0xFF, 0xFF));
        QTRY_COMPARE(evaluate(*window, bodyBackground), QVariant(QStringLiteral("rgb(255, 255, 255)")));
        window->settingsMenuChosen(QStringLiteral("Dark"), QStringLiteral("colorMode"));
        QCOMPARE(window->viewerPage()->backgroundColor(), darkPage);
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
            QWidget *open = QApplication::activePopupWidget();
            if (!open) {
                open = QApplication::activeModalWidget();
            }
            if (!open || !open->isVisible()) {
                return;
            }
            watch.stop();
            seen = QString::fromLatin1(open->metaObject()->className());
            returnedBeforeIt = returned;
            open->close();
        });
        watch.start();
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        returned = true;
        QTRY_VERIFY_WITH_TIMEOUT(!seen.isEmpty(), 10000);
        QVERIFY2(returnedBeforeIt, "the press waited for what it opened");
        QCOMPARE(seen, opens);
        QTRY_COMPARE(QApplication::activePopupWidget(), nullptr);
        QTRY_COMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void settingsMenuMarksTheMode_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("checked");
        QTest::newRow("Dark") << "Dark" << QStringList({"Dark"});
        QTest::newRow("unknown") << "Sepia" << QStringList();
    }
    void settingsMenuMarksTheMode() {
        QFETCH(QString, stored);
        QFETCH(QStringList, checked);
        store->Value(QStringLiteral("colorMode"), stored);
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
                    if (auto *late = window->findChild<QMenu *>(QStringLiteral("settingsMenu"))) {
                        late->close();
                    }
                }
                return;
            }
            watch.stop();
            for (QAction *action : menu->actions()) {
                items << (action->isSeparator() ? QStringLiteral("-") : action->text());
                if (action->isChecked()) {
                    marked << action->text();
                }
            }
            menu->close();
        });
        watch.start();
        window->showSettingsMenu(window->mapToGlobal(QPoint(100, 100)));
        QCOMPARE(items, QStringList({"Color Mode", "Auto", "Light", "Dark", "-", "About", "Check for Updates",
                                     "-", "Visit cendrivox.com"}));
        QCOMPARE(marked, checked);
    }
};

CVX_TEST_MAIN(TestWindowLook)
#include "moc_windowfixture.cpp"
#include "tst_windowlook.moc"
