#include "core/docstore/documentationloader.h"

#include "platform/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <unordered_map>
#include <unordered_set>

namespace core {

namespace {

const char *const kTopLevelSql = "SELECT * FROM objects WHERE parent IS NULL";
const char *const kChildSql = "SELECT * FROM objects WHERE parent = ?";
// Every row, and last the id whose child query "parent = ?" finds the row, or NULL when none does.
// The engine compares as it would for the bound id: an expression, like a bound value, has no
// affinity, so a parent "5" under a column of text affinity is found by 5 and under a column of no
// declared type is not.
const char *const kAllRowsSql = "SELECT *, CASE WHEN parent = CAST(parent AS INTEGER) + 0 "
                                "THEN CAST(parent AS INTEGER) END FROM objects";

} // namespace

DocumentationLoader::DocumentationLoader(QSqlDatabase connection, const std::atomic_bool &cancelled)
    : mConnection(std::move(connection)), mDb(engineHandle(mConnection)), mCancelled(cancelled) {
    if (!mDb) {
        throw platform::DatabaseException(QStringLiteral("The documentation database is not open."));
    }
    mapWholeFile();
}

void DocumentationLoader::mapWholeFile() {
    // Large pages sit mostly on overflow pages, and reading those one system call each costs more
    // than the rest of the load: the map of the whole file lets the engine read them in place.
    const char *file = sqlite3_db_filename(mDb, "main");
    const qint64 size = file && *file ? QFileInfo(QFile::decodeName(file)).size() : 0;
    if (size <= 0) {
        return;
    }
    // A pragma takes no bound value; the size is a number of our own. Without the map the rows are
    // read as before, so a refusal changes nothing else.
    const QByteArray sql = "PRAGMA mmap_size = " + QByteArray::number(size);
    sqlite3_exec(mDb, sql.constData(), nullptr, nullptr, nullptr);
}

sqlite3 *DocumentationLoader::engineHandle(const QSqlDatabase &connection) {
    if (!connection.isOpen()) {
        return nullptr;
    }
    const QVariant handle = connection.driver() ? connection.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        return nullptr;
    }
    return *static_cast<sqlite3 *const *>(handle.constData());
}

std::vector<DocumentationObjectPtr> DocumentationLoader::load() {
    auto topLevel = childQueryScansTable() ? loadInOnePass() : loadPerNode();
    mTablesOfContents.parseAll(mCancelled);
    throwIfCancelled();
    return topLevel;
}

SqliteStatement &DocumentationLoader::GetChildren(qint64 parentID) {
    throwIfCancelled();
    if (parentID < 0) {
        mTopLevelQuery = std::make_unique<SqliteStatement>(mDb, kTopLevelSql);
        return *mTopLevelQuery;
    }
    if (!mChildQuery) {
        mChildQuery = std::make_unique<SqliteStatement>(mDb, kChildSql);
    }
    mChildQuery->reset();
    mChildQuery->bindInt64(1, parentID);
    return *mChildQuery;
}

bool DocumentationLoader::childQueryScansTable() {
    // Every query must read the table in its own order: the top level and the children when they
    // would run on their own, and the single pass that replaces them.
    return plainTableScan(kChildSql) && plainTableScan(kTopLevelSql) && plainTableScan(kAllRowsSql);
}

bool DocumentationLoader::plainTableScan(const char *sql) {
    throwIfCancelled();
    const QByteArray explain = QByteArray("EXPLAIN QUERY PLAN ") + sql;
    SqliteStatement plan(mDb, explain.constData());
    const int detail = plan.columnIndex("detail");
    int steps = 0;
    bool scan = false;
    while (step(plan)) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(plan.handle(), detail));
        const QByteArray detailText = text ? QByteArray(text) : QByteArray();
        scan = detailText == "SCAN objects" || detailText == "SCAN TABLE objects";
        ++steps;
    }
    return steps == 1 && scan;
}

bool DocumentationLoader::step(SqliteStatement &statement) {
    throwIfCancelled();
    try {
        return statement.step();
    } catch (const platform::DatabaseException &) {
        // An interrupted step is the cancellation, not a failure of the file.
        throwIfCancelled();
        throw;
    }
}

void DocumentationLoader::locateColumns(const SqliteStatement &statement) {
    // Every query reads "SELECT *" of the same table, so the columns sit in the same places.
    if (!mColumnsKnown) {
        mColumns = DocumentationObject::Columns::locate(statement);
        mColumnsKnown = true;
    }
}

void DocumentationLoader::throwIfCancelled() const {
    if (mCancelled.load(std::memory_order_relaxed)) {
        throw Cancelled{};
    }
}

