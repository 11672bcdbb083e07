#include "browser/docfixture.h"
#include "common/localhttpserver.h"
#include "common/testmain.h"

#include "browser/windowmain.h"
#include "controls/morvantamaterialiconsbutton.h"
#include "core/serveraddress.h"
#include "core/settings/settingskit.h"
#include "core/windowabout.h"
#include "databases/windowdatabases.h"
#include "platform/darkmode.h"
#include "updater/updaterwindow.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <vector>

// What a screen reader reads of the controls of the program's windows, through Qt's
// accessibility interface (the one that AT-SPI serves from).
class AccessibleNamesTest : public QObject {
    Q_OBJECT
    QTemporaryDir mDir;
    cvxtest::LocalHttpServer mServer;
    std::unique_ptr<core::SettingsKit> mStore;
    QPointer<browser::windowMain> mBrowser;
    std::unique_ptr<databases::windowDatabases> mManager;
    std::unique_ptr<updater::UpdaterWindow> mUpdater;
    std::unique_ptr<core::windowAbout> mAbout;

    QWidget *windowNamed(const QString &name) const {
        if (name == QLatin1String("browser")) {
            return mBrowser;
        }
        if (name == QLatin1String("manager")) {
            return mManager.get();
        }
        if (name == QLatin1String("updater")) {
            return mUpdater.get();
        }
        return mAbout.get();
    }

    // A control by its object name; "name/backing" is the hidden push button of an icon button.
    static QWidget *control(QWidget *window, const QString &path) {
        const QStringList parts = path.split(QLatin1Char('/'));
        QWidget *found = window->findChild<QWidget *>(parts.first());
        if (found && parts.size() > 1) {
            auto *button = qobject_cast<controls::MorvantaMaterialIconsButton *>(found);
            return button ? button->BackingButton() : nullptr;
        }
        return found;
    }

    // The window's own controls: named widgets that are not Qt's parts of another widget nor menus.
    static QStringList controlsOf(QWidget *window) {
        QStringList names;
        for (QWidget *widget : window->findChildren<QWidget *>()) {
            const QString name = widget->objectName();
            if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")) && !qobject_cast<QMenu *>(widget)) {
                names << name;
            }
        }
        return names;
    }

    static bool isContainerRole(QAccessible::Role role) {
        return role == QAccessible::Client || role == QAccessible::Pane || role == QAccessible::LayeredPane ||
               role == QAccessible::Border;
    }

