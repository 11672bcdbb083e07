// What it costs to let the web engine show a screen reader the page: the time from a program's
// start to its tree and then a page shown in a browser window, and the memory of the program and
// the engine's processes once it is shown (resident size summed, and proportional set size
// summed, which moves with whatever else maps the same libraries), with and
// without QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY, with no screen reader and with one. "With one"
// turns Qt's AT-SPI bridge on in the program as a screen reader does; a client named by
// CVX_SCREEN_READER (such as "python3 tools/atspi-listener.py", of python3-pyatspi) runs beside it
// then. Each figure is the median of five starts; each start is a new process.
// PASS when, with no screen reader, the variable costs at most 15 % of the start-up time and 10 %
// of the memory, and with a screen reader and the variable the page's heading can be read.

#include "browser/docfixture.h"

#include "browser/documentviewer.h"
#include "browser/windowmain.h"
#include "core/settings/settingskit.h"
#include "platform/rowlist.h"

#include <QAccessible>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QProcess>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kStarts = 5;
constexpr double kTimeTarget = 1.15;
constexpr double kMemoryTarget = 1.10;
const char kVariable[] = "QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY";

// A reference page as the documentation has them: sections with headings, text, links, code and a table.
QString referencePage() {
    QString html = QStringLiteral("<h1>Chart</h1><p>Draws a chart. See <a href=\"#events\">Events</a>.</p>");
    for (int section = 0; section < 24; ++section) {
        html += QStringLiteral("<a id=\"s%1\"></a><h2>Section %1</h2>").arg(section);
        for (int paragraph = 0; paragraph < 4; ++paragraph) {
            html +=
                QStringLiteral("<p>The property controls how the chart draws its series when its container "
                               "is resized; see <a href=\"#s%1\">section %1</a> for the common cases.</p>")
                    .arg((section + paragraph) % 24);
        }
        html += QStringLiteral("<pre><code class=\"language-cpp\">chart.addSeries(series%1);\n"
                               "chart.setTitle(\"Sales\");</code></pre>")
                    .arg(section);
        html += QStringLiteral("<table class=\"table\"><tr><th>Name</th><th>Type</th></tr>");
        for (int row = 0; row < 6; ++row) {
            html += QStringLiteral("<tr><td>Property%1</td><td>Integer</td></tr>").arg(row);
        }
        html += QStringLiteral("</table>");
    }
    return html;
}

bool holdsHeading(QAccessibleInterface *object, int depth = 0) {
    if (!object || depth > 40) {
        return false;
    }
    if (object->role() == QAccessible::Heading && object->text(QAccessible::Name) == QLatin1String("Chart")) {
        return true;
    }
    for (int i = 0; i < object->childCount(); ++i) {
        if (holdsHeading(object->child(i), depth + 1)) {
            return true;
        }
    }
    return false;
}

qint64 statusKb(const QString &file, const QByteArray &key) {
    QFile status(file);
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return 0;
}

// This process and every process below it: proportional and resident set sizes, summed, in kB.
struct Memory {
    qint64 pss = 0;
    qint64 rss = 0;
    int processes = 0;
};

Memory memoryOfTree() {
    std::vector<std::pair<int, int>> parents; // pid, parent pid
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (isPid && stat.open(QIODevice::ReadOnly)) {
            const QByteArray text = stat.readAll();
            parents.emplace_back(pid, text.mid(text.lastIndexOf(')') + 2).split(' ').value(1).toInt());
        }
    }
    std::vector<int> tree{int(::getpid())};
    for (size_t i = 0; i < tree.size(); ++i) {
        for (const auto &[pid, parent] : parents) {
            if (parent == tree[i]) {
                tree.push_back(pid);
            }
        }
    }
    Memory memory;
    for (const int pid : tree) {
        memory.pss += statusKb(QStringLiteral("/proc/%1/smaps_rollup").arg(pid), "Pss:");
        memory.rss += statusKb(QStringLiteral("/proc/%1/status").arg(pid), "VmRSS:");
        ++memory.processes;
    }
    return memory;
}

// Runs the event loop until `done` holds, as the program's own loop would: QTest::qWaitFor sleeps
// between its rounds, and the engine's graphics thread, which waits on this one, then gives up
// setting up the page's view for seconds.
bool runUntil(const std::function<bool()> &done, int timeoutMs) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start(5);
    if (!done()) {
        loop.exec();
    }
    return done();
}

