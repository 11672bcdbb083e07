// Loads a documentation database of 50,000 rows (three levels, about 2 KB of HTML each, no index on
// column parent) and prints the load time and the load's peak private memory against the content
// size.
// A second database holds pages of real size: 504 pages of 50 to 100 KB of HTML each.
// The fixture is built by a child process, so the parent's memory high-water mark is the load's own.
// It also times a bare pass of the sqlite3 library over the same rows, which copies every row's
// columns into standard strings, and compares the store's load (from Start to Loaded) with it, for
// both databases.

#include "core/docstore/documentationdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kTopLevel = 50;
constexpr int kChildrenEach = 27;
constexpr int kGrandchildrenEach = 36;
constexpr int kRows = kTopLevel * (1 + kChildrenEach + kChildrenEach * kGrandchildrenEach); // 50,000
constexpr int kLargeTopLevel = 12;
constexpr int kLargeChildrenEach = 41;
constexpr int kLargeRows = kLargeTopLevel * (1 + kLargeChildrenEach); // 504

QByteArray pageHtml(int row) {
    QByteArray html = "<h1>Page " + QByteArray::number(row) + "</h1>\n";
    int paragraph = 0;
    while (html.size() < 1950) {
        html += "<p>Paragraph " + QByteArray::number(++paragraph) +
                " of the page: <code>Control.Property</code> sets how the control draws itself, "
                "see <a href=\"#usage\">Usage</a>.</p>\n";
    }
    html.truncate(2048 - 6);
    html += "</p>\n";
    return html;
}

// A reference page of 50 to 100 KB: headings, prose, code and a table, as generated documentation has.
QByteArray largePageHtml(int row, std::mt19937 &random) {
    const int size = 50 * 1024 + int(random() % (50 * 1024));
    QByteArray html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Class" +
                      QByteArray::number(row) + "</title></head><body>\n<h1>Class" + QByteArray::number(row) +
                      "</h1>\n";
    int section = 0;
    while (html.size() < size) {
        const QByteArray number = QByteArray::number(++section);
        html +=
            "<h2 id=\"member-" + number + "\">Member" + number +
            "</h2>\n<p>Sets how the control draws itself "
            "when its container is resized; the value " +
            QByteArray::number(int(random() % 1000)) +
            " is in points. See <a href=\"#member-1\">Member1</a> and the examples below.</p>\n"
            "<pre><code class=\"language-basic\">Var c As New Control\nc.Member" +
            number +
            " = True\nc.Refresh</code></pre>\n<table><tr><th>Name</th><th>Type</th></tr><tr><td>Value</td>"
            "<td>Integer</td></tr><tr><td>Enabled</td><td>Boolean</td></tr></table>\n";
    }
    html += "</body></html>\n";
    return html;
}

// Writes a fixture and returns the total size of its content column in bytes.
qint64 buildFixture(const QString &file, bool indexed, bool largePages) {
    struct Row {
        qint64 id;
        qint64 parent; // -1: NULL
    };
    const int rowCount = largePages ? kLargeRows : kRows;
    std::vector<qint64> ids(rowCount);
    std::iota(ids.begin(), ids.end(), 1);
    std::mt19937 random(20240531);
    std::shuffle(ids.begin(), ids.end(), random);
    std::vector<Row> rows;
    rows.reserve(rowCount);
    int next = 0;
    const int topLevel = largePages ? kLargeTopLevel : kTopLevel;
    const int childrenEach = largePages ? kLargeChildrenEach : kChildrenEach;
    const int grandchildrenEach = largePages ? 0 : kGrandchildrenEach;
    for (int t = 0; t < topLevel; ++t) {
        const qint64 top = ids[next++];
        rows.push_back({top, -1});
        for (int c = 0; c < childrenEach; ++c) {
            const qint64 child = ids[next++];
            rows.push_back({child, top});
            for (int g = 0; g < grandchildrenEach; ++g) {
                rows.push_back({ids[next++], child});
            }
        }
    }
    // Table order unrelated to the tree, so the loader cannot profit from a lucky layout.
    std::shuffle(rows.begin(), rows.end(), random);

    qint64 contentBytes = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(file);
        if (!db.open()) {
            qFatal("cannot create the fixture: %s", qPrintable(db.lastError().text()));
        }
        QSqlQuery query(db);
        query.exec(
            QStringLiteral("CREATE TABLE objects (id INTEGER, name TEXT, content TEXT, parent INTEGER, "
                           "tableofcontents TEXT)"));
        db.transaction();
        query.prepare(QStringLiteral("INSERT INTO objects VALUES (?, ?, ?, ?, ?)"));
        int row = 0;
        for (const Row &r : rows) {
            const QByteArray html = largePages ? largePageHtml(++row, random) : pageHtml(++row);
            contentBytes += html.size();
            query.bindValue(0, r.id);
            query.bindValue(1, QStringLiteral("Page %1").arg(r.id));
            query.bindValue(2, QString::fromUtf8(html));
            query.bindValue(3, r.parent < 0 ? QVariant() : QVariant(r.parent));
            query.bindValue(4, QStringLiteral("{\"Overview\":[],\"Usage\":[\"Events\"],\"See also\":[]}"));
            if (!query.exec()) {
                qFatal("cannot fill the fixture: %s", qPrintable(query.lastError().text()));
            }
        }
        if (indexed) {
            query.exec(QStringLiteral("CREATE INDEX objects_parent ON objects(parent)"));
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    return contentBytes;
}

qint64 statusKiB(const char *field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            return line.mid(prefix.size()).trimmed().split(' ').front().toLongLong();
        }
    }
    return -1;
}

