/*
 * Checks the HTML page that PageAssembler builds around a piece of content. assemble() takes the
 * content bytes, a theme name and the search text, and the tests look for exact byte sequences in
 * its result, so a changed template text, script order or escape shows up here. The texts expected
 * inside the page are taken from WebLibraries. Search terms are split by SearchRanking as well,
 * and one test compares the two. The scripts are compared as text and not run.
 */
#include "browser/pageassembler.h"
#include "browser/searchranking.h"
#include "browser/weblibraries.h"
#include "common/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using browser::PageAssembler;
using browser::SearchRanking;
using browser::WebLibraries;

class TestPageAssembler : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order of declaration. A slot whose name ends in _data
    // is no test itself: it fills the table for the slot of the same name, which then runs once
    // per row.
    void themeValue_data();
    void themeValue();
    void libraryOrderAndTheme_data();
    void libraryOrderAndTheme();
    void templateStructure();
    void placeholdersInsideContentStay();
    void themeIsAttributeEncoded();
    void bodyScriptsFollowContent();
    void markingScriptOnlyWithSearchText_data();
    void markingScriptOnlyWithSearchText();
    void keywords_data();
    void keywords();
    void markOptionsAreScriptSafe();
    void scriptsUseStringLiterals_data();
    void scriptsUseStringLiterals();
    void librariesCarryNoPlaceholders();
};

// Light and Dark are paired with the opposite system setting, to show that the flag is ignored for
// them. Auto appears with both settings, since there the flag decides.
void TestPageAssembler::themeValue_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("systemDark");
    QTest::addColumn<QString>("expected");
    QTest::newRow("light") << "Light" << true << "light";
    QTest::newRow("dark") << "Dark" << false << "dark";
    QTest::newRow("auto, system light") << "Auto" << false << "light";
    QTest::newRow("auto, system dark") << "Auto" << true << "dark";
    QTest::newRow("other value lower-cased") << "Sepia" << false << "sepia";
}

void TestPageAssembler::themeValue() {
    QFETCH(QString, mode);
    QFETCH(bool, systemDark);
    QFETCH(QString, expected);
    QCOMPARE(PageAssembler::themeValue(mode, systemDark), expected);
}

void TestPageAssembler::libraryOrderAndTheme_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("defaultTheme");
    QTest::newRow("light") << "light" << true;
    QTest::newRow("dark") << "dark" << false;
    QTest::newRow("other") << "sepia" << false;
}

void TestPageAssembler::libraryOrderAndTheme() {
    QFETCH(QString, theme);
    QFETCH(bool, defaultTheme);
    const QByteArray page = PageAssembler::assemble("<p>x</p>", theme, QString());
    const QByteArray &chosen =
        defaultTheme ? WebLibraries::highlightThemeDefault() : WebLibraries::highlightThemeTokyoNightDark();
    const QByteArray &other =
        defaultTheme ? WebLibraries::highlightThemeTokyoNightDark() : WebLibraries::highlightThemeDefault();
    QVERIFY(!page.contains(other));

    // The header is matched as one run of bytes, which fixes the order and leaves no room for
    // anything between the elements. The Bootstrap style comes first, so that later sheets can
    // override it.
    const QByteArray expected = "<style>" + WebLibraries::bootstrapCss() + "</style><script>" +
                                WebLibraries::bootstrapBundle() + "</script><script>" +
                                WebLibraries::markJs() + "</script><style>" + chosen + "</style><script>" +
                                WebLibraries::highlightJs() + "</script>";
    const qsizetype header = page.indexOf(expected);
    // indexOf() gives -1 for a missing text, so this also fails when the header is absent. A
    // missing head end tag makes the next check fail in the same way.
    QVERIFY(header > 0);
    QVERIFY(header < page.indexOf("</head>"));
    QVERIFY(page.indexOf("name=\"viewport\"") < header);
    QCOMPARE(page.count(WebLibraries::highlightJs()), 1);
    // The published files, by their banners.
    QVERIFY(WebLibraries::bootstrapCss().contains(" * Bootstrap  v5.3.3"));
    QVERIFY(WebLibraries::bootstrapBundle().contains("Bootstrap v5.3.3"));
    QVERIFY(WebLibraries::markJs().contains("mark.js v8.11.1"));
    QVERIFY(WebLibraries::highlightJs().contains("Highlight.js v11.11.1"));
    QVERIFY(WebLibraries::highlightThemeTokyoNightDark().contains("Theme: Tokyo-night-Dark"));
    QVERIFY(WebLibraries::highlightThemeDefault().contains("Theme: Default"));
}

