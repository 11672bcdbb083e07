/*
 * Tests the ranked page search against plainSearch(), a slow reference that scans QString texts
 * with indexOf(). A SearchIndex is built over a tree of nodes, prepare() starts folding their
 * contents on a thread pool, and SearchRanking::rank() turns a comma-separated text into scored
 * hits. The index may be unprepared, half prepared or stopped, yet the hits must be the same.
 * Further tests take the layers below one by one: CaseFolding makes folded UTF-8, FoldedText holds
 * a text with copies of the stretches that change, and SubstringCounter counts in bytes.
 */
#include "common/testmain.h"

#include "browser/casefolding.h"
#include "browser/foldedtext.h"
#include "browser/searchindex.h"
#include "browser/searchranking.h"
#include "browser/substringcounter.h"
#include "core/docstore/documentationdatabase.h"

#include <QRandomGenerator>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <memory>

using browser::CaseFolding;
using browser::FoldedText;
using browser::SearchHit;
using browser::SearchIndex;
using browser::SearchRanking;
using browser::SubstringCounter;
using core::DocumentationObject;
using core::DocumentationObjectPtr;

namespace {

// One node of a fixture tree: its depth (0 top-level), name and content.
struct NodeSpec {
    int depth = 0;
    QString name;
    QByteArray content;
};
using Tree = QList<NodeSpec>;

// Specs come in reading order, parents before children: depths 0, 1, 2, 1 make one top node with
// two children, the first of which has a child. The first depth must be 0 and a later one at most
// one more than the one before; a larger step would pad the path with null pointers, and
// path.back() would be one of them.
std::vector<DocumentationObjectPtr> buildTree(const Tree &specs) {
    std::vector<DocumentationObjectPtr> items;
    std::vector<DocumentationObjectPtr> path; // the last node made at each depth
    for (const NodeSpec &spec : specs) {
        auto node = std::make_shared<DocumentationObject>();
        node->Name = spec.name;
        node->Content = spec.content;
        // Cuts the path back to the ancestors of the new node. After depths 0, 1, 2 a node of
        // depth 1 leaves one entry, the top node, which becomes its parent.
        path.resize(spec.depth);
        if (spec.depth == 0) {
            items.push_back(node);
        } else {
            node->ParentRef = path.back();
            path.back()->Children.push_back(node);
        }
        path.push_back(node);
    }
    return items;
}

// Hits do not overlap, as the next scan starts behind the last hit, so "aa" is found twice in
// "aaaaa". The empty term is turned away first, since indexOf() would find it at the same place
// again and the loop would not end.
qsizetype countLikeQt(const QString &text, const QString &term) {
    if (term.isEmpty()) {
        return 0;
    }
    qsizetype count = 0;
    for (qsizetype at = text.indexOf(term, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(term, at + term.size(), Qt::CaseInsensitive)) {
        ++count;
    }
    return count;
}

// The search written out the plain way: every candidate's texts as QString, scanned with indexOf.
std::vector<SearchHit> plainSearch(const std::vector<DocumentationObjectPtr> &items, const QString &text) {
    const QStringList terms = text.split(u',', Qt::KeepEmptyParts);
    std::vector<SearchHit> hits;
    auto test = [&](const DocumentationObjectPtr &node) {
        const QString content = node->ContentText();
        for (const QString &term : terms) {
            const qsizetype name = countLikeQt(node->Name, term);
            const qsizetype body = countLikeQt(content, term);
            // The first term typed that the node holds settles the score and ends the test. A hit
            // in the name weighs 1000, one in the content 1: two in the name and seven in the
            // content give 2007.
            if (name > 0 || body > 0) {
                hits.push_back({node, name * 1000 + body});
                return;
            }
        }
    };
    // Visits a top node and then its children; deeper nodes are not searched. This order decides
    // between equal scores.
    for (const DocumentationObjectPtr &top : items) {
        test(top);
        for (const DocumentationObjectPtr &child : top->Children) {
            test(child);
        }
    }
    // std::sort could swap hits of equal score, and the rows compared by the tests would then
    // vary.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const SearchHit &a, const SearchHit &b) { return a.score > b.score; });
    return hits;
}

QStringList describe(const std::vector<SearchHit> &hits) {
    QStringList rows;
    for (const SearchHit &hit : hits) {
        rows << hit.node->Name + QLatin1Char(':') + QString::number(hit.score);
    }
    return rows;
}

QStringList search(const std::vector<DocumentationObjectPtr> &items, const QString &text) {
    SearchIndex index(items);
    index.prepare();
    return describe(SearchRanking::rank(index, text));
}

QByteArray repeated(const char *text, int times) {
    return QByteArray(text).repeated(times);
}

// Characters Qt folds or folds to, around a few letters, for texts that hit every folding path.
QString trickyAlphabet() {
    // Includes the Kelvin sign, which folds to the shorter k, and U+023A, whose folding takes 3
    // bytes of UTF-8 instead of 2. The comma is in the list too, so a term cut from such a text
    // may split into several.
    return QString::fromUtf8("aAkKsSiIeE \u212A\u017F\u00DF\u1E9E\u0130\u0131\u00E9\u00C9\u03A3\u03C3\u03C2"
                             "\u023A\u2C65\u2C6F\u0250\u0345\u03B9,<>") +
           QString::fromUcs4(U"\U00010400\U00010428\U0001F600");
}

// Draws whole code points and not QChars, so a character outside the basic plane is not cut into
// half a surrogate pair. The cast is needed because the alphabet comes as uint while fromUcs4()
// takes char32_t, which has the same size here.
QString randomText(QRandomGenerator &random, const QList<uint> &alphabet, int length) {
    QList<uint> points;
    for (int i = 0; i < length; ++i) {
        points << alphabet[random.bounded(alphabet.size())];
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), points.size());
}

// A pool whose one worker is busy until free() or the end of the object, so that whatever is
// queued on it waits; a failed check never leaves the worker waiting and the program hung.
class PoolWithHeldWorker {
public:
    PoolWithHeldWorker() {
        mPool.setMaxThreadCount(1);
        mPool.start([this] { mRelease.acquire(); });
    }
    ~PoolWithHeldWorker() { free(); }
    QThreadPool *pool() { return &mPool; }
    // Lets the worker go and waits until the pool has run all it holds.
    void free() {
        // free() may be called by the test and again by the destructor. The flag keeps the release
        // to one, while waiting a second time does no harm.
        if (!mFreed) {
            mFreed = true;
            mRelease.release();
        }
        mPool.waitForDone();
    }

private:
    // Declared before the pool, so it is destroyed after it: the worker may use the semaphore
    // until the pool has finished.
    QSemaphore mRelease;
    QThreadPool mPool;
    bool mFreed = false;
};

} // namespace

