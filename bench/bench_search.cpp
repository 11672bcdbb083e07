// Times the ranked search over a generated documentation tree like a real one (top-level pages,
// their children and deeper pages that are never searched; HTML in mixed case with some text
// outside ASCII) against two references on one core: the plain scan with
// QString::indexOf(term, from, Qt::CaseInsensitive) over texts already held as QString, and memmem
// counting every match of the terms over one folded copy of all searched bytes, the least a scan
// can cost. Checks that the search lists the same rows in the same order as the plain scan.

#include "browser/casefolding.h"
#include "browser/searchindex.h"
#include "browser/searchranking.h"
#include "browser/substringcounter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

using browser::CaseFolding;
using browser::SearchHit;
using browser::SearchIndex;
using browser::SearchRanking;
using core::DocumentationObject;
using core::DocumentationObjectPtr;

namespace {

constexpr int kTopLevel = 40;
constexpr int kChildrenEach = 15;
constexpr int kGrandchildrenEach = 3;
constexpr int kCandidatePageBytes = 62 * 1024;
constexpr int kDeepPageBytes = 8 * 1024;

const char *const kWords[] = {"the",
                              "control",
                              "Control",
                              "property",
                              "Property",
                              "method",
                              "event",
                              "Event",
                              "returns",
                              "value",
                              "Value",
                              "sets",
                              "gets",
                              "of",
                              "a",
                              "to",
                              "is",
                              "when",
                              "and",
                              "or",
                              "not",
                              "in",
                              "for",
                              "with",
                              "Button",
                              "ListBox",
                              "listbox",
                              "Grid",
                              "grid",
                              "TextField",
                              "Canvas",
                              "Window",
                              "DesktopWindow",
                              "Integer",
                              "String",
                              "Boolean",
                              "Double",
                              "Color",
                              "Picture",
                              "handler",
                              "called",
                              "user",
                              "draws",
                              "row",
                              "column",
                              "cell",
                              "index",
                              "text",
                              "font",
                              "size",
                              "width",
                              "height",
                              "Left",
                              "Top",
                              "visible",
                              "Enabled",
                              "parent",
                              "Children",
                              "Toolbar",
                              "menu",
                              "item",
                              "Paint",
                              "graphics",
                              "MouseDown",
                              "KeyDown",
                              "Opening",
                              "Closing",
                              "default",
                              "True",
                              "False",
                              "Nil",
                              "array",
                              "Dictionary",
                              "JSONItem",
                              "FolderItem",
                              "caf\xC3\xA9",
                              "Gr\xC3\xB6\xC3\x9F"
                              "e",
                              "na\xC3\xAFve",
                              "\xC3\x84rger",
                              "\xE2\x80\x94",
                              "\xE2\x80\x9Cquoted\xE2\x80\x9D",
                              "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
                              "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC",
                              "\xCE\xA3\xCE\x8A\xCE\x93\xCE\x9C\xCE\x91",
                              "\xF0\x9F\x98\x80"};
constexpr int kWordCount = sizeof kWords / sizeof kWords[0];
// The share of words taken from the end of the list, where the text outside ASCII is.
constexpr int kNonAsciiWords = 11;

struct Query {
    const char *label;
    QString text;
};

class CorpusWriter {
public:
    explicit CorpusWriter(unsigned seed) : mRandom(seed) {}

    const char *word() {
        // About one word in forty is one of the words outside ASCII.
        if (mRandom() % 40 == 0) {
            return kWords[kWordCount - 1 - mRandom() % kNonAsciiWords];
        }
        return kWords[mRandom() % (kWordCount - kNonAsciiWords)];
    }

    QByteArray page(const QString &name, int bytes, bool rare) {
        std::string html = "<h1>" + name.toStdString() + "</h1>\n";
        int section = 0;
        while (int(html.size()) < bytes) {
            const std::string number = std::to_string(++section);
            html += "<h2 id=\"section-" + number + "\">Section " + number + "</h2>\n<p>";
            for (int w = 0; w < 60; ++w) {
                html += word();
                html += ' ';
            }
            if (rare && section == 3) {
                html += "Serializable ";
            }
            html += "</p>\n<pre><code class=\"language-basic\">Var ";
            html += word();
            html += " As Integer = " + std::to_string(mRandom() % 1000) + "</code></pre>\n";
        }
        return QByteArray::fromStdString(html);
    }

