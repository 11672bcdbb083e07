#pragma once

#include "core/docstore/documentationobject.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <atomic>
#include <functional>
#include <vector>

namespace core {

// Reads the whole tree of table "objects" over an open connection, on the connection's thread.
// The tree and every sibling order are those of the child queries of GetChildren: the top level is
// "parent IS NULL", the children of a node are "parent = <its id>", each in the order SQLite returns.
class DocumentationLoader {
public:
    // Thrown by load() when the cancel flag is seen.
    struct Cancelled {};

    DocumentationLoader(QSqlDatabase connection, const std::atomic_bool &cancelled);

    // The top-level nodes with their whole subtrees. Throws DatabaseException on any failure.
    std::vector<DocumentationObjectPtr> load();

    // The rows of the children of parentID (negative: the top level), executed and positioned
    // before the first row. Valid until the next call.
    QSqlQuery &GetChildren(qint64 parentID);

    // True when SQLite answers the child query by scanning the whole table (no usable index).
    // Each child query then returns its rows in table order, so one pass over the table grouped
    // by parent gives the same tree as one query per node, in linear time.
    bool childQueryScansTable();

private:
    using ChildrenOf = std::function<std::vector<DocumentationObjectPtr>(const DocumentationObjectPtr &)>;

    std::vector<DocumentationObjectPtr> loadPerNode();
    std::vector<DocumentationObjectPtr> loadInOnePass();
    void attachSubtrees(const std::vector<DocumentationObjectPtr> &topLevel, const ChildrenOf &childrenOf);
    std::vector<DocumentationObjectPtr> readNodes(QSqlQuery &query, const DocumentationObjectPtr &parent);
    bool plainTableScan(const QString &sql);
    void exec(QSqlQuery &query);
    void locateColumns(const QSqlQuery &query);
    void throwIfCancelled() const;

    QSqlDatabase mConnection;
    const std::atomic_bool &mCancelled;
    QSqlQuery mTopLevelQuery;
    QSqlQuery mChildQuery;
    bool mChildQueryPrepared = false;
    DocumentationObject::Columns mColumns;
    bool mColumnsKnown = false;
};

} // namespace core
