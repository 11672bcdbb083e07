#pragma once

#include "core/docstore/documentationobject.h"

#include <variant>

namespace browser {

// What the page panel is asked to show: nothing (the home page), a page of the tree, or a panel
// page by index under the search breadcrumb.
using NavigationTarget = std::variant<std::monostate, core::DocumentationObjectPtr, int>;

// Pages compare by identity; an empty node pointer is the home page.
inline NavigationTarget normalised(NavigationTarget target) {
    if (const auto *node = std::get_if<core::DocumentationObjectPtr>(&target); node && !*node) {
        return std::monostate{};
    }
    return target;
}

inline bool sameTarget(const NavigationTarget &a, const NavigationTarget &b) {
    return normalised(a) == normalised(b);
}

} // namespace browser