// The highest private memory (RssAnon) of this process while it lives, read every 200 microseconds
// on a thread of its own. The loader maps the file, and the resident pages of that map count in
// VmHWM too; but they are the page cache's, shared with every reader of the file and given back
// when the connection closes, not memory that the load takes.
class PrivateMemoryPeak {
public:
    PrivateMemoryPeak()
        : mThread([this] {
              while (!mStop.load()) {
                  mPeakKiB = std::max(mPeakKiB.load(), statusKiB("RssAnon"));
                  std::this_thread::sleep_for(std::chrono::microseconds(200));
              }
          }) {}
    ~PrivateMemoryPeak() { stop(); }
    qint64 stop() {
        mStop = true;
        if (mThread.joinable()) {
            mThread.join();
        }
        return std::max(mPeakKiB.load(), statusKiB("RssAnon"));
    }

private:
    std::atomic_bool mStop{false};
    std::atomic<qint64> mPeakKiB{0};
    std::thread mThread;
};

// Builds the fixture in a child process; the child's content size comes back through a pipe.
qint64 buildInChild(const QString &file, bool indexed, bool largePages, int argc, char **argv) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        qFatal("pipe failed");
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        QCoreApplication app(argc, argv);
        const qint64 bytes = buildFixture(file, indexed, largePages);
        const ssize_t written = ::write(pipeEnds[1], &bytes, sizeof bytes);
        ::_exit(written == sizeof bytes ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    qint64 bytes = 0;
    const ssize_t got = ::read(pipeEnds[0], &bytes, sizeof bytes);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (got != sizeof bytes || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        qFatal("building the fixture failed");
    }
    return bytes;
}

qint64 countNodes(const std::vector<core::DocumentationObjectPtr> &nodes) {
    qint64 count = 0;
    std::vector<const core::DocumentationObject *> stack;
    for (const auto &node : nodes) {
        stack.push_back(node.get());
    }
    while (!stack.empty()) {
        const auto *node = stack.back();
        stack.pop_back();
        ++count;
        for (const auto &child : node->Children) {
            stack.push_back(child.get());
        }
    }
    return count;
}

struct LoadResult {
    double milliseconds = 0;
    qint64 nodes = 0;
};

LoadResult load(const QString &file) {
    core::DocumentationDatabase store(file);
    QEventLoop loop;
    QString failure;
    QObject::connect(&store, &core::DocumentationDatabase::Loaded, &loop, &QEventLoop::quit);
    QObject::connect(&store, &core::DocumentationDatabase::LoadFailed, &loop, [&](const QString &message) {
        failure = message;
        loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    store.Start();
    loop.exec();
    LoadResult result;
    result.milliseconds = clock.nsecsElapsed() / 1e6;
    if (!failure.isEmpty()) {
        qFatal("load failed: %s", qPrintable(failure));
    }
    result.nodes = countNodes(store.Items());
    return result;
}

// The floor a loader can reach: one statement, every column copied out, nothing else.
struct PlainRow {
    sqlite3_int64 id = 0;
    std::string name;
    std::string content;
    sqlite3_int64 parent = -1;
    std::string tableOfContents;
};

std::string textColumn(sqlite3_stmt *statement, int column) {
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return text ? std::string(text, std::size_t(sqlite3_column_bytes(statement, column))) : std::string();
}

double plainPass(const QString &file, qint64 &rowsRead) {
    QElapsedTimer clock;
    clock.start();
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        qFatal("plain pass: cannot open the fixture");
    }
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT * FROM objects", -1, &statement, nullptr) != SQLITE_OK) {
        qFatal("plain pass: %s", sqlite3_errmsg(db));
    }
    // The fixture's column order: id, name, content, parent, tableofcontents.
    std::vector<PlainRow> rows;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        PlainRow row;
        row.id = sqlite3_column_int64(statement, 0);
        row.name = textColumn(statement, 1);
        row.content = textColumn(statement, 2);
        row.parent =
            sqlite3_column_type(statement, 3) == SQLITE_NULL ? -1 : sqlite3_column_int64(statement, 3);
        row.tableOfContents = textColumn(statement, 4);
        rows.push_back(std::move(row));
    }
    if (step != SQLITE_DONE) {
        qFatal("plain pass: %s", sqlite3_errmsg(db));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    const double milliseconds = clock.nsecsElapsed() / 1e6;
    rowsRead = qint64(rows.size());
    return milliseconds;
}