std::vector<DocumentationObjectPtr> DocumentationLoader::readNodes(SqliteStatement &statement,
                                                                   const DocumentationObjectPtr &parent) {
    std::vector<DocumentationObjectPtr> nodes;
    const std::weak_ptr<DocumentationObject> parentRef = parent;
    locateColumns(statement);
    while (step(statement)) {
        nodes.push_back(std::make_shared<DocumentationObject>(statement.handle(), mColumns, parentRef,
                                                              &mTablesOfContents));
    }
    return nodes;
}

std::vector<DocumentationObjectPtr> DocumentationLoader::loadPerNode() {
    auto topLevel = readNodes(GetChildren(-1), nullptr);
    // Each id is asked for once: a later node with the same id would be given the same rows again.
    std::unordered_set<qint64> asked;
    attachSubtrees(topLevel, [&](const DocumentationObjectPtr &node) {
        if (!asked.insert(node->ID).second) {
            return std::vector<DocumentationObjectPtr>();
        }
        return readNodes(GetChildren(node->ID), node);
    });
    return topLevel;
}

std::vector<DocumentationObjectPtr> DocumentationLoader::loadInOnePass() {
    SqliteStatement all(mDb, kAllRowsSql);
    sqlite3_stmt *row = all.handle();
    const int keyColumn = all.columnCount() - 1;
    locateColumns(all);
    const QString missing = mColumns.missing();
    if (mColumns.parent < 0) {
        // Only a column hidden from "SELECT *" can be named by the query and still be missing here.
        throw platform::DatabaseException(QStringLiteral("Table \"objects\" has no column \"parent\"."));
    }

    // The children that each id's child query would find, chained in table order. Chains rather than
    // a vector per id: no small block is freed between rows (see TableOfContentsBatch).
    struct Chain {
        std::size_t first;
        std::size_t last;
        std::size_t count;
    };
    constexpr std::size_t kEnd = std::size_t(-1);
    std::vector<DocumentationObjectPtr> rows;
    std::vector<std::size_t> next;
    std::unordered_map<qint64, Chain> chains;
    std::vector<DocumentationObjectPtr> topLevel;
    while (step(all)) {
        const bool isTopLevel = sqlite3_column_type(row, mColumns.parent) == SQLITE_NULL;
        const bool isFound = !isTopLevel && sqlite3_column_type(row, keyColumn) != SQLITE_NULL;
        if (!isTopLevel && !isFound) {
            continue; // no child query finds this row
        }
        if (!missing.isEmpty()) {
            // No node can be built; only a top-level row would have needed one.
            if (isTopLevel) {
                throw platform::DatabaseException(missing);
            }
            continue;
        }
        auto node = std::make_shared<DocumentationObject>(row, mColumns, std::weak_ptr<DocumentationObject>(),
                                                          &mTablesOfContents);
        if (isTopLevel) {
            topLevel.push_back(std::move(node));
            continue;
        }
        const std::size_t index = rows.size();
        rows.push_back(std::move(node));
        next.push_back(kEnd);
        const auto [chain, isNew] =
            chains.try_emplace(sqlite3_column_int64(row, keyColumn), Chain{index, index, 0});
        if (!isNew) {
            next[chain->second.last] = index;
            chain->second.last = index;
        }
        ++chain->second.count;
    }

    attachSubtrees(topLevel, [&](const DocumentationObjectPtr &node) {
        std::vector<DocumentationObjectPtr> children;
        const auto found = chains.find(node->ID);
        if (found == chains.end()) {
            return children;
        }
        children.reserve(found->second.count);
        for (std::size_t index = found->second.first; index != kEnd; index = next[index]) {
            rows[index]->ParentRef = node;
            children.push_back(std::move(rows[index]));
        }
        // Handed over and forgotten: a later node with the same id finds none.
        chains.erase(found);
        return children;
    });
    return topLevel;
}

void DocumentationLoader::attachSubtrees(const std::vector<DocumentationObjectPtr> &topLevel,
                                         const ChildrenOf &childrenOf) {
    // Depth first with an explicit stack, so a deep chain cannot overflow the thread's stack. The
    // children of an id go to the first node met with it (childrenOf gives later ones none), so an
    // ancestor's id in a cycle or a duplicate elsewhere stays a leaf. A negative id stays a leaf too:
    // its child query would be the top level again.
    std::vector<DocumentationObjectPtr> stack(topLevel.rbegin(), topLevel.rend());
    while (!stack.empty()) {
        DocumentationObjectPtr node = std::move(stack.back());
        stack.pop_back();
        throwIfCancelled();
        if (node->ID < 0) {
            continue;
        }
        node->Children = childrenOf(node);
        for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it) {
            stack.push_back(*it);
        }
    }
}

} // namespace core
