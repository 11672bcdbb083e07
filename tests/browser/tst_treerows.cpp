/*
 * Checks how documentation nodes turn into tree rows: the id made from a section title, which rows
 * can be expanded, the order of child rows and the breadcrumb text. Each test builds its own small
 * tree in memory with node(), asks the static functions of TreeRows about it and, where rows are
 * compared, flattens them with texts(). Row tags are the link between steps: a tag made from a
 * document gives its rows, and the tag of a row leads back to a node or a section.
 */
#include "browser/treerows.h"
#include "common/testmain.h"

using browser::SectionRowTagPtr;
using browser::TreeRows;
using core::DocumentationObject;
using core::DocumentationObjectPtr;

namespace {

// With a parent the node is linked both ways, so it stays reachable through Children even if the
// caller drops the result. Siblings stand in the order of the calls.
DocumentationObjectPtr node(const QString &name, const QByteArray &toc = {},
                            const DocumentationObjectPtr &parent = nullptr) {
    auto made = std::make_shared<DocumentationObject>();
    made->Name = name;
    made->TableOfContents = DocumentationObject::parseTableOfContents(toc);
    if (parent) {
        made->ParentRef = parent;
        parent->Children.push_back(made);
    }
    return made;
}

// The plus sign marks an expandable row, so one list comparison covers text, order and
// expandability: "First+" expands, "Second" does not.
QStringList texts(const std::vector<TreeRows::Row> &rows) {
    QStringList out;
    for (const auto &row : rows) {
        out << row.text + (row.expandable ? QStringLiteral("+") : QString());
    }
    return out;
}

} // namespace

class TestTreeRows : public QObject {
    Q_OBJECT

private slots:
    void sectionId_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("id");
        QTest::newRow("words") << "Getting Started"
                               << "getting-started";
        // Each blank gives its own hyphen and runs are not merged, so two blanks give two hyphens.
        QTest::newRow("two spaces") << "A  B"
                                    << "a--b";
        QTest::newRow("ampersand") << "Events & Methods"
                                   << "events-&-methods";
        QTest::newRow("apostrophe") << "What's New"
                                    << "what's-new";
        QTest::newRow("untrimmed") << " Edge "
                                   << "-edge-";
    }
    void sectionId() {
        QFETCH(QString, title);
        QFETCH(QString, id);
        QCOMPARE(TreeRows::sectionId(title), id);
    }

    void expandability_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("expandable");
        QTest::newRow("empty array") << QByteArray("[]") << false;
        QTest::newRow("object") << QByteArray("{}") << false;
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("one element") << QByteArray("[1]") << true;
        QTest::newRow("text") << QByteArray("\"x\"") << false;
    }
    void expandability() {
        QFETCH(QByteArray, value);
        QFETCH(bool, expandable);
        QCOMPARE(TreeRows::isSectionExpandable(nlohmann::ordered_json::parse(value.constData())), expandable);
    }

    void documentRowsExpandWithChildrenOrAnyTableOfContents() {
        QVERIFY(!TreeRows::isExpandable(*node("plain")));
        // For a document an empty object is enough to expand, though the same value on a section
        // is not. Text that does not parse counts as no table of contents.
        QVERIFY(TreeRows::isExpandable(*node("empty toc", "{}")));
        QVERIFY(!TreeRows::isExpandable(*node("bad toc", "{not json")));
        const auto parent = node("parent");
        node("child", {}, parent);
        QVERIFY(TreeRows::isExpandable(*parent));
    }

    void childPagesComeBeforeSectionsInStoredOrder() {
        // The keys are deliberately out of alphabetical order, so sorting them anywhere on the way
        // would fail the comparison.
        const auto page = node("Page", R"({"Zeta":[1],"Alpha":[],"Mid":null})");
        node("Second", {}, page);
        node("First", "{}", page);
        const auto rows = TreeRows::childRows(TreeRows::documentTag(page));
        QCOMPARE(texts(rows), QStringList({"Second", "First+", "Zeta+", "Alpha", "Mid"}));
        const SectionRowTagPtr section = TreeRows::sectionOf(rows[2].tag);
        QVERIFY(section);
        QCOMPARE(section->section, QStringLiteral("Zeta"));
        QCOMPARE(section->id, QStringLiteral("zeta"));
        QCOMPARE(section->parentRef.lock(), page);
        QCOMPARE(TreeRows::nodeOf(rows[0].tag), page->Children[0]);
        // Row 2 is the section Zeta; a section's tag gives no node.
        QVERIFY(!TreeRows::nodeOf(rows[2].tag));
    }

    void sectionAndOtherTagsHaveNoRows() {
        const auto page = node("Page", R"({"A":[1]})");
        const auto rows = TreeRows::childRows(TreeRows::documentTag(page));
        QVERIFY(TreeRows::childRows(rows[0].tag).empty());
        QVERIFY(TreeRows::childRows(QVariant()).empty());
        QVERIFY(TreeRows::childRows(QVariant(42)).empty());
    }

    void breadcrumbs() {
        const auto guides = node("Guides");
        const auto controls = node("Controls", {}, guides);
        const auto buttons = node("Buttons", {}, controls);
        QCOMPARE(TreeRows::breadcrumb(buttons.get()), QStringLiteral("Home > Guides > Controls > Buttons"));
        QCOMPARE(TreeRows::breadcrumb(guides.get()), QStringLiteral("Home > Guides"));
        // Without a node only the root of the path is left.
        QCOMPARE(TreeRows::breadcrumb(nullptr), QStringLiteral("Home"));
    }
};

CVX_TEST_MAIN_CORE(TestTreeRows)
#include "tst_treerows.moc"
