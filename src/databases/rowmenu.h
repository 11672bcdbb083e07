#pragma once

#include <QList>
#include <QString>

namespace databases {

// The context menu of a version list row, as a value: built from the row's state alone.
class RowMenu {
public:
    struct Item {
        QString text; // "-" is a separator
        bool enabled = false;
        bool operator==(const Item &other) const { return text == other.text && enabled == other.enabled; }
    };
    struct RowState {
        bool versionRow = false; // false: a product row
        int versionCount = 1;    // a product's versions
        int presentCount = 0;    // of those (or of the one version), how many files are present
        bool online = false;
    };

    static QList<Item> items(const RowState &state);
};

} // namespace databases
