#pragma once

// Helpers shared by the tests of the row model and of the list box that shows it; `Rows` is
// either, as both have the same row functions and signals.

#include <QObject>
#include <QStringList>

namespace rowfixtures {

// Each row as its depth followed by its text: "0A", "1A1", ...
template <typename Rows> QStringList texts(const Rows &rows) {
    QStringList all;
    for (int row = 0; row < rows.rowCount(); ++row) {
        all << QString::number(rows.rowDepth(row)) + rows.cellText(row);
    }
    return all;
}

// Children named after their parent: "A" gets "A1", "A2", ...; a row named in `nested` is
// expanded as soon as it is added, inside its parent's expansion.
template <typename Rows> void fillLazily(Rows &rows, int children, const QStringList &nested = {}) {
    QObject::connect(&rows, &Rows::rowExpanded, &rows, [&rows, children, nested](int row) {
        const QString parent = rows.cellText(row);
        for (int i = 1; i <= children; ++i) {
            const QString name = parent + QString::number(i);
            const int added = rows.addExpandableRow(name);
            if (nested.contains(name)) {
                rows.setRowExpanded(added, true);
            }
        }
    });
}

} // namespace rowfixtures
