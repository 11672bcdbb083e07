// Opens a window as a browser window opens (its web view first, then the SVG rasteriser at the next
// turn of the event loop), renders the window's seven icons once the rasteriser is ready, then
// renders 200 Font Awesome and 200 Material Icons icons at 24 x 24 and, with the rasteriser up, a
// window's seven icons again as every later window renders them. Prints the times and PASS when:
// the first window's icons are in place within 250 ms of its first frame (before a user has reacted
// to the new window); a later window's icons take less than one frame of 16 ms, so that they are
// there before its first frame; and every icon gave a picture.
// Run it with a display (or under xvfb-run).

#include "controls/icons/morvantafontawesome.h"
#include "controls/icons/morvantamaterialicons.h"
#include "controls/icons/morvantasvg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kFirstWindowTargetMs = 250;
constexpr double kFrameMs = 16;
constexpr int kLaterWindows = 20;

// Milliseconds since the process was started, from the kernel's record of it.
double msSinceProcessStart() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray statText = stat.readAll();
    const QList<QByteArray> fields = statText.mid(statText.lastIndexOf(')') + 2).split(' ');
    // Field 22 of the file (starttime), counted from field 3 after the command name.
    const double startTicks = fields.value(22 - 3).toDouble();
    const double upSeconds = uptime.readAll().split(' ').value(0).toDouble();
    return (upSeconds - startTicks / double(::sysconf(_SC_CLK_TCK))) * 1000.0;
}

struct Figures {
    double median = 0;
    double p95 = 0;
    double max = 0;
};

Figures figuresOf(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    Figures f;
    if (ms.empty()) {
        return f;
    }
    f.median = ms.size() % 2 ? ms[ms.size() / 2] : (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]) / 2;
    f.p95 = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.95))];
    f.max = ms.back();
    return f;
}

template <typename Render> std::vector<double> timeEach(int count, Render render, int &failures) {
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QImage picture = render(i);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        failures += picture.isNull() || picture.size() != QSize(24, 24) ? 1 : 0;
    }
    return ms;
}

// A window of the browser window's size with its web view, which records when it first painted.
class FirstFrameWindow : public QWidget {
public:
    explicit FirstFrameWindow(const QElapsedTimer &clock) : mClock(clock) {
        resize(1000, 700);
        auto *view = new QWebEngineView(this);
        view->setGeometry(240, 40, 760, 660);
        view->setPage(new QWebEnginePage(view));
    }
    double firstFrameMs = -1;

protected:
    void paintEvent(QPaintEvent *) override {
        if (firstFrameMs < 0) {
            firstFrameMs = double(mClock.nsecsElapsed()) / 1e6;
        }
        QPainter(this).fillRect(rect(), Qt::white);
    }

private:
    const QElapsedTimer &mClock;
};

// The icons a browser window draws: its tree's folder and page, light and dark, the search box's
// glass, and the settings and print buttons. Returns how many gave no picture.
int renderWindowIcons() {
    int failures = 0;
    const auto check = [&failures](const QImage &picture) { failures += picture.isNull() ? 1 : 0; };
    for (const char *name : {"folder", "cube"}) {
        for (const QColor &color : {QColor(0xFF, 0xFF, 0xFE), QColor(0x22, 0x22, 0x22)}) {
            check(controls::MorvantaFontAwesome::Render(controls::MorvantaFontAwesome::IconTypes::Solid,
                                                        QString::fromLatin1(name),
                                                        platform::ColorGroup(color), 24, 24));
        }
    }
    check(controls::MorvantaFontAwesome::Render(controls::MorvantaFontAwesome::IconTypes::Solid,
                                                QStringLiteral("magnifying-glass"),
                                                platform::ColorGroup(QColor(0x21, 0x25, 0x29)), 20, 20));
    for (const char *name : {"settings", "print"}) {
        check(controls::MorvantaMaterialIcons::Render(controls::MorvantaMaterialIcons::IconCategories::Action,
                                                      controls::MorvantaMaterialIcons::IconTypes::Filled,
                                                      QString::fromLatin1(name),
                                                      platform::ColorGroup(QColor(Qt::white)), 24, 24));
    }
    return failures;
}

} // namespace

