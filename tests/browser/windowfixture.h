#pragma once

// What the browser window's test programs share: the standard database, a settings store of the
// program's own, a new window for each test function, and the waits and reads around it. A test
// class derives from it, and its source includes "moc_windowfixture.cpp" for the slots below.

#include "browser/docfixture.h"
#include "browser/pagescript.h"
#include "browser/viewerpage.h"
#include "browser/windowmain.h"
#include "core/docstore/documentationdatabase.h"
#include "core/settings/settingskit.h"
#include "platform/darkmode.h"
#include "platform/rowlist.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace cvxtest {

class WindowFixture : public QObject {
    Q_OBJECT

protected:
    QTemporaryDir dir;
    QString standardPath;
    std::unique_ptr<core::SettingsKit> store;
    QPointer<browser::windowMain> window;

    static QVariant evaluate(browser::windowMain &target, const QString &script) {
        return cvxtest::evaluateScript(target.viewerPage(), script);
    }

    static QStringList rowTexts(const platform::RowList &list) {
        QStringList texts;
        for (int row = 0; row <= list.lastRowIndex(); ++row) {
            texts << list.cellText(row, 0);
        }
        return texts;
    }

    static int rowOf(const platform::RowList &list, const QString &text) {
        return rowTexts(list).indexOf(text);
    }

    static bool near(const QColor &a, const QColor &b, int tolerance = 3) {
        return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
               qAbs(a.blue() - b.blue()) <= tolerance;
    }

    // Shows a new window on the fixture's settings store and waits until its start-up, its first
    // showing included, is over.
    browser::windowMain *open(const QString &path) { return open(path, store.get()); }
    browser::windowMain *open(const QString &path, core::SettingsKit *settingsStore) {
        auto *made = new browser::windowMain(path, settingsStore);
        made->show();
        if (!QTest::qWaitForWindowExposed(made) ||
            !QTest::qWaitFor([made] { return made->isReadyForBounds; })) {
            return nullptr;
        }
        return made;
    }

    bool waitForTree(browser::windowMain *w) {
        return QTest::qWaitFor([w] { return w->pages()->currentIndex() == browser::pageHome; }, 10000);
    }

    // Navigates and waits for the switch (and the page load, for a page with content) to end.
    bool show(browser::windowMain *w, const core::DocumentationObjectPtr &node) {
        QSignalSpy loaded(w, &browser::windowMain::documentLoaded);
        w->navigateTo(node);
        if (!QTest::qWaitFor([&] { return loaded.count() > 0; }, 10000)) {
            return false;
        }
        return QTest::qWaitFor(
            [w] {
                return !w->properties().panelAnimator || w->pages()->height() == w->client()->height() - 43;
            },
            3000);
    }

    core::DocumentationObjectPtr item(browser::windowMain *w, int index) {
        return w->ddb()->Items().at(size_t(index));
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        standardPath = dir.filePath(QStringLiteral("standard.2024r1.sqlite"));
        cvxtest::writeStandardDocDatabase(standardPath);
        store =
            std::make_unique<core::SettingsKit>(QStringLiteral("com.example.browsertest"), QString(),
                                                QString(), dir.filePath(QStringLiteral("settings.sqlite")));
        platform::DarkMode::setOverride(false);
    }

    // Each test function starts on a light window with no stored bounds.
    void init() {
        store->Value(QStringLiteral("colorMode"), QStringLiteral("Light"));
        store->RemoveKey(QStringLiteral("windowMain.bounds"));
        window = open(standardPath);
        QVERIFY(window);
    }

    void cleanup() {
        if (window) {
            window->close();
        }
        QTRY_VERIFY(!window);
    }
};

} // namespace cvxtest