private slots:
    void initTestCase() {
        const QString db = mDir.filePath(QStringLiteral("standard.2024r1.sqlite"));
        cvxtest::writeStandardDocDatabase(db);
        mStore =
            std::make_unique<core::SettingsKit>(QStringLiteral("com.example.a11ytest"), QString(), QString(),
                                                mDir.filePath(QStringLiteral("settings.sqlite")));
        mStore->Value(QStringLiteral("colorMode"), QStringLiteral("Light"));
        platform::DarkMode::setOverride(false);
        mBrowser = new browser::windowMain(db, mStore.get());
        mBrowser->show();
        QVERIFY(QTest::qWaitFor([this] { return mBrowser->pages()->currentIndex() == browser::pageHome; },
                                10000));

        core::ServerAddress::setBaseForTesting(mServer.base());
        mServer.setRoute(QStringLiteral("/updater/docsviewer/databases/releases.json"), 200,
                         "[{\"name\": 2024, \"versions\": [{\"number\": 1, \"date\": \"2025-01-01\", "
                         "\"filename\": \"k.sqlite\", \"url\": \"https://h/k.zip\"}]}]");
        mManager = std::make_unique<databases::windowDatabases>();
        mManager->setVersionsFolder(mDir.filePath(QStringLiteral("versions")));
        mManager->setQuitHandler([](int) {});
        mManager->show();
        QVERIFY(QTest::qWaitForWindowExposed(mManager.get()));

        mUpdater = std::make_unique<updater::UpdaterWindow>(
            QStringLiteral("1.0.18 (BUILD 33)"), QStringLiteral("Fixed the search."), QString(),
            QStringLiteral("Viewer"), QImage(), mDir.path(), true);
        mUpdater->show();
        QVERIFY(QTest::qWaitForWindowExposed(mUpdater.get()));

        mAbout = std::make_unique<core::windowAbout>();
        mAbout->show();
        QVERIFY(QTest::qWaitForWindowExposed(mAbout.get()));
    }

    void cleanupTestCase() {
        mAbout.reset();
        mUpdater.reset();
        mManager.reset();
        if (mBrowser) {
            mBrowser->close();
        }
        QTRY_VERIFY(!mBrowser);
    }

    void everyControlIsNamed_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("reading");
        for (const Row &row : rows()) {
            QTest::addRow("%s %s", row.window, row.control)
                << QString::fromLatin1(row.window) << QString::fromLatin1(row.control) << row.name
                << int(row.role) << int(row.reading);
        }
    }

    void everyControlIsNamed() {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QString, name);
        QFETCH(int, role);
        QFETCH(int, reading);
        QWidget *widget = AccessibleNamesTest::control(windowNamed(window), control);
        QVERIFY2(widget, qPrintable(control));
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(accessible);
        QCOMPARE(int(accessible->role()), role);
        if (name.isNull()) {
            QVERIFY(isContainerRole(accessible->role()) || reading == LeftOut);
        } else {
            QCOMPARE(accessible->text(QAccessible::Name), name);
        }
    }

    // The table leaves out no control of a window.
    void theTableHasEveryControl_data() {
        QTest::addColumn<QString>("window");
        for (const char *window : {"browser", "manager", "updater", "about"}) {
            QTest::newRow(window) << QString::fromLatin1(window);
        }
    }

    void theTableHasEveryControl() {
        QFETCH(QString, window);
        QStringList listed;
        for (const Row &row : rows()) {
            if (window == QLatin1String(row.window)) {
                listed << QString::fromLatin1(row.control);
            }
        }
        QStringList missing;
        for (const QString &name : controlsOf(windowNamed(window))) {
            if (!listed.contains(name)) {
                missing << name;
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    }

    // One walk of each window's accessible tree finds what a sighted user sees: the controls of
    // the table as they read, and no other showing push button or named control.
    void theTreeListsWhatAUserSees_data() {
        QTest::addColumn<QString>("window");
        for (const char *window : {"browser", "manager", "updater", "about"}) {
            QTest::newRow(window) << QString::fromLatin1(window);
        }
    }

    void theTreeListsWhatAUserSees() {
        QFETCH(QString, window);
        QWidget *top = windowNamed(window);
        if (window == QLatin1String("manager")) {
            // The list covers the wheel once it has its rows.
            QTRY_VERIFY(mManager->versionList()->isVisible());
        }
        QHash<QObject *, bool> walked; // showing or not
        QAccessibleInterface *root = QAccessible::queryAccessibleInterface(top);
        for (int i = 0; i < root->childCount(); ++i) {
            walk(root->child(i), walked);
        }

        QHash<QObject *, QString> listed;
        QStringList wrong;
        for (const Row &row : rows()) {
            if (window != QLatin1String(row.window)) {
                continue;
            }
            QWidget *widget = control(top, QString::fromLatin1(row.control));
            QVERIFY2(widget, row.control);
            listed.insert(widget, QString::fromLatin1(row.control));
            const auto found = walked.constFind(widget);
            const Reading reading = found == walked.constEnd() ? LeftOut : found.value() ? Shows : NotShowing;
            if (reading != row.reading) {
                wrong << QStringLiteral("%1 %2, not %3")
                             .arg(row.control, readingName(reading), readingName(row.reading));
            }
        }
        for (auto it = walked.constBegin(); it != walked.constEnd(); ++it) {
            auto *widget = qobject_cast<QWidget *>(it.key());
            if (!widget || !it.value() || listed.contains(widget)) {
                continue;
            }
            const QString name = widget->objectName();
            if (qobject_cast<QAbstractButton *>(widget) ||
                (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))) {
                wrong << QStringLiteral("%1 \"%2\" shows, unlisted")
                             .arg(QString::fromLatin1(widget->metaObject()->className()),
                                  QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name));
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

private:
    static void walk(QAccessibleInterface *object, QHash<QObject *, bool> &walked) {
        if (!object || walked.size() > 5000) {
            return;
        }
        if (object->object()) {
            const QAccessible::State state = object->state();
            walked.insert(object->object(), !state.invisible && !state.offscreen);
            if (qobject_cast<QWebEngineView *>(object->object())) {
                return; // the page in it is the engine's to read
            }
        }
        for (int i = 0; i < object->childCount(); ++i) {
            walk(object->child(i), walked);
        }
    }

    // How a control stands in its window's accessible tree while the windows are as the test
    // case leaves them.
    enum Reading {
        Shows,      // listed and showing
        NotShowing, // listed, not in sight (another page, covered)
        LeftOut,    // not listed: a sighted user has no control of its own for it
    };

    struct Row {
        const char *window;
        const char *control;
        QString name; // null: a container, whose controls are read instead (or a left-out picture)
        QAccessible::Role role;
        Reading reading = Shows;
    };

    static QString readingName(Reading reading) {
        return reading == Shows        ? QStringLiteral("shows")
               : reading == NotShowing ? QStringLiteral("does not show")
                                       : QStringLiteral("is left out");
    }

    // Every control of every window, with the name a screen reader reads for it: the text that a
    // sighted user sees on it or next to it.
    static std::vector<Row> rows() {
        const QString container;
        const QString title = QStringLiteral("Cendrivox Documentation [standard]");
        return {
            {"browser", "client", container, QAccessible::Client},
            {"browser", "rectHeader", container, QAccessible::Client},
            {"browser", "labelBreadcrumb", QStringLiteral("Home"), QAccessible::StaticText},
            {"browser", "labelTitle", title, QAccessible::StaticText},
            {"browser", "buttonSettings", QStringLiteral("Settings"), QAccessible::Button},
            {"browser", "buttonSettings/backing", QStringLiteral("Backing Button for buttonSettings"),
             QAccessible::Button, LeftOut},
            {"browser", "buttonPrint", QStringLiteral("Print"), QAccessible::Button, NotShowing},
            {"browser", "listCategories", QStringLiteral("Table of Contents"), QAccessible::List},
            {"browser", "pages", container, QAccessible::LayeredPane},
            {"browser", "pageLoading", container, QAccessible::Client, NotShowing},
            {"browser", "pageHome", container, QAccessible::Client},
            {"browser", "pageDocument", container, QAccessible::Client, NotShowing},
            {"browser", "pageSearchResults", container, QAccessible::Client, NotShowing},
            {"browser", "labelWait", QStringLiteral("Loading Data...Please Wait"), QAccessible::StaticText,
             NotShowing},
            {"browser", "progressWait", QStringLiteral("Loading Data...Please Wait"),
             QAccessible::ProgressBar, NotShowing},
            // The page in the viewer is read by the engine, by its own title and contents.
            {"browser", "viewer", container, QAccessible::Client, NotShowing},
            {"browser", "labelInstructions",
             QStringLiteral("Select an item from the Table of Contents on the left."),
             QAccessible::StaticText},
            {"browser", "HomeSearch1", container, QAccessible::Client},
            {"browser", "fieldSearch", QStringLiteral("Search"), QAccessible::EditableText},
            // The magnifying glass beside the field, which is named "Search".
            {"browser", "canvasSearchIcon", QString(), QAccessible::Client, LeftOut},
            {"browser", "listSearchResults", QStringLiteral("Search Results"), QAccessible::List, NotShowing},
            {"browser", "canvasLogo", QStringLiteral("Cendrivox Docs"), QAccessible::Client},
            // Covered by the list once it has its rows.
            {"manager", "ProgressWheel1", QStringLiteral("Loading"), QAccessible::Client, NotShowing},
            {"manager", "listVersions", QStringLiteral("Documentation Databases"), QAccessible::List},
            {"manager", "Label1",
             QStringLiteral("Choose the Cendrivox documentation database that you wish to view."),
             QAccessible::StaticText},
            {"manager", "buttonContinue", QStringLiteral("Continue"), QAccessible::Button},
            {"updater", "Rectangle1", container, QAccessible::Client},
            {"updater", "canvasTop", container, QAccessible::Client},
            {"updater", "labelCurrentVersion", QStringLiteral("Your Version: 1.0.17 (BUILD 32)"),
             QAccessible::StaticText},
            {"updater", "labelNewVersion", QStringLiteral("New Version: 1.0.18 (BUILD 33)"),
             QAccessible::StaticText},
            {"updater", "buttonDownload", QStringLiteral("Download"), QAccessible::Button},
            {"updater", "buttonCancel", QStringLiteral("Cancel"), QAccessible::Button},
            {"updater", "UpdateLabel", QStringLiteral("There is an update available"),
             QAccessible::StaticText},
            // Out of sight, for Return and Escape; the badges above are what a user sees.
            {"updater", "buttonHiuddenDownload", QStringLiteral("Download"), QAccessible::Button, LeftOut},
            {"updater", "buttonHiddenCancel", QStringLiteral("Cancel"), QAccessible::Button, LeftOut},
            {"updater", "canvasLogo", QStringLiteral("Cendrivox Docs"), QAccessible::Client},
            {"updater", "PagePanel1", container, QAccessible::LayeredPane},
            {"updater", "ChangesArea", QStringLiteral("Changes"), QAccessible::EditableText},
            {"updater", "Rectangle2", container, QAccessible::Border, NotShowing},
            {"updater", "DownloadLabel",
             QStringLiteral("Viewer will quit and open the update package when the download is complete."),
             QAccessible::StaticText, NotShowing},
            {"updater", "DownloadProgress", QStringLiteral("Download"), QAccessible::ProgressBar, NotShowing},
            {"about", "labelTitle", QStringLiteral("About Cendrivox Documentation"), QAccessible::StaticText},
            {"about", "labelVersion", core::windowAbout::versionText(), QAccessible::StaticText},
            {"about", "labelCopyright", core::windowAbout::copyrightText(), QAccessible::StaticText},
            {"about", "Label1", QStringLiteral("Open Source Licenses"), QAccessible::StaticText},
            {"about", "canvasVQX", QStringLiteral("Built with Qt"), QAccessible::Client},
            {"about", "linkBootstrap", QStringLiteral("Bootstrap"), QAccessible::StaticText},
            {"about", "linkBootstrap1", QStringLiteral("mark.js"), QAccessible::StaticText},
            {"about", "linkBootstrap2", QStringLiteral("Highlight.js"), QAccessible::StaticText},
        };
    }
};

CVX_TEST_MAIN(AccessibleNamesTest)
#include "tst_accessiblenames.moc"
