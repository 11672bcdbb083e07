// Opens a generated documentation database of 2,000 reference pages (most 10 to 60 KB, a few up to
// 3 MB, with code blocks, tables and a table of contents each) and one category of 10,000 children
// in a real browser window, and prints: the time from the store's Loaded to the tree painted, the
// expansion of the 10,000-child category, and how much this process grows when the window opens
// the database, against the database's content (the web engine's processes beside it), with the
// search's prepared texts included; what those hold is shown apart.
// The fixture is written by a child process so that this process's memory is the window's own.

#include "browser/docfixture.h"
#include "browser/searchcontroller.h"
#include "browser/searchindex.h"
#include "browser/windowmain.h"
#include "core/docstore/documentationdatabase.h"
#include "core/settings/settingskit.h"
#include "platform/rowlist.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtCore/qtestsupport_core.h>

#include <cstdio>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kPages = 2000;
constexpr int kHugeChildren = 10000;
constexpr double kTreeTargetMs = 50;
constexpr double kExpandTargetMs = 100;
constexpr double kMemoryTargetRatio = 1.3;

// The size is a lower limit, not an exact length: whole blocks are appended until the text reaches
// it, so a page ends up to one block longer. The section list must not be empty, since the block
// number is taken modulo its length.
QByteArray pageHtml(QRandomGenerator &random, int page, int size, const QStringList &sections) {
    QByteArray html = "<h1>Class" + QByteArray::number(page) + "</h1>\n<ul>";
    for (const QString &section : sections) {
        html += "<li><a href=\"#" + section.toLower().toUtf8() + "\">" + section.toUtf8() + "</a></li>";
    }
    html += "</ul>\n";
    int block = 0;
    while (html.size() < size) {
        const QString &section = sections.at(block % sections.size());
        html += "<a id=\"" + section.toLower().toUtf8() + "-" + QByteArray::number(block) + "\"></a><h2>" +
                section.toUtf8() + "</h2>\n";
        html += "<p>The property controls how the element draws itself when its container is resized; "
                "see the examples below for the common cases.</p>\n";
        // Each block draws once from the shared generator, so a page's length also shifts the
        // random numbers that later pages get.
        html +=
            "<pre><code class=\"language-cpp\">void Control" + QByteArray::number(random.bounded(1000)) +
            "::paint(QPainter &amp;g) {\n    g.fillRect(rect(), QColor(0x25, 0x96, 0xBE));\n"
            "    for (int i = 0; i &lt; count; ++i) {\n        drawItem(g, i);\n    }\n}\n</code></pre>\n";
        html += "<table class=\"table\"><tr><th>Name</th><th>Type</th><th>Description</th></tr>";
        for (int row = 0; row < 8; ++row) {
            html += "<tr><td>Property" + QByteArray::number(row) +
                    "</td><td>Integer</td><td>How many pixels the item keeps free.</td></tr>";
        }
        html += "</table>\n";
        ++block;
    }
    return html;
}

// Writes the fixture and returns the total size of the content column in bytes.
qint64 buildFixture(const QString &path) {
    // The seed is fixed, so each run builds the same pages and its figures can be set against
    // those of an earlier run.
    QRandomGenerator random(20241231);
    const QStringList sections{QStringLiteral("Overview"), QStringLiteral("Properties"),
                               QStringLiteral("Methods"), QStringLiteral("Events"),
                               QStringLiteral("Examples")};
    qint64 contentBytes = 0;
    cvxtest::writeDocDatabase(path, {}, [&](QSqlQuery &query) {
        // Values are bound by position, so id, name, content, parent and table of contents must
        // stay in this order. The running total counts the UTF-8 bytes of the content alone,
        // without names or tables of contents.
        const auto insert = [&](qint64 id, const QString &name, const QByteArray &content,
                                const QVariant &parent, const QString &toc) {
            query.addBindValue(id);
            query.addBindValue(name);
            query.addBindValue(QString::fromUtf8(content));
            query.addBindValue(parent);
            query.addBindValue(toc);
            query.exec();
            contentBytes += content.size();
        };
        // Builds a JSON object with an empty array per section, beginning
        // {"Overview":[],"Properties":[]. The names go in unescaped, so a section name must hold
        // no quotation mark or backslash.
        QString toc = QStringLiteral("{");
        for (int i = 0; i < sections.size(); ++i) {
            toc +=
                (i ? QStringLiteral(",\"") : QStringLiteral("\"")) + sections.at(i) + QStringLiteral("\":[]");
        }
        toc += QStringLiteral("}");
        // 40 categories of 50 pages each.
        qint64 id = 1;
        for (int category = 0; category < 40; ++category) {
            // Ids run on through categories and pages alike: category 0 has id 1 and its pages 2
            // to 51, so category 1 has id 52.
            const qint64 categoryId = id++;
            insert(categoryId, QStringLiteral("Category %1").arg(category), QByteArray(), QVariant(),
                   QString());
            // The division is exact only while the page count is a multiple of 40; 2000 / 40 gives
            // 50 pages, and category 24 holds indexes 1200 to 1249.
            for (int page = 0; page < kPages / 40; ++page) {
                const int index = category * (kPages / 40) + page;
                int size = 10 * 1024 + int(random.bounded(50 * 1024));
                // Picks the five indexes 7, 407, 807, 1207 and 1607, each from 1 MB to just under
                // 3 MB.
                if (index % 400 == 7) {
                    size = 1024 * 1024 + int(random.bounded(2 * 1024 * 1024)); // a few large pages
                }
                // One page has a fixed size of 3 MB, so the largest page does not depend on the
                // random draw. Index 1234 leaves 34 modulo 400 and so is not one of the five
                // above.
                if (index == 1234) {
                    size = 3 * 1024 * 1024;
                }
                insert(id++, QStringLiteral("Class%1").arg(index), pageHtml(random, index, size, sections),
                       categoryId, toc);
            }
        }
        // main() expands the last row of the tree and expects this category there, so it has to
        // remain the last top-level entry. Its id is 2041, after 40 groups of 51.
        const qint64 huge = id++;
        insert(huge, QStringLiteral("All Members"), QByteArray(), QVariant(), QString());
        for (int child = 0; child < kHugeChildren; ++child) {
            insert(id++, QStringLiteral("Member %1").arg(child), "<p>member</p>", huge, QString());
        }
    });
    return contentBytes;
}

