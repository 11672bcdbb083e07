#include "common/testmain.h"

#include "core/docstore/documentationdatabase.h"
#include "core/docstore/documentationloader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <memory>

using core::DocumentationDatabase;
using core::DocumentationLoader;
using core::DocumentationObject;
using core::DocumentationObjectPtr;

namespace {

using Rows = QList<QVariantList>; // id, name, parent (a null QVariant: NULL)

const QVariant Null;

const char *const kPlainTable =
    "CREATE TABLE objects (id INTEGER, name TEXT, content TEXT, parent INTEGER, tableofcontents TEXT)";

// Fixture layouts: how the table is declared and indexed, which changes the order SQLite returns.
QStringList layoutSql(const QString &layout) {
    if (layout == QLatin1String("integer primary key")) {
        return {QStringLiteral("CREATE TABLE objects (id INTEGER PRIMARY KEY, name TEXT, content TEXT, "
                               "parent INTEGER, tableofcontents TEXT)")};
    }
    QStringList sql{QString::fromLatin1(kPlainTable)};
    if (layout == QLatin1String("index on parent")) {
        sql << QStringLiteral("CREATE INDEX objects_parent ON objects(parent)");
    } else if (layout == QLatin1String("index on parent and name")) {
        sql << QStringLiteral("CREATE INDEX objects_parent_name ON objects(parent, name)");
    }
    return sql;
}

// Runs statements on a new database file, then rows (id, name, parent[, tableofcontents]) into
// "objects" when given.
QString makeDatabase(const QTemporaryDir &dir, const QString &file, const QStringList &statements,
                     const Rows &rows = {}) {
    const QString path = dir.filePath(file);
    const QString connection = QStringLiteral("fixture ") + file;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open()) {
            qFatal("fixture: %s", qPrintable(db.lastError().text()));
        }
        QSqlQuery query(db);
        for (const QString &sql : statements) {
            if (!query.exec(sql)) {
                qFatal("fixture: %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
            }
        }
        for (const QVariantList &row : rows) {
            query.prepare(QStringLiteral("INSERT INTO objects (id, name, content, parent, tableofcontents) "
                                         "VALUES (?, ?, ?, ?, ?)"));
            query.addBindValue(row.value(0));
            query.addBindValue(row.value(1));
            query.addBindValue(QStringLiteral("<p>%1</p>").arg(row.value(1).toString()));
            query.addBindValue(row.value(2));
            query.addBindValue(row.value(3));
            if (!query.exec()) {
                qFatal("fixture row: %s", qPrintable(query.lastError().text()));
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return path;
}

// The tree as text: names, children in parentheses, siblings separated by commas. Checks on the
// way that every child answers its parent through ParentRef.
QString shape(const std::vector<DocumentationObjectPtr> &nodes, const DocumentationObjectPtr &parent = {}) {
    QStringList parts;
    for (const auto &node : nodes) {
        if (!node || node->ParentRef.lock() != parent) {
            return QStringLiteral("<bad parent link at %1>").arg(node ? node->Name : QStringLiteral("null"));
        }
        QString part = node->Name;
        if (!node->Children.empty()) {
            part += QLatin1Char('(') + shape(node->Children, node) + QLatin1Char(')');
        }
        parts << part;
    }
    return parts.join(QLatin1Char(','));
}

// What one child query per node gives, as the rows would be read one query at a time (trees only).
QString referenceShape(const QString &path) {
    QString result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reference"));
        db.setDatabaseName(path);
        db.open();
        std::function<QString(const QVariant &)> level = [&](const QVariant &parent) {
            QSqlQuery query(db);
            if (parent.isNull()) {
                query.exec(QStringLiteral("SELECT * FROM objects WHERE parent IS NULL"));
            } else {
                query.prepare(QStringLiteral("SELECT * FROM objects WHERE parent = ?"));
                query.addBindValue(parent);
                query.exec();
            }
            QList<QPair<QString, qint64>> rows;
            while (query.next()) {
                rows.append({query.value(QStringLiteral("name")).toString(),
                             query.value(QStringLiteral("id")).toLongLong()});
            }
            QStringList parts;
            for (const auto &[name, id] : rows) {
                const QString children = level(id);
                parts << (children.isEmpty() ? name : name + QLatin1Char('(') + children + QLatin1Char(')'));
            }
            return parts.join(QLatin1Char(','));
        };
        result = level(Null);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reference"));
    return result;
}

// Loads synchronously on this thread, for checks of the loader itself.
struct DirectLoad {
    bool scans = false;
    QString shape;
    // Why the connection did not close; SQLite refuses while a statement of the loader lives.
    QString closeError;
    // The connection's memory map after the load, as "PRAGMA mmap_size" reads it.
    qint64 mapSize = -1;
};

DirectLoad loadDirectly(const QString &path) {
    DirectLoad result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("direct"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.open();
        {
            std::atomic_bool cancelled{false};
            DocumentationLoader loader(db, cancelled);
            result.scans = loader.childQueryScansTable();
            result.shape = shape(loader.load());
        }
        {
            QSqlQuery map(db);
            if (map.exec(QStringLiteral("PRAGMA mmap_size")) && map.next()) {
                result.mapSize = map.value(0).toLongLong();
            }
        }
        db.close();
        result.closeError = db.lastError().text();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("direct"));
    return result;
}

// A store's whole run: what it announced and what it holds at the end.
struct Outcome {
    int loaded = 0;
    int failed = 0;
    QString failure;
    QString shape;
    std::vector<DocumentationObjectPtr> items;
};

Outcome loadStore(const QString &path, bool describe = true) {
    DocumentationDatabase store(path);
    QSignalSpy loaded(&store, &DocumentationDatabase::Loaded);
    QSignalSpy failed(&store, &DocumentationDatabase::LoadFailed);
    store.Start();
    // A store that announces nothing in time shows so in the outcome's counts.
    static_cast<void>(QTest::qWaitFor([&] { return !loaded.isEmpty() || !failed.isEmpty(); }, 5000));
    QTest::qWait(20); // anything that would follow the first announcement
    Outcome outcome;
    outcome.loaded = loaded.size();
    outcome.failed = failed.size();
    outcome.failure = failed.isEmpty() ? QString() : failed.front().front().toString();
    outcome.items = store.Items();
    if (describe) {
        outcome.shape = shape(outcome.items);
    }
    return outcome;
}

// Views that keep a load busy: endless rows, or one step that never yields a row.
QStringList endlessView(bool oneLongStep) {
    return {QStringLiteral(
                "CREATE VIEW objects AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                "SELECT i AS id, 'row' AS name, '' AS content, NULL AS parent, NULL AS tableofcontents "
                "FROM n") +
            (oneLongStep ? QStringLiteral(" WHERE i < 0") : QString())};
}

int countNodes(const std::vector<DocumentationObjectPtr> &nodes) {
    int count = 0;
    std::vector<DocumentationObjectPtr> stack(nodes.begin(), nodes.end());
    while (!stack.empty()) {
        const DocumentationObjectPtr node = std::move(stack.back());
        stack.pop_back();
        ++count;
        stack.insert(stack.end(), node->Children.begin(), node->Children.end());
    }
    return count;
}

QThread *loaderThread(DocumentationDatabase &store) {
    return store.findChild<QThread *>();
}

} // namespace

class DocumentationDatabaseTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // A folder of its own for every test and data row.
        mDir = std::make_unique<QTemporaryDir>();
        QVERIFY(mDir->isValid());
    }

