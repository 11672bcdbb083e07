#include "core/docstore/documentationobject.h"

#include "platform/errors.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <iterator>

namespace core {

namespace {

QByteArray utf8Of(const QVariant &value) {
    if (value.typeId() == QMetaType::QByteArray) {
        return value.toByteArray();
    }
    // The encoder reserves three bytes a character; keep only what the text needs.
    QByteArray utf8 = value.toString().toUtf8();
    utf8.squeeze();
    return utf8;
}

} // namespace

DocumentationObject::Columns DocumentationObject::Columns::locate(const QSqlRecord &record) {
    Columns columns;
    columns.id = record.indexOf(QStringLiteral("id"));
    columns.name = record.indexOf(QStringLiteral("name"));
    columns.content = record.indexOf(QStringLiteral("content"));
    columns.parent = record.indexOf(QStringLiteral("parent"));
    columns.tableOfContents = record.indexOf(QStringLiteral("tableofcontents"));
    return columns;
}

QString DocumentationObject::Columns::missing() const {
    const char *column = id < 0 ? "id" : name < 0 ? "name" : content < 0 ? "content" : nullptr;
    if (!column) {
        return {};
    }
    return QStringLiteral("Table \"objects\" has no column \"%1\".").arg(QLatin1String(column));
}

DocumentationObject::DocumentationObject(const QSqlQuery &row, const Columns &columns,
                                         std::weak_ptr<DocumentationObject> parentRef)
    : ParentRef(std::move(parentRef)) {
    if (const QString missing = columns.missing(); !missing.isEmpty()) {
        throw platform::DatabaseException(missing);
    }
    ID = row.value(columns.id).toLongLong();
    Name = row.value(columns.name).toString();
    Content = utf8Of(row.value(columns.content));
    if (columns.parent >= 0) {
        const QVariant parent = row.value(columns.parent);
        Parent = parent.isNull() ? -1 : parent.toLongLong();
    }
    if (columns.tableOfContents >= 0) {
        TableOfContents = parseTableOfContents(utf8Of(row.value(columns.tableOfContents)));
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

DocumentationObjectPtr DocumentationObject::copyRow() const {
    auto copy = std::make_shared<DocumentationObject>();
    copy->ID = ID;
    copy->Name = Name;
    copy->Content = Content;
    copy->Parent = Parent;
    copy->TableOfContents = TableOfContents;
    return copy;
}

std::optional<nlohmann::ordered_json> DocumentationObject::parseTableOfContents(const QByteArray &text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    auto parsed = nlohmann::ordered_json::parse(text.constData(), text.constData() + text.size(), nullptr,
                                                /*allow_exceptions=*/false);
    if (!parsed.is_object()) {
        return std::nullopt;
    }
    return parsed;
}

} // namespace core