Q_DECLARE_METATYPE(Tree)

class SearchRankingTest : public QObject {
    Q_OBJECT
private slots:
    void ranking_data();
    void ranking();
    void agreesWithQtOnRandomText();
    void countsWithoutOverlapAtEveryOffset();
    void foldedTextCountsAsQtDoes_data();
    void foldedTextCountsAsQtDoes();
    void foldedTextAgreesWithQtOnRandomBytes();
    void preparedDataStaysSmallBesideTheContent();
    void foldingKeepsEveryCodePointInItsPlane();
    void searchBeforeThePreparedTextsAreReady();
    void searchOfAStoppedIndex_data();
    void searchOfAStoppedIndex();
    void searchOfAnIndexStoppedWhilePreparing();
    void preparedTextsStayWithinTheirLimit();
    void searchOverALoadedStore();
};

void SearchRankingTest::ranking_data() {
    QTest::addColumn<Tree>("tree");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows");

    // Two hits in the name and five in the content make 2 * 1000 + 5 = 2005, which beats the 1040
    // from one name hit. The 999 content hits stay just below the worth of one name hit.
    QTest::newRow("name weight") << Tree{{0, "Grid Grid Options", repeated("grid ", 5)},
                                         {0, "Grid", repeated("GRID ", 40)},
                                         {0, "Other", repeated("gRiD.", 999)},
                                         {0, "Unrelated", "<p>nothing</p>"}}
                                 << "grid" << QStringList{"Grid Grid Options:2005", "Grid:1040", "Other:999"};
    QTest::newRow("two name hits and seven in the content")
        << Tree{{0, "Grid Grid Options", repeated("<b>grid</b>", 7)}} << "grid"
        << QStringList{"Grid Grid Options:2007"};
    // The grandchild and the node below it hold the term as well but have depths 2 and 3, so they
    // are missing from the rows.
    QTest::newRow("top-level pages and their children only")
        << Tree{{0, "Guides", "grid"},      {1, "Grid child", ""}, {2, "Grid grandchild", "grid grid"},
                {3, "Grid deeper", "grid"}, {0, "Other", ""},      {1, "More grid", ""}}
        << "grid" << QStringList{"Grid child:1000", "More grid:1000", "Guides:1"};
    // "Both" scores for grid, the first term, and has it once; its three hits for list are
    // ignored. "List only" does not hold grid, so list decides there: 1000 for the name and 1 for
    // the content.
    QTest::newRow("the first term typed that a node holds")
        << Tree{{0, "Both", "grid list list list"}, {0, "List only", "list"}, {0, "Grid only", "grid"}}
        << "grid,list" << QStringList{"List only:1001", "Grid only:1001", "Both:1"};
    QTest::newRow("a later term never adds to the score")
        << Tree{{0, "Grid", "list list"}} << "list,grid" << QStringList{"Grid:2"};
    // The second term is " list" with its blank. "listbox" has no blank before it and is left out,
    // while "a list of words" counts 1.
    QTest::newRow("terms are not trimmed")
        << Tree{{0, "Listbox", "<p>listbox</p>"}, {0, "Button", ""}, {0, "Words", "a list of words"}}
        << "button, list" << QStringList{"Button:1000", "Words:1"};
    QTest::newRow("a blank term is a term")
        << Tree{{0, "Two words", ""}, {0, "Oneword", ""}} << " " << QStringList{"Two words:1000"};
    QTest::newRow("counts without overlaps")
        << Tree{{0, "aaaa", "aaa"}, {0, "b", "aaaaa"}} << "aa" << QStringList{"aaaa:2001", "b:2"};
    QTest::newRow("markup counts") << Tree{{0, "Page", "<div>x</div><DIV/>"}} << "div"
                                   << QStringList{"Page:3"};
    QTest::newRow("a trailing comma lists no more")
        << Tree{{0, "Grid", ""}, {0, "Other", "text"}} << "grid," << QStringList{"Grid:1000"};
    QTest::newRow("empty terms match nothing")
        << Tree{{0, "Grid", "text"}, {0, "Other", "text"}} << ",," << QStringList{};
    QTest::newRow("a leading empty term is skipped")
        << Tree{{0, "Grid", "text"}, {0, "Other", "text"}} << ",grid" << QStringList{"Grid:1000"};
    QTest::newRow("an empty content counts no hits")
        << Tree{{0, "Empty", ""}, {0, "", "empty"}} << "empty" << QStringList{"Empty:1000", ":1"};
    QTest::newRow("no hits") << Tree{{0, "Grid", "text"}} << "absent" << QStringList{};
    QTest::newRow("case is ignored") << Tree{{0, "Button", "<p>button</p>"}} << "BUTTON"
                                     << QStringList{"Button:1001"};
    // The visit order is B first, C child, A second, D. D has two hits and moves to the front; the
    // other three have one each and keep their places.
    QTest::newRow("equal scores keep the visit order")
        << Tree{{0, "B first", "x"}, {1, "C child", "x"}, {0, "A second", "x"}, {1, "D", "xx"}} << "x"
        << QStringList{"D:2", "B first:1", "C child:1", "A second:1"};
    QTest::newRow("accented letters fold")
        << Tree{{0, QString::fromUtf8("\u00C4rger"), QByteArray("\xC3\xA4RGER \xC3\x84rger")}}
        << QString::fromUtf8("\u00E4RGER") << QStringList{QString::fromUtf8("\u00C4rger:1002")};
    QTest::newRow("the kelvin sign and the long s fold to ASCII")
        << Tree{{0, QString::fromUtf8("\u212Aelvin"), QByteArray("\xC5\xBFize")}} << "k,S"
        << QStringList{QString::fromUtf8("\u212Aelvin:1000")};
    QTest::newRow("the long s counted by an ASCII term")
        << Tree{{0, "Sizes", QByteArray("\xC5\xBFize s S")}} << "s" << QStringList{"Sizes:2003"};
    QTest::newRow("sharp s is not ss")
        << Tree{{0, QString::fromUtf8("Stra\u00DFe"), "STRASSE"}} << QString::fromUtf8("\u00DF")
        << QStringList{QString::fromUtf8("Stra\u00DFe:1000")};
    QTest::newRow("final sigma") << Tree{{0, "Sigma", QByteArray("\xCF\x82 \xCE\xA3 \xCF\x83")}}
                                 << QString::fromUtf8("\u03C3") << QStringList{"Sigma:3"};
    QTest::newRow("dotted capital I stays apart")
        << Tree{{0, QString::fromUtf8("\u0130stanbul"), "istanbul"}} << QString::fromUtf8("\u0130")
        << QStringList{QString::fromUtf8("\u0130stanbul:1000")};
    QTest::newRow("characters outside the basic plane")
        << Tree{{0, "Deseret", QByteArray("\xF0\x90\x90\x80 \xF0\x90\x90\xA8")}}
        << QString::fromUcs4(U"\U00010428") << QStringList{"Deseret:2"};
    QTest::newRow("letters whose folding is longer in UTF-8")
        << Tree{{0, "Stroke", QByteArray("\xC8\xBA \xE2\xB1\xA5 \xC8\xBA")}} << QString::fromUtf8("\u2C65")
        << QStringList{"Stroke:3"};
    // The byte 0xFF and the lead byte 0xC3 with nothing behind it each decode to U+FFFD, hence 2.
    // The literal is split because the b would otherwise be read as another hex digit of the
    // escape.
    QTest::newRow("invalid UTF-8 reads as replacement characters")
        << Tree{{0, "Broken",
                 QByteArray("a\xFF"
                            "b\xC3")}}
        << QString(QChar(0xFFFD)) << QStringList{"Broken:2"};
    // Half a surrogate pair has no UTF-8 form, so this term cannot be turned into folded bytes,
    // and a name that holds it must still be found.
    QTest::newRow("a lone surrogate in a term")
        << Tree{{0, QString(QChar(0xD800)) + "x", "y"}} << QString(QChar(0xD800))
        << QStringList{QString(QChar(0xD800)) + "x:1000"};
}

