#pragma once

#include "core/docstore/documentationobject.h"
#include "core/docstore/sqlitestatement.h"
#include "core/docstore/tableofcontentsbatch.h"

#include <QSqlDatabase>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;

namespace core {

// Reads the whole tree of table "objects" over an open connection, on the connection's thread,
// through the engine's own interface on the connection's handle.
// The tree and every sibling order are those of the child queries of GetChildren: the top level is
// "parent IS NULL", the children of a node are "parent = <its id>", each in the order SQLite returns.
// A row appears at most once: the children found for an id go under the first node with that id
// that the load meets (depth first, in query order); later nodes with the same id stay leaves, as
// does a node with a negative id. So a file whose rows are not a tree still ends, with no more nodes
// than rows.
class DocumentationLoader {
public:
    // Thrown by load() when the cancel flag is seen.
    struct Cancelled {};

    // Throws DatabaseException when the connection is not an open SQLite connection. Maps the whole
    // file into memory for the connection's reads from then on.
    DocumentationLoader(QSqlDatabase connection, const std::atomic_bool &cancelled);

    // The top-level nodes with their whole subtrees. Throws DatabaseException on any failure.
    std::vector<DocumentationObjectPtr> load();

    // The rows of the children of parentID (negative: the top level), ready to be stepped through.
    // Valid until the next call.
    SqliteStatement &GetChildren(qint64 parentID);

    // True when SQLite answers the child query by scanning the whole table (no usable index).
    // Each child query then returns its rows in table order, so one pass over the table grouped
    // by parent gives the same tree as one query per node, in linear time.
    bool childQueryScansTable();

    // The engine's handle of an open SQLite connection; null when there is none.
    static sqlite3 *engineHandle(const QSqlDatabase &connection);

private:
    using ChildrenOf = std::function<std::vector<DocumentationObjectPtr>(const DocumentationObjectPtr &)>;

    std::vector<DocumentationObjectPtr> loadPerNode();
    std::vector<DocumentationObjectPtr> loadInOnePass();
    void attachSubtrees(const std::vector<DocumentationObjectPtr> &topLevel, const ChildrenOf &childrenOf);
    std::vector<DocumentationObjectPtr> readNodes(SqliteStatement &statement,
                                                  const DocumentationObjectPtr &parent);
    // Sizes the connection's memory map to its file, so that the load reads the file in place.
    void mapWholeFile();
    bool plainTableScan(const char *sql);
    bool step(SqliteStatement &statement);
    void locateColumns(const SqliteStatement &statement);
    void throwIfCancelled() const;

    QSqlDatabase mConnection;
    sqlite3 *mDb = nullptr;
    const std::atomic_bool &mCancelled;
    std::unique_ptr<SqliteStatement> mTopLevelQuery;
    std::unique_ptr<SqliteStatement> mChildQuery;
    DocumentationObject::Columns mColumns;
    bool mColumnsKnown = false;
    // Parsed once the tree is built.
    TableOfContentsBatch mTablesOfContents;
};

} // namespace core