// Gives 0 when the process has gone or its status has no such line, so a process that ends during
// the count adds nothing to a sum.
qint64 residentKb(pid_t pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            // A line such as "VmRSS:   51200 kB" loses its six-character key and the padding, and
            // the first word left is 51200.
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return 0;
}

// The resident memory of the web engine's processes started by this one.
qint64 engineProcessesKb() {
    qint64 total = 0;
    const QString self = QString::number(::getpid());
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        if (!isPid) {
            continue;
        }
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // A process can end between the listing of /proc and this read; it is then passed over.
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray text = stat.readAll();
        // The program name stands in parentheses and may itself hold spaces or parentheses, so
        // splitting starts after the last one. From "812 (a b) S 700 1" remains "S 700 1", whose
        // second field, 700, is the parent's id.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        cmdline.open(QIODevice::ReadOnly);
        if (fields.value(1) == self.toUtf8() && cmdline.readAll().contains("QtWebEngineProcess")) {
            total += residentKb(pid);
        }
    }
    return total;
}

// Events are processed while waiting, which the windows need in order to load and paint. The
// result is false when the time runs out first.
bool waitFor(const std::function<bool()> &condition, int ms) {
    return QTest::qWaitFor(condition, ms);
}

} // namespace

// Exits with 0 when all three targets are met, 1 when one is missed and 2 when the measurement
// could not be made.
int main(int argc, char **argv) {
    // Chromium refuses to start as root with its sandbox on. This has to be set before the engine
    // starts; a value already given is kept.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.sqlite"));
    const QString sizeFile = dir.filePath(QStringLiteral("content-size"));
    // The fork comes before this process creates an application object, so the child inherits no
    // Qt threads or display connection and can make its own. The size comes back through a file
    // because an exit status carries only eight bits.
    const pid_t child = ::fork();
    if (child == 0) {
        QCoreApplication app(argc, argv);
        const qint64 bytes = buildFixture(path);
        QFile out(sizeFile);
        out.open(QIODevice::WriteOnly);
        out.write(QByteArray::number(bytes));
        out.close();
        // _exit() skips stdio's flushing, hence the explicit one. It also skips destructors; an
        // ordinary return would let the child's copy of the temporary directory object delete the
        // directory the parent still needs.
        std::fflush(nullptr);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    QFile sizeIn(sizeFile);
    sizeIn.open(QIODevice::ReadOnly);
    const qint64 contentBytes = sizeIn.readAll().toLongLong();
    // Also catches a failed fork or a child that died early: the size file is then missing or
    // empty and reads as 0.
    if (contentBytes <= 0) {
        std::fprintf(stderr, "fixture not built\n");
        return 2;
    }

    // Qt requires this attribute before the application object is constructed, and the web engine
    // needs the shared contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    core::SettingsKit settings(QStringLiteral("com.example.browserbench"), QString(), QString(),
                               dir.filePath(QStringLiteral("settings.sqlite")));

    // Warm-up: the web engine, the icon renderer and the window classes are in place before measuring.
    const QString tiny = dir.filePath(QStringLiteral("tiny.sqlite"));
    cvxtest::writeStandardDocDatabase(tiny);
    {
        // The window deletes itself some time after close(); the QPointer turns null then, which
        // is what the wait below looks for.
        QPointer<browser::windowMain> warm = new browser::windowMain(tiny, &settings);
        warm->show();
        waitFor([&] { return warm->pages()->currentIndex() == browser::pageHome; }, 20000);
        warm->navigateTo(warm->ddb()->Items().at(1));
        QTest::qWait(1500);
        warm->close();
        waitFor([&] { return warm.isNull(); }, 5000);
        QTest::qWait(500);
    }
    // Hands freed heap pages back to the system. Otherwise memory left from the warm-up would be
    // in the baseline and be reused by the measured window, making its growth look too small.
    malloc_trim(0);
    const qint64 before = residentKb(::getpid());
    const qint64 enginesBefore = engineProcessesKb();

    QElapsedTimer clock;
    qint64 loadedAt = -1;
    qint64 shownAt = -1;
    auto *window = new browser::windowMain(path, &settings);
    // Both handlers read the clock, so it must be started before either signal arrives; that
    // happens just before show().
    QObject::connect(window, &browser::windowMain::storeLoaded, [&] { loadedAt = clock.nsecsElapsed(); });
    QObject::connect(window, &browser::windowMain::treeShown, [&] {
        // repaint() paints at once, so the time taken next includes the painting; update() would
        // only schedule it.
        window->listCategories()->viewport()->repaint();
        shownAt = clock.nsecsElapsed();
    });
    clock.start();
    window->show();
    if (!waitFor([&] { return shownAt >= 0; }, 120000)) {
        std::fprintf(stderr, "the tree never showed\n");
        return 2;
    }
    const double loadSeconds = loadedAt / 1e9;
    // Only the span between the two signals is judged: loaded at 1,200 ms and painted at 1,230 ms
    // gives 30 ms, under the target of 50, however long the load itself took.
    const double treeMs = (shownAt - loadedAt) / 1e6;
    QTest::qWait(300);
    // The search's prepared texts count with the window; they are measured once complete.
    browser::SearchIndex *index = window->searchController()->index();
    if (!index) {
        std::fprintf(stderr, "the search index was never made\n");
        return 2;
    }
    // Without this wait the memory reading could fall in the middle of the preparation and vary
    // from run to run.
    index->waitUntilPrepared();
    malloc_trim(0);
    const qint64 after = residentKb(::getpid());
    const qint64 enginesAfter = engineProcessesKb();

    platform::RowList *list = window->listCategories();
    const int huge = list->lastRowIndex();
    clock.restart();
    list->setRowExpanded(huge, true);
    list->viewport()->repaint();
    const double expandMs = clock.nsecsElapsed() / 1e6;
    const int rows = list->rowCount();

    const double contentMb = contentBytes / 1048576.0;
    // Growth is in kB and content in bytes, hence the different divisors. With 100 MB of content,
    // a growth of 120 MB gives a ratio of 1.2, which passes.
    const double growthMb = (after - before) / 1024.0;
    const double preparedMb = index->preparedBytes() / 1048576.0;
    const double ratio = growthMb / contentMb;
    const bool treeOk = treeMs < kTreeTargetMs;
    // The row count guards against a fast expansion of the wrong row or of nothing: 40 categories
    // and "All Members" make 41, and the children bring it to 10,041.
    const bool expandOk = expandMs < kExpandTargetMs && rows == 41 + kHugeChildren;
    const bool memoryOk = ratio < kMemoryTargetRatio;

    std::printf("database: %d pages + %d children, content %.1f MB, loaded in %.2f s\n", kPages,
                kHugeChildren, contentMb, loadSeconds);
    std::printf("tree shown after Loaded:        %8.2f ms  (target < %.0f ms)  %s\n", treeMs, kTreeTargetMs,
                treeOk ? "PASS" : "FAIL");
    std::printf("expand 10,000-child category:   %8.2f ms  (target < %.0f ms, %d rows)  %s\n", expandMs,
                kExpandTargetMs, rows, expandOk ? "PASS" : "FAIL");
    std::printf("process growth on opening:      %8.1f MB = %.2fx content  (target < %.1fx)  %s\n", growthMb,
                ratio, kMemoryTargetRatio, memoryOk ? "PASS" : "FAIL");
    std::printf("  of which the search's prepared texts %.2f MB, for %.1f MB of searched texts\n", preparedMb,
                index->textBytes() / 1048576.0);
    std::printf("web engine processes:           %8.1f MB before, %.1f MB after\n", enginesBefore / 1024.0,
                enginesAfter / 1024.0);
    const bool pass = treeOk && expandOk && memoryOk;
    std::printf("%s\n", pass ? "PASS" : "FAIL");
    // The window was given a pointer to the settings, which are destroyed when main() returns, so
    // it is closed and the event loop gets a moment to dispose of it first.
    window->close();
    QTest::qWait(200);
    return pass ? 0 : 1;
}
