/*
 * Checks LinkPolicy::decide against a table of addresses, each combined with a navigation type,
 * the kind of frame and whether the user started it. decide_data fills the table, and decide
 * fetches each row by the same column names and makes one static call, so the rows do not depend
 * on each other. In the table, local files are allowed unless reached through the history,
 * sub-frames may also load two empty documents, and web and mail addresses are opened externally
 * only when the user clicked a link; the rest is cancelled.
 */
#include "browser/linkpolicy.h"
#include "common/testmain.h"

using browser::LinkDecision;
using browser::LinkPolicy;

// Lets the table store both enums as column values and hand them back through QFETCH. The macro
// has to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(QWebEnginePage::NavigationType)
Q_DECLARE_METATYPE(browser::LinkDecision)

class TestLinkPolicy : public QObject {
    Q_OBJECT

private slots:
    void decide_data();
    void decide();
};

// The values of a row must follow the order of these columns. The two flags are both bool, so
// swapping them would go unnoticed by the type check: the frame comes first, then the user.
void TestLinkPolicy::decide_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QWebEnginePage::NavigationType>("type");
    QTest::addColumn<bool>("mainFrame");
    QTest::addColumn<bool>("user");
    QTest::addColumn<LinkDecision>("expected");
    const auto link = QWebEnginePage::NavigationTypeLinkClicked;
    const auto typed = QWebEnginePage::NavigationTypeTyped;
    const auto other = QWebEnginePage::NavigationTypeOther;
    // The viewer's own loads and local files.
    QTest::newRow("page file") << "file:///tmp/pages/page-1.html" << typed << true << false
                               << LinkDecision::Allow;
    // A click and a fragment change nothing for a local file.
    QTest::newRow("local link") << "file:///tmp/pages/other.html#x" << link << true << true
                                << LinkDecision::Allow;
    // The engine hands what it cannot load to the desktop: nothing else goes on, in any frame.
    QTest::newRow("internal") << "internal:page" << other << true << false << LinkDecision::Cancel;
    // QUrl lower-cases the scheme when it parses, so the spelling makes no difference.
    QTest::newRow("internal link, upper case")
        << "INTERNAL:page" << link << true << true << LinkDecision::Cancel;
    QTest::newRow("unknown scheme link") << "foo:bar" << link << true << true << LinkDecision::Cancel;
    // A frame loads what the main frame loads, and its own empty documents.
    QTest::newRow("sub-frame file") << "file:///tmp/pages/frame.html" << other << false << false
                                    << LinkDecision::Allow;
    QTest::newRow("sub-frame local link")
        << "file:///tmp/pages/other.html" << link << false << true << LinkDecision::Allow;
    // The same address is cancelled in the main frame further down: the exception for empty
    // documents holds for sub-frames only.
    QTest::newRow("sub-frame about:blank") << "about:blank" << other << false << false << LinkDecision::Allow;
    QTest::newRow("sub-frame about:srcdoc")
        << "about:srcdoc" << other << false << false << LinkDecision::Allow;
    // The scheme alone is not enough; of the "about" addresses only the two above are let through.
    QTest::newRow("sub-frame other about")
        << "about:version" << other << false << false << LinkDecision::Cancel;
    // Loaded by the page itself, a web address is cancelled in a frame. The same scheme is opened
    // externally below, once the type is a clicked link and the user started it.
    QTest::newRow("sub-frame https") << "https://video.example/embed/1" << other << false << false
                                     << LinkDecision::Cancel;
    QTest::newRow("sub-frame data") << "data:text/html,x" << other << false << false << LinkDecision::Cancel;
    QTest::newRow("sub-frame internal link")
        << "internal:abc" << link << false << true << LinkDecision::Cancel;
    QTest::newRow("sub-frame unknown scheme link")
        << "foo:bar" << link << false << true << LinkDecision::Cancel;
    // A form sent by the user is not a clicked link.
    QTest::newRow("sub-frame unknown scheme form")
        << "foo:bar" << QWebEnginePage::NavigationTypeFormSubmitted << false << true << LinkDecision::Cancel;
    QTest::newRow("sub-frame https link")
        << "https://example.com/" << link << false << true << LinkDecision::OpenExternally;
    QTest::newRow("sub-frame mailto link")
        << "mailto:someone@example.com" << link << false << true << LinkDecision::OpenExternally;
    // Clicked web and mail links go to the system.
    QTest::newRow("https link") << "https://example.com/" << link << true << true
                                << LinkDecision::OpenExternally;
    QTest::newRow("http link") << "http://example.com/a?b=c" << link << true << true
                               << LinkDecision::OpenExternally;
    QTest::newRow("mailto link") << "mailto:someone@example.com" << link << true << true
                                 << LinkDecision::OpenExternally;
    // Everything else in the main frame is cancelled and opens nothing.
    QTest::newRow("https, not the user's")
        << "https://example.com/" << link << true << false << LinkDecision::Cancel;
    // This row and the next two keep the address, main frame and user flag of the "https link" row
    // and change only the type: typed, form and redirect are each cancelled.
    QTest::newRow("https typed") << "https://example.com/" << typed << true << true << LinkDecision::Cancel;
    QTest::newRow("https form") << "https://example.com/" << QWebEnginePage::NavigationTypeFormSubmitted
                                << true << true << LinkDecision::Cancel;
    QTest::newRow("https redirect") << "https://example.com/" << QWebEnginePage::NavigationTypeRedirect
                                    << true << true << LinkDecision::Cancel;
    // From here on the links are clicked by the user in the main frame, as for web and mail, so
    // the scheme alone decides. Schemes outside http, https and mailto are cancelled rather than
    // handed to the system.
    QTest::newRow("smb link") << "smb://server/share" << link << true << true << LinkDecision::Cancel;
    QTest::newRow("javascript link") << "javascript:alert(1)" << link << true << true << LinkDecision::Cancel;
    QTest::newRow("handler scheme") << "ms-settings:display" << link << true << true << LinkDecision::Cancel;
    QTest::newRow("ftp link") << "ftp://example.com/file" << link << true << true << LinkDecision::Cancel;
    QTest::newRow("data") << "data:text/html,x" << other << true << false << LinkDecision::Cancel;
    QTest::newRow("about") << "about:blank" << other << true << false << LinkDecision::Cancel;
    QTest::newRow("no scheme") << "" << link << true << true << LinkDecision::Cancel;
    // The view's history leads to page files already removed: it goes nowhere, in any frame.
    const auto history = QWebEnginePage::NavigationTypeBackForward;
    // The type outweighs the scheme: the same file is allowed in the first row of the table, where
    // it is loaded as typed.
    QTest::newRow("back to a page file")
        << "file:///tmp/pages/page-1.html" << history << true << true << LinkDecision::Cancel;
    // Also the counterpart of "sub-frame file", which differs only in its type and is allowed.
    QTest::newRow("back in a frame") << "file:///tmp/pages/frame.html" << history << false << false
                                     << LinkDecision::Cancel;
    QTest::newRow("back to a web page")
        << "https://example.com/" << history << true << true << LinkDecision::Cancel;
}

void TestLinkPolicy::decide() {
    QFETCH(QString, url);
    QFETCH(QWebEnginePage::NavigationType, type);
    QFETCH(bool, mainFrame);
    QFETCH(bool, user);
    QFETCH(LinkDecision, expected);
    // The address is parsed here, so decide sees what QUrl makes of the text and not the text
    // itself.
    QCOMPARE(LinkPolicy::decide(QUrl(url), type, mainFrame, user), expected);
}

CVX_TEST_MAIN(TestLinkPolicy)
#include "tst_linkpolicy.moc"
