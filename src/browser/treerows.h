#pragma once

#include "core/docstore/documentationobject.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace browser {

// The tag of a table-of-contents row: the page that holds the section (weakly), the section's
// title as stored and its anchor id in the page.
struct SectionRowTag {
    std::weak_ptr<core::DocumentationObject> parentRef;
    QString section;
    QString id;
};
using SectionRowTagPtr = std::shared_ptr<const SectionRowTag>;

// The rows of the category tree: what a node's rows are, how a row's tag tells its kind, and the
// texts derived from the tree.
class TreeRows {
public:
    struct Row {
        QString text;
        QVariant tag;
        bool expandable = false;
    };

    // A document row's tag holds its node; a section row's tag its SectionRowTag.
    static QVariant documentTag(const core::DocumentationObjectPtr &node);
    static core::DocumentationObjectPtr nodeOf(const QVariant &tag);
    static SectionRowTagPtr sectionOf(const QVariant &tag);

    // The root rows of a store's top-level nodes.
    static std::vector<Row> rootRows(const std::vector<core::DocumentationObjectPtr> &items);
    // The rows under an expanded document row: its child pages, then one row per section of its
    // table of contents in the stored key order. Nothing under a section row.
    static std::vector<Row> childRows(const QVariant &expandedTag);

    // A document row expands when its node has children or any table of contents (an empty one too).
    static bool isExpandable(const core::DocumentationObject &node);
    // A section row expands when its value is a non-empty array.
    static bool isSectionExpandable(const nlohmann::ordered_json &value);
    // The title lower-cased, every space replaced by "-"; nothing else changed.
    static QString sectionId(const QString &title);
    // "Home", then the names from the top-level page down to the node, joined with " > ".
    static QString breadcrumb(const core::DocumentationObject *node);
};

} // namespace browser

Q_DECLARE_METATYPE(core::DocumentationObjectPtr)
Q_DECLARE_METATYPE(browser::SectionRowTagPtr)