// The reference is compared with the hand-written rows too. The random tests rely on it, so an
// error in it should show up here first.
void SearchRankingTest::ranking() {
    QFETCH(Tree, tree);
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    const std::vector<DocumentationObjectPtr> items = buildTree(tree);
    QCOMPARE(search(items, text), rows);
    QCOMPARE(describe(plainSearch(items, text)), rows);
}

void SearchRankingTest::agreesWithQtOnRandomText() {
    QRandomGenerator random(4711);
    const QString alphabet = trickyAlphabet();
    const QList<uint> points = alphabet.toUcs4();
    // Texts of the first kind grow when folded and are searched as they are, the others folded.
    QList<uint> growing = points;
    for (const uint shrinking : {0x2C6F, 0x212A, 0x017F, 0x1E9E}) {
        growing.removeAll(shrinking);
    }
    QList<uint> foldable = points;
    foldable.removeAll(0x023A);
    // Enough text that the search is shared out among threads.
    Tree tree;
    for (int node = 0; node < 48; ++node) {
        // Depths run 0, 1, 1, 2, so 12 of the 48 nodes are top-level, 24 are their children and 12
        // are grandchildren that the search must leave out.
        const int depth = node % 4 == 0 ? 0 : node % 4 == 3 ? 2 : 1;
        const int size = node % 5 == 0 ? 200000 : 600;
        const QList<uint> &letters = node % 3 == 0 ? growing : foldable;
        tree << NodeSpec{depth, randomText(random, letters, 6), randomText(random, letters, size).toUtf8()};
    }
    const std::vector<DocumentationObjectPtr> items = buildTree(tree);
    SearchIndex index(items);
    index.waitUntilPrepared();
    const auto folded = std::count_if(index.candidates().begin(), index.candidates().end(),
                                      [](const SearchIndex::Candidate &c) { return c.content.has_value(); });
    // Of the 36 nodes searched, 24 draw on the foldable letters. The bounds make sure that folded
    // and unfolded contents are both present, since one kind alone would leave the other way of
    // searching untried.
    QVERIFY2(folded > 10 && folded < 36, qPrintable(QString::number(folded)));
    QVERIFY(index.textBytes() > 2 << 20);
    for (int round = 0; round < 40; ++round) {
        // Terms cut from the texts with their letters re-cased, so that most of them hit.
        QStringList terms;
        for (int t = 0; t < 1 + random.bounded(3); ++t) {
            const QString source = items[random.bounded(int(items.size()))]->ContentText();
            const int length = 1 + random.bounded(7);
            const int at = random.bounded(int(source.size()) - length);
            QString term = source.mid(at, length);
            // A cut may fall inside a surrogate pair. The stray half is dropped at either end; if
            // nothing remains, the term stays in the list as an empty one, which matches nothing.
            if (term.front().isLowSurrogate()) {
                term.remove(0, 1);
            }
            if (!term.isEmpty() && term.back().isHighSurrogate()) {
                term.chop(1);
            }
            // Changing case may change the term itself, as the sharp s becomes SS in upper case.
            // Both searches get the same text, so they must agree whether it still hits or not.
            terms << (random.bounded(2) ? term.toUpper() : term.toLower());
        }
        const QString text = terms.join(u',');
        QCOMPARE(describe(SearchRanking::rank(index, text)), describe(plainSearch(items, text)));
    }
}

