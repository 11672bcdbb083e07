// Starts the SVG rasteriser, waits until it is ready and renders 200 Font Awesome and 200
// Material Icons icons at 24 x 24; prints the time to ready and the time per icon.
// Run it with a display (or under xvfb-run).

#include "controls/icons/morvantafontawesome.h"
#include "controls/icons/morvantamaterialicons.h"
#include "controls/icons/morvantasvg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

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

} // namespace

int main(int argc, char **argv) {
    QElapsedTimer sinceMain;
    sinceMain.start();
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    double readyMs = -1;
    double readyFromProcessMs = -1;
    controls::MorvantaSVG::Initialize([&] {
        readyMs = double(sinceMain.nsecsElapsed()) / 1e6;
        readyFromProcessMs = msSinceProcessStart();
        app.quit();
    });
    QTimer::singleShot(30000, &app, &QCoreApplication::quit);
    app.exec();
    if (!controls::MorvantaSVG::IsInitialized()) {
        std::printf("the rasteriser did not get ready within 30 s\n");
        return 1;
    }

    QElapsedTimer parse;
    parse.start();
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
    const double faParseMs = double(parse.nsecsElapsed()) / 1e6;

    parse.restart();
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
    const double miParseMs = double(parse.nsecsElapsed()) / 1e6;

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

    std::vector<double> all = fa;
    all.insert(all.end(), mi.begin(), mi.end());
    const Figures faFigures = figuresOf(fa);
    const Figures miFigures = figuresOf(mi);
    const Figures allFigures = figuresOf(all);
    std::printf("ready: %.1f ms after main(), %.1f ms after the process started\n", readyMs,
                readyFromProcessMs);
    std::printf("table parse on first use: Font Awesome %.1f ms, Material Icons %.1f ms\n", faParseMs,
                miParseMs);
    std::printf("Font Awesome   %3zu icons: median %.2f ms, p95 %.2f ms, max %.2f ms, no picture %d\n",
                fa.size(), faFigures.median, faFigures.p95, faFigures.max, faFailures);
    std::printf("Material Icons %3zu icons: median %.2f ms, p95 %.2f ms, max %.2f ms, no picture %d\n",
                mi.size(), miFigures.median, miFigures.p95, miFigures.max, miFailures);
    std::printf("all            %3zu icons: median %.2f ms, p95 %.2f ms, max %.2f ms\n", all.size(),
                allFigures.median, allFigures.p95, allFigures.max);
    return faFailures + miFailures == 0 ? 0 : 1;
}
