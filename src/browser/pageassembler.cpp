#include "browser/pageassembler.h"

#include "browser/searchranking.h"
#include "browser/weblibraries.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <vector>

namespace browser {

namespace {

const char kTemplate[] =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\" data-bs-theme=\"%colorMode%\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "%header%\n"
    "<style>\n"
    "body {padding:0px}\n"
    "pre { background: var(--bs-secondary-bg); border-radius: var(--bs-border-radius); "
    "border-color: var(--bs-border-color); padding: 0.5em; }\n"
    "video { max-width: 600px; }\n"
    ".carousel { max-width: 400px; }\n"
    "#backToTopButton { display: none; position: fixed; bottom: 20px; right: 30px; z-index: 99; "
    "opacity: 50%; }\n"
    "#backToTopButton:hover { opacity: 100%; }\n"
    "</style>\n"
    "</head>\n"
    "<body>\n"
    "<a id=\"morvantadocs_backtotop\"></a>\n"
    "%content%\n"
    "<button id=\"backToTopButton\" class=\"btn btn-secondary\" onclick=\"window.scrollTo(0,0);\">"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" fill=\"currentColor\" "
    "class=\"bi bi-arrow-up\" viewBox=\"0 0 16 16\"><path fill-rule=\"evenodd\" d=\"M8 15a.5.5 0 0 0 "
    ".5-.5V2.707l3.146 3.147a.5.5 0 0 0 .708-.708l-4-4a.5.5 0 0 0-.708 0l-4 4a.5.5 0 1 0 .708.708L7.5 "
    "2.707V14.5a.5.5 0 0 0 .5.5\"/></svg></button>\n"
    "</body>\n"
    "</html>\n";

// The template cut at its placeholders once: the first "%header%", every "%colorMode%" and the
// first "%content%". Filling the slots by joining the pieces gives what substituting in that
// order gives, and nothing inserted is ever searched for placeholders again.
struct TemplatePiece {
    enum Kind { Text, Header, Theme, Content } kind;
    QByteArray text;
};

std::vector<TemplatePiece> cutTemplate() {
    const QByteArray header("%header%");
    const QByteArray theme("%colorMode%");
    const QByteArray content("%content%");
    std::vector<TemplatePiece> pieces;
    const QByteArray text(kTemplate);
    bool headerSeen = false;
    bool contentSeen = false;
    qsizetype literalStart = 0;
    qsizetype at = 0;
    auto flush = [&](qsizetype end) {
        if (end > literalStart) {
            pieces.push_back({TemplatePiece::Text, text.mid(literalStart, end - literalStart)});
        }
    };
    while (at < text.size()) {
        if (!headerSeen && text.mid(at, header.size()) == header) {
            flush(at);
            pieces.push_back({TemplatePiece::Header, {}});
            headerSeen = true;
            at += header.size();
            literalStart = at;
        } else if (text.mid(at, theme.size()) == theme) {
            flush(at);
            pieces.push_back({TemplatePiece::Theme, {}});
            at += theme.size();
            literalStart = at;
        } else if (!contentSeen && text.mid(at, content.size()) == content) {
            flush(at);
            pieces.push_back({TemplatePiece::Content, {}});
            contentSeen = true;
            at += content.size();
            literalStart = at;
        } else {
            ++at;
        }
    }
    flush(text.size());
    return pieces;
}

const std::vector<TemplatePiece> &templatePieces() {
    static const std::vector<TemplatePiece> pieces = cutTemplate();
    return pieces;
}

QByteArray pageHeader(const QString &themeValue) {
    const QByteArray &theme = themeValue == QLatin1String("light")
                                  ? WebLibraries::highlightThemeDefault()
                                  : WebLibraries::highlightThemeTokyoNightDark();
    QByteArray header;
    header.reserve(WebLibraries::bootstrapCss().size() + WebLibraries::bootstrapBundle().size() +
                   WebLibraries::markJs().size() + theme.size() + WebLibraries::highlightJs().size() + 80);
    header += "<style>";
    header += WebLibraries::bootstrapCss();
    header += "</style><script>";
    header += WebLibraries::bootstrapBundle();
    header += "</script><script>";
    header += WebLibraries::markJs();
    header += "</script><style>";
    header += theme;
    header += "</style><script>";
    header += WebLibraries::highlightJs();
    header += "</script>";
    return header;
}

QByteArray markingScript(const QString &searchText) {
    const QByteArray lineEnd("\n");
    QByteArray script;
    script += "<script>" + lineEnd;
    script += "setTimeout(function () {" + lineEnd;
    script += "  var options = " + PageAssembler::markOptionsJson(searchText) + ";" + lineEnd;
    // Marks made before the last highlighting slice would be rewritten away by it.
    script += "  var markAll = function () {" + lineEnd;
    script += "    if (!window.markInstance) { window.markInstance = new Mark(document.body); }" + lineEnd;
    script += "    window.markInstance.mark(options.keyword, options);" + lineEnd;
    script += "  };" + lineEnd;
    script += "  if (window.afterHighlighting) { window.afterHighlighting(markAll); } else { markAll(); }" +
              lineEnd;
    script += "}, 100);" + lineEnd;
    script += "</script>";
    return script;
}

// JSON text made safe for a script element and for JavaScript sources older than ES2019.
QByteArray scriptSafe(QByteArray json) {
    json.replace("<", "\\u003c");
    json.replace(">", "\\u003e");
    json.replace("&", "\\u0026");
    json.replace("\xE2\x80\xA8", "\\u2028");
    json.replace("\xE2\x80\xA9", "\\u2029");
    return json;
}

QByteArray jsonStringArray(const QStringList &texts) {
    return scriptSafe(QJsonDocument(QJsonArray::fromStringList(texts)).toJson(QJsonDocument::Compact));
}

} // namespace

QString PageAssembler::themeValue(const QString &colorMode, bool systemDark) {
    if (colorMode == QLatin1String("Auto")) {
        return systemDark ? QStringLiteral("dark") : QStringLiteral("light");
    }
    return colorMode.toLower();
}

QString PageAssembler::pageBackground(const QString &themeValue) {
    return themeValue == QLatin1String("dark") ? QStringLiteral("#212529") : QStringLiteral("#ffffff");
}

QByteArray PageAssembler::assemble(const QByteArray &contentUtf8, const QString &themeValue,
                                   const QString &searchText) {
    const QByteArray header = pageHeader(themeValue);
    const QByteArray theme = htmlAttributeValue(themeValue).toUtf8();
    QByteArray body = contentUtf8;
    for (const QByteArray *script : {&WebLibraries::carouselScript(), &WebLibraries::highlightingScript(),
                                     &WebLibraries::sectionScript()}) {
        body += "<script>\n";
        body += *script;
        body += "</script>";
    }
    if (!searchText.isEmpty()) {
        body += markingScript(searchText);
    }

    QByteArray page;
    page.reserve(header.size() + body.size() + int(sizeof(kTemplate)) + theme.size());
    for (const TemplatePiece &piece : templatePieces()) {
        switch (piece.kind) {
        case TemplatePiece::Text:
            page += piece.text;
            break;
        case TemplatePiece::Header:
            page += header;
            break;
        case TemplatePiece::Theme:
            page += theme;
            break;
        case TemplatePiece::Content:
            page += body;
            break;
        }
    }
    return page;
}

QString PageAssembler::scrollToSectionScript(const QString &id) {
    return QStringLiteral("document.getElementById(") + javaScriptStringLiteral(id) +
           QStringLiteral(").scrollIntoView();");
}

QString PageAssembler::backToTopScript() {
    return scrollToSectionScript(topAnchorId());
}

QString PageAssembler::themeScript(const QString &theme) {
    return QStringLiteral("document.documentElement.setAttribute('data-bs-theme', ") +
           javaScriptStringLiteral(theme) + QStringLiteral(");");
}

QByteArray PageAssembler::markOptionsJson(const QString &searchText) {
    // Written by hand around the encoded keyword list to keep the keys in their documented order.
    return QByteArray("{\"keyword\":") + jsonStringArray(SearchRanking::termsOf(searchText)) +
           QByteArray(",\"className\":\"text-bg-warning\",\"separateWordSearch\":true}");
}

QString PageAssembler::javaScriptStringLiteral(const QString &text) {
    const QByteArray array = jsonStringArray(QStringList{text});
    // "[" + literal + "]"
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString PageAssembler::htmlAttributeValue(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString PageAssembler::topAnchorId() {
    return QStringLiteral("morvantadocs_backtotop");
}

} // namespace browser