// The store's best load against the best bare pass, in alternating runs so that neither side gains
// from a warmer cache.
struct Comparison {
    double load = 1e300;
    double plain = 1e300;
    qint64 rows = 0;
    qint64 nodes = 0;
    double ratio() const { return load / plain; }
};

Comparison compare(const QString &file, int rounds) {
    Comparison result;
    for (int round = 0; round < rounds; ++round) {
        result.plain = std::min(result.plain, plainPass(file, result.rows));
        const LoadResult loaded = load(file);
        result.load = std::min(result.load, loaded.milliseconds);
        result.nodes = loaded.nodes;
    }
    return result;
}

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir folder;
    const QString plain = folder.filePath(QStringLiteral("plain.sqlite"));
    const QString indexed = folder.filePath(QStringLiteral("indexed.sqlite"));
    const QString large = folder.filePath(QStringLiteral("large.sqlite"));
    const qint64 contentBytes = buildInChild(plain, false, false, argc, argv);
    buildInChild(indexed, true, false, argc, argv);
    const qint64 largeBytes = buildInChild(large, false, true, argc, argv);

    QCoreApplication app(argc, argv);
    const qint64 baselineKiB = statusKiB("RssAnon");
    const qint64 baselineWholeKiB = statusKiB("VmRSS");
    PrivateMemoryPeak privatePeak;
    const LoadResult first = load(plain);
    const qint64 peakKiB = privatePeak.stop();
    const qint64 peakWholeKiB = statusKiB("VmHWM");
    const double peakBytes = double(peakKiB - baselineKiB) * 1024.0;
    const double contentMiB = contentBytes / 1048576.0;

    std::printf("rows: %d, nodes loaded: %lld, content: %.1f MiB\n", kRows,
                static_cast<long long>(first.nodes), contentMiB);
    std::printf("load without index on parent (one pass): %.0f ms (target < 1000 ms)\n", first.milliseconds);
    std::printf("peak private memory of the load: %.1f MiB over a %.1f MiB baseline = %.2fx the content "
                "(target < 2x)\n",
                peakBytes / 1048576.0, baselineKiB / 1024.0, peakBytes / contentBytes);
    std::printf("peak resident memory with the file's map: %.1f MiB over a %.1f MiB baseline\n",
                double(peakWholeKiB - baselineWholeKiB) / 1024.0, baselineWholeKiB / 1024.0);

    const LoadResult second = load(indexed);
    std::printf("load with an index on parent (one query per node): %.0f ms, nodes: %lld\n",
                second.milliseconds, static_cast<long long>(second.nodes));

    constexpr int kRounds = 5;
    Comparison small = compare(plain, kRounds);
    small.load = std::min(small.load, first.milliseconds);
    std::printf(
        "small pages: bare sqlite3 pass copying every row into standard strings: %.0f ms (%lld rows)\n",
        small.plain, static_cast<long long>(small.rows));
    std::printf("small pages: store load, Start to Loaded: %.0f ms = %.2fx the bare pass (target <= 1.5x)\n",
                small.load, small.ratio());

    // A real-size pass takes about 10 ms, so a stray pause weighs more: more rounds, for both sides.
    constexpr int kRealRounds = 30;
    constexpr double kRealTarget = 1.2;
    const Comparison real = compare(large, kRealRounds);
    std::printf("real-size pages: %d rows of 50 to 100 KB, content %.1f MiB\n", kLargeRows,
                largeBytes / 1048576.0);
    std::printf("real-size pages: bare sqlite3 pass: %.1f ms (%lld rows)\n", real.plain,
                static_cast<long long>(real.rows));
    std::printf(
        "real-size pages: store load, Start to Loaded: %.1f ms = %.2fx the bare pass (target <= %.1fx)\n",
        real.load, real.ratio(), kRealTarget);

    const bool ok = first.nodes == kRows && second.nodes == kRows && first.milliseconds < 1000 &&
                    peakBytes < 2.0 * contentBytes && small.rows == kRows && small.ratio() <= 1.5 &&
                    real.rows == kLargeRows && real.nodes == kLargeRows && real.ratio() <= kRealTarget;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
