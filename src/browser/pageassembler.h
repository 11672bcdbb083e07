#pragma once

#include <QByteArray>
#include <QString>

namespace browser {

// Builds the page that the viewer shows from a node's stored HTML, and the scripts that the
// window runs in it. Pure text work: no browser is involved.
class PageAssembler {
public:
    // The page theme: for "Auto" the system's mode now, otherwise the mode lower-cased.
    static QString themeValue(const QString &colorMode, bool systemDark);
    // The body's background under a theme as a colour name, as the page's style sheet gives it. The
    // viewer shows it until the page paints, so that a dark window does not flash white.
    static QString pageBackground(const QString &themeValue);

    // The whole page: the template with the five libraries in its header, the content followed by
    // the page's own scripts, and the marking script when searchText is not empty. The content
    // goes in last, so placeholder texts inside it stay as they are.
    static QByteArray assemble(const QByteArray &contentUtf8, const QString &themeValue,
                               const QString &searchText);

    // Window-to-page scripts; every text in them is a JavaScript string literal.
    static QString scrollToSectionScript(const QString &id);
    static QString backToTopScript();
    static QString themeScript(const QString &theme);

    // The marking options: the search's terms as the ranking takes them (SearchRanking::termsOf),
    // safe to place inside a script element.
    static QByteArray markOptionsJson(const QString &searchText);

    // text as a double-quoted JavaScript literal that is also safe inside HTML script elements.
    static QString javaScriptStringLiteral(const QString &text);
    // text escaped for an HTML attribute value in double quotes.
    static QString htmlAttributeValue(const QString &text);

    // The id of the page's top anchor, which the page reports at its very top.
    static QString topAnchorId();
};

} // namespace browser
