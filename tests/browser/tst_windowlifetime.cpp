// The browser window's life: its start-up and closing, the bounds it stores and opens at, and a
// second window on another database beside it.

#include "browser/browsersettings.h"
#include "browser/windowfixture.h"
#include "common/modal.h"
#include "common/testmain.h"
#include "controls/morvantamaterialiconsbutton.h"
#include "platform/unhandled.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSqlDatabase>
#include <QTimer>

using browser::windowMain;

// Drives real windows through opening, loading, moving and closing, then judges them by their
// widgets and by what they leave in the settings store. A test that needs a window in a fresh
// state closes the current one, waits for its pointer to clear and opens the next into the same
// pointer. Windows are not deleted here: close() leads to their deletion from the event loop, and
// a QPointer turning null is the proof. Bounds travel as JSON text under the key
// windowMain.bounds, so tests plant, remove or read that text around the step they examine.
class TestWindowLifetime : public cvxtest::WindowFixture {
    Q_OBJECT

    QString storedBounds() const {
        // The fallback is a null string, so a missing key reads as empty text. Tests that must
        // tell "nothing stored" from "empty text stored" ask HasKey instead.
        return store->Lookup(QStringLiteral("windowMain.bounds"), QString()).toString();
    }

    // A database whose read never ends: a window on it shows its loading page until it closes.
    QString endlessDatabase() {
        const QString path = dir.filePath(QStringLiteral("endless.sqlite"));
        if (!QFile::exists(path)) {
            const QString connection = QStringLiteral("endless fixture");
            {
                // The inner block ends the lives of the query and the database handle before
                // removeDatabase() runs. Qt warns that the connection is still in use, and its
                // queries stop working, if a handle outlives that call.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
                db.setDatabaseName(path);
                QSqlQuery query(db);
                // The recursion counts up from 1 while the outer filter wants i < 0, so the reader
                // gets neither a first row nor an end of data. Creating the view does not run the
                // SELECT, so this statement itself returns at once; the column names are there for
                // the reader that later selects from objects.
                if (!db.open() || !query.exec(QStringLiteral("CREATE VIEW objects AS WITH RECURSIVE n(i) AS "
                                                             "(SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                                                             "SELECT i AS id, 'row' AS name, '' AS content, "
                                                             "NULL AS parent, NULL AS tableofcontents "
                                                             "FROM n WHERE i < 0"))) {
                    // qFatal ends the whole run because QVERIFY cannot be used here: on failure it
                    // executes a plain return, which a function returning a QString does not
                    // allow.
                    qFatal("endless fixture: %s", qPrintable(query.lastError().text()));
                }
            }
            QSqlDatabase::removeDatabase(connection);
        }
        return path;
    }

private slots:
    void opensOnTheLoadingPageThenShowsTheTree() {
        // Made by hand instead of through open(), so that its state can be read before show() and
        // before the test itself turns the event loop.
        auto *fresh = new windowMain(standardPath, store.get());
        QPointer<windowMain> guard(fresh);
        QCOMPARE(fresh->pages()->currentIndex(), int(browser::pageLoading));
        QCOMPARE(fresh->labelWait()->text(), QStringLiteral("Loading Data...Please Wait"));
        QCOMPARE(fresh->labelBreadcrumb()->text(), QStringLiteral("Home"));
        // isVisible() is false for children of a window not yet shown, whatever their own state.
        // isVisibleTo() asks whether the button would appear once the window does, so it tells a
        // hidden button from an unshown window.
        QVERIFY(!fresh->buttonPrint()->isVisibleTo(fresh));
        QCOMPARE(fresh->windowTitle(), QStringLiteral("Cendrivox Documentation [standard]"));
        QCOMPARE(fresh->labelTitle()->text(), fresh->windowTitle());
        fresh->show();
        QVERIFY(waitForTree(fresh));
        QCOMPARE(rowTexts(*fresh->listCategories()), QStringList({"Guides", "Reference", "Empty <b>x</b>"}));
        QVERIFY(fresh->listCategories()->rowExpandable(0));
        QVERIFY(!fresh->listCategories()->rowExpandable(2));
        fresh->close();
        QTRY_VERIFY(!guard);
    }

