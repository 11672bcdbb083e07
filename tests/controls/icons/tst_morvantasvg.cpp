/*
 * Drives one SVG renderer through its life: started by a first rendering that gives nothing,
 * ready, drawing, held up, killed and restarted. The cases run in the order they are declared, and
 * the first two depend on that, since they watch a renderer nothing has started yet and share a
 * window count taken before it existed. Later cases get a ready renderer from init() and reach its
 * page through the hidden top-level window. Pictures are judged by the bounds of their visible
 * pixels, which shows scale and position at once. The two cases that end the page process share
 * one helper, which waits until the renderer draws again.
 */
#include "common/testmain.h"
#include "controls/rasteriserkill.h"

#include "controls/icons/morvantasvg.h"
#include "platform/errors.h"
#include "platform/unhandled.h"
#include "platform/windowregistry.h"

#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <csignal>
#include <memory>
#include <sys/types.h>

// One renderer serves the whole process: the first cases see it before it is ready, the others
// start it from init() when it is not running yet.
class MorvantaSVGTest : public QObject {
    Q_OBJECT
private:
    // Bounds the first start as well as a restart. The waits return as soon as their condition
    // holds, so a generous value costs time only when a case fails.
    static constexpr int kFirstLoadTimeoutMs = 20000;
    // Twice as wide as high, so a square picture shows where the drawing was put. In 24x24 the
    // scale is 24 / 48 = 0.5, the drawing is 24x12 and its top is (24 - 12) / 2 = 6, which is the
    // QRect(0, 6, 24, 12) expected below.
    const QString mWide = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 48 24\">"
                                         "<rect width=\"48\" height=\"24\" fill=\"black\"/></svg>");
    // Set by the first case and read by the second. It survives between them because Qt Test runs
    // the slots on one and the same object.
    int mWindowsBefore = 0;

    // Gives nullptr until a renderer has made its window, so cases that use the result unchecked
    // rely on init() having waited for readiness.
    static QWidget *hiddenWindow() {
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            if (window->objectName() == QLatin1String("MorvantaSVGWindow")) {
                return window;
            }
        }
        return nullptr;
    }

    // Goes through the whole list instead of stopping at the first match, because a second window
    // is what the callers want to rule out.
    static int countHiddenWindows() {
        int count = 0;
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            count += window->objectName() == QLatin1String("MorvantaSVGWindow") ? 1 : 0;
        }
        return count;
    }

    // The rows and columns that hold any visible pixel.
    static QRect opaqueBounds(const QImage &image) {
        // Uniting with a null rectangle gives the other one, so the first visible pixel sets the
        // bounds and later ones widen them. A fully transparent or null image leaves the result
        // null.
        QRect bounds;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // A faint edge pixel counts as much as a solid one, so a drawing placed off the
                // pixel grid would make the bounds one row or column too large and fail the exact
                // comparisons.
                if (qAlpha(image.pixel(x, y)) > 0) {
                    bounds |= QRect(x, y, 1, 1);
                }
            }
        }
        return bounds;
    }

    // While the page restarts every rendering gives none at once; a callback given meanwhile runs
    // once it is ready again, and renders then.
    void expectRestart(qint64 endedPid) {
        // Call this only once the renderer is known to have lost its page; the checks up to the
        // Initialize call hold just for the time before it is ready again.
        QElapsedTimer timer;
        timer.start();
        QVERIFY(controls::MorvantaSVG::Render(mWide, 24, 24).isNull());
        QVERIFY2(timer.elapsed() < 100, qPrintable(QString::number(timer.elapsed())));
        // The two states part here: being initialized is kept once reached, while being available
        // follows the page and drops when its process ends.
        QVERIFY(!controls::MorvantaSVG::IsAvailable());
        QVERIFY(controls::MorvantaSVG::IsInitialized());
        int calls = 0;
        bool availableInside = false;
        QImage again;
        // Rendering inside the callback proves that the page can already draw when callbacks run,
        // not merely that a flag was set early.
        controls::MorvantaSVG::Initialize([&] {
            ++calls;
            availableInside = controls::MorvantaSVG::IsAvailable();
            again = controls::MorvantaSVG::Render(mWide, 24, 24);
        });
        // Still initialized at this point, so a check of that state alone would have run the
        // callback at once. It has to wait for availability.
        QCOMPARE(calls, 0);
        QTRY_VERIFY_WITH_TIMEOUT(controls::MorvantaSVG::IsAvailable(), kFirstLoadTimeoutMs);
        QTRY_COMPARE(calls, 1);
        QVERIFY(availableInside);
        QCOMPARE(opaqueBounds(again), QRect(0, 6, 24, 12));
        QCOMPARE(controls::MorvantaSVG::Render(mWide, 24, 24).size(), QSize(24, 24));
        // The id is read anew from the page: a positive one means a process is running, and one
        // other than endedPid means it is a new process. The window count shows that the restart
        // left no extra window behind.
        const qint64 pid = hiddenWindow()->findChild<QWebEngineView *>()->page()->renderProcessPid();
        QVERIFY(pid > 0 && pid != endedPid);
        QCOMPARE(countHiddenWindows(), 1);
    }