void TestPageAssembler::templateStructure() {
    const QByteArray page =
        PageAssembler::assemble("<p id=\"c\">content</p>", QStringLiteral("dark"), QString());
    QVERIFY(
        page.startsWith("<!DOCTYPE html>\n<html lang=\"en\" data-bs-theme=\"dark\">\n<head>\n"
                        "<meta charset=\"utf-8\">\n"
                        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<style>"));
    const QList<QByteArray> inOrder = {
        "</script>\n<style>\nbody {padding:0px}\n",
        "#backToTopButton { display: none; position: fixed; bottom: 20px; right: 30px; z-index: 99; opacity: "
        "50%; }",
        "</head>\n<body>\n<a id=\"morvantadocs_backtotop\"></a>\n<p id=\"c\">content</p><script>",
        "<button id=\"backToTopButton\" class=\"btn btn-secondary\" onclick=\"window.scrollTo(0,0);\"><svg ",
        "class=\"bi bi-arrow-up\" viewBox=\"0 0 16 16\"",
        "</svg></button>\n</body>\n</html>\n"};
    qsizetype at = 0;
    for (const QByteArray &part : inOrder) {
        // Each search starts where the last part ended, so the parts must come in this order and
        // may not overlap.
        const qsizetype found = page.indexOf(part, at);
        QVERIFY2(found >= 0, part.constData());
        at = found + part.size();
    }
    QVERIFY(page.endsWith("</html>\n"));
}

// Content may hold the very words the template uses as slots, and they must come out untouched. A
// plain replace over the whole page, run after the content is in place, would break this.
void TestPageAssembler::placeholdersInsideContentStay() {
    const QByteArray content = "<p>%colorMode% and %header% and %content%</p>";
    const QByteArray page = PageAssembler::assemble(content, QStringLiteral("light"), QStringLiteral("x"));
    QVERIFY(page.contains(content));
    // A count of 1 proves two things: the copy in the content survived, and the template's own
    // slot was filled. With the slot left over the count would be 2.
    QCOMPARE(page.count("%colorMode%"), 1);
    QCOMPARE(page.count("%header%"), 1);
    QCOMPARE(page.count("%content%"), 1);
    QCOMPARE(page.count(WebLibraries::bootstrapCss()), 1);
    QVERIFY(page.contains("data-bs-theme=\"light\""));
}

// The theme name goes into a quoted attribute, where a bare quote would end the value and turn the
// rest into markup. Quotes, angle brackets and the ampersand become character references, and the
// ampersands of those references are not escaped a second time.
void TestPageAssembler::themeIsAttributeEncoded() {
    const QByteArray page =
        PageAssembler::assemble("<p>body</p>", QStringLiteral("x\"><script>alert('&')</script>"), QString());
    QVERIFY(
        page.contains("data-bs-theme=\"x&quot;&gt;&lt;script&gt;alert(&#39;&amp;&#39;)&lt;/script&gt;\">"));
    // A placeholder as the theme value is text, never a second slot for the content.
    const QByteArray slot = PageAssembler::assemble("<p>body</p>", QStringLiteral("%content%"), QString());
    QCOMPARE(slot.count("<p>body</p>"), 1);
    QVERIFY(slot.contains("data-bs-theme=\"%content%\""));
}

// A script in the body runs as soon as the parser reaches it and sees just the elements before it,
// so the page's scripts have to stand behind the content. The search text brings in the marking
// script, the last of the four.
void TestPageAssembler::bodyScriptsFollowContent() {
    const QByteArray page =
        PageAssembler::assemble("<p>end of content</p>", QStringLiteral("light"), QStringLiteral("word"));
    const qsizetype content = page.indexOf("<p>end of content</p>");
    const qsizetype carousel = page.indexOf("getElementById('carouselPreview')");
    const qsizetype highlight = page.indexOf("hljs.highlightElement");
    const qsizetype section = page.indexOf("window.onscroll");
    const qsizetype marking = page.indexOf("window.markInstance");
    const qsizetype button = page.indexOf("<button id=\"backToTopButton\"");
    // The comparisons form a chain: this position must be above 0 and each later one larger, so a
    // missing marker, with its -1, breaks it.
    QVERIFY(content > 0);
    // The page's own scripts, each whole in an element of its own, right behind the content.
    const QByteArray scripts = "<p>end of content</p><script>\n" + WebLibraries::carouselScript() +
                               "</script><script>\n" + WebLibraries::highlightingScript() +
                               "</script><script>\n" + WebLibraries::sectionScript() + "</script><script>";
    QVERIFY(page.mid(content).startsWith(scripts));
    QVERIFY(content < carousel);
    QVERIFY(carousel < highlight);
    QVERIFY(highlight < section);
    QVERIFY(section < marking);
    QVERIFY(marking < button);
    QVERIFY(page.contains("interval: 2000, touch: false"));
    QVERIFY(page.contains("document.addEventListener('DOMContentLoaded'"));
    QVERIFY(page.contains("window.morvantaHost('currentSection', id)"));
    QVERIFY(page.contains("setTimeout(function () {\n"));
    QVERIFY(page.contains("}, 100);\n</script>"));
}

// Emptiness alone decides. A single blank is a term like others and turns marking on, as the text
// is not trimmed.
void TestPageAssembler::markingScriptOnlyWithSearchText_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("marked");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("blank") << " " << true;
    QTest::newRow("word") << "word" << true;
}

void TestPageAssembler::markingScriptOnlyWithSearchText() {
    QFETCH(QString, search);
    QFETCH(bool, marked);
    const QByteArray page = PageAssembler::assemble("<p>text</p>", QStringLiteral("light"), search);
    QCOMPARE(page.contains("window.markInstance"), marked);
    QCOMPARE(page.contains("new Mark(document.body)"), marked);
    if (marked) {
        QVERIFY(page.contains(QByteArray("var options = " + PageAssembler::markOptionsJson(search) + ";")));
    }
}

// A comma splits and a blank does not. Blanks stay part of their term and empty parts are kept, so
// "a,,b" gives three terms and a lone comma two empty ones.
void TestPageAssembler::keywords_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("one") << "single" << QStringList{"single"};
    QTest::newRow("blank after comma") << "alpha, beta" << QStringList{"alpha", " beta"};
    QTest::newRow("empty between") << "a,,b" << QStringList{"a", "", "b"};
    QTest::newRow("trailing comma") << "a," << QStringList{"a", ""};
    QTest::newRow("only a comma") << "," << QStringList{"", ""};
    QTest::newRow("blanks kept") << "  two words  " << QStringList{"  two words  "};
}