    unsigned next(unsigned bound) { return mRandom() % bound; }

private:
    std::mt19937 mRandom;
};

DocumentationObjectPtr makeNode(const QString &name, QByteArray content,
                                const DocumentationObjectPtr &parent) {
    auto node = std::make_shared<DocumentationObject>();
    node->Name = name;
    node->Content = std::move(content);
    if (parent) {
        node->ParentRef = parent;
        parent->Children.push_back(node);
    }
    return node;
}

std::vector<DocumentationObjectPtr> buildCorpus() {
    CorpusWriter writer(20241231);
    std::vector<DocumentationObjectPtr> items;
    int page = 0;
    for (int t = 0; t < kTopLevel; ++t) {
        const QString topName = QString::fromUtf8(writer.word()) + QStringLiteral(" Guide %1").arg(t);
        auto top = makeNode(topName, writer.page(topName, kCandidatePageBytes, false), nullptr);
        items.push_back(top);
        for (int c = 0; c < kChildrenEach; ++c) {
            const QString name = QString::fromUtf8(writer.word()) + QLatin1Char('.') +
                                 QString::fromUtf8(writer.word()) + QStringLiteral(" %1").arg(++page);
            // A handful of pages hold the rare word.
            auto child = makeNode(name, writer.page(name, kCandidatePageBytes, page % 97 == 0), top);
            for (int g = 0; g < kGrandchildrenEach; ++g) {
                const QString deepName = QStringLiteral("Deep Serializable page %1").arg(++page);
                makeNode(deepName, writer.page(deepName, kDeepPageBytes, true), child);
            }
        }
    }
    return items;
}

double medianMilliseconds(int runs, const std::function<void()> &run) {
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer clock;
        clock.start();
        run();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct PlainCandidate {
    DocumentationObjectPtr node;
    QString name;
    QString content;
};

// The search written out the plain way, on one core.
std::vector<SearchHit> plainSearch(const std::vector<PlainCandidate> &candidates, const QString &text) {
    const QStringList terms = text.split(u',', Qt::KeepEmptyParts);
    std::vector<SearchHit> hits;
    for (const PlainCandidate &candidate : candidates) {
        for (const QString &term : terms) {
            const qsizetype name = browser::SubstringCounter::countCaseInsensitive(candidate.name, term);
            const qsizetype content =
                browser::SubstringCounter::countCaseInsensitive(candidate.content, term);
            if (name > 0 || content > 0) {
                hits.push_back({candidate.node, name * SearchRanking::kNameWeight + content});
                break;
            }
        }
    }
    std::stable_sort(hits.begin(), hits.end(),
                     [](const SearchHit &a, const SearchHit &b) { return a.score > b.score; });
    return hits;
}

qsizetype memmemCount(const QByteArray &folded, const QByteArray &needle) {
    if (needle.isEmpty()) {
        return 0;
    }
    qsizetype count = 0;
    const char *at = folded.constData();
    const char *end = at + folded.size();
    while (const void *found = ::memmem(at, size_t(end - at), needle.constData(), size_t(needle.size()))) {
        ++count;
        at = static_cast<const char *>(found) + needle.size();
    }
    return count;
}

bool sameRows(const std::vector<SearchHit> &a, const std::vector<SearchHit> &b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](const auto &x, const auto &y) { return x.node == y.node && x.score == y.score; });
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const std::vector<DocumentationObjectPtr> items = buildCorpus();
    const std::vector<DocumentationObjectPtr> searched = SearchIndex::candidatesOf(items);
    qint64 candidateHtml = 0;
    for (const auto &node : searched) {
        candidateHtml += node->Content.size();
    }

    QElapsedTimer prepareClock;
    prepareClock.start();
    SearchIndex index(items);
    index.prepare();
    index.waitUntilPrepared();
    const double prepareMs = prepareClock.nsecsElapsed() / 1e6;

    std::vector<PlainCandidate> plain;
    QByteArray folded;
    for (const auto &node : searched) {
        plain.push_back({node, node->Name, node->ContentText()});
        folded += *CaseFolding::foldedUtf8(node->Name);
        folded += '\n';
        folded += CaseFolding::foldedUtf8(node->Content);
        folded += '\n';
    }

