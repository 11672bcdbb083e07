#include "core/docstore/documentationobject.h"

#include "core/docstore/sqlitestatement.h"
#include "core/docstore/tableofcontentsbatch.h"
#include "platform/errors.h"

#include <sqlite3.h>

#include <iterator>

namespace core {

namespace {

// A column's value as the engine's UTF-8 text (or a blob's bytes); NULL reads as empty.
struct Bytes {
    const char *data = nullptr;
    int size = 0;
};

Bytes bytesOf(sqlite3_stmt *row, int column) {
    Bytes bytes;
    if (sqlite3_column_type(row, column) == SQLITE_BLOB) {
        bytes.data = static_cast<const char *>(sqlite3_column_blob(row, column));
    } else {
        bytes.data = reinterpret_cast<const char *>(sqlite3_column_text(row, column));
    }
    // Asked after the pointer: the size is that of the form just fetched.
    bytes.size = bytes.data ? sqlite3_column_bytes(row, column) : 0;
    return bytes;
}

} // namespace

DocumentationObject::Columns DocumentationObject::Columns::locate(const SqliteStatement &statement) {
    Columns columns;
    columns.id = statement.columnIndex("id");
    columns.name = statement.columnIndex("name");
    columns.content = statement.columnIndex("content");
    columns.parent = statement.columnIndex("parent");
    columns.tableOfContents = statement.columnIndex("tableofcontents");
    return columns;
}

QString DocumentationObject::Columns::missing() const {
    const char *column = id < 0 ? "id" : name < 0 ? "name" : content < 0 ? "content" : nullptr;
    if (!column) {
        return {};
    }
    return QStringLiteral("Table \"objects\" has no column \"%1\".").arg(QLatin1String(column));
}

DocumentationObject::DocumentationObject(sqlite3_stmt *row, const Columns &columns,
                                         std::weak_ptr<DocumentationObject> parentRef,
                                         TableOfContentsBatch *deferred)
    : ParentRef(std::move(parentRef)) {
    if (const QString missing = columns.missing(); !missing.isEmpty()) {
        throw platform::DatabaseException(missing);
    }
    ID = sqlite3_column_int64(row, columns.id);
    const Bytes name = bytesOf(row, columns.name);
    Name = QString::fromUtf8(name.data, name.size);
    const Bytes content = bytesOf(row, columns.content);
    Content = QByteArray(content.data, content.size);
    if (columns.parent >= 0 && sqlite3_column_type(row, columns.parent) != SQLITE_NULL) {
        Parent = sqlite3_column_int64(row, columns.parent);
    }
    if (columns.tableOfContents >= 0) {
        const Bytes toc = bytesOf(row, columns.tableOfContents);
        if (deferred) {
            deferred->add(this, toc.data, std::size_t(toc.size));
        } else {
            TableOfContents = parseTableOfContents(toc.data, std::size_t(toc.size));
        }
    }
}

DocumentationObject::~DocumentationObject() {
    std::vector<DocumentationObjectPtr> pending = std::move(Children);
    while (!pending.empty()) {
        DocumentationObjectPtr node = std::move(pending.back());
        pending.pop_back();
        // A subtree that someone else still holds is left to them.
        if (node.use_count() == 1) {
            std::move(node->Children.begin(), node->Children.end(), std::back_inserter(pending));
            node->Children.clear();
        }
    }
}

std::optional<nlohmann::ordered_json> DocumentationObject::parseTableOfContents(const QByteArray &text) {
    return parseTableOfContents(text.constData(), std::size_t(text.size()));
}

std::optional<nlohmann::ordered_json> DocumentationObject::parseTableOfContents(const char *text,
                                                                                std::size_t size) {
    if (!text || size == 0) {
        return std::nullopt;
    }
    auto parsed = nlohmann::ordered_json::parse(text, text + size, nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_object()) {
        return std::nullopt;
    }
    return parsed;
}

} // namespace core