// termsOf() and the "keyword" list must agree; otherwise the page would mark other words than
// those searched for.
void TestPageAssembler::keywords() {
    QFETCH(QString, search);
    QFETCH(QStringList, expected);
    QCOMPARE(SearchRanking::termsOf(search), expected);
    QJsonParseError error{};
    const QJsonDocument options = QJsonDocument::fromJson(PageAssembler::markOptionsJson(search), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonObject object = options.object();
    QCOMPARE(object.value(QStringLiteral("keyword")).toArray().toVariantList(), QVariant(expected).toList());
    QCOMPARE(object.value(QStringLiteral("className")).toString(), QStringLiteral("text-bg-warning"));
    QCOMPARE(object.value(QStringLiteral("separateWordSearch")), QJsonValue(true));
    // A parsed QJsonObject sorts its keys and would show className first, so the place of
    // "keyword" has to be checked in the raw bytes.
    QVERIFY(PageAssembler::markOptionsJson(search).startsWith("{\"keyword\":["));
}

// The JSON stands inside a script element, and the HTML parser looks for the end tag without
// regard to JavaScript strings. A search text that holds an end tag must therefore not show a bare
// angle bracket.
void TestPageAssembler::markOptionsAreScriptSafe() {
    const QString search = QStringLiteral("</script><b>x</b>\"'\\ & \u2028\u2029");
    const QByteArray json = PageAssembler::markOptionsJson(search);
    // The last two entries are U+2028 and U+2029 in UTF-8. JSON allows them in strings, but older
    // JavaScript engines take them for line ends.
    for (const char *forbidden : {"<", ">", "&", "\xE2\x80\xA8", "\xE2\x80\xA9"}) {
        QVERIFY2(!json.contains(forbidden), forbidden);
    }
    QVERIFY(json.contains("\\u003c/script\\u003e"));
    const QJsonDocument parsed = QJsonDocument::fromJson(json);
    // Escaping may not change the meaning: read back, the text is the same. It holds no comma, so
    // it is one term, at index 0.
    QCOMPARE(parsed.object().value(QStringLiteral("keyword")).toArray().at(0).toString(), search);

    const QByteArray page = PageAssembler::assemble("<p>text</p>", QStringLiteral("light"), search);
    QVERIFY(!page.contains("<b>x</b>"));
}

void TestPageAssembler::scriptsUseStringLiterals_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");
    QTest::newRow("section") << PageAssembler::scrollToSectionScript(QStringLiteral("what's-new"))
                             << "document.getElementById(\"what's-new\").scrollIntoView();";
    // The id has a quote and a backslash, and the script shows a backslash before each. The C++
    // literals double the backslashes once more.
    QTest::newRow("quotes and backslash") << PageAssembler::scrollToSectionScript(QStringLiteral("a\"b\\c"))
                                          << "document.getElementById(\"a\\\"b\\\\c\").scrollIntoView();";
    QTest::newRow("script end") << PageAssembler::scrollToSectionScript(QStringLiteral("</script>"))
                                << "document.getElementById(\"\\u003c/script\\u003e\").scrollIntoView();";
    QTest::newRow("line separator") << PageAssembler::scrollToSectionScript(QStringLiteral("a\u2028b"))
                                    << "document.getElementById(\"a\\u2028b\").scrollIntoView();";
    // This id is the anchor that templateStructure() expects right after the body tag, so a rename
    // has to change both.
    QTest::newRow("back to top") << PageAssembler::backToTopScript()
                                 << "document.getElementById(\"morvantadocs_backtotop\").scrollIntoView();";
    QTest::newRow("theme") << PageAssembler::themeScript(QStringLiteral("dark"))
                           << "document.documentElement.setAttribute('data-bs-theme', \"dark\");";
}