    // Closed at once or a little later, the window is still loading each time: its store's read
    // never ends. Closing stops the read and frees the store.
    void closingWhileLoading() {
        const QString endless = endlessDatabase();
        for (int delay : {0, 5, 30}) {
            QPointer<windowMain> loading = new windowMain(endless, store.get());
            loading->show();
            QTest::qWait(delay);
            QCOMPARE(loading->pages()->currentIndex(), int(browser::pageLoading));
            loading->close();
            QTRY_VERIFY(!loading);
            QTest::qWait(50); // where an announcement of the stopped store would come
        }
        // The connection list is process-wide and a store may let go of its connection after its
        // window is gone, so the check is repeated for up to five seconds. The lambda is called
        // inside the macro's expression, which makes each try evaluate it anew.
        QTRY_VERIFY_WITH_TIMEOUT(
            [] {
                // connectionNames() returns a new list per call, so it is kept in a local: begin()
                // and end() taken from two separate calls would belong to different lists.
                const QStringList names = QSqlDatabase::connectionNames();
                return std::none_of(names.begin(), names.end(), [](const QString &n) {
                    return n.startsWith(QLatin1String("cvx.docstore"));
                });
            }(),
            5000);
    }

    void aStoreThatFailsToLoadClosesWithAMessage() {
        const QString garbage = dir.filePath(QStringLiteral("broken.sqlite"));
        QFile file(garbage);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 4096 bytes of x lack the header that SQLite demands, so the file exists and can be
        // opened for reading but is refused as a database.
        file.write(QByteArray(4096, 'x'));
        file.close();
        // In place before the window is made, so that a message raised at any point of the load
        // lands in texts.
        cvxtest::MessageBoxCatcher catcher;
        QPointer<windowMain> failing = new windowMain(garbage, store.get());
        failing->show();
        // The test does not call close(): the window has to go by itself once its load has failed.
        QTRY_VERIFY_WITH_TIMEOUT(!failing, 10000);
        QCOMPARE(catcher.texts.size(), 1);
        QVERIFY(catcher.texts.at(0).contains(QDir::toNativeSeparators(garbage)));
        QVERIFY(catcher.texts.at(0).contains(QLatin1String("could not be opened")));
        QVERIFY(catcher.texts.at(0).count(QLatin1Char('\n')) >= 2); // the engine's reason follows
    }