void SearchRankingTest::countsWithoutOverlapAtEveryOffset() {
    // ASCII letters meet without regard to case. The bytes beside the letters ('@', '[' to '`', '{'
    // to DEL) pair up by the case bit as the letters do, yet they and every other byte must be equal.
    static const char alphabet[] = "abAB@`[{\\|]}^~_\x7F\xC3\xE3";
    const int letters = int(sizeof alphabet) - 1;
    // Lowers A to Z and leaves other bytes alone, as the counter must. 0xC3 and 0xE3 differ in the
    // same bit as A and a, but have to stay different.
    const auto lowered = [](QByteArray text) {
        for (char &c : text) {
            c = c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
        }
        return text;
    };
    QRandomGenerator random(99);
    for (int round = 0; round < 3000; ++round) {
        QByteArray text(random.bounded(200), Qt::Uninitialized);
        for (char &c : text) {
            // Odd rounds use just a, b and A, so that hits, near misses and overlaps are frequent
            // in a short text; even rounds draw on the whole list.
            c = alphabet[random.bounded(round % 2 ? 3 : letters)];
        }
        QByteArray needle(1 + random.bounded(5), Qt::Uninitialized);
        for (char &c : needle) {
            c = alphabet[random.bounded(round % 2 ? 3 : letters)];
        }
        const QByteArray folded = lowered(text);
        const QByteArray foldedNeedle = lowered(needle);
        // Starts anywhere inside a vector block, and every tail length.
        const int offset = random.bounded(text.size() + 1);
        qsizetype expected = 0;
        qsizetype expectedFromOffset = 0;
        // Stays at the offset when nothing is found, which is what countFrom() has to leave in its
        // position as well.
        qsizetype lastEnd = offset;
        for (qsizetype at = folded.indexOf(foldedNeedle); at >= 0;
             at = folded.indexOf(foldedNeedle, at + needle.size())) {
            ++expected;
        }
        // The count from the offset is taken afresh and not derived from the full one, because the
        // start shifts the hits: "aa" in "aaaa" is found at 0 and 2, but from offset 1 at 1 alone.
        for (qsizetype at = folded.indexOf(foldedNeedle, offset); at >= 0;
             at = folded.indexOf(foldedNeedle, at + needle.size())) {
            ++expectedFromOffset;
            lastEnd = at + needle.size();
        }
        for (const auto kernel : {SubstringCounter::Kernel::Best, SubstringCounter::Kernel::Sse2,
                                  SubstringCounter::Kernel::Portable}) {
            const SubstringCounter counter(needle, kernel);
            QCOMPARE(counter.countIn(text), expected);
            QCOMPARE(counter.countIn(text.constData() + offset, text.size() - offset), expectedFromOffset);
            // countFrom() reads its start from next and writes back the end of the last hit, so a
            // caller can go on from there without counting a hit twice.
            qsizetype next = offset;
            QCOMPARE(counter.countFrom(text.constData(), text.size(), next), expectedFromOffset);
            QCOMPARE(next, lastEnd);
        }
    }
    QCOMPARE(SubstringCounter(QByteArray()).countIn("abc", 3), 0);
}