    void cleanup() {
        // Every store's thread closes and removes its own connection.
        QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
    }

    void siblingsKeepTheOrderOfTheirQueries_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("scans");
        QTest::addColumn<QString>("expected");
        // Rows go in with ids and names out of order; only the table's own order may show.
        QTest::newRow("no index") << "plain" << true << "e(z,a(q,c),m),b,i(y,d)";
        QTest::newRow("index on parent") << "index on parent" << false << "e(z,a(q,c),m),b,i(y,d)";
        QTest::newRow("integer primary key") << "integer primary key" << true << "b,e(a(c,q),m,z),i(d,y)";
        QTest::newRow("index on parent and name")
            << "index on parent and name" << false << "b,e(a(c,q),m,z),i(d,y)";
    }
    void siblingsKeepTheOrderOfTheirQueries() {
        QFETCH(QString, layout);
        QFETCH(bool, scans);
        QFETCH(QString, expected);
        const Rows rows{{5, "e", Null}, {2, "b", Null}, {9, "i", Null}, {31, "z", 5}, {12, "a", 5},
                        {40, "q", 12},  {21, "c", 12},  {30, "m", 5},   {99, "y", 9}, {98, "d", 9}};
        const QString path = makeDatabase(*mDir, layout + QStringLiteral(".sqlite"), layoutSql(layout), rows);

        QCOMPARE(referenceShape(path), expected);
        const DirectLoad direct = loadDirectly(path);
        QCOMPARE(direct.closeError, QString());
        QCOMPARE(direct.scans, scans);
        QCOMPARE(direct.shape, expected);

        const Outcome outcome = loadStore(path);
        QCOMPARE(outcome.loaded, 1);
        QCOMPARE(outcome.failed, 0);
        QCOMPARE(outcome.shape, expected);
    }

    void largerTreeMatchesOneQueryPerNode_data() {
        QTest::addColumn<QString>("layout");
        for (const char *layout :
             {"plain", "index on parent", "integer primary key", "index on parent and name"}) {
            QTest::newRow(layout) << QString::fromLatin1(layout);
        }
    }
    void largerTreeMatchesOneQueryPerNode() {
        QFETCH(QString, layout);
        // Three levels, parents after and before their children, names unrelated to ids.
        Rows rows;
        for (int i = 0; i < 300; ++i) {
            const int id = (i * 7919) % 300 + 1;
            const QVariant parent =
                id <= 10 ? Null : QVariant(id <= 60 ? (id * 13) % 10 + 1 : (id * 31) % 50 + 11);
            rows.append({id, QStringLiteral("n%1").arg((id * 37) % 101), parent});
        }
        const QString path = makeDatabase(*mDir, QStringLiteral("large.sqlite"), layoutSql(layout), rows);
        const QString expected = referenceShape(path);
        QCOMPARE(expected.count(QLatin1Char('n')), 300);
        QCOMPARE(loadStore(path).shape, expected);
    }

    void theLoadReadsTheWholeFileThroughAMap_data() {
        QTest::addColumn<QString>("extraRow"); // a statement run after the table is made, or none
        QTest::addColumn<QString>("expected");
        QTest::newRow("short pages") << QString() << "a(b)";
        // 300,000 characters: the page lies on overflow pages, which the map spares a read call each.
        QTest::newRow("a page on overflow pages")
            << "INSERT INTO objects (id, name, content, parent) "
               "VALUES (7, 'large', replace(hex(zeroblob(150000)), '00', 'ab'), NULL)"
            << "large,a(b)";
    }
    void theLoadReadsTheWholeFileThroughAMap() {
        QFETCH(QString, extraRow);
        QFETCH(QString, expected);
        QStringList statements = layoutSql(QStringLiteral("plain"));
        if (!extraRow.isEmpty()) {
            statements << extraRow;
        }
        const QString path =
            makeDatabase(*mDir, QStringLiteral("mapped.sqlite"), statements, {{1, "a", Null}, {2, "b", 1}});
        const DirectLoad direct = loadDirectly(path);
        QCOMPARE(direct.shape, expected);
        QCOMPARE(direct.closeError, QString());
        QCOMPARE(direct.mapSize, QFileInfo(path).size());
    }

    void parentZeroIsARowAndNullIsTheTopLevel_data() {
        QTest::addColumn<QString>("layout");
        QTest::newRow("no index") << "plain";
        QTest::newRow("index on parent") << "index on parent";
    }
    void parentZeroIsARowAndNullIsTheTopLevel() {
        QFETCH(QString, layout);
        const QString path = makeDatabase(*mDir, QStringLiteral("zero.sqlite"), layoutSql(layout),
                                          {{0, "zero", Null}, {7, "seven", 0}, {8, "eight", Null}});
        const Outcome outcome = loadStore(path);
        QCOMPARE(outcome.shape, QStringLiteral("zero(seven),eight"));
        const auto &zero = outcome.items.front();
        QCOMPARE(zero->ID, 0);
        QCOMPARE(zero->Parent, -1);
        QCOMPARE(zero->Children.front()->Parent, 0);
        QCOMPARE(zero->Children.front()->ContentText(), QStringLiteral("<p>seven</p>"));
    }

    void tableOfContents_data() {
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<QStringList>("sections"); // {"<none>"}: no table of contents
        const QStringList none{QStringLiteral("<none>")};
        QTest::newRow("NULL") << Null << none;
        QTest::newRow("empty text") << QVariant(QString()) << none;
        QTest::newRow("broken JSON") << QVariant(QStringLiteral("{\"Intro\": [")) << none;
        QTest::newRow("not an object") << QVariant(QStringLiteral("[\"Intro\"]")) << none;
        QTest::newRow("file's key order")
            << QVariant(QStringLiteral("{\"Zebra section\": [], \"Apple\": [\"x\"], \"mango\": []}"))
            << QStringList{QStringLiteral("Zebra section"), QStringLiteral("Apple"), QStringLiteral("mango")};
    }
    void tableOfContents() {
        QFETCH(QVariant, text);
        QFETCH(QStringList, sections);
        const QString path =
            makeDatabase(*mDir, QStringLiteral("toc.sqlite"), layoutSql(QStringLiteral("plain")),
                         {{1, "page", Null, text}, {2, "child", 1}});
        const Outcome outcome = loadStore(path);
        QCOMPARE(outcome.shape, QStringLiteral("page(child)"));
        const auto &toc = outcome.items.front()->TableOfContents;
        QStringList keys;
        if (!toc) {
            keys << QStringLiteral("<none>");
        } else {
            for (const auto &item : toc->items()) {
                keys << QString::fromStdString(item.key());
            }
        }
        QCOMPARE(keys, sections);
    }

    void missingTableOfContentsColumnBuildsTheNode() {
        const QString path = makeDatabase(
            *mDir, QStringLiteral("notoc.sqlite"),
            {QStringLiteral("CREATE TABLE objects (id INTEGER, name TEXT, content TEXT, parent INTEGER)"),
             QStringLiteral("INSERT INTO objects VALUES (1, 'page', 'x', NULL), (2, 'child', 'y', 1)")});
        const Outcome outcome = loadStore(path);
        QCOMPARE(outcome.shape, QStringLiteral("page(child)"));
        QVERIFY(!outcome.items.front()->TableOfContents);
    }

    void rowsThatAreNotATreeStillLoad_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("expected");
        const Rows ownParent{{5, "top", Null}, {5, "again", 5}, {6, "next", Null}};
        const Rows cycle{{1, "a", Null}, {2, "b", 1}, {1, "a2", 2}, {3, "c", 1}};
        const Rows negative{
            {-1, "negative", Null}, {3, "x", Null}, {4, "under negative", -1}, {5, "under x", 3}};
        for (const char *layout : {"plain", "index on parent"}) {
            const QString name = QString::fromLatin1(layout);
            QTest::addRow("own parent, %s", layout) << name << ownParent << "top(again),next";
            QTest::addRow("cycle, %s", layout) << name << cycle << "a(b(a2),c)";
            QTest::addRow("negative id, %s", layout) << name << negative << "negative,x(under x)";
        }
    }
    void rowsThatAreNotATreeStillLoad() {
        QFETCH(QString, layout);
        QFETCH(Rows, rows);
        QFETCH(QString, expected);
        const QString path = makeDatabase(*mDir, QStringLiteral("broken.sqlite"), layoutSql(layout), rows);
        const Outcome outcome = loadStore(path);
        QCOMPARE(outcome.loaded, 1);
        QCOMPARE(outcome.shape, expected);
    }

    void aRowAppearsOnceUnderTheFirstPlaceItIsMet_data() {
        QTest::addColumn<QString>("layout");
        QTest::newRow("no index") << "plain";
        QTest::newRow("index on parent") << "index on parent";
    }
    void aRowAppearsOnceUnderTheFirstPlaceItIsMet() {
        QFETCH(QString, layout);
        // Duplicate ids: every row with id 1 would find the children of 1; only the first one met gets them.
        const QString path = makeDatabase(*mDir, QStringLiteral("twice.sqlite"), layoutSql(layout),
                                          {{1, "first", Null},
                                           {2, "child", 1},
                                           {1, "second", Null},
                                           {3, "x", Null},
                                           {1, "deeper", 3},
                                           {4, "grandchild", 1}});
        const Outcome outcome = loadStore(path);
        QCOMPARE(outcome.loaded, 1);
        QCOMPARE(outcome.shape, QStringLiteral("first(child,grandchild),second,x(deeper)"));
    }

    void repeatedIdsNeverGiveMoreNodesThanRows_data() {
        QTest::addColumn<QString>("layout");
        QTest::newRow("no index") << "plain";
        QTest::newRow("index on parent") << "index on parent";
    }
    void repeatedIdsNeverGiveMoreNodesThanRows() {
        QFETCH(QString, layout);
        // Two rows per id on 19 levels, each level under the id of the one before: 38 rows that a
        // copy per parent would turn into two million nodes.
        Rows rows;
        for (int level = 0; level < 19; ++level) {
            for (const char *name : {"a", "b"}) {
                rows.append({level, QStringLiteral("%1%2").arg(QLatin1String(name)).arg(level),
                             level == 0 ? Null : QVariant(level - 1)});
            }
        }
        const QString path = makeDatabase(*mDir, QStringLiteral("repeated.sqlite"), layoutSql(layout), rows);
        const Outcome outcome = loadStore(path, false);
        QCOMPARE(outcome.loaded, 1);
        QCOMPARE(countNodes(outcome.items), 38);
        QCOMPARE(outcome.items.size(), std::size_t(2));
        QVERIFY(outcome.items[1]->Children.empty());
    }

    void parentStoredAsTextIsFoundAsTheChildQueryFindsIt_data() {
        QTest::addColumn<QString>("parentType");
        QTest::addColumn<bool>("indexed");
        QTest::addColumn<QString>("expected");
        // Parents "5" and "05" as text, 5 as an integer, 5.0 as a real: what "parent = 5" finds
        // depends on the column's affinity.
        for (const bool indexed : {false, true}) {
            const char *how = indexed ? "index on parent" : "no index";
            QTest::addRow("TEXT, %s", how) << "TEXT" << indexed << "top(text,integer)";
            QTest::addRow("VARCHAR(10), %s", how) << "VARCHAR(10)" << indexed << "top(text,integer)";
            QTest::addRow("no type, %s", how) << "" << indexed << "top(integer,real)";
            QTest::addRow("INTEGER, %s", how) << "INTEGER" << indexed << "top(text,integer,padded,real)";
            QTest::addRow("REAL, %s", how) << "REAL" << indexed << "top(text,integer,padded,real)";
        }
    }
    void parentStoredAsTextIsFoundAsTheChildQueryFindsIt() {
        QFETCH(QString, parentType);
        QFETCH(bool, indexed);
        QFETCH(QString, expected);
        QStringList sql{
            QStringLiteral("CREATE TABLE objects (id INTEGER, name TEXT, content TEXT, parent %1, "
                           "tableofcontents TEXT)")
                .arg(parentType)};
        if (indexed) {
            sql << QStringLiteral("CREATE INDEX objects_parent ON objects(parent)");
        }
        const QString path = makeDatabase(*mDir, QStringLiteral("affinity.sqlite"), sql,
                                          {{5, "top", Null},
                                           {6, "text", QStringLiteral("5")},
                                           {7, "integer", 5},
                                           {8, "padded", QStringLiteral("05")},
                                           {9, "real", 5.0},
                                           {10, "other", QStringLiteral("five")}});
        QCOMPARE(referenceShape(path), expected);
        const DirectLoad direct = loadDirectly(path);
        QCOMPARE(direct.closeError, QString());
        QCOMPARE(direct.scans, !indexed);
        QCOMPARE(direct.shape, expected);
        const Outcome outcome = loadStore(path);
        QCOMPARE(outcome.loaded, 1);
        QCOMPARE(outcome.shape, expected);
    }

    void aDeepChainLoadsAndFrees() {
        // One node per level: neither loading nor freeing may take a stack frame per level.
        constexpr int depth = 200000;
        const QString path =
            makeDatabase(*mDir, QStringLiteral("deep.sqlite"),
                         {QString::fromLatin1(kPlainTable),
                          QStringLiteral("INSERT INTO objects (id, name, content, parent) WITH RECURSIVE "
                                         "c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < %1) "
                                         "SELECT i, 'n', '', CASE WHEN i = 0 THEN NULL ELSE i - 1 END FROM c")
                              .arg(depth - 1)});
        Outcome outcome = loadStore(path, false);
        QCOMPARE(outcome.loaded, 1);
        int levels = 0;
        for (auto node = outcome.items.front(); node;
             node = node->Children.empty() ? nullptr : node->Children[0]) {
            ++levels;
        }
        QCOMPARE(levels, depth);
        outcome.items.clear();
    }

    void failedLoadsAreReported_data() {
        QTest::addColumn<QStringList>("statements"); // empty: no file at all
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << QStringList() << "does not exist";
        QTest::newRow("no table objects")
            << QStringList{QStringLiteral("CREATE TABLE other (id INTEGER)")} << "no such table: objects";
        QTest::newRow("no column parent")
            << QStringList{QStringLiteral("CREATE TABLE objects (id INTEGER, name TEXT, content TEXT)"),
                           QStringLiteral("INSERT INTO objects VALUES (1, 'a', '')")}
            << "no such column: parent";
        QTest::newRow("no column name")
            << QStringList{QStringLiteral("CREATE TABLE objects (id INTEGER, content TEXT, parent INTEGER)"),
                           QStringLiteral("INSERT INTO objects VALUES (1, '', NULL)")}
            << "Table \"objects\" has no column \"name\".";
        QTest::newRow("no column name, with an index")
            << QStringList{QStringLiteral("CREATE TABLE objects (id INTEGER, content TEXT, parent INTEGER)"),
                           QStringLiteral("CREATE INDEX p ON objects(parent)"),
                           QStringLiteral("INSERT INTO objects VALUES (1, '', NULL)")}
            << "Table \"objects\" has no column \"name\".";
        // The engine fails at the third row, after two nodes have been built.
        QTest::newRow("failure in mid-load")
            << QStringList{QString::fromLatin1(kPlainTable)
                               .replace(QStringLiteral("objects"), QStringLiteral("data")),
                           QStringLiteral(
                               "INSERT INTO data VALUES (1, 'a', '', NULL, NULL), (2, 'b', '', 1, NULL), "
                               "(3, 'c', '', 1, NULL)"),
                           QStringLiteral(
                               "CREATE VIEW objects AS SELECT id, name, CASE WHEN id = 3 THEN json('x') "
                               "ELSE content END AS content, parent, tableofcontents FROM data")}
            << "malformed JSON";
    }
    void failedLoadsAreReported() {
        QFETCH(QStringList, statements);
        QFETCH(QString, message);
        const QString path = statements.isEmpty()
                                 ? mDir->filePath(QStringLiteral("missing.sqlite"))
                                 : makeDatabase(*mDir, QStringLiteral("bad.sqlite"), statements);
        const Outcome outcome = loadStore(path);
        QCOMPARE(outcome.failed, 1);
        QCOMPARE(outcome.loaded, 0);
        QVERIFY2(outcome.failure.contains(message), qPrintable(outcome.failure));
        QVERIFY(outcome.items.empty());
        if (statements.isEmpty()) {
            QVERIFY(!QFile::exists(path)); // opened read-only: nothing is created
        }
    }

    void notADatabaseFileIsReported() {
        const QString path = mDir->filePath(QStringLiteral("garbage.sqlite"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        const Outcome outcome = loadStore(path);
        QCOMPARE(outcome.failed, 1);
        QVERIFY2(outcome.failure.contains(QLatin1String("not a database")), qPrintable(outcome.failure));
        QCOMPARE(QFile(path).size(), 4096); // never written
    }

    void emptyTableAnnouncesOneMillisecondAfterTheThreadEnds() {
        const QString path =
            makeDatabase(*mDir, QStringLiteral("empty.sqlite"), layoutSql(QStringLiteral("plain")));
        DocumentationDatabase store(path);
        using Clock = std::chrono::steady_clock;
        std::atomic<Clock::rep> endedAt{0};
        connect(
            loaderThread(store), &QThread::finished, this,
            [&] { endedAt = Clock::now().time_since_epoch().count(); }, Qt::DirectConnection);
        Clock::time_point loadedAt;
        QThread *loadedOn = nullptr;
        DocumentationDatabase *sender = nullptr;
        int loaded = 0;
        connect(&store, &DocumentationDatabase::Loaded, this, [&](DocumentationDatabase *from) {
            loadedAt = Clock::now();
            loadedOn = QThread::currentThread();
            sender = from;
            ++loaded;
        });
        store.Start();
        QTRY_COMPARE(loaded, 1);
        QTest::qWait(20); // a second announcement would have come
        QCOMPARE(loaded, 1);
        QCOMPARE(sender, &store);
        QCOMPARE(loadedOn, qApp->thread());
        QVERIFY(store.Items().empty());
        QVERIFY(endedAt != 0);
        const auto delay = loadedAt - Clock::time_point(Clock::duration(endedAt.load()));
        QVERIFY2(delay >= std::chrono::microseconds(900),
                 qPrintable(
                     QString::number(std::chrono::duration_cast<std::chrono::microseconds>(delay).count())));
    }

    void withoutAHandlerTheScheduledCallChangesNothing() {
        const QString path = makeDatabase(*mDir, QStringLiteral("quiet.sqlite"),
                                          layoutSql(QStringLiteral("plain")), {{1, "a", Null}, {2, "b", 1}});
        DocumentationDatabase store(path);
        store.Start();
        QTRY_VERIFY(!store.Items().empty());
        const auto before = store.Items();
        QTest::qWait(20); // the scheduled call has run by now
        QCOMPARE(store.Items().size(), before.size());
        QCOMPARE(store.Items().front(), before.front());
        QCOMPARE(shape(store.Items()), QStringLiteral("a(b)"));
    }

    void emptyPathReadsNothing() {
        DocumentationDatabase store(QString{});
        QSignalSpy loaded(&store, &DocumentationDatabase::Loaded);
        QSignalSpy failed(&store, &DocumentationDatabase::LoadFailed);
        store.Start();
        QTest::qWait(20); // an announcement would have come
        QVERIFY(!loaderThread(store)->isRunning());
        QCOMPARE(loaded.size() + failed.size(), 0);
    }

    void twoStoresLoadAtOnce() {
        const QString first =
            makeDatabase(*mDir, QStringLiteral("first.sqlite"), layoutSql(QStringLiteral("plain")),
                         {{1, "one", Null}, {2, "two", 1}});
        const QString second = makeDatabase(*mDir, QStringLiteral("second.sqlite"),
                                            layoutSql(QStringLiteral("index on parent")), {{1, "uno", Null}});
        const QString busy = makeDatabase(*mDir, QStringLiteral("busy.sqlite"), endlessView(false));
        DocumentationDatabase a(first), b(second), c(busy);
        QSignalSpy loadedA(&a, &DocumentationDatabase::Loaded), loadedB(&b, &DocumentationDatabase::Loaded),
            loadedC(&c, &DocumentationDatabase::Loaded);
        c.Start();
        a.Start();
        b.Start();
        QVERIFY(loaderThread(c)->isRunning());
        c.Close(); // closing one store leaves the others loading
        QTRY_COMPARE(loadedA.size(), 1);
        QTRY_COMPARE(loadedB.size(), 1);
        QCOMPARE(shape(a.Items()), QStringLiteral("one(two)"));
        QCOMPARE(shape(b.Items()), QStringLiteral("uno"));
        QTRY_VERIFY(loaderThread(c)->isFinished());
        QTest::qWait(20); // past the 1 ms announcement
        QCOMPARE(loadedC.size(), 0);
        QVERIFY(c.Items().empty());
    }

    void closingCancelsTheLoad_data() {
        QTest::addColumn<bool>("oneLongStep");
        QTest::addColumn<bool>("closeFirst"); // false: the store is destroyed while it loads
        QTest::newRow("between rows") << false << true;
        QTest::newRow("inside one step") << true << true;
        QTest::newRow("destroyed inside one step") << true << false;
    }
    void closingCancelsTheLoad() {
        QFETCH(bool, oneLongStep);
        QFETCH(bool, closeFirst);
        const QString path = makeDatabase(*mDir, QStringLiteral("endless.sqlite"), endlessView(oneLongStep));
        auto store = std::make_unique<DocumentationDatabase>(path);
        QSignalSpy loaded(store.get(), &DocumentationDatabase::Loaded);
        QSignalSpy failed(store.get(), &DocumentationDatabase::LoadFailed);
        store->Start();
        QTest::qWait(100); // time to get into the read; nothing tells when it has
        QVERIFY(loaderThread(*store)->isRunning());
        QElapsedTimer clock;
        clock.start();
        if (closeFirst) {
            store->Close();
            QTRY_VERIFY_WITH_TIMEOUT(loaderThread(*store)->isFinished(), 5000);
            QTest::qWait(20); // past the 1 ms announcement
            QCOMPARE(loaded.size() + failed.size(), 0);
            QVERIFY(store->Items().empty());
        }
        store.reset();
        QVERIFY(clock.elapsed() < 5000);
    }

    void closeAfterTheLoadDropsThePendingAnnouncement() {
        const QString path = makeDatabase(*mDir, QStringLiteral("late.sqlite"),
                                          layoutSql(QStringLiteral("plain")), {{1, "a", Null}});
        DocumentationDatabase store(path);
        QSignalSpy loaded(&store, &DocumentationDatabase::Loaded);
        // Queued behind the store's own handling of the thread's end, before the 1 ms call runs.
        connect(
            loaderThread(store), &QThread::finished, this, [&] { store.Close(); }, Qt::QueuedConnection);
        store.Start();
        QTRY_VERIFY(loaderThread(store)->isFinished());
        QTest::qWait(30); // past the 1 ms announcement
        QCOMPARE(loaded.size(), 0);
    }

private:
    std::unique_ptr<QTemporaryDir> mDir;
};

CVX_TEST_MAIN_CORE(DocumentationDatabaseTest)
#include "tst_documentationdatabase.moc"
