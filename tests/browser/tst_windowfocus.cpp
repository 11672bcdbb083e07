#include "browser/docfixture.h"
#include "browser/documentviewer.h"
#include "browser/homesearch.h"
#include "browser/windowmain.h"
#include "common/testmain.h"
#include "controls/morvantamaterialiconsbutton.h"
#include "core/docstore/documentationdatabase.h"
#include "core/settings/settingskit.h"
#include "platform/darkmode.h"
#include "platform/rowlist.h"

#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTemporaryDir>

using browser::windowMain;

class TestWindowFocus : public QObject {
    Q_OBJECT
    QTemporaryDir mDir;
    QString mPath;
    std::unique_ptr<core::SettingsKit> mStore;
    QPointer<windowMain> mWindow;

private slots:
    void initTestCase() {
        mPath = mDir.filePath(QStringLiteral("standard.2024r1.sqlite"));
        cvxtest::writeStandardDocDatabase(mPath);
        mStore =
            std::make_unique<core::SettingsKit>(QStringLiteral("com.example.focustest"), QString(), QString(),
                                                mDir.filePath(QStringLiteral("settings.sqlite")));
        platform::DarkMode::setOverride(false);
    }

    void cleanup() {
        if (mWindow) {
            mWindow->close();
        }
        QTRY_VERIFY(!mWindow);
    }

    // Where the keyboard is when the user comes to a browser window: a new one, one switched back
    // to, and one where the keyboard was on a control out of sight or in the search box.
    void theKeyboardStartsInTheTree_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("switchAway");
        QTest::addColumn<QString>("focused");
        QTest::newRow("a new window") << "" << false << "listCategories";
        QTest::newRow("switched back to") << "" << true << "listCategories";
        QTest::newRow("the hidden viewer held it") << "viewer" << true << "listCategories";
        QTest::newRow("typing in the search box") << "search" << true << "fieldSearch";
    }

    void theKeyboardStartsInTheTree() {
        QFETCH(QString, before);
        QFETCH(bool, switchAway);
        QFETCH(QString, focused);
        mWindow = new windowMain(mPath, mStore.get());
        windowMain *w = mWindow;
        w->show();
        w->activateWindow(); // as the window manager does with a new window
        QVERIFY(QTest::qWaitForWindowActive(w, 20000));
        QVERIFY(QTest::qWaitFor([&] { return w->pages()->currentIndex() == browser::pageHome; }, 10000));
        QLineEdit *field = w->HomeSearch1()->fieldSearch();
        if (before == QLatin1String("viewer")) {
            w->viewer()->setFocus(); // the engine's view, on the document page out of sight
            QVERIFY(!w->focusWidget()->isVisible());
        } else if (before == QLatin1String("search")) {
            QTest::mouseClick(field, Qt::LeftButton);
            QTRY_VERIFY(field->hasFocus());
            QTest::keyClick(w->windowHandle(), 'a');
            QTest::keyClick(w->windowHandle(), 'b');
            QCOMPARE(field->text(), QStringLiteral("ab"));
        }
        if (switchAway) {
            QWidget other;
            other.resize(200, 200);
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other, 20000));
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w, 20000));
        }
        QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                     focused);
        QCOMPARE(w->focusWidget()->objectName(), focused);
        if (focused != QLatin1String("listCategories")) {
            QCOMPARE(field->text(), QStringLiteral("ab"));
            return;
        }
        // The arrow keys reach the tree at once, without a Tab first.
        platform::RowList *tree = w->listCategories();
        QCOMPARE(tree->selectedRowIndex(), -1);
        QTest::keyClick(w->windowHandle(), Qt::Key_Down);
        QTRY_COMPARE(tree->selectedRowIndex(), 0);
        QTest::keyClick(w->windowHandle(), Qt::Key_Down);
        QTRY_COMPARE(tree->selectedRowIndex(), 1);
    }

    // The header buttons show a ring while they hold the keyboard, and only then.
    void theHeaderButtonsShowTheirFocus_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("ring");
        QTest::newRow("settings") << "buttonSettings" << true;
        QTest::newRow("print") << "buttonPrint" << true;
        QTest::newRow("settings with the ring turned off") << "buttonSettings" << false;
    }
    void theHeaderButtonsShowTheirFocus() {
        QFETCH(QString, button);
        QFETCH(bool, ring);
        mWindow = new windowMain(mPath, mStore.get());
        windowMain *w = mWindow;
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w, 20000));
        QVERIFY(QTest::qWaitFor([&] { return w->pages()->currentIndex() == browser::pageHome; }, 10000));
        w->navigateTo(w->ddb()->Items().at(1)); // a page with content, which shows the print button
        auto *control = w->findChild<controls::MorvantaMaterialIconsButton *>(button);
        QVERIFY(control);
        QTRY_VERIFY_WITH_TIMEOUT(control->isVisible(), 10000);
        control->setAllowFocusRing(ring);
        // Compared once the icon is cut out of the tile: its rendering comes late.
        const auto picture = [control] { return control->grab().toImage(); };
        const auto cutOut = [](const QImage &image) { // the header showing through, in points
            const QColor tile(0x25, 0x96, 0xBE);
            int through = 0;
            for (int y = 6; y < 18; ++y) {
                for (int x = 6; x < 18; ++x) {
                    through += qAbs(image.pixelColor(x, y).red() - tile.red()) > 60 ? 1 : 0;
                }
            }
            return through;
        };
        QTRY_VERIFY_WITH_TIMEOUT(cutOut(picture()) > 10, 20000);
        const QImage before = picture();
        control->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(control->hasFocus());
        const QImage focused = picture();
        w->listCategories()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!control->hasFocus());
        QCOMPARE(picture(), before);
        QCOMPARE(focused != before, ring);
    }

    // While the tree loads it already holds the keyboard, and once it is shown it takes back the
    // keyboard from a control out of sight.
    void theTreeTakesTheKeyboardWhenItIsShown() {
        const QString big = mDir.filePath(QStringLiteral("big.sqlite"));
        cvxtest::writeBigDocDatabase(big);
        mWindow = new windowMain(big, mStore.get());
        windowMain *w = mWindow;
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w, 20000));
        QCOMPARE(w->pages()->currentIndex(), int(browser::pageLoading));
        QCOMPARE(QApplication::focusWidget(), w->listCategories());
        w->viewer()->setFocus(); // the engine's view, out of sight
        QVERIFY(!QApplication::focusWidget()->isVisible());
        QVERIFY(QTest::qWaitFor([&] { return w->pages()->currentIndex() == browser::pageHome; }, 20000));
        QCOMPARE(QApplication::focusWidget(), w->listCategories());
    }
};

CVX_TEST_MAIN(TestWindowFocus)
#include "tst_windowfocus.moc"
