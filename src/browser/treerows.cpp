#include "browser/treerows.h"

#include <QStringList>

namespace browser {

QVariant TreeRows::documentTag(const core::DocumentationObjectPtr &node) {
    return QVariant::fromValue(node);
}

core::DocumentationObjectPtr TreeRows::nodeOf(const QVariant &tag) {
    if (tag.metaType() != QMetaType::fromType<core::DocumentationObjectPtr>()) {
        return nullptr;
    }
    return tag.value<core::DocumentationObjectPtr>();
}

SectionRowTagPtr TreeRows::sectionOf(const QVariant &tag) {
    if (tag.metaType() != QMetaType::fromType<SectionRowTagPtr>()) {
        return nullptr;
    }
    return tag.value<SectionRowTagPtr>();
}

std::vector<TreeRows::Row> TreeRows::rootRows(const std::vector<core::DocumentationObjectPtr> &items) {
    std::vector<Row> rows;
    rows.reserve(items.size());
    for (const auto &node : items) {
        if (node) {
            rows.push_back({node->Name, documentTag(node), isExpandable(*node)});
        }
    }
    return rows;
}

std::vector<TreeRows::Row> TreeRows::childRows(const QVariant &expandedTag) {
    std::vector<Row> rows;
    const core::DocumentationObjectPtr node = nodeOf(expandedTag);
    if (!node) {
        return rows;
    }
    rows.reserve(node->Children.size());
    for (const auto &child : node->Children) {
        if (child) {
            rows.push_back({child->Name, documentTag(child), isExpandable(*child)});
        }
    }
    if (node->TableOfContents && node->TableOfContents->is_object()) {
        for (auto it = node->TableOfContents->begin(); it != node->TableOfContents->end(); ++it) {
            const QString title = QString::fromStdString(it.key());
            auto tag = std::make_shared<const SectionRowTag>(SectionRowTag{node, title, sectionId(title)});
            rows.push_back(
                {title, QVariant::fromValue(SectionRowTagPtr(tag)), isSectionExpandable(it.value())});
        }
    }
    return rows;
}

bool TreeRows::isExpandable(const core::DocumentationObject &node) {
    return !node.Children.empty() || node.TableOfContents.has_value();
}

bool TreeRows::isSectionExpandable(const nlohmann::ordered_json &value) {
    return value.is_array() && !value.empty();
}

QString TreeRows::sectionId(const QString &title) {
    QString id = title.toLower();
    id.replace(QLatin1Char(' '), QLatin1Char('-'));
    return id;
}

QString TreeRows::breadcrumb(const core::DocumentationObject *node) {
    QStringList names;
    std::shared_ptr<core::DocumentationObject> parent;
    for (const core::DocumentationObject *current = node; current;) {
        names.prepend(current->Name);
        parent = current->ParentRef.lock();
        current = parent.get();
    }
    names.prepend(QStringLiteral("Home"));
    return names.join(QStringLiteral(" > "));
}

} // namespace browser