    void badStoredBoundsStillOpen_data() {
        QTest::addColumn<QString>("bounds");
        QTest::newRow("not JSON") << "not json";
        QTest::newRow("empty text") << "";
        // Valid JSON with unusable values: text where numbers belong and a number where a boolean
        // belongs. It gets past the JSON parser, unlike the first row, and so tests the reading of
        // the single fields.
        QTest::newRow("wrong types") << R"({"left":"a","width":"wide","maximized":3})";
        // Well-formed but under the 950 by 675 asserted below, so the window has to open larger
        // than it was told to.
        QTest::newRow("small") << R"({"width":500,"height":300})";
        // These values lie 647 below the largest 32-bit int, 2147483647. Adding even the minimum
        // width of 950 gives 2147483950, which no longer fits, so a right edge computed in int
        // would overflow.
        QTest::newRow("beyond any display") << R"({"left":2147483000,"top":2147483000})";
    }
    void badStoredBoundsStillOpen() {
        QFETCH(QString, bounds);
        // Planted before open(), since the new window takes its place from the store as it opens.
        store->Value(QStringLiteral("windowMain.bounds"), bounds);
        QPointer<windowMain> second = open(standardPath);
        QVERIFY(second);
        QVERIFY(waitForTree(second));
        QVERIFY(second->client()->width() >= 950);
        QVERIFY(second->client()->height() >= 675);
        // Only the top left corner must lie on the primary screen's available area. The rest may
        // reach past it, as on a display smaller than the minimum size.
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(second->geometry().topLeft()));
        QCOMPARE(second->windowTitle(), QStringLiteral("Cendrivox Documentation [standard]"));
        second->close();
        QTRY_VERIFY(!second);
    }

    void storedBoundsAreWrittenAndReadBack() {
        QVERIFY(waitForTree(window));
        // With the key gone, its presence afterwards tells which handler wrote: Event_Minimized()
        // must leave it absent and Event_Restored() must bring it back. The handlers are called
        // directly, so the result does not hang on a window system that really minimizes.
        store->RemoveKey(QStringLiteral("windowMain.bounds"));
        window->Event_Minimized();
        QVERIFY(!store->HasKey(QStringLiteral("windowMain.bounds")));
        window->Event_Restored();
        const auto stored = browser::WindowBounds::parse(
            store->Lookup(QStringLiteral("windowMain.bounds"), QString()).toString());
        // The width is optional, so its presence is tested before it is dereferenced; the
        // short-circuit keeps the two in that order.
        QVERIFY(stored.width && *stored.width >= 950);
        QVERIFY(!stored.maximized);
    }

    void showingAWindowStoresNoBounds_data() {
        QTest::addColumn<QString>("stored"); // null: no bounds stored
        QTest::newRow("none stored") << QString();
        // The window must open larger than 500 by 300, so it is resized on its way up. That resize
        // is not the user's and must not replace the stored text.
        QTest::newRow("below the minimum") << R"({"width":500,"height":300})";
        QTest::newRow("maximized") << R"({"left":40,"top":30,"width":1000,"height":700,"maximized":true})";
    }
    void showingAWindowStoresNoBounds() {
        QFETCH(QString, stored);
        // The earlier window writes to the same store, so it has to be gone before the key is
        // prepared; a late write from it would spoil the starting state.
        window->close();
        QTRY_VERIFY(!window);
        const QString key = QStringLiteral("windowMain.bounds");
        if (stored.isNull()) {
            store->RemoveKey(key);
        } else {
            store->Value(key, stored);
        }
        window = open(standardPath);
        QVERIFY(window);
        QVERIFY(waitForTree(window));
        QTest::qWait(200); // the window system's late moves and resizes of the new window come meanwhile
        // A null QString in the data row means that no key was planted. The planted text is then
        // compared character for character, so even rewriting the same bounds in another field
        // order would fail.
        QCOMPARE(store->HasKey(key), !stored.isNull());
        if (!stored.isNull()) {
            QCOMPARE(storedBounds(), stored);
        }
        // The user's own move is stored.
        window->move(window->pos() + QPoint(12, 8));
        QTRY_VERIFY(store->HasKey(key) && storedBounds() != stored);
        // The move may reach the store in more than one step, so the left edge is polled until it
        // agrees with the window. value_or(-1) lets a missing left count as a mismatch to retry
        // instead of an empty optional being dereferenced.
        QTRY_COMPARE(browser::WindowBounds::parse(storedBounds()).left.value_or(-1),
                     window->geometry().left());
    }

    void aMaximizedWindowIsStoredAndReopenedMaximized_data() {
        QTest::addColumn<bool>("restoredAfter");
        QTest::newRow("maximized") << false;
        QTest::newRow("maximized, then restored") << true;
    }
    void aMaximizedWindowIsStoredAndReopenedMaximized() {
        QFETCH(bool, restoredAfter);
        QVERIFY(waitForTree(window));
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
        // The state change comes back as an event, and only then does the window's own record
        // follow. Reading the stored text earlier could find the bounds from before the change.
        QTRY_VERIFY(window->properties().isMaximized);
        if (restoredAfter) {
            window->setWindowState(window->windowState() & ~Qt::WindowMaximized);
            QTRY_VERIFY(!window->properties().isMaximized);
        }
        // The raw JSON is read here, not WindowBounds, so the field names and their types are
        // checked too. A missing "minimized" would be an undefined value, which is not equal to
        // false.
        const QJsonObject written = QJsonDocument::fromJson(storedBounds().toUtf8()).object();
        QCOMPARE(written.value(QStringLiteral("maximized")), QJsonValue(!restoredAfter));
        QCOMPARE(written.value(QStringLiteral("minimized")), QJsonValue(false));
        window->close();
        QTRY_VERIFY(!window);

        window = open(standardPath);
        QVERIFY(window);
        // Qt's window state and the window's own record must agree as soon as it has opened,
        // before the tree is waited for.
        QCOMPARE(bool(window->windowState() & Qt::WindowMaximized), !restoredAfter);
        QCOMPARE(window->properties().isMaximized, !restoredAfter);
        QVERIFY(waitForTree(window));
    }

    void anUnreadableSettingsStore() {
        window->close();
        QTRY_VERIFY(!window);
        auto broken = std::make_unique<core::SettingsKit>(
            QStringLiteral("com.example.browsertest"), QString(), QString(),
            dir.filePath(QStringLiteral("broken-settings.sqlite")));
        broken->Delete();
        // The report of a failed write is made once, and the static call shows that this memory
        // belongs to no single window. Without the reset, a failure reported earlier in the run
        // would leave the count at 0 here.
        browser::BrowserSettings::resetWriteFailureReportForTesting();
        int reports = 0;
        platform::setUnhandledErrorHandler([&](const platform::RuntimeException &) { ++reports; });
        window = open(standardPath, broken.get());
        QVERIFY(window);
        QVERIFY(waitForTree(window));
        // With no readable setting, the colour mode falls back to Auto.
        QCOMPARE(window->properties().colorMode, QStringLiteral("Auto"));
        // Ten rounds call both handlers directly, so there are at least 20 calls besides the
        // events of the real moves. However many of them fail to write, the count must end at 1.
        for (int step = 0; step < 10; ++step) {
            window->move(window->pos() + QPoint(3, 2));
            window->Event_Moved();
            window->Event_Resized();
        }
        QTRY_COMPARE(reports, 1);
        QTest::qWait(50); // a second report of the same failure would come meanwhile
        QCOMPARE(reports, 1);
        platform::setUnhandledErrorHandler({});
        window->close();
        QTRY_VERIFY(!window);
    }

    // Each window reads its colour mode from, and stores its bounds in, the store it was given.
    void eachWindowKeepsToItsOwnSettingsStore() {
        QVERIFY(waitForTree(window));
        const QString key = QStringLiteral("windowMain.bounds");
        core::SettingsKit other(QStringLiteral("com.example.browsertest"), QString(), QString(),
                                dir.filePath(QStringLiteral("other-settings.sqlite")));
        other.Value(QStringLiteral("colorMode"), QStringLiteral("Dark"));
        other.RemoveKey(key);
        QPointer<windowMain> second = open(standardPath, &other);
        QVERIFY(second);
        QCOMPARE(second->properties().colorMode, QStringLiteral("Dark"));
        QCOMPARE(window->properties().colorMode, QStringLiteral("Light"));
        // Each half clears the key in one store, moves the window of the other store and waits for
        // that one's write. Only after that wait does the absent key in the first store mean that
        // nothing went astray.
        store->RemoveKey(key);
        second->move(second->pos() + QPoint(12, 8));
        QTRY_VERIFY(other.HasKey(key));
        QVERIFY(!store->HasKey(key));
        other.RemoveKey(key);
        window->move(window->pos() + QPoint(12, 8));
        QTRY_VERIFY(store->HasKey(key));
        QVERIFY(!other.HasKey(key));
        second->close();
        QTRY_VERIFY(!second);
    }

    // A list taken out of its window before the window goes calls nothing of the window after:
    // it paints and takes keys as a list of its own.
    void aListThatOutlivesItsWindow_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("the tree") << "listCategories";
        QTest::newRow("the results") << "listSearchResults";
    }
    void aListThatOutlivesItsWindow() {
        QFETCH(QString, name);
        QVERIFY(waitForTree(window));
        std::unique_ptr<platform::RowList> kept(window->findChild<platform::RowList *>(name));
        QVERIFY(kept);
        // The unique_ptr has just taken over a widget that its parent would still delete.
        // Detaching it first leaves one owner; otherwise the window's end would destroy the list
        // and kept would delete it again.
        kept->setParent(nullptr);
        window->close();
        QTRY_VERIFY(!window);
        kept->addRow(QStringLiteral("kept"));
        kept->setSelectedRowIndex(kept->lastRowIndex());
        kept->resize(234, 300);
        // grab() paints at once, even for a widget that was not shown, so the drawing code runs
        // here without its former window.
        QVERIFY(!kept->grab().isNull());
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        // sendEvent() hands the key straight to the list, which needs neither focus nor a visible
        // window for it.
        QCoreApplication::sendEvent(kept.get(), &down);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(kept.get(), &release);
        QCOMPARE(kept->cellText(kept->lastRowIndex(), 0), QStringLiteral("kept"));
    }

    void timersAndAnimationsStopWithTheWindow() {
        QVERIFY(waitForTree(window));
        // Started by hand so that it is surely pending when the window closes.
        window->searchRenderTimer()->start();
        const int fullHeight = window->pages()->height();
        window->navigateTo(item(window, 1));
        // A switch under way: the panel has begun to fold.
        QVERIFY(QTest::qWaitFor([&] { return window->pages()->height() < fullHeight; }, 5000));
        // A weak pointer, so that the test does not keep the animator alive. Its expiry after the
        // close shows that no other owner was left holding it.
        std::weak_ptr<animation::MorvantaAnimatorControl> animator = window->properties().panelAnimator;
        QVERIFY(!animator.expired());
        QPointer<QTimer> timer = window->searchRenderTimer();
        window->close();
        QTRY_VERIFY(!window);
        QVERIFY(!timer);
        QVERIFY(animator.expired());
        QTest::qWait(600); // where the keyframe and the re-render would have come
    }

    // A window closed while its menu or one of its dialogs is open takes it along, and nothing
    // that waited for it calls into the window afterwards; another window still opens.
    void closingWhileAMenuOrDialogIsOpen_data() {
        QTest::addColumn<QString>("button");  // the header button pressed
        QTest::addColumn<QString>("choice");  // the settings menu's item chosen; empty: none
        QTest::addColumn<QString>("waitFor"); // the class open when the window closes
        QTest::newRow("the settings menu") << "settings"
                                           << ""
                                           << "QMenu";
        QTest::newRow("the About window") << "settings"
                                          << "About"
                                          << "core::windowAbout";
        QTest::newRow("the print dialog") << "print"
                                          << ""
                                          << "QPrintDialog";
    }
    void closingWhileAMenuOrDialogIsOpen() {
        QFETCH(QString, button);
        QFETCH(QString, choice);
        QFETCH(QString, waitFor);
        QVERIFY(waitForTree(window));
        QVERIFY(show(window, item(window, 1)));
        controls::MorvantaMaterialIconsButton *pressed =
            button == QLatin1String("print") ? window->buttonPrint() : window->buttonSettings();
        bool closedOverIt = false;
        QPointer<QWidget> seen;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, [&] {
            QWidget *open = cvxtest::shownPopupOrModal();
            if (!open) {
                return;
            }
            // For the About row, the first ticks find the settings menu, choose the item by its
            // text and leave; a later tick finds the About window. With an empty choice, the menu
            // itself goes on to the class check below.
            if (auto *menu = qobject_cast<QMenu *>(open); menu && !choice.isEmpty()) {
                for (QAction *action : menu->actions()) {
                    if (action->text() == choice) {
                        menu->setActiveAction(action);
                        QTest::keyClick(menu, Qt::Key_Return);
                    }
                }
                return;
            }
            // inherits() also accepts subclasses, so a dialog derived from the named class counts.
            // The test of window keeps a further tick from closing one that is already gone.
            if (open->inherits(waitFor.toLatin1().constData()) && window) {
                watch.stop();
                closedOverIt = true;
                seen = open;
                // This runs inside the event loop of the menu or dialog, which is still nested in
                // the click below. The window is thus closed while its own code waits further up
                // the stack.
                window->close();
            }
        });
        watch.start();
        QTest::mouseClick(pressed, Qt::LeftButton); // returns once what it opened has closed
        watch.stop();
        QVERIFY(closedOverIt);
        // No waiting here: what was opened must already be destroyed when the click returns.
        QVERIFY(seen.isNull());
        QTRY_VERIFY(!window);
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        window = open(standardPath);
        QVERIFY(window);
        QVERIFY(waitForTree(window));
    }

    void twoWindowsOnTwoDatabases() {
        const QString otherPath = dir.filePath(QStringLiteral("other.sqlite"));
        // One root page, marked by its null parent. The database's base name, other, is what the
        // second window's title must show in brackets.
        cvxtest::writeDocDatabase(
            otherPath, {{1, QStringLiteral("Alpha"), QStringLiteral("<p>alpha</p>"), QVariant(), QString()}});
        QPointer<windowMain> second = open(otherPath);
        QVERIFY(second);
        QVERIFY(waitForTree(window));
        QVERIFY(waitForTree(second));
        QCOMPARE(rowTexts(*second->listCategories()), QStringList({"Alpha"}));
        QCOMPARE(second->windowTitle(), QStringLiteral("Cendrivox Documentation [other]"));
        // Both windows navigate before either breadcrumb is read, so a selection leaking from the
        // later one into the earlier would show.
        QVERIFY(show(second, second->ddb()->Items().at(0)));
        QVERIFY(show(window, item(window, 1)));
        QCOMPARE(second->labelBreadcrumb()->text(), QStringLiteral("Home > Alpha"));
        QCOMPARE(window->labelBreadcrumb()->text(), QStringLiteral("Home > Reference"));
        QVERIFY(evaluate(*second, QStringLiteral("document.body.innerText")).toString().contains("alpha"));
        second->close();
        QTRY_VERIFY(!second);
        QCOMPARE(window->pages()->currentIndex(), int(browser::pageDocument));
    }
};

// The .moc include that follows holds the meta-object code of the class above. It is needed
// because the class has Q_OBJECT but is declared in a .cpp file, and it must come after the
// declaration.
CVX_TEST_MAIN(TestWindowLifetime)
#include "moc_windowfixture.cpp"
#include "tst_windowlifetime.moc"
