#include "browser/searchranking.h"

#include "browser/casefolding.h"
#include "browser/parallelfor.h"
#include "browser/searchindex.h"
#include "browser/substringcounter.h"

#include <algorithm>
#include <optional>

namespace browser {

namespace {

// Below this much text a search is quicker on one thread than handed out.
constexpr qint64 kBytesPerThread = 1 << 20;

struct Term {
    QString text;
    // The folded form, when the term can be folded; otherwise it is compared as QString does.
    std::optional<SubstringCounter> folded;
};

std::vector<Term> compile(const QStringList &texts) {
    std::vector<Term> terms;
    terms.reserve(texts.size());
    for (const QString &text : texts) {
        Term term{text, std::nullopt};
        if (std::optional<QByteArray> folded = CaseFolding::foldedUtf8(text)) {
            term.folded.emplace(std::move(*folded));
        }
        terms.push_back(std::move(term));
    }
    return terms;
}

// The score of the first term the candidate holds, or -1 when it holds none.
qint64 scoreOf(const SearchIndex::Candidate &candidate, const std::vector<Term> &terms) {
    const core::DocumentationObject &node = *candidate.node;
    std::optional<QString> contentText;
    for (const Term &term : terms) {
        if (term.text.isEmpty()) {
            continue;
        }
        const qsizetype nameHits = term.folded && candidate.nameFolded
                                       ? term.folded->countIn(candidate.name)
                                       : SubstringCounter::countCaseInsensitive(node.Name, term.text);
        qsizetype contentHits = 0;
        if (term.folded && candidate.content) {
            contentHits = candidate.content->count(*term.folded);
        } else {
            if (!contentText) {
                contentText = node.ContentText();
            }
            contentHits = SubstringCounter::countCaseInsensitive(*contentText, term.text);
        }
        if (nameHits > 0 || contentHits > 0) {
            return nameHits * SearchRanking::kNameWeight + contentHits;
        }
    }
    return -1;
}

} // namespace

QStringList SearchRanking::termsOf(const QString &searchText) {
    return searchText.split(u',', Qt::KeepEmptyParts);
}

std::vector<SearchHit> SearchRanking::rank(SearchIndex &index, const QString &searchText) {
    const std::vector<Term> terms = compile(termsOf(searchText));
    if (std::none_of(terms.begin(), terms.end(), [](const Term &term) { return !term.text.isEmpty(); })) {
        return {};
    }
    index.waitUntilPrepared();
    const std::vector<SearchIndex::Candidate> &candidates = index.candidates();
    std::vector<qint64> scores(candidates.size(), -1);

    const qint64 threads = index.textBytes() / kBytesPerThread;
    if (threads < 2) {
        for (size_t c = 0; c < candidates.size(); ++c) {
            scores[c] = scoreOf(candidates[c], terms);
        }
    } else {
        // The largest texts go out first, so the threads end at about the same time.
        const std::vector<int> &order = index.largestFirst();
        ParallelFor::run(
            index.pool(), static_cast<int>(order.size()),
            [&](int item) { scores[order[item]] = scoreOf(candidates[order[item]], terms); }, nullptr,
            static_cast<int>(threads - 1));
    }

    std::vector<SearchHit> hits;
    for (size_t c = 0; c < candidates.size(); ++c) {
        if (scores[c] >= 0) {
            hits.push_back({candidates[c].node, scores[c]});
        }
    }
    std::stable_sort(hits.begin(), hits.end(),
                     [](const SearchHit &a, const SearchHit &b) { return a.score > b.score; });
    return hits;
}

} // namespace browser
