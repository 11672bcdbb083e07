// Loads 200 generated documentation pages (most 10 to 60 KB with code blocks and tables, one of
// 3 MB) into a viewer page, each assembled, written to the window's page file and loaded, and
// times each until the load has finished and every code block is highlighted. A bare web view
// loads the same assembled files in the same run, page by page in turn with the viewer.
// Takes about two and a half minutes.
// Prints the median and worst of both and PASS or FAIL. Run it with a display (or xvfb-run).

#include "browser/pageassembler.h"
#include "browser/pagefile.h"
#include "browser/pageloader.h"
#include "browser/viewerpage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kPages = 200;
constexpr int kWarmUpLoads = 5;
constexpr int kLoadTimeoutMs = 60000;
constexpr qsizetype kLargePageBytes = 3 * 1024 * 1024;
constexpr double kMedianRatioTarget = 1.2;

const char *const kWords[] = {"list",  "row",    "returns", "value",   "the",     "of",
                              "index", "a",      "control", "window",  "event",   "when",
                              "is",    "raised", "text",    "page",    "section", "default",
                              "set",   "read",   "only",    "integer", "string",  "called"};

QByteArray words(QRandomGenerator &random, int count) {
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        if (i) {
            text += ' ';
        }
        text += kWords[random.bounded(int(std::size(kWords)))];
    }
    return text;
}

QByteArray codeBlock(QRandomGenerator &random, int section) {
    // Some blocks name their language, the rest are detected, as in real reference pages.
    QByteArray code = random.bounded(2) ? "<pre class=\"language-cpp\">" : "<pre>";
    const int lines = 12 + random.bounded(25);
    code += "// Example " + QByteArray::number(section) + "\n";
    code += "void example" + QByteArray::number(section) + "(MorvantaList &amp;list) {\n";
    for (int i = 0; i < lines; ++i) {
        switch (random.bounded(4)) {
        case 0:
            code += "    const int row = list.addRow(QStringLiteral(\"" + words(random, 3) + "\"));\n";
            break;
        case 1:
            code += "    for (int i = 0; i &lt; " + QByteArray::number(random.bounded(100)) + "; ++i) {\n";
            code += "        list.setRowTag(i, i * 2);\n    }\n";
            break;
        case 2:
            code += "    if (list.selectedRowIndex() &gt;= 0) { return; } // " + words(random, 4) + "\n";
            break;
        default:
            code += "    auto value = list.cellText(" + QByteArray::number(random.bounded(50)) + ", 0);\n";
        }
    }
    code += "}</pre>";
    return code;
}

QByteArray table(QRandomGenerator &random) {
    QByteArray html =
        "<table class=\"table table-striped\"><thead><tr><th>Name</th><th>Type</th><th>Default</th>"
        "<th>Description</th></tr></thead><tbody>";
    const int rows = 4 + random.bounded(8);
    for (int r = 0; r < rows; ++r) {
        html += "<tr><td>" + words(random, 1) + QByteArray::number(r) + "</td><td>Integer</td><td>" +
                QByteArray::number(random.bounded(1000)) + "</td><td>" + words(random, 12) + "</td></tr>";
    }
    return html + "</tbody></table>";
}

// A reference page: title, table of contents anchors, sections of text, tables and code.
QByteArray generatePage(quint32 seed, qsizetype targetBytes) {
    QRandomGenerator random(seed);
    QByteArray html = "<h1>Page " + QByteArray::number(seed) + "</h1><p>" + words(random, 40) + "</p>";
    for (int section = 0; html.size() < targetBytes; ++section) {
        html += "<a id=\"section-" + QByteArray::number(section) + "\"></a><h2>Section " +
                QByteArray::number(section) + "</h2>";
        html += "<p>" + words(random, 60 + random.bounded(120)) + "</p>";
        html += random.bounded(3) ? codeBlock(random, section) : table(random);
        if (random.bounded(4) == 0) {
            html += table(random);
        }
    }
    return html + "<p id=\"end-of-page\">end</p>";
}

struct Figures {
    double median = 0;
    double worst = 0;
};

Figures figuresOf(std::vector<double> ms) {
    Figures f;
    if (ms.empty()) {
        return f;
    }
    std::sort(ms.begin(), ms.end());
    f.median = ms.size() % 2 ? ms[ms.size() / 2] : (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]) / 2;
    f.worst = ms.back();
    return f;
}

const QString kHighlightedCheck =
    QStringLiteral("document.querySelectorAll('pre:not(.hljs)').length === 0 && "
                   "!!document.getElementById('end-of-page')");

// Runs `start`, then waits in the event loop until the view's load has finished and its code is
// highlighted. Milliseconds, or -1 when the load failed or timed out; the load's own end (the page
// shown, its code still being highlighted) goes to `finishedMs` when given.
template <typename Start> double timeLoad(QWebEngineView *view, Start start, double *finishedMs = nullptr) {
    QEventLoop loop;
    bool ok = false;
    bool loadFailed = false;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    std::function<void()> check = [&] {
        view->page()->runJavaScript(kHighlightedCheck, [&](const QVariant &done) {
            if (done.toBool()) {
                ok = true;
                loop.quit();
            } else if (timeout.isActive()) {
                QTimer::singleShot(5, &loop, [&] { check(); });
            }
        });
    };
    const QMetaObject::Connection finished =
        QObject::connect(view->page(), &QWebEnginePage::loadFinished, &loop, [&](bool success) {
            if (!success) {
                loadFailed = true;
                loop.quit();
                return;
            }
            check();
        });
    QElapsedTimer timer;
    timer.start();
    const QMetaObject::Connection shown =
        QObject::connect(view->page(), &QWebEnginePage::loadFinished, &loop, [&] {
            if (finishedMs) {
                *finishedMs = double(timer.nsecsElapsed()) / 1e6;
            }
        });
    timeout.start(kLoadTimeoutMs);
    start();
    loop.exec();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    QObject::disconnect(finished);
    QObject::disconnect(shown);
    return ok && !loadFailed ? ms : -1;
}

} // namespace