void SearchRankingTest::foldedTextCountsAsQtDoes_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("term");
    // Whether the text needs folded copies of some of its bytes beside its own (1), none (0), or
    // is searched as it is because the copies would outgrow it (-1).
    QTest::addColumn<int>("copies");

    const auto u = [](const char *utf8) { return QString::fromUtf8(utf8); };
    // No copy is needed for ASCII letters in upper case: the counter itself ignores their case.
    QTest::newRow("ASCII in mixed case") << QByteArray("<P>Grid GRID gRiD</p>") << u("grid") << 0;
    QTest::newRow("lower-case letters outside ASCII")
        << QByteArray("Caf\xC3\xA9 CAF\xC3\xA9 \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC") << u("caf\xC3\xA9")
        << 0;
    QTest::newRow("upper-case letters outside ASCII")
        << QByteArray("<b>\xC3\x84rger</b> \xC3\xA4rger \xC3\x84RGER") << u("\xC3\xA4rger") << 1;
    QTest::newRow("sharp s is not ss") << QByteArray("Stra\xC3\x9F"
                                                     "e STRASSE stra\xC3\x9F"
                                                     "e")
                                       << u("STRA\xC3\x9F"
                                            "E")
                                       << 0;
    QTest::newRow("capital sharp s folds to sharp s")
        << QByteArray("GROSS GRO\xE1\xBA\x9E gro\xC3\x9F") << u("gro\xC3\x9F") << 1;
    QTest::newRow("dotted capital I stays apart")
        << QByteArray("\xC4\xB0stanbul istanbul ISTANBUL \xC4\xB1stanbul") << u("\xC4\xB0stanbul") << 0;
    QTest::newRow("i does not find the dotted capital I")
        << QByteArray("\xC4\xB0stanbul istanbul ISTANBUL") << u("istanbul") << 0;
    QTest::newRow("long s is s") << QByteArray("\xC5\xBFize Size SIZE") << u("size") << 1;
    QTest::newRow("Kelvin sign is k") << QByteArray("5 \xE2\x84\xAA, 5 K, 5 k") << u("5 k") << 1;
    QTest::newRow("Kelvin sign as a term")
        << QByteArray("Kilo kilo \xE2\x84\xAAilo") << u("\xE2\x84\xAAILO") << 1;
    QTest::newRow("final sigma") << QByteArray("\xCF\x82 \xCE\xA3 \xCF\x83 x\xCF\x82") << u("\xCF\x83") << 1;
    QTest::newRow("characters outside the basic plane")
        << QByteArray("\xF0\x90\x90\x80 \xF0\x90\x90\xA8 \xF0\x9F\x98\x80")
        << QString::fromUcs4(U"\U00010428") << 1;
    QTest::newRow("an emoji needs no copy")
        << QByteArray("Smile \xF0\x9F\x98\x80 smile") << QString::fromUcs4(U"\U0001F600 SMILE") << 0;
    // Twenty letters of 2 bytes fold to 3 each: 60 bytes of copies for a text of 44 bytes, so of()
    // declines and the text is searched unfolded.
    QTest::newRow("letters whose folding is longer in UTF-8")
        << QByteArray("\xE2\xB1\xA5 ") + repeated("\xC8\xBA", 20) << u("\xE2\xB1\xA5") << -1;
    QTest::newRow("invalid bytes read as replacement characters")
        << QByteArray("<p>Some broken bytes: a\xFF"
                      "b\xC3 c\x80\x80 d\xE2\x82 e, and more text behind them.</p>")
        << QString(QChar(0xFFFD)) << 1;
    // The d and the G are the text's own bytes and the character between them is a copy, so the
    // hit runs across two borders.
    QTest::newRow("a match across a replaced byte")
        << QByteArray("Grid\xFFGrid") << QString(u"d" + QString(QChar(0xFFFD)) + u"g") << 1;
    QTest::newRow("overlong and surrogate encodings")
        << QByteArray("<p>Bytes that no text holds: x\xC0\xAFx\xED\xA0\x80x\xF4\x90\x80\x80x.</p>")
        << QString(QChar(0xFFFD)) << 1;
    QTest::newRow("the replacement character itself")
        << QByteArray("\xEF\xBF\xBD and \xFF") << QString(QChar(0xFFFD)) << 1;
    // QString::fromUtf8() drops a leading mark, so the term must count 0 here; in the next row the
    // mark stands in the middle and counts 1.
    QTest::newRow("a leading byte order mark is dropped")
        << QByteArray("\xEF\xBB\xBFGrid") << QString(QChar(0xFEFF)) << 1;
    QTest::newRow("a byte order mark further on is kept")
        << QByteArray("Grid\xEF\xBB\xBFGrid") << QString(QChar(0xFEFF)) << 0;
    QTest::newRow("a noncharacter") << QByteArray("a\xEF\xBF\xBF"
                                                  "b")
                                    << QString(QChar(0xFFFF)) << 0;
    QTest::newRow("matches across the copied stretches")
        << QByteArray("xx\xC3\x84yy\xC3\x84zz \xC3\x84yy\xC3\x84") << u("\xC3\xA4YY\xC3\xA4") << 1;
    QTest::newRow("a term that spans several stretches") << QByteArray("a\xC3\x84"
                                                                       "b\xC3\x84"
                                                                       "c\xC3\x84"
                                                                       "d                   e\xC3\x84"
                                                                       "f")
                                                         << u("\xC3\xA4"
                                                              "B\xC3\xA4"
                                                              "c\xC3\xA4"
                                                              "D                   E\xC3\xA4")
                                                         << 1;
    // The three letters before the first umlaut make one hit and leave one over, which may not
    // pair with a letter from behind the umlaut. A hit beside a border must be counted once.
    QTest::newRow("overlapping candidates at a stretch's edge")
        << QByteArray("aaa\xC3\x84"
                      "aaaaaaaaaaaaaaaaaaaaaaaaaaaaa\xC3\x84"
                      "aa")
        << u("AA") << 1;
}