private slots:
    void init() {
        // The first cases watch the renderer start; every later one needs it ready, also when it
        // runs alone.
        const QByteArray name = QTest::currentTestFunction();
        // These names must match the slots exactly. If the first case were renamed without this
        // list, init() would start the renderer and that case's check that nothing is initialized
        // would fail.
        if (name == "renderFirstGivesNoneAndStartsTheRenderer" ||
            name == "queuedCallbacksRunOnceInOrderWhenReady" || name == "hiddenWindowLeft") {
            return;
        }
        // When the renderer is already available the wait below ends on its first check. If it
        // never becomes available, the failure here makes Qt Test skip the case itself.
        controls::MorvantaSVG::Initialize();
        QTRY_VERIFY_WITH_TIMEOUT(controls::MorvantaSVG::IsAvailable(), kFirstLoadTimeoutMs);
    }

    void renderFirstGivesNoneAndStartsTheRenderer() {
        // Has to be taken before the first Render, because that call makes the window which the
        // later comparison expects to find as one more.
        mWindowsBefore = platform::WindowRegistry::instance().openWindowCount();
        QVERIFY(!controls::MorvantaSVG::IsInitialized());
        QVERIFY(controls::MorvantaSVG::Render(mWide, 24, 24).isNull());
        // Render has returned although the page is still loading: it starts the renderer without
        // waiting for it.
        QVERIFY(!controls::MorvantaSVG::IsInitialized());

        QWidget *window = hiddenWindow();
        QVERIFY(window);
        // The window is registered even though it is never visible, so it counts as an open
        // window.
        QCOMPARE(platform::WindowRegistry::instance().openWindowCount(), mWindowsBefore + 1);
        QVERIFY(!window->isVisible());
        QVERIFY(window->windowFlags().testFlag(Qt::Tool));
        QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(window->size(), QSize(100, 100));
        std::vector<int> lefts;
        const auto screens = QGuiApplication::screens();
        for (const QScreen *screen : screens) {
            lefts.push_back(screen->geometry().left());
        }
        // The expected position comes from the displays of the machine running the test, so the
        // check holds for different layouts. The calculation itself is tested with fixed numbers
        // in hiddenWindowLeft().
        QCOMPARE(window->x(), controls::MorvantaSVG::HiddenWindowLeft(lefts));
    }

    void queuedCallbacksRunOnceInOrderWhenReady() {
        QStringList calls;
        QList<bool> readyInside;
        // The name is captured by copy, because the callback runs long after the argument is gone;
        // the two lists are captured by reference and collect the results.
        auto record = [&](const QString &name) {
            return [&calls, &readyInside, name] {
                calls << name;
                readyInside << controls::MorvantaSVG::IsInitialized();
            };
        };
        QStringList reported;
        platform::setUnhandledErrorHandler(
            [&reported](const platform::RuntimeException &e) { reported << e.message(); });

        auto gone = std::make_unique<QObject>();
        QObject kept;
        controls::MorvantaSVG::Initialize(record(QStringLiteral("a")));
        controls::MorvantaSVG::Initialize(record(QStringLiteral("b")));
        // Placed in the middle of the queue, so that the callbacks after it show whether the queue
        // goes on past an exception.
        controls::MorvantaSVG::Initialize(
            [] { throw platform::RuntimeException(QStringLiteral("callback failed")); });
        // Tied to an object that is destroyed before the renderer is ready, so this one must be
        // skipped, while the next, whose object lives on, must run.
        controls::MorvantaSVG::Initialize(gone.get(), record(QStringLiteral("dropped")));
        controls::MorvantaSVG::Initialize(&kept, record(QStringLiteral("kept")));
        // The same name again: a repeated callback is not merged with the earlier one, so "a" is
        // expected twice.
        controls::MorvantaSVG::Initialize(record(QStringLiteral("a")));
        QImage renderedInside;
        controls::MorvantaSVG::Initialize(
            [&] { renderedInside = controls::MorvantaSVG::Render(mWide, 24, 24); });
        controls::MorvantaSVG::Initialize();
        gone.reset();
        // No callback may run while the queue is being filled, even though the renderer has been
        // starting since the previous case.
        QVERIFY(calls.isEmpty());

        QTRY_VERIFY_WITH_TIMEOUT(controls::MorvantaSVG::IsInitialized(), kFirstLoadTimeoutMs);
        // A failing callback is reported and does not stop the ones after it.
        QCOMPARE(calls, (QStringList{"a", "b", "kept", "a"}));
        QCOMPARE(readyInside, (QList<bool>{true, true, true, true}));
        QCOMPARE(reported, QStringList{"callback failed"});
        // A callback can render at once.
        QCOMPARE(renderedInside.size(), QSize(24, 24));
        // The handler writes to a list local to this case, so it must be removed before that list
        // goes.
        platform::setUnhandledErrorHandler(nullptr);

        QTest::qWait(300); // longer than a ready poll: a second ready answer would run them again
        QCOMPARE(calls.size(), 4);
        // The Render that came first made the one renderer; Initialize made no second one.
        QCOMPARE(countHiddenWindows(), 1);
        QCOMPARE(platform::WindowRegistry::instance().openWindowCount(), mWindowsBefore + 1);
    }

    // The count is checked with no turn of the event loop in between, so a callback that was
    // merely queued would fail here.
    void initializeWhenReadyCallsAtOnce() {
        int called = 0;
        controls::MorvantaSVG::Initialize([&called] { ++called; });
        QCOMPARE(called, 1);
        controls::MorvantaSVG::Initialize([&called] { ++called; });
        QCOMPARE(called, 2);
    }

    void invalidArgumentsGiveNone_data() {
        QTest::addColumn<QString>("svg");
        QTest::addColumn<qint64>("width");
        QTest::addColumn<qint64>("height");
        // The sizes are written as qint64 because Qt Test requires the values of a row to have
        // exactly the type of their column; a plain int would abort the run.
        QTest::newRow("empty svg") << QString() << qint64(24) << qint64(24);
        QTest::newRow("width 0") << mWide << qint64(0) << qint64(24);
        QTest::newRow("height -1") << mWide << qint64(24) << qint64(-1);
        QTest::newRow("width -1") << mWide << qint64(-1) << qint64(24);
    }
    void invalidArgumentsGiveNone() {
        QFETCH(QString, svg);
        QFETCH(qint64, width);
        QFETCH(qint64, height);
        // Rules out the other reason for an empty picture, a renderer that is not ready, so the
        // null result must come from the arguments.
        QVERIFY(controls::MorvantaSVG::IsInitialized());
        QVERIFY(controls::MorvantaSVG::Render(svg, width, height).isNull());
        // A refused call must not stay counted as a rendering in progress.
        QCOMPARE(controls::MorvantaSVG::AttemptsInProgress(), 0);
    }

    // The scale is the smaller of the two ratios, and the spare room is split evenly. For 24x48 in
    // 24x24 it is min(1, 0.5) = 0.5, giving 12x24 at left (24 - 12) / 2 = 6. For 10x10 in 40x20 it
    // is min(4, 2) = 2, giving 20x20 at left (40 - 20) / 2 = 10.
    void viewBoxIsFittedAndCentred_data() {
        QTest::addColumn<QString>("viewBox");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("drawn");
        QTest::newRow("wide 48x24 in 24x24") << "0 0 48 24" << QSize(24, 24) << QRect(0, 6, 24, 12);
        QTest::newRow("tall 24x48 in 24x24") << "0 0 24 48" << QSize(24, 24) << QRect(6, 0, 12, 24);
        QTest::newRow("square in 40x20") << "0 0 10 10" << QSize(40, 20) << QRect(10, 0, 20, 20);
    }
    void viewBoxIsFittedAndCentred() {
        QFETCH(QString, viewBox);
        QFETCH(QSize, size);
        QFETCH(QRect, drawn);
        // The third and fourth fields are the width and height of the view box. The black
        // rectangle gets the same size, so the visible pixels mark exactly where the view box
        // landed.
        const QStringList fields = viewBox.split(QLatin1Char(' '));
        const QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"%1\">"
                                           "<rect width=\"%2\" height=\"%3\" fill=\"black\"/></svg>")
                                .arg(viewBox, fields[2], fields[3]);
        const QImage picture = controls::MorvantaSVG::Render(svg, size.width(), size.height());
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.size(), size);
        QCOMPARE(picture.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(opaqueBounds(picture), drawn);
        // The bounds alone would also accept a hollow or half-transparent shape. The centre and
        // two opposite corners must be solid black as well.
        QCOMPARE(picture.pixel(drawn.center()), qRgba(0, 0, 0, 255));
        QCOMPARE(picture.pixel(drawn.topLeft()), qRgba(0, 0, 0, 255));
        QCOMPARE(picture.pixel(drawn.bottomRight()), qRgba(0, 0, 0, 255));
        QCOMPARE(controls::MorvantaSVG::AttemptsInProgress(), 0);
    }

    void svgThePageCannotDrawGivesNoneAtOnce_data() {
        QTest::addColumn<QString>("svg");
        QTest::newRow("no viewBox") << QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\">"
                                                      "<rect width=\"4\" height=\"4\"/></svg>");
        QTest::newRow("not an image") << QStringLiteral("plain text");
        QTest::newRow("broken markup") << QStringLiteral("<svg viewBox=\"0 0 4 4\"><rect");
    }
    void svgThePageCannotDrawGivesNoneAtOnce() {
        QFETCH(QString, svg);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(controls::MorvantaSVG::Render(svg, 24, 24).isNull());
        // The page marks the failure, so the wait does not run to its bound.
        QVERIFY2(timer.elapsed() < controls::MorvantaSVG::kRenderTimeoutMs / 2,
                 qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(controls::MorvantaSVG::AttemptsInProgress(), 0);
    }

    void markupInTheSvgDoesNotRun() {
        // The SVG is parsed inert: markup in it neither loads nor runs anything in the page.
        QWidget *window = hiddenWindow();
        QVERIFY(window);
        auto *view = window->findChild<QWebEngineView *>();
        QVERIFY(view);
        // In a live document the image would fail to load and its handler would change the page
        // title, which is what the end of the case looks at.
        const QString svg = QStringLiteral("<img src=\"nothing:\" onerror=\"document.title = 'ran'\">"
                                           "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 4 4\">"
                                           "<rect width=\"4\" height=\"4\"/></svg>");
        QVERIFY(controls::MorvantaSVG::Render(svg, 8, 8).isNull());
        QTest::qWait(300); // time for the image's error handler to run, were the markup live
        const QString probe = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 4 4\">"
                                             "<rect width=\"4\" height=\"4\"/></svg>");
        // A good rendering afterwards shows that the page still works, so an unchanged title is
        // not just the sign of a page that has stopped.
        QVERIFY(!controls::MorvantaSVG::Render(probe, 4, 4).isNull());
        QVERIFY(view->page()->title() != QLatin1String("ran"));
    }

    void aRenderInsideAnotherRendersWaitSucceeds() {
        QImage inner;
        bool innerRan = false;
        // The timer fires on the next turn of the event loop, which the outer rendering runs while
        // it waits, so the inner one starts before the outer has its answer. The different sizes
        // would reveal swapped answers: 24x12 at top 6 against 12x6 at top 3.
        QTimer::singleShot(0, [&] {
            innerRan = true;
            inner = controls::MorvantaSVG::Render(mWide, 12, 12);
        });
        const QImage outer = controls::MorvantaSVG::Render(mWide, 24, 24);
        QTRY_VERIFY(innerRan);
        QVERIFY(!outer.isNull());
        QVERIFY(!inner.isNull());
        QCOMPARE(opaqueBounds(outer), QRect(0, 6, 24, 12));
        QCOMPARE(opaqueBounds(inner), QRect(0, 3, 12, 6));
        QCOMPARE(controls::MorvantaSVG::AttemptsInProgress(), 0);
    }

    // Render waits by running events, so it must also work when it is itself called from an event
    // handler, be it a timer or a queued call.
    void aRenderFromAPostedEventSucceeds() {
        QImage a;
        QTimer::singleShot(0, [&] { a = controls::MorvantaSVG::Render(mWide, 24, 24); });
        QTRY_VERIFY(!a.isNull());
        QImage b;
        QMetaObject::invokeMethod(
            qApp, [&] { b = controls::MorvantaSVG::Render(mWide, 24, 24); }, Qt::QueuedConnection);
        QTRY_VERIFY(!b.isNull());
    }

    void aPageThatDoesNotAnswerEndsTheWaitAtItsBound() {
        auto *view = hiddenWindow()->findChild<QWebEngineView *>();
        QVERIFY(view);
        // Keep the page busy for longer than a rendering may wait.
        view->page()->runJavaScript(QStringLiteral(
            "(function () { const until = Date.now() + 4500; while (Date.now() < until) {} })();"));
        // The script is sent before the rendering and keeps the page from answering it. Its 4500
        // ms must stay longer than kRenderTimeoutMs, or the rendering would succeed after all.
        QElapsedTimer timer;
        timer.start();
        QVERIFY(controls::MorvantaSVG::Render(mWide, 24, 24).isNull());
        // The lower bound shows that the wait was not given up early, with 50 ms allowed for timer
        // precision; the upper one shows that it ended by itself and not with the page's answer.
        QVERIFY2(timer.elapsed() >= controls::MorvantaSVG::kRenderTimeoutMs - 50,
                 qPrintable(QString::number(timer.elapsed())));
        QVERIFY2(timer.elapsed() < controls::MorvantaSVG::kRenderTimeoutMs + 1000,
                 qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(controls::MorvantaSVG::AttemptsInProgress(), 0);
        // The late answers arrive after their wait has ended, before the answer to a script sent
        // after them; then rendering goes on as before.
        const auto answered = std::make_shared<bool>(false);
        // The flag is shared with the callback, which may still run after this function has
        // returned on a failed wait.
        view->page()->runJavaScript(QStringLiteral("0"), [answered](const QVariant &) { *answered = true; });
        QTRY_VERIFY_WITH_TIMEOUT(*answered, 10000);
        QCOMPARE(controls::MorvantaSVG::Render(mWide, 24, 24).size(), QSize(24, 24));
    }

    void manyRendersAllGivePictures() {
        // Repeats the rendering back to back, so that anything left over from one would show in a
        // later one; the message names the round that failed.
        for (int i = 0; i < 30; ++i) {
            const QImage picture = controls::MorvantaSVG::Render(mWide, 24, 24);
            QVERIFY2(!picture.isNull(), qPrintable(QStringLiteral("render %1").arg(i)));
        }
    }

    void aRenderWaitingWhenThePageProcessIsKilledFailsAtOnce() {
        QWebEnginePage *page = hiddenWindow()->findChild<QWebEngineView *>()->page();
        const qint64 pid = page->renderProcessPid();
        QVERIFY(pid > 0);
        QVERIFY(controls::MorvantaSVG::IsAvailable());
        // Keep the page busy so that the rendering waits, and kill its process meanwhile.
        page->runJavaScript(QStringLiteral(
            "(function () { const until = Date.now() + 4500; while (Date.now() < until) {} })();"));
        // Must be set up before Render, which does not return until its wait is over: the timer
        // fires from inside that wait. The returned pointer has to be kept, because destroying it
        // ends the watch.
        const auto killer = cvxtest::killRasteriserOnceARenderingWaits(pid);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(controls::MorvantaSVG::Render(mWide, 24, 24).isNull());
        // Far less than the 4500 ms the page stays busy, so the wait was ended by the death of the
        // process and not by a late answer.
        QVERIFY2(timer.elapsed() < 1500, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(controls::MorvantaSVG::AttemptsInProgress(), 0);
        expectRestart(pid);
    }

    void aPageProcessThatCrashesIsRestarted() {
        QWebEnginePage *page = hiddenWindow()->findChild<QWebEngineView *>()->page();
        const qint64 pid = page->renderProcessPid();
        QVERIFY(controls::MorvantaSVG::IsAvailable());
        // Chromium ends its own renderer process on this address. No rendering is waiting here, so
        // the loss has to be noticed without one, hence the wait for availability to drop.
        page->load(QUrl(QStringLiteral("chrome://crash")));
        QTRY_VERIFY_WITH_TIMEOUT(!controls::MorvantaSVG::IsAvailable(), 5000);
        expectRestart(pid);
    }

    // The rows follow one rule: one less than the smallest of 0 and the left edges. For 0 and
    // -1920 that is -1921; for 1280 and 2560 the 0 is smallest, giving -1, as it does for an empty
    // list.
    void hiddenWindowLeft_data() {
        QTest::addColumn<std::vector<int>>("lefts");
        QTest::addColumn<int>("expected");
        QTest::newRow("one display at 0") << std::vector<int>{0} << -1;
        QTest::newRow("second display left of it") << std::vector<int>{0, -1920} << -1921;
        QTest::newRow("second display right of it") << std::vector<int>{0, 1920} << -1;
        QTest::newRow("only displays right of 0") << std::vector<int>{1280, 2560} << -1;
        QTest::newRow("no display") << std::vector<int>{} << -1;
    }
    void hiddenWindowLeft() {
        QFETCH(std::vector<int>, lefts);
        QFETCH(int, expected);
        QCOMPARE(controls::MorvantaSVG::HiddenWindowLeft(lefts), expected);
    }
};

// The moc file is included after the class because a Q_OBJECT class defined in a .cpp file needs
// its generated code in the same translation unit.
CVX_TEST_MAIN(MorvantaSVGTest)
#include "tst_morvantasvg.moc"
