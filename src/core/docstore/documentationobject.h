#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <vector>

struct sqlite3_stmt;

namespace core {

class DocumentationObject;
class SqliteStatement;
class TableOfContentsBatch;
using DocumentationObjectPtr = std::shared_ptr<DocumentationObject>;

// One node of a documentation tree, a page or a category, read from one row of table "objects".
// Nodes are built on the store's loader thread and only read afterwards. A node owns its children;
// a child refers to its parent weakly, so the tree is freed from the top.
class DocumentationObject {
public:
    // Where the columns of table "objects" sit in a query's rows; looked up once per query.
    struct Columns {
        int id = -1;
        int name = -1;
        int content = -1;
        int parent = -1;
        int tableOfContents = -1;

        static Columns locate(const SqliteStatement &statement);
        // Empty when the row can make a node; otherwise why it cannot.
        QString missing() const;
    };

    // A node with every default: no row, no parent, no children.
    DocumentationObject() = default;
    DocumentationObject(const DocumentationObject &) = delete;
    DocumentationObject &operator=(const DocumentationObject &) = delete;
    // Frees the subtree without one stack frame per level, so a deep chain cannot overflow.
    ~DocumentationObject();
    // Reads the fields of the statement's current row as the engine holds them: content and table of
    // contents as UTF-8 bytes, never through UTF-16. The table of contents is parsed at once, or later
    // by `deferred` when given. Children are attached by the loader.
    // Throws DatabaseException when column "id", "name" or "content" is missing.
    DocumentationObject(sqlite3_stmt *row, const Columns &columns,
                        std::weak_ptr<DocumentationObject> parentRef = {},
                        TableOfContentsBatch *deferred = nullptr);

    // The page as text (Content holds it as UTF-8, half the size of a QString).
    QString ContentText() const { return QString::fromUtf8(Content); }

    // A JSON object kept in the file's key order; none for empty text, invalid JSON or a non-object.
    static std::optional<nlohmann::ordered_json> parseTableOfContents(const QByteArray &text);
    static std::optional<nlohmann::ordered_json> parseTableOfContents(const char *text, std::size_t size);

    qint64 ID = -1;
    QString Name;
    QByteArray Content;
    // The row's parent column; NULL (a top-level row) reads as -1.
    qint64 Parent = -1;
    std::weak_ptr<DocumentationObject> ParentRef;
    std::vector<DocumentationObjectPtr> Children;
    std::optional<nlohmann::ordered_json> TableOfContents;
};

} // namespace core