void SearchRankingTest::foldedTextCountsAsQtDoes() {
    QFETCH(QByteArray, text);
    QFETCH(QString, term);
    QFETCH(int, copies);
    const std::optional<FoldedText> folded = FoldedText::of(text);
    // Maps the result to the column's codes: no value gives -1, a value without held bytes 0, one
    // with held bytes 1.
    QCOMPARE(folded ? int(folded->heldBytes() > 0) : -1, copies);
    if (folded) {
        QCOMPARE(folded->toBytes(), CaseFolding::foldedUtf8(text));
        const qsizetype expected = countLikeQt(QString::fromUtf8(text), term);
        QCOMPARE(folded->count(SubstringCounter(*CaseFolding::foldedUtf8(term))), expected);
    }
    // The same through the search, with the text in a page of its own and in a page's name.
    const std::vector<DocumentationObjectPtr> items = buildTree(Tree{{0, "Page", text}});
    QCOMPARE(search(items, term), describe(plainSearch(items, term)));
    const std::vector<DocumentationObjectPtr> named = buildTree(Tree{{0, QString::fromUtf8(text), ""}});
    QCOMPARE(search(named, term), describe(plainSearch(named, term)));
}

// The first seven pieces are ASCII and are drawn by index below, so new pieces belong at the end
// of the list.
void SearchRankingTest::foldedTextAgreesWithQtOnRandomBytes() {
    // Pieces that make every kind of stretch, invalid bytes and cut sequences included.
    const QList<QByteArray> pieces{"a",
                                   "A",
                                   "k",
                                   "K",
                                   "s",
                                   " ",
                                   "<",
                                   "\xC3\xA9",
                                   "\xC3\x89",
                                   "\xC3\x9F",
                                   "\xC5\xBF",
                                   "\xE2\x84\xAA",
                                   "\xC4\xB0",
                                   "\xCE\xA3",
                                   "\xCF\x82",
                                   "\xC8\xBA",
                                   "\xF0\x90\x90\x80",
                                   "\xF0\x9F\x98\x80",
                                   "\xEF\xBB\xBF",
                                   "\xEF\xBF\xBD",
                                   "\xFF",
                                   "\x80",
                                   "\xC3",
                                   "\xE2\x84",
                                   "\xF0\x90\x90",
                                   "\xC0\xAF",
                                   "\xED\xA0\x80"};
    QRandomGenerator random(2024);
    int prepared = 0;
    for (int round = 0; round < 600; ++round) {
        QByteArray text;
        const int length = random.bounded(120);
        // Mostly ASCII, as pages are, or mostly the other pieces.
        const int asciiShare = round % 3 == 0 ? 2 : 9;
        for (int p = 0; p < length; ++p) {
            // Of ten draws, asciiShare is the number that use the whole list; the others take one
            // of the seven ASCII pieces. With 2 the text is mostly ASCII, with 9 it is mixed.
            text += random.bounded(10) < asciiShare ? pieces[random.bounded(pieces.size())]
                                                    : pieces[random.bounded(7)];
        }
        // ASCII around them, so that most texts are held with copies of their stretches.
        for (int p = 0; p < 60; ++p) {
            text += pieces[random.bounded(7)];
        }
        const std::optional<FoldedText> folded = FoldedText::of(text);
        const QString decoded = QString::fromUtf8(text);
        // of() may decline a text whose copies would outgrow it. Such rounds are skipped, and the
        // last check of this test makes sure that more than half of the 600 remain.
        if (!folded) {
            continue;
        }
        ++prepared;
        QCOMPARE(folded->toBytes(), CaseFolding::foldedUtf8(text));
        for (int t = 0; t < 8 && !decoded.isEmpty(); ++t) {
            const int size = 1 + random.bounded(6);
            const int at = random.bounded(int(decoded.size()));
            QString term = decoded.mid(at, size);
            if (term.front().isLowSurrogate()) {
                term.remove(0, 1);
            }
            if (!term.isEmpty() && term.back().isHighSurrogate()) {
                term.chop(1);
            }
            term = random.bounded(2) ? term.toUpper() : term.toLower();
            const std::optional<QByteArray> needle = CaseFolding::foldedUtf8(term);
            QVERIFY(needle);
            QCOMPARE(folded->count(SubstringCounter(*needle)), countLikeQt(decoded, term));
        }
    }
    QVERIFY2(prepared > 300, qPrintable(QString::number(prepared)));
}

