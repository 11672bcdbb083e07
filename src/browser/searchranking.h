#pragma once

#include "core/docstore/documentationobject.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace browser {

class SearchIndex;

// One listed node and the score it is listed with.
struct SearchHit {
    core::DocumentationObjectPtr node;
    qint64 score = 0;
};

// The ranked search over an index's candidates. The search text splits at every "," into terms,
// kept as typed (untrimmed, empty ones included). A node is listed once, under the first term in
// typed order that its name or content contains without regard to case (as QString compares);
// its score is that term's name hits x 1000 + content hits, counted left to right without
// overlaps. An empty term matches nothing and an empty text holds no hits. Highest score first,
// equal scores in the order the candidates are visited.
class SearchRanking {
public:
    static constexpr qint64 kNameWeight = 1000;

    static QStringList termsOf(const QString &searchText);
    // Waits for the index's preparation when it is still running, so no row is ever missing.
    static std::vector<SearchHit> rank(SearchIndex &index, const QString &searchText);
};

} // namespace browser
