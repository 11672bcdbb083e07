// What a screen reader reads of the page in the browser's viewer, through Qt's accessibility
// interface (the one that AT-SPI serves from), in a program started as the real one starts.

#include "browser/docfixture.h"
#include "browser/pagescript.h"
#include "common/testmain.h"

#include "app/services.h"
#include "browser/documentviewer.h"
#include "browser/viewerpage.h"
#include "browser/windowmain.h"
#include "core/app.h"
#include "core/settings/settingskit.h"
#include "platform/darkmode.h"

#include <QAccessible>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <functional>

namespace {

// Every object below `root`, depth first, as far as `depth` levels down.
void walk(QAccessibleInterface *root, int depth, const std::function<void(QAccessibleInterface *)> &each) {
    if (!root || depth < 0) {
        return;
    }
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface *child = root->child(i);
        if (child) {
            each(child);
            walk(child, depth - 1, each);
        }
    }
}

bool holds(QAccessibleInterface *root, QAccessible::Role role, const QString &name) {
    bool found = false;
    walk(root, 40, [&](QAccessibleInterface *object) {
        found = found || (object->role() == role && object->text(QAccessible::Name) == name);
    });
    return found;
}

// The first objects below `root`, as role and name, for a failure's message.
QString describe(QAccessibleInterface *root) {
    QStringList lines;
    walk(root, 40, [&](QAccessibleInterface *object) {
        if (lines.size() < 20) {
            lines << QStringLiteral("%1 %2")
                         .arg(int(object->role()), 0, 16)
                         .arg(object->text(QAccessible::Name));
        }
    });
    return lines.join(QStringLiteral("; "));
}

} // namespace

class PageReaderTest : public QObject {
    Q_OBJECT
    QTemporaryDir mDir;
    QString mPath;
    std::unique_ptr<core::SettingsKit> mStore;
    QPointer<browser::windowMain> mWindow;

    QAccessibleInterface *viewer() const { return QAccessible::queryAccessibleInterface(mWindow->viewer()); }

private slots:
    void initTestCase() {
        mPath = mDir.filePath(QStringLiteral("charts.2024r1.sqlite"));
        QString page =
            QStringLiteral("<h1>Bar charts</h1><p>See <a href=\"https://example.invalid/gallery\">the "
                           "gallery</a> first.</p>");
        for (int i = 0; i < 80; ++i) {
            page += QStringLiteral("<p>Paragraph %1 about bars.</p>").arg(i);
        }
        cvxtest::writeDocDatabase(mPath, {{1, QStringLiteral("Bar charts"), page, QVariant(), QString()}});
        mStore =
            std::make_unique<core::SettingsKit>(QStringLiteral("com.example.pagereader"), QString(),
                                                QString(), mDir.filePath(QStringLiteral("settings.sqlite")));
        platform::DarkMode::setOverride(false);

        mWindow = new browser::windowMain(mPath, mStore.get());
        mWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mWindow));
        QVERIFY(
            QTest::qWaitFor([this] { return mWindow->pages()->currentIndex() == browser::pageHome; }, 10000));
        QSignalSpy loaded(mWindow.data(), &browser::windowMain::documentLoaded);
        mWindow->listCategories()->setSelectedRowIndex(0);
        QVERIFY(loaded.wait(20000));
        QTRY_COMPARE_WITH_TIMEOUT(mWindow->pages()->currentIndex(), int(browser::pageDocument), 5000);
        // As when a screen reader starts listening while the program runs.
        QAccessible::setActive(true);
    }

    void cleanupTestCase() {
        QAccessible::setActive(false);
        if (mWindow) {
            mWindow->close();
        }
        QTRY_VERIFY(!mWindow);
    }

    void theProgramLetsTheEngineShowPages() {
        QCOMPARE(qgetenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"), QByteArray("1"));
    }

    void pageHasItsHeadingAndLink_data() {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::newRow("heading") << int(QAccessible::Heading) << QStringLiteral("Bar charts");
        QTest::newRow("link") << int(QAccessible::Link) << QStringLiteral("the gallery");
    }

    void pageHasItsHeadingAndLink() {
        QFETCH(int, role);
        QFETCH(QString, name);
        QTRY_VERIFY2_WITH_TIMEOUT(holds(viewer(), QAccessible::Role(role), name),
                                  qPrintable(describe(viewer())), 10000);
    }

    // The page's button back to the top shows only an arrow; a screen reader reads its name.
    void backToTopButtonIsNamed() {
        cvxtest::evaluateScript(mWindow->viewerPage(), QStringLiteral("window.scrollTo(0, 1500); true"));
        QTRY_VERIFY2_WITH_TIMEOUT(holds(viewer(), QAccessible::Button, QStringLiteral("Back to top")),
                                  qPrintable(describe(viewer())), 10000);
        cvxtest::evaluateScript(mWindow->viewerPage(), QStringLiteral("window.scrollTo(0, 0); true"));
    }
};

int main(int argc, char **argv) {
    cvxtest::prepareEnvironment();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    core::App app(argc, argv, app::programServices());
    app.setAttribute(Qt::AA_Use96Dpi, true);
    PageReaderTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pagereader.moc"