// One start: shows the page, then reports "shown", whether its heading can be read, and the memory.
int runChild(int argc, char **argv, const QString &database) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    core::SettingsKit settings(QStringLiteral("com.example.accessibilitybench"), QString(), QString(),
                               dir.filePath(QStringLiteral("settings.sqlite")));
    QPointer<browser::windowMain> window = new browser::windowMain(database, &settings);
    window->show();
    if (!runUntil([&] { return window->pages()->currentIndex() == browser::pageHome; }, 20000)) {
        return 3;
    }
    std::printf("home\n");
    std::fflush(stdout);
    bool loaded = false;
    QObject::connect(window.data(), &browser::windowMain::documentLoaded, [&loaded] { loaded = true; });
    window->listCategories()->setSelectedRowIndex(0);
    if (!runUntil([&] { return loaded; }, 20000)) {
        return 4;
    }
    std::printf("shown\n");
    std::fflush(stdout);
    QAccessibleInterface *viewer = QAccessible::queryAccessibleInterface(window->viewer());
    const bool readable =
        QAccessible::isActive() && runUntil([viewer] { return holdsHeading(viewer); }, 5000);
    runUntil([] { return false; }, 1500);
    const Memory memory = memoryOfTree();
    std::printf("readable %d\nmemory %lld %lld %d\n", int(readable), memory.pss, memory.rss,
                memory.processes);
    std::fflush(stdout);
    window->close();
    return runUntil([&] { return window.isNull(); }, 5000) ? 0 : 5;
}

struct Start {
    double homeMs = 0; // the tree shown, before the page
    double ms = 0;
    qint64 pss = 0;
    qint64 rss = 0;
    int processes = 0;
    bool readable = false;
    bool ok = false;
};

Start start(const QString &program, const QString &database, bool variable, bool reader) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QString::fromLatin1(kVariable));
    environment.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
    if (variable) {
        environment.insert(QString::fromLatin1(kVariable), QStringLiteral("1"));
    }
    if (reader) {
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    }
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(program, {QStringLiteral("--child"), database});
    Start result;
    QByteArray output;
    while (child.state() != QProcess::NotRunning || child.bytesAvailable() > 0) {
        child.waitForReadyRead(100);
        output += child.readAllStandardOutput();
        if (result.homeMs == 0 && output.contains("home\n")) {
            result.homeMs = double(clock.nsecsElapsed()) / 1e6;
        }
        if (result.ms == 0 && output.contains("shown\n")) {
            result.ms = double(clock.nsecsElapsed()) / 1e6;
        }
        if (clock.elapsed() > 120000) {
            child.kill();
            break;
        }
    }
    child.waitForFinished(10000);
    for (const QByteArray &line : output.split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.value(0) == "readable") {
            result.readable = words.value(1) == "1";
        } else if (words.value(0) == "memory") {
            result.pss = words.value(1).toLongLong();
            result.rss = words.value(2).toLongLong();
            result.processes = words.value(3).toInt();
            result.ok = result.ms > 0;
        }
    }
    return result;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Figures {
    double homeMs = 0;
    double ms = 0;
    double pss = 0;
    double rss = 0;
    int processes = 0;
    bool readable = true;
    bool ok = true;
};

Figures medians(const std::vector<Start> &starts) {
    std::vector<double> homeMs;
    std::vector<double> ms;
    std::vector<double> pss;
    std::vector<double> rss;
    Figures figures;
    for (const Start &one : starts) {
        homeMs.push_back(one.homeMs);
        ms.push_back(one.ms);
        pss.push_back(double(one.pss) / 1024);
        rss.push_back(double(one.rss) / 1024);
        figures.processes = std::max(figures.processes, one.processes);
        figures.readable = figures.readable && one.readable;
        figures.ok = figures.ok && one.ok;
    }
    figures.homeMs = median(homeMs);
    figures.ms = median(ms);
    figures.pss = median(pss);
    figures.rss = median(rss);
    return figures;
}

} // namespace