void TestPageAssembler::scriptsUseStringLiterals() {
    QFETCH(QString, script);
    QFETCH(QString, expected);
    QCOMPARE(script, expected);
}

// Covers texts that assemble() inlines. A slot name in one of them could be filled by mistake, and
// it would upset the counts in placeholdersInsideContentStay().
void TestPageAssembler::librariesCarryNoPlaceholders() {
    const QList<QByteArray> texts = {WebLibraries::bootstrapCss(),
                                     WebLibraries::bootstrapBundle(),
                                     WebLibraries::markJs(),
                                     WebLibraries::highlightThemeDefault(),
                                     WebLibraries::highlightThemeTokyoNightDark(),
                                     WebLibraries::highlightJs(),
                                     WebLibraries::carouselScript(),
                                     WebLibraries::highlightingScript(),
                                     WebLibraries::sectionScript()};
    for (const QByteArray &text : texts) {
        QVERIFY(!text.isEmpty());
        // The end tag is given without its closing bracket, because HTML also accepts blanks
        // before that bracket.
        for (const char *marker : {"%header%", "%colorMode%", "%content%", "</script"}) {
            QVERIFY2(!text.contains(marker), marker);
        }
    }
}

CVX_TEST_MAIN_CORE(TestPageAssembler)
#include "tst_pageassembler.moc"