int main(int argc, char **argv) {
    QElapsedTimer sinceMain;
    sinceMain.start();
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    // As a browser window: built with its viewer and shown, the rasteriser started right after.
    FirstFrameWindow window(sinceMain);
    window.show();
    double readyMs = -1;
    double readyFromProcessMs = -1;
    double windowIconsStartMs = -1;
    double windowIconsMs = -1;
    int windowFailures = 0;
    QTimer::singleShot(0, &app, [&] {
        controls::MorvantaSVG::Initialize([&] {
            readyMs = double(sinceMain.nsecsElapsed()) / 1e6;
            readyFromProcessMs = msSinceProcessStart();
            // Rendering waits in a nested event loop: not inside the rasteriser's own signal.
            QTimer::singleShot(0, &app, [&] {
                windowIconsStartMs = double(sinceMain.nsecsElapsed()) / 1e6;
                windowFailures = renderWindowIcons();
                windowIconsMs = double(sinceMain.nsecsElapsed()) / 1e6;
                app.quit();
            });
        });
    });
    QTimer::singleShot(30000, &app, &QCoreApplication::quit);
    app.exec();
    if (!controls::MorvantaSVG::IsInitialized() || windowIconsMs < 0 || window.firstFrameMs < 0) {
        std::printf("the rasteriser or the window did not get ready within 30 s\nFAIL\n");
        return 1;
    }
    window.hide();

    QStringList faNames;
    std::vector<controls::MorvantaFontAwesome::IconTypes> faTypes;
    for (auto type :
         {controls::MorvantaFontAwesome::IconTypes::Solid, controls::MorvantaFontAwesome::IconTypes::Regular,
          controls::MorvantaFontAwesome::IconTypes::Brands}) {
        const QStringList names = controls::MorvantaFontAwesome::Names(type);
        for (int i = 0; i < names.size() && faNames.size() < 200; i += 7) {
            faNames << names[i];
            faTypes.push_back(type);
        }
    }

    struct MaterialIcon {
        controls::MorvantaMaterialIcons::IconCategories category;
        controls::MorvantaMaterialIcons::IconTypes type;
        QString name;
    };
    std::vector<MaterialIcon> miIcons;
    // Round the categories, one icon of each in turn, styles in turn, until there are 200.
    std::vector<QStringList> byCategory;
    for (int c = 0; c <= 16; ++c) {
        byCategory.push_back(
            controls::MorvantaMaterialIcons::Names(controls::MorvantaMaterialIcons::IconCategories(c)));
    }
    for (int i = 0; miIcons.size() < 200 && i < 1000; ++i) {
        for (int c = 0; c <= 16 && miIcons.size() < 200; ++c) {
            if (i < byCategory[size_t(c)].size()) {
                miIcons.push_back({controls::MorvantaMaterialIcons::IconCategories(c),
                                   controls::MorvantaMaterialIcons::IconTypes(miIcons.size() % 5),
                                   byCategory[size_t(c)][i]});
            }
        }
    }

    int faFailures = 0;
    int miFailures = 0;
    const std::vector<double> fa = timeEach(
        int(faNames.size()),
        [&](int i) {
            return controls::MorvantaFontAwesome::Render(faTypes[size_t(i)], faNames[i], std::nullopt, 24,
                                                         24);
        },
        faFailures);
    const std::vector<double> mi = timeEach(
        int(miIcons.size()),
        [&](int i) {
            const MaterialIcon &icon = miIcons[size_t(i)];
            return controls::MorvantaMaterialIcons::Render(icon.category, icon.type, icon.name,
                                                           platform::ColorGroup(QColor(Qt::white)), 24, 24);
        },
        miFailures);

    // Every later window renders the same seven icons with the rasteriser up and its tables parsed.
    std::vector<double> laterWindows;
    int laterFailures = 0;
    for (int i = 0; i < kLaterWindows; ++i) {
        QElapsedTimer timer;
        timer.start();
        laterFailures += renderWindowIcons();
        laterWindows.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const Figures later = figuresOf(laterWindows);

    std::vector<double> all = fa;
    all.insert(all.end(), mi.begin(), mi.end());
    const Figures faFigures = figuresOf(fa);
    const Figures miFigures = figuresOf(mi);
    const Figures allFigures = figuresOf(all);
    const double afterFirstFrameMs = windowIconsMs - window.firstFrameMs;
    const bool firstOk = afterFirstFrameMs < kFirstWindowTargetMs && windowFailures == 0;
    const bool laterOk = later.median < kFrameMs && laterFailures == 0;
    const bool picturesOk = faFailures + miFailures == 0;
    std::printf("first window: first frame %.1f ms after main(), rasteriser ready %.1f ms (%.1f ms after the "
                "process started)\n",
                window.firstFrameMs, readyMs, readyFromProcessMs);
    std::printf("first window: its 7 icons took %.1f ms, with the icon tables' parse on first use\n",
                windowIconsMs - windowIconsStartMs);
    std::printf("first window: its 7 icons in place %.1f ms after its first frame (target < %.0f ms), no "
                "picture %d  %s\n",
                afterFirstFrameMs, kFirstWindowTargetMs, windowFailures, firstOk ? "PASS" : "FAIL");
    std::printf("Font Awesome   %3zu icons: median %.2f ms, p95 %.2f ms, max %.2f ms, no picture %d\n",
                fa.size(), faFigures.median, faFigures.p95, faFigures.max, faFailures);
    std::printf("Material Icons %3zu icons: median %.2f ms, p95 %.2f ms, max %.2f ms, no picture %d\n",
                mi.size(), miFigures.median, miFigures.p95, miFigures.max, miFailures);
    std::printf("all            %3zu icons: median %.2f ms, p95 %.2f ms, max %.2f ms  %s\n", all.size(),
                allFigures.median, allFigures.p95, allFigures.max, picturesOk ? "PASS" : "FAIL");
    std::printf(
        "later window:  its 7 icons in median %.2f ms, max %.2f ms over %d windows (target < %.0f ms, "
        "one frame), no picture %d  %s\n",
        later.median, later.max, kLaterWindows, kFrameMs, laterFailures, laterOk ? "PASS" : "FAIL");
    const bool pass = firstOk && laterOk && picturesOk;
    std::printf("%s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