void SearchRankingTest::preparedDataStaysSmallBesideTheContent() {
    // Pages as documentation has them: ASCII markup in mixed case, lower-case text outside ASCII,
    // and now and then an upper-case letter outside ASCII.
    Tree tree;
    for (int node = 0; node < 40; ++node) {
        QByteArray page;
        for (int block = 0; page.size() < 20000; ++block) {
            page += "<P CLASS=\"Note\">The Control draws itself; see caf\xC3\xA9 \xE2\x80\x94 "
                    "\xE2\x80\x9Cquoted\xE2\x80\x9D text.</P>\n";
            if (block % 50 == 0) {
                page += "<p>\xC3\x84rger and \xCE\xA3IGMA</p>\n";
            }
        }
        tree << NodeSpec{node % 4 == 0 ? 0 : 1, QStringLiteral("Page %1").arg(node), page};
    }
    const std::vector<DocumentationObjectPtr> items = buildTree(tree);
    SearchIndex index(items);
    index.waitUntilPrepared();
    QVERIFY(std::all_of(index.candidates().begin(), index.candidates().end(),
                        [](const SearchIndex::Candidate &c) { return c.content.has_value(); }));
    // Prepared data must stay under a fiftieth, 2 percent, of the text. Full folded copies of the
    // contents would be far above it.
    QVERIFY2(index.preparedBytes() * 50 < index.textBytes(),
             qPrintable(QStringLiteral("%1 of %2").arg(index.preparedBytes()).arg(index.textBytes())));
    for (const QString &text : {QStringLiteral("control"), QString::fromUtf8("\xC3\xA4RGER,sigma"),
                                QString::fromUtf8("CAF\xC3\x89 \xE2\x80\x94")}) {
        QCOMPARE(describe(SearchRanking::rank(index, text)), describe(plainSearch(items, text)));
    }
}

void SearchRankingTest::foldingKeepsEveryCodePointInItsPlane() {
    // The folded UTF-8 search counts what QString counts only while this holds for Qt's tables.
    for (char32_t point = 0; point <= 0x10FFFF; ++point) {
        if (point >= 0xD800 && point <= 0xDFFF) {
            continue;
        }
        const char32_t folded = QChar::toCaseFolded(point);
        // A character of one UTF-16 unit must fold to one unit, and a pair to a pair with the same
        // first half. Otherwise a hit could differ in length or place between the UTF-8 and the
        // UTF-16 count.
        if (point < 0x10000) {
            QVERIFY2(folded < 0x10000 && !QChar::isSurrogate(folded), qPrintable(QString::number(point, 16)));
        } else {
            QVERIFY2(folded >= 0x10000 && QChar::highSurrogate(folded) == QChar::highSurrogate(point),
                     qPrintable(QString::number(point, 16)));
        }
    }
    QCOMPARE(*CaseFolding::foldedUtf8(QString::fromUtf8("\u212A\u00C9A")), QByteArray("k\xC3\xA9"
                                                                                      "a"));
    // A lone low surrogate cannot be written in UTF-8, so there is no value, and callers have to
    // check for that.
    QVERIFY(!CaseFolding::foldedUtf8(QString(QChar(0xDC00))));
    const QByteArray lower("already lower case");
    QCOMPARE(CaseFolding::foldedUtf8(lower).constData(), lower.constData());
}

void SearchRankingTest::searchBeforeThePreparedTextsAreReady() {
    Tree tree;
    for (int node = 0; node < 30; ++node) {
        // A paragraph holds the term twice, so page n scores 2 * (2000 + n), from 4000 to 4058. No
        // two scores are equal, so they alone fix the order.
        tree << NodeSpec{node % 3 == 0 ? 0 : 1, QStringLiteral("Page %1").arg(node),
                         repeated("<p>Grid rows and GRID columns</p>", 2000 + node)};
    }
    const std::vector<DocumentationObjectPtr> items = buildTree(tree);
    const QStringList expected = describe(plainSearch(items, QStringLiteral("grid")));
    QCOMPARE(expected.size(), 30);

    // The only worker is busy, so the preparation is still queued when the search comes.
    PoolWithHeldWorker held;
    {
        SearchIndex index(items, held.pool());
        index.prepare();
        QVERIFY(!index.isReady());
        // rank() cannot wait for the worker here, or the test would hang. The preparation has to
        // be finished without it, after which the index is ready.
        QCOMPARE(describe(SearchRanking::rank(index, QStringLiteral("grid"))), expected);
        QVERIFY(index.isReady());
    }
    {
        // Without prepare() the search has to give the same rows. Both indexes are also destroyed
        // while the worker is held, so the destructor may not wait for it.
        SearchIndex index(items, held.pool());
        QCOMPARE(describe(SearchRanking::rank(index, QStringLiteral("grid"))), expected);
    }
}

