/*
 * Checks that JSON texts queued in a batch and parsed together end up as tables on the nodes they
 * were queued with. The test owns the nodes and gives the batch raw pointers, so the nodes must
 * live until parseAll has run. Results are read from the nodes, not from the batch.
 */
#include "common/testmain.h"

#include "core/docstore/documentationobject.h"
#include "core/docstore/tableofcontentsbatch.h"

#include <memory>
#include <vector>

using core::DocumentationObject;
using core::TableOfContentsBatch;

namespace {
// Four kinds of text in turn: an object (its keys in file order), broken JSON, an array, empty.
std::string textFor(int i) {
    switch (i % 4) {
    case 0:
        return "{\"Zeta " + std::to_string(i) + "\": [], \"Alpha\": [\"x\"]}";
    case 1:
        return "{\"broken\": [";
    case 2:
        return "[\"not an object\"]";
    default:
        return {};
    }
}
} // namespace

class TableOfContentsBatchTest : public QObject {
    Q_OBJECT
private slots:
    void everyNodeGetsItsOwnTable_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("one thread") << 10;
        QTest::newRow("several threads") << 40000;
    }
    void everyNodeGetsItsOwnTable() {
        QFETCH(int, count);
        std::vector<std::unique_ptr<DocumentationObject>> nodes;
        TableOfContentsBatch batch;
        for (int i = 0; i < count; ++i) {
            nodes.push_back(std::make_unique<DocumentationObject>());
            // This string dies at the end of each pass, before parseAll runs.
            const std::string text = textFor(i);
            batch.add(nodes.back().get(), text.data(), text.size());
        }
        // For 10 nodes, i = 3 and i = 7 have empty texts, so 8 remain.
        QCOMPARE(batch.size(), std::size_t(count - count / 4)); // empty texts are not kept
        const std::atomic_bool cancelled{false};
        batch.parseAll(cancelled);
        for (int i = 0; i < count; ++i) {
            const auto &toc = nodes[std::size_t(i)]->TableOfContents;
            if (i % 4 != 0) {
                QVERIFY2(!toc, qPrintable(QString::number(i)));
                continue;
            }
            QVERIFY(toc);
            QCOMPARE(toc->size(), std::size_t(2));
            // The number in the key ties the table to node i, so a table put on the wrong node
            // fails. Finding Zeta before Alpha shows that file order is kept and the keys are not
            // sorted.
            QCOMPARE(QString::fromStdString(toc->begin().key()), QStringLiteral("Zeta %1").arg(i));
        }
    }

    void aRaisedFlagStopsTheParse() {
        std::vector<std::unique_ptr<DocumentationObject>> nodes;
        TableOfContentsBatch batch;
        for (int i = 0; i < 20000; ++i) {
            nodes.push_back(std::make_unique<DocumentationObject>());
            const std::string text = textFor(0);
            batch.add(nodes.back().get(), text.data(), text.size());
        }
        const std::atomic_bool cancelled{true};
        batch.parseAll(cancelled);
        QVERIFY(!nodes.front()->TableOfContents);
        QVERIFY(!nodes.back()->TableOfContents);
    }
};

CVX_TEST_MAIN_CORE(TableOfContentsBatchTest)
#include "tst_tableofcontentsbatch.moc"