    qint64 deeper = 0;
    for (const auto &top : items) {
        for (const auto &child : top->Children) {
            deeper += qint64(child->Children.size());
        }
    }
    std::printf(
        "candidates: %zu pages (%zu top-level and their children), %.1f MB of HTML; %lld deeper pages "
        "are never searched\n",
        searched.size(), items.size(), candidateHtml / 1e6, static_cast<long long>(deeper));
    std::printf("vector kernel: %s, threads: %d, prepared in %.0f ms\n",
                browser::SubstringCounter::instructionSet(), QThreadPool::globalInstance()->maxThreadCount(),
                prepareMs);
    const double preparedRatio = double(index.preparedBytes()) / double(index.textBytes());
    qint64 stretches = 0;
    for (const SearchIndex::Candidate &candidate : index.candidates()) {
        stretches += candidate.content ? candidate.content->stretchCount() : 0;
    }
    std::printf("prepared data: %.1f MB for %.1f MB of names and contents = %.2fx (target <= 1.1x), "
                "%lld stretches folded apart\n\n",
                index.preparedBytes() / 1e6, index.textBytes() / 1e6, preparedRatio,
                static_cast<long long>(stretches));

    const std::vector<Query> queries{{"common word", QStringLiteral("Control")},
                                     {"rare word", QStringLiteral("serializable")},
                                     {"absent word", QStringLiteral("qzxwvutplm")},
                                     {"three terms", QStringLiteral("Serializable,qzxwvutplm,TOOLBAR")},
                                     {"one letter", QStringLiteral("e")}};
    bool ok = preparedRatio <= 1.1;
    std::printf("%-12s %-34s %6s %10s %10s %10s %8s %8s\n", "query", "text", "rows", "search ms", "plain ms",
                "memmem ms", "speedup", "vs bound");
    for (const Query &query : queries) {
        std::vector<SearchHit> built;
        const double searchMs =
            medianMilliseconds(21, [&] { built = SearchRanking::rank(index, query.text); });
        std::vector<SearchHit> reference;
        const double plainMs = medianMilliseconds(3, [&] { reference = plainSearch(plain, query.text); });
        std::vector<QByteArray> needles;
        for (const QString &term : SearchRanking::termsOf(query.text)) {
            needles.push_back(*CaseFolding::foldedUtf8(term));
        }
        qsizetype matches = 0;
        const double boundMs = medianMilliseconds(11, [&] {
            matches = 0;
            for (const QByteArray &needle : needles) {
                matches += memmemCount(folded, needle);
            }
        });
        const bool same = sameRows(built, reference);
        // A deeper page has a parent that has one too.
        const bool shallow = std::none_of(built.begin(), built.end(), [](const SearchHit &hit) {
            const auto parent = hit.node->ParentRef.lock();
            return parent && parent->ParentRef.lock();
        });
        const double speedup = plainMs / searchMs;
        const double versusBound = searchMs / boundMs;
        const bool queryOk = same && shallow && searchMs < 10.0 && speedup >= 4.0 && versusBound <= 2.0;
        ok = ok && queryOk;
        std::printf("%-12s %-34s %6zu %10.2f %10.1f %10.2f %7.1fx %7.2fx %s%s%s\n", query.label,
                    qPrintable(QLatin1Char('"') + query.text + QLatin1Char('"')), built.size(), searchMs,
                    plainMs, boundMs, speedup, versusBound, queryOk ? "ok" : "FAIL",
                    same ? "" : " (rows differ from the plain scan)",
                    shallow ? "" : " (a deeper page is listed)");
        Q_UNUSED(matches)
    }
    // The counting kernel alone on one core, for the scan speed it reaches over the same bytes.
    const browser::SubstringCounter kernel(QByteArrayLiteral("control"));
    const QByteArray word("control");
    volatile qsizetype sink = 0;
    const double kernelMs = medianMilliseconds(11, [&] { sink = kernel.countIn(folded); });
    const double memmemMs = medianMilliseconds(11, [&] { sink = memmemCount(folded, word); });
    std::printf("\none core over %.1f MB for \"control\": vector count %.2f ms (%.1f GB/s), memmem %.2f ms "
                "(%.1f GB/s)\n",
                folded.size() / 1e6, kernelMs, folded.size() / kernelMs / 1e6, memmemMs,
                folded.size() / memmemMs / 1e6);
    std::printf("\ntargets: every search < 10 ms, >= 4x faster than the plain scan, <= 2x the memmem bound, "
                "identical rows\n%s\n",
                ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