int main(int argc, char **argv) {
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    if (argc >= 3 && QByteArray(argv[1]) == "--child") {
        return runChild(argc, argv, QString::fromLocal8Bit(argv[2]));
    }
    // The screen reader's bridge needs a session bus; without one, the benchmark gets its own.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
        qEnvironmentVariableIsEmpty("CVX_BENCH_BUS")) {
        qputenv("CVX_BENCH_BUS", "1");
        ::execlp("dbus-run-session", "dbus-run-session", "--", argv[0], static_cast<char *>(nullptr));
        std::fprintf(stderr, "dbus-run-session could not be started\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("charts.2024r1.sqlite"));
    cvxtest::writeDocDatabase(database,
                              {{1, QStringLiteral("Chart"), referencePage(), QVariant(), QString()}});
    const QString program = QCoreApplication::applicationFilePath();

    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    const bool busStarted = bus && bus->startService(QStringLiteral("org.a11y.Bus")).isValid();
    if (!busStarted) {
        std::printf("no accessibility bus (at-spi2-core): the figures with a screen reader are left out\n");
    }
    const QString readerCommand = qEnvironmentVariable("CVX_SCREEN_READER");

    // [reader][variable]
    std::vector<Start> runs[2][2];
    for (const bool reader : {false, true}) {
        if (reader && !busStarted) {
            continue;
        }
        QProcess client;
        if (reader && !readerCommand.isEmpty()) {
            QStringList words = QProcess::splitCommand(readerCommand);
            client.start(words.takeFirst(), words);
            if (!client.waitForStarted(5000)) {
                std::printf("CVX_SCREEN_READER could not be started: %s\n", qPrintable(readerCommand));
                return 2;
            }
            runUntil([] { return false; }, 2000);
        }
        // Alternating, so that a slower moment of the machine weighs on both alike.
        for (int i = 0; i < kStarts; ++i) {
            for (const bool variable : {false, true}) {
                runs[reader][variable].push_back(start(program, database, variable, reader));
            }
        }
        if (client.state() != QProcess::NotRunning) {
            client.terminate();
            client.waitForFinished(5000);
            std::printf("screen reader client: %s\n", client.readAllStandardOutput().trimmed().constData());
        }
    }

    bool pass = true;
    std::printf("%-24s %-10s %10s %10s %10s %10s %10s %9s\n", "", "variable", "tree ms", "page ms", "RSS MB",
                "PSS MB", "processes", "readable");
    Figures figures[2][2];
    for (const bool reader : {false, true}) {
        for (const bool variable : {false, true}) {
            if (runs[reader][variable].empty()) {
                continue;
            }
            const Figures f = medians(runs[reader][variable]);
            figures[reader][variable] = f;
            pass = pass && f.ok;
            std::printf("%-24s %-10s %10.0f %10.0f %10.1f %10.1f %10d %9s\n",
                        reader
                            ? (readerCommand.isEmpty() ? "screen reader (bridge)" : "screen reader (client)")
                            : "no screen reader",
                        variable ? "set" : "unset", f.homeMs, f.ms, f.rss, f.pss, f.processes,
                        f.readable ? "yes" : "no");
        }
    }
    const Figures &without = figures[0][0];
    const Figures &with = figures[0][1];
    const double timeRatio = without.ms > 0 ? with.ms / without.ms : 0;
    // Resident sizes: the proportional ones move with whatever else maps the same libraries.
    const double memoryRatio = without.rss > 0 ? with.rss / without.rss : 0;
    const bool timeOk = timeRatio > 0 && timeRatio <= kTimeTarget;
    const bool memoryOk = memoryRatio > 0 && memoryRatio <= kMemoryTarget;
    std::printf("no screen reader, set against unset: start-up x%.3f (target x%.2f) %s, memory x%.3f (target "
                "x%.2f) %s\n",
                timeRatio, kTimeTarget, timeOk ? "PASS" : "FAIL", memoryRatio, kMemoryTarget,
                memoryOk ? "PASS" : "FAIL");
    pass = pass && timeOk && memoryOk;
    if (busStarted) {
        const bool readableOk = figures[1][1].readable && !figures[1][0].readable;
        std::printf("screen reader: the page is read with the variable only %s\n",
                    readableOk ? "PASS" : "FAIL");
        pass = pass && readableOk;
    }
    std::printf("%s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
