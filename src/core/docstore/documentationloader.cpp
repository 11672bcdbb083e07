#include "core/docstore/documentationloader.h"

#include "platform/errors.h"

#include <QSqlError>
#include <QSqlRecord>
#include <QVariant>

#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace core {

namespace {

const QString kTopLevelSql = QStringLiteral("SELECT * FROM objects WHERE parent IS NULL");
const QString kChildSql = QStringLiteral("SELECT * FROM objects WHERE parent = ?");
const QString kAllRowsSql = QStringLiteral("SELECT * FROM objects");

[[noreturn]] void throwError(const QSqlError &error) {
    QString message = error.databaseText();
    if (message.isEmpty()) {
        message = error.text();
    }
    throw platform::DatabaseException(message, error.nativeErrorCode().toInt());
}

// The value that "parent = ?" with a 64-bit integer bound would match, or none. Only numbers
// compare equal to an integer; a text or blob in column parent never names a parent.
std::optional<qint64> parentKey(const QVariant &parent) {
    switch (parent.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return parent.toLongLong();
    case QMetaType::Double: {
        const double value = parent.toDouble();
        if (std::trunc(value) == value && std::abs(value) < 9.2e18) {
            return static_cast<qint64>(value);
        }
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

DocumentationLoader::DocumentationLoader(QSqlDatabase connection, const std::atomic_bool &cancelled)
    : mConnection(std::move(connection)), mCancelled(cancelled), mTopLevelQuery(mConnection),
      mChildQuery(mConnection) {
    mTopLevelQuery.setForwardOnly(true);
    mChildQuery.setForwardOnly(true);
}

std::vector<DocumentationObjectPtr> DocumentationLoader::load() {
    return childQueryScansTable() ? loadInOnePass() : loadPerNode();
}

QSqlQuery &DocumentationLoader::GetChildren(qint64 parentID) {
    throwIfCancelled();
    if (parentID < 0) {
        if (!mTopLevelQuery.prepare(kTopLevelSql)) {
            throwError(mTopLevelQuery.lastError());
        }
        exec(mTopLevelQuery);
        return mTopLevelQuery;
    }
    if (!mChildQueryPrepared) {
        if (!mChildQuery.prepare(kChildSql)) {
            throwError(mChildQuery.lastError());
        }
        mChildQueryPrepared = true;
    }
    mChildQuery.bindValue(0, QVariant::fromValue<qint64>(parentID));
    exec(mChildQuery);
    return mChildQuery;
}

bool DocumentationLoader::childQueryScansTable() {
    // Every query must read the table in its own order: the top level and the children when they
    // would run on their own, and the single pass that replaces them.
    return plainTableScan(kChildSql) && plainTableScan(kTopLevelSql) && plainTableScan(kAllRowsSql);
}

bool DocumentationLoader::plainTableScan(const QString &sql) {
    QSqlQuery plan(mConnection);
    plan.setForwardOnly(true);
    if (!plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql)) {
        throwError(plan.lastError());
    }
    if (sql.contains(QLatin1Char('?'))) {
        plan.bindValue(0, QVariant::fromValue<qint64>(0));
    }
    exec(plan);
    QStringList steps;
    while (plan.next()) {
        steps << plan.value(QStringLiteral("detail")).toString();
    }
    if (plan.lastError().isValid()) {
        throwError(plan.lastError());
    }
    return steps.size() == 1 && (steps.front() == QLatin1String("SCAN objects") ||
                                 steps.front() == QLatin1String("SCAN TABLE objects"));
}

void DocumentationLoader::exec(QSqlQuery &query) {
    throwIfCancelled();
    if (!query.exec()) {
        throwIfCancelled();
        throwError(query.lastError());
    }
}

void DocumentationLoader::locateColumns(const QSqlQuery &query) {
    // Every query reads "SELECT *" of the same table, so the columns sit in the same places.
    if (!mColumnsKnown) {
        mColumns = DocumentationObject::Columns::locate(query.record());
        mColumnsKnown = true;
    }
}

void DocumentationLoader::throwIfCancelled() const {
    if (mCancelled.load(std::memory_order_relaxed)) {
        throw Cancelled{};
    }
}

std::vector<DocumentationObjectPtr> DocumentationLoader::readNodes(QSqlQuery &query,
                                                                   const DocumentationObjectPtr &parent) {
    std::vector<DocumentationObjectPtr> nodes;
    const std::weak_ptr<DocumentationObject> parentRef = parent;
    locateColumns(query);
    while (query.next()) {
        throwIfCancelled();
        nodes.push_back(std::make_shared<DocumentationObject>(query, mColumns, parentRef));
    }
    throwIfCancelled();
    if (query.lastError().isValid()) {
        throwError(query.lastError());
    }
    query.finish();
    return nodes;
}

std::vector<DocumentationObjectPtr> DocumentationLoader::loadPerNode() {
    auto topLevel = readNodes(GetChildren(-1), nullptr);
    attachSubtrees(topLevel, [this](const DocumentationObjectPtr &node) {
        return readNodes(GetChildren(node->ID), node);
    });
    return topLevel;
}

std::vector<DocumentationObjectPtr> DocumentationLoader::loadInOnePass() {
    QSqlQuery all(mConnection);
    all.setForwardOnly(true);
    if (!all.prepare(kAllRowsSql)) {
        throwError(all.lastError());
    }
    exec(all);
    locateColumns(all);
    const QString missing = mColumns.missing();

    // Rows in table order; children grouped by the parent they would be found under.
    std::vector<DocumentationObjectPtr> rows;
    std::vector<bool> placed;
    std::unordered_map<qint64, std::vector<std::size_t>> childRows;
    std::vector<DocumentationObjectPtr> topLevel;
    while (all.next()) {
        throwIfCancelled();
        const QVariant parent = all.value(mColumns.parent);
        if (!missing.isEmpty()) {
            // No node can be built; only a top-level row would have needed one.
            if (parent.isNull()) {
                throw platform::DatabaseException(missing);
            }
            continue;
        }
        auto node = std::make_shared<DocumentationObject>(all, mColumns);
        if (parent.isNull()) {
            topLevel.push_back(std::move(node));
        } else if (const auto key = parentKey(parent)) {
            childRows[*key].push_back(rows.size());
            rows.push_back(std::move(node));
            placed.push_back(false);
        }
    }
    throwIfCancelled();
    if (all.lastError().isValid()) {
        throwError(all.lastError());
    }
    all.finish();

    attachSubtrees(topLevel, [&](const DocumentationObjectPtr &node) {
        std::vector<DocumentationObjectPtr> children;
        const auto found = childRows.find(node->ID);
        if (found == childRows.end()) {
            return children;
        }
        children.reserve(found->second.size());
        for (const std::size_t index : found->second) {
            // A row that is found under a second parent (duplicate ids) becomes a second node.
            auto child = placed[index] ? rows[index]->copyRow() : rows[index];
            placed[index] = true;
            child->ParentRef = node;
            children.push_back(std::move(child));
        }
        return children;
    });
    return topLevel;
}

void DocumentationLoader::attachSubtrees(const std::vector<DocumentationObjectPtr> &topLevel,
                                         const ChildrenOf &childrenOf) {
    // Depth first with an explicit stack, so a deep chain cannot overflow the thread's stack.
    // A node with a negative id (its child query would be the top level again) or with the id of
    // one of its ancestors (a cycle) stays a leaf, so a file whose rows are not a tree still ends.
    struct Step {
        DocumentationObjectPtr node;
        bool leaving;
    };
    std::vector<Step> stack;
    std::unordered_set<qint64> ancestors;
    for (auto it = topLevel.rbegin(); it != topLevel.rend(); ++it) {
        stack.push_back({*it, false});
    }
    while (!stack.empty()) {
        Step step = std::move(stack.back());
        stack.pop_back();
        if (step.leaving) {
            ancestors.erase(step.node->ID);
            continue;
        }
        throwIfCancelled();
        if (step.node->ID < 0 || ancestors.count(step.node->ID) != 0) {
            continue;
        }
        auto children = childrenOf(step.node);
        if (children.empty()) {
            continue;
        }
        step.node->Children = std::move(children);
        ancestors.insert(step.node->ID);
        stack.push_back({step.node, true});
        const auto &added = step.node->Children;
        for (auto it = added.rbegin(); it != added.rend(); ++it) {
            stack.push_back({*it, false});
        }
    }
}

} // namespace core