int main(int argc, char **argv) {
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    std::vector<QByteArray> contents;
    qsizetype totalBytes = 0;
    const int largeIndex = kPages / 2;
    for (int i = 0; i < kPages; ++i) {
        QRandomGenerator sizes(quint32(1000 + i));
        const qsizetype target = i == largeIndex ? kLargePageBytes : 10 * 1024 + sizes.bounded(50 * 1024);
        contents.push_back(generatePage(quint32(i + 1), target));
        totalBytes += contents.back().size();
    }

    QWebEngineView viewer;
    viewer.setPage(new browser::ViewerPage(&viewer));
    browser::PageLoader loader(nullptr);
    QWebEngineView bare;
    browser::PageFile bareFile(nullptr);
    for (QWebEngineView *view : {&viewer, &bare}) {
        view->resize(1000, 800);
        view->show();
    }

    const QString theme = browser::PageAssembler::themeValue(QStringLiteral("Light"), false);
    for (int i = 0; i < kWarmUpLoads; ++i) {
        const QByteArray &content = contents[size_t(i)];
        timeLoad(&viewer, [&] { loader.load(&viewer, content, theme, QString()); });
        const QUrl url = bareFile.write(browser::PageAssembler::assemble(content, theme, QString()));
        timeLoad(&bare, [&] { bare.load(url); });
    }

    std::vector<double> viewerMs;
    std::vector<double> bareMs;
    std::vector<double> viewerShownMs;
    double viewerLargeShownMs = -1;
    double viewerLargeMs = -1;
    double bareLargeMs = -1;
    int failures = 0;
    for (int i = 0; i < kPages; ++i) {
        const QByteArray &content = contents[size_t(i)];
        // The viewer's time includes assembling and writing the page. The two take turns at
        // going first, so that neither profits from what the other left warm.
        double v = -1;
        double vShown = -1;
        double b = -1;
        auto viewerLoad = [&] {
            v = timeLoad(
                &viewer, [&] { loader.load(&viewer, content, theme, QString()); }, &vShown);
        };
        auto bareLoad = [&] {
            const QUrl url = bareFile.write(browser::PageAssembler::assemble(content, theme, QString()));
            b = timeLoad(&bare, [&] { bare.load(url); });
        };
        if (i % 2) {
            bareLoad();
            viewerLoad();
        } else {
            viewerLoad();
            bareLoad();
        }
        if (v < 0 || b < 0) {
            ++failures;
            std::printf("page %d (%lld bytes) did not load: viewer %.1f, bare %.1f\n", i,
                        static_cast<long long>(content.size()), v, b);
            continue;
        }
        if (i == largeIndex) {
            viewerLargeMs = v;
            viewerLargeShownMs = vShown;
            bareLargeMs = b;
        }
        viewerShownMs.push_back(vShown);
        viewerMs.push_back(v);
        bareMs.push_back(b);
    }

    QElapsedTimer assembleTimer;
    assembleTimer.start();
    for (const QByteArray &content : contents) {
        (void)browser::PageAssembler::assemble(content, theme, QStringLiteral("row, value"));
    }
    const double assembleMs = double(assembleTimer.nsecsElapsed()) / 1e6 / double(contents.size());

    const Figures v = figuresOf(viewerMs);
    const Figures b = figuresOf(bareMs);
    const double ratio = b.median > 0 ? v.median / b.median : 0;
    const bool largeRendered = viewerLargeMs >= 0 && bareLargeMs >= 0;
    const bool pass = failures == 0 && largeRendered && ratio <= kMedianRatioTarget;
    std::printf("%d pages, %.1f KB of content on average, one of %.1f MB\n", kPages,
                double(totalBytes - contents[size_t(largeIndex)].size()) / 1024.0 / (kPages - 1),
                double(contents[size_t(largeIndex)].size()) / 1024.0 / 1024.0);
    std::printf("assembling alone: %.2f ms per page\n", assembleMs);
    std::printf("viewer (assemble, write, load, highlighted): median %.1f ms, worst %.1f ms\n", v.median,
                v.worst);
    std::printf("bare view (load, highlighted):               median %.1f ms, worst %.1f ms\n", b.median,
                b.worst);
    std::printf("viewer, load finished (page shown):          median %.1f ms, worst %.1f ms\n",
                figuresOf(viewerShownMs).median, figuresOf(viewerShownMs).worst);
    std::printf("3 MB page: viewer %.1f ms (shown after %.1f ms), bare view %.1f ms\n", viewerLargeMs,
                viewerLargeShownMs, bareLargeMs);
    std::printf("median ratio %.2f (target <= %.1f), 3 MB page rendered: %s, failed loads: %d\n", ratio,
                kMedianRatioTarget, largeRendered ? "yes" : "no", failures);
    std::printf("%s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