void SearchRankingTest::searchOfAStoppedIndex_data() {
    QTest::addColumn<bool>("prepared");
    QTest::newRow("never prepared") << false;
    // The preparation is still queued behind the busy worker when stop() takes it over.
    QTest::newRow("prepared, the worker busy") << true;
}

void SearchRankingTest::searchOfAStoppedIndex() {
    QFETCH(bool, prepared);
    const std::vector<DocumentationObjectPtr> items =
        buildTree(Tree{{0, "Grid", "grid"}, {1, "Child", "GRID grid"}, {0, "Other", "none"}});
    PoolWithHeldWorker held;
    SearchIndex index(items, held.pool());
    if (prepared) {
        index.prepare();
    }
    // stop() leaves the index not ready for good, even with a job in the queue, yet rank() still
    // has to find the hits in the contents as they are.
    index.stop();
    QVERIFY(!index.isReady());
    QCOMPARE(describe(SearchRanking::rank(index, QStringLiteral("grid"))),
             (QStringList{"Grid:1001", "Child:2"}));
    // Nothing left on the pool finishes the preparation later.
    held.free();
    // The queued job has been dealt with by now, as free() waits for the pool, and it may not have
    // made the index ready.
    QVERIFY(!index.isReady());
}

void SearchRankingTest::searchOfAnIndexStoppedWhilePreparing() {
    Tree tree;
    // With 400 pages stop() may find the preparation not begun, under way or done, depending on
    // timing, and the result may not depend on it. The scores are equal, 300 each, so the rows
    // must also keep the visit order.
    for (int node = 0; node < 400; ++node) {
        tree << NodeSpec{node % 4 == 0 ? 0 : 1, QStringLiteral("Page %1").arg(node),
                         repeated("<p>Some Grid text</p>", 300)};
    }
    const std::vector<DocumentationObjectPtr> items = buildTree(tree);
    const QStringList expected = describe(plainSearch(items, QStringLiteral("grid")));
    SearchIndex index(items);
    index.prepare();
    index.stop();
    // Whatever was folded by then is searched folded, the rest as it is: no row is missing.
    QCOMPARE(describe(SearchRanking::rank(index, QStringLiteral("grid"))), expected);
}

void SearchRankingTest::preparedTextsStayWithinTheirLimit() {
    // Lower-case ASCII shares the node's bytes; letters that grow when folded stay unprepared.
    const std::vector<DocumentationObjectPtr> items =
        buildTree(Tree{{0, "Lower", repeated("all lower case text ", 500)},
                       {0, "Mixed", repeated("Mixed Case \xC3\x84rger ", 500)},
                       {1, "Grows", repeated("\xC8\xBA", 500)}});
    SearchIndex index(items);
    index.waitUntilPrepared();
    QVERIFY(index.isReady());
    // A page in lower case is prepared at no cost: there is a value, but it holds no bytes of its
    // own.
    QVERIFY(index.candidates()[0].content);
    QCOMPARE(index.candidates()[0].content->heldBytes(), 0);
    QVERIFY(index.candidates()[1].content);
    // The 500 letters take 1000 bytes and would need 1500 when folded, so this content has no
    // prepared form. The last check finds it all the same.
    QVERIFY(!index.candidates()[2].content);
    QVERIFY2(index.preparedBytes() <= index.textBytes() * 11 / 10,
             qPrintable(QStringLiteral("%1 of %2").arg(index.preparedBytes()).arg(index.textBytes())));
    QCOMPARE(describe(SearchRanking::rank(index, QString::fromUtf8("\u2C65"))), QStringList{"Grows:500"});
}

void SearchRankingTest::searchOverALoadedStore() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("docs.sqlite"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE objects (id INTEGER, name TEXT, content TEXT, "
                                          "parent INTEGER, tableofcontents TEXT)")));
        // A null parent makes a top-level object. Button styles hangs below Buttons at depth 2, so
        // it does not appear in the result though its name and content match.
        const QList<QVariantList> rows{{1, "Guides", "", QVariant()},
                                       {2, "Buttons", "<p>A button and another Button.</p>", 1},
                                       {3, "Button styles", "<p>button</p>", 2},
                                       {4, "Lists", "<p>No buttons here? One.</p>", QVariant()}};
        for (const QVariantList &row : rows) {
            query.prepare(
                QStringLiteral("INSERT INTO objects (id, name, content, parent) VALUES (?, ?, ?, ?)"));
            for (const QVariant &value : row) {
                query.addBindValue(value);
            }
            QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        }
        // The QSqlDatabase object must be gone before removeDatabase(), hence the block; the file
        // is also closed before the store opens it.
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));

    core::DocumentationDatabase store(file);
    // The spy is made before Start(), so a signal sent early is not missed; wait() then runs the
    // event loop for up to 5 seconds.
    QSignalSpy loaded(&store, &core::DocumentationDatabase::Loaded);
    store.Start();
    QVERIFY(loaded.wait(5000));
    SearchIndex index(store.Items());
    index.prepare();
    QCOMPARE(describe(SearchRanking::rank(index, QStringLiteral("button"))),
             (QStringList{"Buttons:1002", "Lists:1"}));
}

CVX_TEST_MAIN_CORE(SearchRankingTest)
#include "tst_searchranking.moc"
