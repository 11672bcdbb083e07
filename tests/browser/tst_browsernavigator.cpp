/*
 * Checks the navigation state machine behind the browser window with a table in which a state, an
 * event, the state after it and the resulting actions are all written as short strings. A row's
 * given state is parsed into a navigator, its event is turned into one call, and the returned
 * actions and the new state are rendered back to text and compared. The navigator only returns
 * actions here and no window carries them out, so a row covers one step and a longer flow is
 * spread over several rows. Parser and renderer must know the same words, so a new state field has
 * to be added to both. Three smaller tests cover the default state, the rebuild decision after an
 * edit and the reset.
 */
#include "browser/browsernavigator.h"
#include "common/testmain.h"

#include <QMap>
#include <QTest>

using browser::BrowserNavigator;
using browser::NavigationAction;
using browser::NavigationActions;
using browser::NavigationTarget;
using browser::SectionRowTag;
using core::DocumentationObject;
using core::DocumentationObjectPtr;

namespace {

// Guides (a folder without a page) > Controls (a page); Reference, a page with two sections;
// Empty, neither page nor folder.
struct Tree {
    // The pages are created once and handed out as shared pointers, so two look-ups of the same
    // name give the same object. A navigator that compares pages by pointer therefore sees the
    // page in the given state and the page in the event as one.
    DocumentationObjectPtr guides = std::make_shared<DocumentationObject>();
    DocumentationObjectPtr controls = std::make_shared<DocumentationObject>();
    DocumentationObjectPtr reference = std::make_shared<DocumentationObject>();
    DocumentationObjectPtr empty = std::make_shared<DocumentationObject>();

    Tree() {
        guides->Name = QStringLiteral("Guides");
        controls->Name = QStringLiteral("Controls");
        controls->Content = "<p>controls</p>";
        // The link is set in both directions: Controls refers to its parent here, and the next
        // line puts it among the children of Guides.
        controls->ParentRef = guides;
        guides->Children.push_back(controls);
        reference->Name = QStringLiteral("Reference");
        reference->Content = "<p>reference</p>";
        // A braced list of pairs that start with a string becomes a JSON object, here with the
        // keys Overview and Properties, and the ordered variant keeps them in this order. The
        // section ids in the table, such as "properties", are taken from the event text and not
        // looked up here.
        reference->TableOfContents = nlohmann::ordered_json{{"Overview", 1}, {"Properties", 2}};
        // Content and contents stay unset on this page, which is what sends its keyframe to the
        // home page instead of to a load.
        empty->Name = QStringLiteral("Empty");
    }

    // Finds a page by its exact, case-sensitive name. An unknown name gives null, and rows depend
    // on that: "result none" stands for no selected result and "section Missing/properties" for a
    // page that is gone.
    DocumentationObjectPtr node(const QString &name) const {
        for (const DocumentationObjectPtr &each : {guides, controls, reference, empty}) {
            if (each->Name == name) {
                return each;
            }
        }
        return nullptr;
    }
};

// Read in both directions, by name when a state is parsed and by number when it is printed, so two
// names must not share a number.
const QMap<QString, int> pageNames{{QStringLiteral("loading"), browser::pageLoading},
                                   {QStringLiteral("home"), browser::pageHome},
                                   {QStringLiteral("document"), browser::pageDocument},
                                   {QStringLiteral("results"), browser::pageSearchResults}};

// "p1" is a page file, "p1#top" an anchor in it.
QUrl address(const QString &name) {
    QUrl url(QStringLiteral("file:///pages/%1.html").arg(name.section(QLatin1Char('#'), 0, 0)));
    if (name.contains(QLatin1Char('#'))) {
        url.setFragment(name.section(QLatin1Char('#'), 1));
    }
    return url;
}

// Reverses address(): "p1.html" loses the five characters of ".html" and prints as "p1", and a
// fragment is put back after "#". It fits only file names with that ending, so an empty address
// must be filtered out by the caller, as stateText does.
QString addressName(const QUrl &url) {
    const QString name = url.fileName().chopped(5);
    return url.hasFragment() ? name + QLatin1Char('#') + url.fragment() : name;
}

// "home" is nil, "results" the result page's index, any other word a page of the tree.
NavigationTarget target(const Tree &tree, const QString &text) {
    // The two reserved words are tested before the tree is searched, so a page with either name
    // could not be reached from a row.
    if (text == QLatin1String("home")) {
        return std::monostate{};
    }
    if (text == QLatin1String("results")) {
        // The conversion gives exactly an int, so the variant takes its index alternative whatever
        // type the constant has.
        return int(browser::pageSearchResults);
    }
    return tree.node(text);
}

// Normalises first, so that different spellings of one target print alike, and then tests the
// alternatives. The page is dereferenced without a null check, so this relies on normalised() not
// returning a null page. Whatever is neither page nor index prints as "home".
QString targetText(const NavigationTarget &value) {
    const NavigationTarget normal = browser::normalised(value);
    if (const auto *page = std::get_if<DocumentationObjectPtr>(&normal)) {
        return (*page)->Name;
    }
    if (const int *index = std::get_if<int>(&normal)) {
        // An index other than the result page prints as its number, so an unexpected one shows up
        // in the failed comparison instead of passing as "results".
        return *index == browser::pageSearchResults ? QStringLiteral("results") : QString::number(*index);
    }
    return QStringLiteral("home");
}

// A state written as words, defaults left out, e.g.
// "shown=document last=Reference scroll=properties loading=p2 switches=Reference,results toSearchPanel
// queued=1 home=Guides page=p1 left searched".
BrowserNavigator::State readState(const Tree &tree, const QString &text) {
    // Starts from a default-constructed state, so a word left out of the text means the default of
    // that field. The order of the words does not matter, and extra spaces are skipped.
    BrowserNavigator::State state;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // For "scroll=properties" the key is "scroll" and the value "properties". A flag such as
        // "left" has no "=", so the whole word is the key and the value is empty.
        const QString key = word.section(QLatin1Char('='), 0, 0);
        const QString value = word.section(QLatin1Char('='), 1);
        if (key == QLatin1String("shown")) {
            // A name that is not in the map becomes -1, which stateText prints as "?".
            state.shownPage = pageNames.value(value, -1);
        } else if (key == QLatin1String("last")) {
            // A name missing from the tree leaves the field null, and stateText then prints no
            // "last" word.
            state.lastSelected = tree.node(value);
        } else if (key == QLatin1String("scroll")) {
            state.scrollTarget = value;
        } else if (key == QLatin1String("loading")) {
            state.loadingPage = address(value);
        } else if (key == QLatin1String("switches")) {
            // The order in the text is the order of the queue: "switches=Reference,home" puts
            // Reference in front, as the switch that reaches its keyframe first, and home at the
            // back, as the one that decides what counts as shown.
            for (const QString &each : value.split(QLatin1Char(','))) {
                state.panelSwitches.push_back(target(tree, each));
            }
        } else if (key == QLatin1String("toSearchPanel")) {
            state.toSearchPanel = true;
        } else if (key == QLatin1String("fromSearch")) {
            state.fromSearch = true;
        } else if (key == QLatin1String("queued")) {
            state.searchSwitchesQueued = value.toInt();
        } else if (key == QLatin1String("home")) {
            state.homeUnder = tree.node(value);
        } else if (key == QLatin1String("page")) {
            state.pageAddress = address(value);
        } else if (key == QLatin1String("left")) {
            state.viewerLeftPage = true;
        } else if (key == QLatin1String("searched")) {
            state.firstSearchDone = true;
        } else {
            // Aborts the run, so that a misspelt word in the table cannot be read as a default
            // state and let a row pass by accident.
            qFatal("unknown state word %s", qPrintable(word));
        }
    }
    return state;
}

// Prints the fields in one fixed order and leaves defaults out, which makes two states comparable
// as strings. "left page=p1 shown=home", once read, prints as "shown=home page=p1 left". A field
// that is not printed here is not compared by the table, so new state needs a word here as well as
// in readState.
QString stateText(const BrowserNavigator::State &state) {
    // The shown page is printed even at its default, so the text is never empty. A number without
    // a name gives "?".
    QStringList words{QStringLiteral("shown=") + pageNames.key(state.shownPage, QStringLiteral("?"))};
    if (state.lastSelected) {
        words << QStringLiteral("last=") + state.lastSelected->Name;
    }
    if (!state.scrollTarget.isEmpty()) {
        words << QStringLiteral("scroll=") + state.scrollTarget;
    }
    if (!state.loadingPage.isEmpty()) {
        words << QStringLiteral("loading=") + addressName(state.loadingPage);
    }
    if (!state.panelSwitches.empty()) {
        QStringList targets;
        // Keeps the queue order, so the same switches in another order fail the comparison.
        for (const NavigationTarget &each : state.panelSwitches) {
            targets << targetText(each);
        }
        words << QStringLiteral("switches=") + targets.join(QLatin1Char(','));
    }
    if (state.toSearchPanel) {
        words << QStringLiteral("toSearchPanel");
    }
    if (state.fromSearch) {
        words << QStringLiteral("fromSearch");
    }
    // Only zero is left out, so a count that fell below zero would be visible as "queued=-1".
    if (state.searchSwitchesQueued != 0) {
        words << QStringLiteral("queued=") + QString::number(state.searchSwitchesQueued);
    }
    if (state.homeUnder) {
        words << QStringLiteral("home=") + state.homeUnder->Name;
    }
    if (!state.pageAddress.isEmpty()) {
        words << QStringLiteral("page=") + addressName(state.pageAddress);
    }
    if (state.viewerLeftPage) {
        words << QStringLiteral("left");
    }
    if (state.firstSearchDone) {
        words << QStringLiteral("searched");
    }
    return words.join(QLatin1Char(' '));
}

// Gives the kind of an action and, where it matters, its section or target. What is not printed is
// not checked: a section id on a LoadPage, for example, would go unnoticed. The switch has no
// default label, which lets compilers that check enum switches point at a kind without a case.
QString actionText(const NavigationAction &action) {
    switch (action.kind) {
    case NavigationAction::Kind::ScrollToTop:
        return QStringLiteral("ScrollToTop");
    case NavigationAction::Kind::ScrollToSection:
        return QStringLiteral("ScrollToSection(%1)").arg(action.sectionId);
    case NavigationAction::Kind::SelectInTree:
        return QStringLiteral("SelectInTree(%1)").arg(targetText(action.target));
    case NavigationAction::Kind::DeselectTree:
        return QStringLiteral("DeselectTree");
    case NavigationAction::Kind::StartPanelSwitch:
        return QStringLiteral("StartPanelSwitch(%1)").arg(targetText(action.target));
    case NavigationAction::Kind::LoadPage:
        return QStringLiteral("LoadPage(%1)").arg(targetText(action.target));
    case NavigationAction::Kind::ShowHome:
        return QStringLiteral("ShowHome(%1)").arg(targetText(action.target));
    case NavigationAction::Kind::ShowResults:
        return QStringLiteral("ShowResults(%1)").arg(targetText(action.target));
    case NavigationAction::Kind::RunSearch:
        return QStringLiteral("RunSearch");
    case NavigationAction::Kind::TurnToResults:
        return QStringLiteral("TurnToResults");
    case NavigationAction::Kind::MoveSearchBox:
        return QStringLiteral("MoveSearchBox");
    }
    // Reached only for a value outside the listed kinds. The text matches no row, so such an
    // action makes the row fail.
    return QStringLiteral("?");
}

// Stands in the action list for a load end that the navigator refused. It has to differ from an
// empty list, which means the load counted but called for nothing.
const QString notCounted = QStringLiteral("(the load does not count)");

// An event written as words: "choose <target>", "section <page>/<id>", "pressed <page>" and
// "pressed <page>/<id>" (the selected row of a page or section pressed again), "emptied", "result <page>"
// ("result none": the list's selection gone), "parent", "enter changed|unchanged", "arrived" (the
// first search's box under the breadcrumb), "settled", "keyframe <target>",
// "started <address>", "loaded <address>", "failed <address>", "at <address>" (the viewer's main
// frame there).
QStringList happen(BrowserNavigator &navigator, const Tree &tree, const QString &event) {
    // Empty parts are kept here, unlike in readState, so exactly one space must stand between the
    // event and its argument. Words after the second are not read.
    const QStringList words = event.split(QLatin1Char(' '));
    const QString kind = words.value(0);
    // An index past the end gives an empty string, so events without an argument, such as
    // "emptied", need no separate handling.
    const QString argument = words.value(1);
    // Stays empty for the events whose call gives no actions to collect: "parent", "started" and
    // "at". Their rows expect an empty list and show their effect in the next state alone.
    NavigationActions actions;
    if (kind == QLatin1String("choose")) {
        actions = navigator.navigateTo(target(tree, argument));
    } else if (kind == QLatin1String("section")) {
        SectionRowTag section;
        // "Reference/properties" gives the page Reference and the id "properties". With
        // "Missing/properties" the page is null and the id is still set.
        section.parentRef = tree.node(argument.section(QLatin1Char('/'), 0, 0));
        section.id = argument.section(QLatin1Char('/'), 1);
        actions = navigator.sectionChosen(section);
    } else if (kind == QLatin1String("pressed") && argument.contains(QLatin1Char('/'))) {
        // This branch has to stand before the plain "pressed" one, whose condition is also true
        // for an argument with a slash and would look up "Reference/properties" as a page name and
        // find null.
        SectionRowTag section;
        section.parentRef = tree.node(argument.section(QLatin1Char('/'), 0, 0));
        section.id = argument.section(QLatin1Char('/'), 1);
        actions = navigator.selectedSectionPressed(section);
    } else if (kind == QLatin1String("pressed")) {
        actions = navigator.selectedRowPressed(tree.node(argument));
    } else if (kind == QLatin1String("emptied")) {
        actions = navigator.selectionEmptied();
    } else if (kind == QLatin1String("result")) {
        // "none" is no page of the tree, so the look-up gives the null that stands for an empty
        // selection in the result list.
        actions = navigator.resultChosen(tree.node(argument));
    } else if (kind == QLatin1String("parent")) {
        navigator.parentChosen();
    } else if (kind == QLatin1String("enter")) {
        // Only the exact word "changed" gives true, and any other or missing argument counts as
        // unchanged text.
        actions = navigator.enterPressed(argument == QLatin1String("changed"));
    } else if (kind == QLatin1String("arrived")) {
        actions = navigator.searchBoxArrived();
    } else if (kind == QLatin1String("settled")) {
        actions = navigator.searchTextSettled();
    } else if (kind == QLatin1String("keyframe")) {
        actions = navigator.keyframeReached(target(tree, argument));
    } else if (kind == QLatin1String("started")) {
        navigator.loadStarted(address(argument));
    } else if (kind == QLatin1String("at")) {
        navigator.viewerAddressChanged(address(argument));
    } else if (kind == QLatin1String("loaded") || kind == QLatin1String("failed")) {
        // The same call serves both endings, with the flag telling success from failure. No value
        // means that the load was not the awaited one, while an empty list means that it was:
        // "failed p2" during the load of p2 gives an empty list, "failed p1" gives none.
        const std::optional<NavigationActions> ended =
            navigator.loadEnded(address(argument), kind == QLatin1String("loaded"));
        if (!ended) {
            return {notCounted};
        }
        actions = *ended;
    } else {
        // As with state words, a misspelt event ends the run instead of passing as an event
        // without effect.
        qFatal("unknown event %s", qPrintable(event));
    }
    QStringList texts;
    for (const NavigationAction &action : actions) {
        texts << actionText(action);
    }
    return texts;
}

} // namespace

// One tree serves all rows, while the navigator is built anew for each of them, so no navigation
// state carries over. Code added here must not alter the pages, or later rows would depend on the
// order in which they run.
class TestBrowserNavigator : public QObject {
    Q_OBJECT

    Tree tree;

    // The values are streamed in the order in which transitions_data adds its columns, and their
    // types must match those columns too. A change to one side needs the same change to the other.
    static void row(const char *rule, const QString &given, const QString &event, const QString &next,
                    const QStringList &actions) {
        QTest::newRow(rule) << given << event << next << actions;
    }

private slots:
    void transitions_data() {
        // The column names and types must agree with the QFETCH lines in transitions(), which look
        // the values up by name.
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QStringList>("actions");

        // ---- choices in the tree ----
        row("a page chosen from home switches the panel to it", "shown=home", "choose Reference",
            "shown=home switches=Reference", {"SelectInTree(Reference)", "StartPanelSwitch(Reference)"});
        // The last selected page stays Controls after the choice, because it changes only when the
        // keyframe of the switch is reached.
        row("another page chosen while one is shown switches to it", "shown=document last=Controls",
            "choose Reference", "shown=document last=Controls switches=Reference",
            {"SelectInTree(Reference)", "StartPanelSwitch(Reference)"});
        // Needs three things together: the document page shows, Reference was selected last and no
        // switch is queued. The rows around this one take one of them away and expect a switch.
        row("the shown page chosen again only scrolls it back to its top", "shown=document last=Reference",
            "choose Reference", "shown=document last=Reference", {"ScrollToTop"});
        row("a second choice during a switch queues a second switch", "shown=home switches=Controls",
            "choose Reference", "shown=home switches=Controls,Reference",
            {"SelectInTree(Reference)", "StartPanelSwitch(Reference)"});
        row("the shown page while the results show is chosen anew, not only scrolled",
            "shown=results last=Reference", "choose Reference",
            "shown=results last=Reference switches=Reference",
            {"SelectInTree(Reference)", "StartPanelSwitch(Reference)"});
        row("a page chosen after the selection left for its parent switches, opening at its top",
            "shown=document", "choose Reference", "shown=document switches=Reference",
            {"SelectInTree(Reference)", "StartPanelSwitch(Reference)"});
        // Only the last selected page is cleared. The scroll target stays and no action results,
        // since the page itself remains on view.
        row("left arrow to the parent row forgets the shown page, so its row loads it anew",
            "shown=document last=Reference scroll=properties", "parent", "shown=document scroll=properties",
            {});
        row("an emptied selection while a page is shown goes home", "shown=document last=Reference",
            "emptied", "shown=document last=Reference switches=home",
            {"SelectInTree(home)", "StartPanelSwitch(home)"});
        // Plain home means that the home page shows with no folder recorded under "home=". The
        // next row adds the folder and gets a switch instead.
        row("an emptied selection while the plain home shows only scrolls to the top", "shown=home",
            "emptied", "shown=home", {"ScrollToTop"});
        row("an emptied selection while a folder's home page shows goes to the plain home",
            "shown=home home=Guides", "emptied", "shown=home home=Guides switches=home",
            {"SelectInTree(home)", "StartPanelSwitch(home)"});
        row("an emptied selection while the results show goes home", "shown=results", "emptied",
            "shown=results switches=home", {"SelectInTree(home)", "StartPanelSwitch(home)"});
        // Without a last selected page the document page must not be mistaken for home, so the
        // choice still starts a switch.
        row("home chosen while the document page shows no page goes home", "shown=document", "choose home",
            "shown=document switches=home", {"SelectInTree(home)", "StartPanelSwitch(home)"});
        row("the result page asked for by index switches to it", "shown=document last=Reference",
            "choose results", "shown=document last=Reference switches=results",
            {"SelectInTree(results)", "StartPanelSwitch(results)"});

        // ---- choices while switches are queued: the last one's target counts as shown ----
        row("the shown page chosen while a switch to another is queued switches back to it",
            "shown=document last=Controls page=p1 switches=Reference", "choose Controls",
            "shown=document last=Controls page=p1 switches=Reference,Controls",
            {"SelectInTree(Controls)", "StartPanelSwitch(Controls)"});
        // Page and address both still match Reference, yet a switch is needed because home is at
        // the back of the queue and would otherwise be what remains on view.
        row("the shown page chosen while home is queued switches back to it",
            "shown=document last=Reference page=p1 switches=home", "choose Reference",
            "shown=document last=Reference page=p1 switches=home,Reference",
            {"SelectInTree(Reference)", "StartPanelSwitch(Reference)"});
        row("the shown page chosen while the results are queued switches back to it",
            "shown=document last=Reference page=p1 switches=results", "choose Reference",
            "shown=document last=Reference page=p1 switches=results,Reference",
            {"SelectInTree(Reference)", "StartPanelSwitch(Reference)"});
        // Unlike a choice of the page already on view, this gives no ScrollToTop, as the page has
        // yet to be swapped in.
        row("the page the last queued switch shows, chosen again, adds nothing",
            "shown=document last=Controls switches=Reference", "choose Reference",
            "shown=document last=Controls switches=Reference", {});
        // Only the back of the queue is compared. Reference is in front but Controls would end on
        // view, so Reference is added a second time.
        row("a page queued before another, chosen again, is queued again",
            "shown=home switches=Reference,Controls", "choose Reference",
            "shown=home switches=Reference,Controls,Reference",
            {"SelectInTree(Reference)", "StartPanelSwitch(Reference)"});
        row("home emptied while a page is queued from home switches back home",
            "shown=home switches=Reference", "emptied", "shown=home switches=Reference,home",
            {"SelectInTree(home)", "StartPanelSwitch(home)"});
        row("home emptied while a folder is queued from home switches back to the plain home",
            "shown=home switches=Guides", "emptied", "shown=home switches=Guides,home",
            {"SelectInTree(home)", "StartPanelSwitch(home)"});
        row("home chosen again while home is queued adds nothing",
            "shown=document last=Reference switches=home", "emptied",
            "shown=document last=Reference switches=home", {});
        // The tree is deselected even when no switch is added, because that action belongs to
        // choosing a result and not to the switch.
        row("a result for the page the last queued switch shows adds no second switch",
            "shown=results switches=Reference", "result Reference", "shown=results switches=Reference",
            {"DeselectTree"});

        // ---- the selected row pressed again ----
        row("the page's row pressed after the viewer left the page switches to it anew",
            "shown=document last=Reference page=p1 left", "pressed Reference",
            "shown=document last=Reference page=p1 left switches=Reference",
            {"SelectInTree(Reference)", "StartPanelSwitch(Reference)"});
        row("the page's row pressed while the viewer shows the page does nothing",
            "shown=document last=Reference page=p1", "pressed Reference",
            "shown=document last=Reference page=p1", {});
        // The viewer is still marked as gone from the page, but the queued switch already brings
        // the page back, so a second press must not add another.
        row("the page's row pressed again during the switch back to it adds nothing",
            "shown=document last=Reference page=p1 left switches=Reference", "pressed Reference",
            "shown=document last=Reference page=p1 left switches=Reference", {});
        // The mark that the viewer left the page is not enough by itself, as the document page
        // must also be the one on view.
        row("the page's row pressed while the results show does nothing",
            "shown=results last=Reference page=p1 left", "pressed Reference",
            "shown=results last=Reference page=p1 left", {});
        row("a folder's row pressed on its home page does nothing", "shown=home home=Guides page=p1 left",
            "pressed Guides", "shown=home home=Guides page=p1 left", {});
        // Loads without a switch and leaves the section as scroll target for the end of the load.
        // The "left" mark stays for now, because it is the start of the new load that clears it.
        row("a section's row pressed after the viewer left the page loads it and is reached then",
            "shown=document last=Reference page=p1 left", "pressed Reference/properties",
            "shown=document last=Reference scroll=properties page=p1 left", {"LoadPage(Reference)"});
        row("a section's row pressed while the viewer shows the page does nothing",
            "shown=document last=Reference page=p1", "pressed Reference/properties",
            "shown=document last=Reference page=p1", {});
        row("a section's row of another page pressed does nothing",
            "shown=document last=Controls page=p1 left", "pressed Reference/properties",
            "shown=document last=Controls page=p1 left", {});

        // ---- section rows ----
        row("a section of the shown page scrolls there at once and leaves no target",
            "shown=document last=Reference scroll=overview", "section Reference/properties",
            "shown=document last=Reference", {"ScrollToSection(properties)"});
        // The last selected page changes at once here, in contrast to choosing a page, since no
        // switch and so no keyframe follows that could record it.
        row("a section of another page loads that page at once and scrolls when it has loaded",
            "shown=document last=Controls", "section Reference/properties",
            "shown=document last=Reference scroll=properties", {"LoadPage(Reference)"});
        // The page is right but a load is running, so only the target is stored. Scrolling now
        // would act on a document that is about to be replaced.
        row("a section chosen while its page loads is reached once that load completes",
            "shown=document last=Reference loading=p2", "section Reference/properties",
            "shown=document last=Reference scroll=properties loading=p2", {});
        row("a section of the page shown before the results loads it from the results",
            "shown=results last=Reference", "section Reference/properties",
            "shown=results last=Reference scroll=properties", {"LoadPage(Reference)"});
        // No LoadPage is returned, because the queued switch brings its own load at the keyframe.
        // The section only has to be remembered until then.
        row("a section picked during the switch to its page waits for the switch's load",
            "shown=document last=Controls switches=Reference", "section Reference/properties",
            "shown=document last=Controls scroll=properties switches=Reference", {});
        // Home is at the back of the queue, so the switch to Reference does not count as the final
        // one and the section loads its page directly. Both queued switches stay as they are.
        row("a section of a page that an earlier switch shows before the last one loads at once",
            "shown=document last=Controls switches=Reference,home", "section Reference/properties",
            "shown=document last=Reference scroll=properties switches=Reference,home",
            {"LoadPage(Reference)"});
        row("a section whose page is gone does nothing", "shown=document last=Controls",
            "section Missing/properties", "shown=document last=Controls", {});

        // ---- keyframes ----
        row("at its keyframe a page with content is loaded and counts as shown",
            "shown=home switches=Reference", "keyframe Reference", "shown=home last=Reference",
            {"SelectInTree(Reference)", "LoadPage(Reference)"});
        // Clears the last selected page and the scroll target and records the page as the one the
        // home page stands under. The target must go, or the end of a later load would scroll to a
        // section of a page no longer shown.
        row("at its keyframe a page with neither content nor contents shows home under its path",
            "shown=document last=Reference scroll=overview switches=Empty", "keyframe Empty",
            "shown=document home=Empty", {"SelectInTree(Empty)", "ShowHome(Empty)"});
        row("at its keyframe home forgets the shown page and the scroll target",
            "shown=document last=Reference scroll=overview switches=home", "keyframe home", "shown=document",
            {"ShowHome(home)"});
        row("at its keyframe home is the plain home again after a folder's",
            "shown=home home=Guides switches=home", "keyframe home", "shown=home", {"ShowHome(home)"});
        // Differs from home in what it keeps: the last selected page and the scroll target survive
        // a visit to the results, so the page's sections can still be reached from there.
        row("at its keyframe the result page keeps the shown page and the scroll target",
            "shown=document last=Reference scroll=overview switches=results", "keyframe results",
            "shown=document last=Reference scroll=overview", {"ShowResults(results)"});
        row("a keyframe runs the search asked for by Enter", "shown=document switches=results toSearchPanel",
            "keyframe results", "shown=document toSearchPanel", {"ShowResults(results)", "RunSearch"});
        // The request is dropped when the page is swapped in, so RunSearch is absent. The next row
        // shows that home does not drop it.
        row("a page with content ends the pending search before it would run",
            "shown=results switches=Reference toSearchPanel", "keyframe Reference",
            "shown=results last=Reference", {"SelectInTree(Reference)", "LoadPage(Reference)"});
        // The order of the three actions matters to the window: home is put in place first, then
        // the search runs, then the view turns to the results.
        row("home leaves the pending search to run again, which turns back to the results",
            "shown=results switches=home toSearchPanel", "keyframe home", "shown=results toSearchPanel",
            {"ShowHome(home)", "RunSearch", "TurnToResults"});
        row("the first of two queued switches swaps in its own target",
            "shown=home switches=Controls,Reference", "keyframe Controls",
            "shown=home last=Controls switches=Reference", {"SelectInTree(Controls)", "LoadPage(Controls)"});
        // Controls is no longer in the queue, its front being Reference. The front is removed only
        // if it is the target that was reached, otherwise a repeated keyframe would swallow the
        // switch to Reference.
        row("a keyframe handled again after a failure leaves the next switch queued",
            "shown=home last=Controls switches=Reference", "keyframe Controls",
            "shown=home last=Controls switches=Reference", {"SelectInTree(Controls)", "LoadPage(Controls)"});

        // ---- loads ----
        row("a load records its address", "shown=document last=Reference", "started p2",
            "shown=document last=Reference loading=p2 page=p2", {});
        // Replacing p1 by p2 also removes the "left" mark, because the viewer is now being given a
        // page by the window itself.
        row("a page put into the viewer after it left the last one counts as shown",
            "shown=document last=Reference page=p1 left", "started p2",
            "shown=document last=Reference loading=p2 page=p2", {});

        // ---- the viewer's own navigations ----
        row("the viewer at another address no longer shows the page", "shown=document last=Reference page=p1",
            "at elsewhere", "shown=document last=Reference page=p1 left", {});
        // The fragment is ignored in the comparison: p1#properties and p1 are the same file, so a
        // jump inside the page does not count as leaving it.
        row("the viewer at an anchor of the page's file still shows the page",
            "shown=document last=Reference page=p1", "at p1#properties",
            "shown=document last=Reference page=p1", {});
        row("the viewer back at the page's file shows the page again",
            "shown=document last=Reference page=p1 left", "at p1", "shown=document last=Reference page=p1",
            {});
        row("the page chosen after the viewer left it is loaded anew",
            "shown=document last=Reference page=p1 left", "choose Reference",
            "shown=document last=Reference page=p1 left switches=Reference",
            {"SelectInTree(Reference)", "StartPanelSwitch(Reference)"});
        row("a section of the page after the viewer left it loads the page and is reached then",
            "shown=document last=Reference page=p1 left", "section Reference/properties",
            "shown=document last=Reference scroll=properties page=p1 left", {"LoadPage(Reference)"});
        // The last selected page is cleared as soon as the result is chosen, so the page does not
        // count as already shown and is built again.
        row("a result for the page after the viewer left it switches to the page",
            "shown=document last=Reference page=p1 left", "result Reference",
            "shown=document page=p1 left switches=Reference",
            {"DeselectTree", "SelectInTree(Reference)", "StartPanelSwitch(Reference)"});
        row("a paused edit after the viewer left the page rebuilds the page where it stands",
            "shown=document last=Reference page=p1 left", "settled",
            "shown=document last=Reference page=p1 left", {"SelectInTree(Reference)", "LoadPage(Reference)"});
        // The end of the load clears both the loading address and the target, so the same section
        // is not scrolled to twice.
        row("the latest load's completion scrolls to the target and uses it up",
            "shown=document last=Reference scroll=properties loading=p2", "loaded p2",
            "shown=document last=Reference", {"ScrollToSection(properties)"});
        row("a completed load without a target scrolls nowhere", "shown=document last=Reference loading=p2",
            "loaded p2", "shown=document last=Reference", {});
        // The load that ended is p1 while p2 is awaited, so the state must stay untouched. Using
        // the target up here would leave p2 at its top once it finished.
        row("the end of a load that a newer page replaced does not use the target up",
            "shown=document last=Reference scroll=properties loading=p2", "loaded p1",
            "shown=document last=Reference scroll=properties loading=p2", {notCounted});
        row("the failure of a replaced load does not use the target up",
            "shown=document last=Reference scroll=properties loading=p2", "failed p1",
            "shown=document last=Reference scroll=properties loading=p2", {notCounted});
        // This failure does count, so the list is empty and not the refusal text, and loading
        // address and target are both cleared.
        row("the latest load failing drops the target without scrolling",
            "shown=document last=Reference scroll=properties loading=p2", "failed p2",
            "shown=document last=Reference", {});
        // With no loading address recorded there is nothing to compare p9 with, so its end is
        // accepted and uses up the waiting target.
        row("a load the window did not start counts when none of its own runs",
            "shown=document last=Reference scroll=properties", "loaded p9", "shown=document last=Reference",
            {"ScrollToSection(properties)"});

        // ---- the search ----
        row("a result is always built anew, also the page shown", "shown=document last=Reference",
            "result Reference", "shown=document switches=Reference",
            {"DeselectTree", "SelectInTree(Reference)", "StartPanelSwitch(Reference)"});
        row("a result from the result page switches to its page", "shown=results last=Controls",
            "result Reference", "shown=results switches=Reference",
            {"DeselectTree", "SelectInTree(Reference)", "StartPanelSwitch(Reference)"});
        // The pending search stays set during the switch. Controls has content, so its keyframe
        // then drops the request, as the keyframe rows above show.
        row("a result chosen with a search pending empties the tree on the way, in one switch",
            "shown=results home=Guides toSearchPanel searched", "result Controls",
            "shown=results home=Guides switches=Controls toSearchPanel searched",
            {"DeselectTree", "SelectInTree(Controls)", "StartPanelSwitch(Controls)"});
        // A null page ends the handling after the tree is deselected, so the last selected page is
        // kept and nothing is queued.
        row("the list's selection gone chooses no result but still empties the tree",
            "shown=results last=Controls", "result none", "shown=results last=Controls", {"DeselectTree"});
        // Guides has no content and is shown as a home page, which does not end the pending
        // search. The keyframe therefore goes on to run the search and turn back to the results.
        row("a folder chosen as a result with a search pending searches again and turns back",
            "shown=results switches=Guides toSearchPanel searched", "keyframe Guides",
            "shown=results home=Guides toSearchPanel searched",
            {"SelectInTree(Guides)", "ShowHome(Guides)", "RunSearch", "TurnToResults"});
        // The scroll target survives the rebuild, so the end of the new load can bring the reader
        // back to the same section.
        row("a paused edit rebuilds the shown document at once, without a switch",
            "shown=document last=Reference scroll=overview", "settled",
            "shown=document last=Reference scroll=overview",
            {"SelectInTree(Reference)", "LoadPage(Reference)"});
        row("a paused edit on the result page rebuilds nothing", "shown=results last=Reference", "settled",
            "shown=results last=Reference", {});
        row("a paused edit on the home page rebuilds nothing", "shown=home", "settled", "shown=home", {});
        row("a paused edit while no page counts as shown rebuilds nothing", "shown=document", "settled",
            "shown=document", {});
        // The request flag is cleared and "searched" is set, but RunSearch is not returned yet. It
        // comes with the "arrived" event, once the box has reached its new place.
        row("the first Enter moves the box, which searches when it arrives", "shown=home toSearchPanel",
            "enter changed", "shown=home searched", {"MoveSearchBox"});
        row("the first Enter moves the box also with the text unchanged", "shown=document last=Reference",
            "enter unchanged", "shown=document last=Reference searched", {"MoveSearchBox"});
        row("the box of the first search arrives: the search runs and shows the results",
            "shown=home searched", "arrived", "shown=home searched", {"RunSearch", "TurnToResults"});
        // TurnToResults is left out because the result page is already the one shown. The
        // preceding row starts from home and gets it.
        row("the box arrives after Enter again has shown the results: the search runs once more",
            "shown=results toSearchPanel searched", "arrived", "shown=results toSearchPanel searched",
            {"RunSearch"});
        // Sets the request and raises the count of queued result switches from 0 to 1. The count
        // lets the search survive if another page's keyframe clears the request first.
        row("Enter on a page switches to the results and searches at the keyframe",
            "shown=document last=Reference searched", "enter unchanged",
            "shown=document last=Reference switches=results toSearchPanel queued=1 searched",
            {"SelectInTree(results)", "StartPanelSwitch(results)"});
        row("Enter from home switches to the results even with the text unchanged", "shown=home searched",
            "enter unchanged", "shown=home switches=results toSearchPanel queued=1 searched",
            {"SelectInTree(results)", "StartPanelSwitch(results)"});
        row("Enter with a changed text on the results searches again through a switch",
            "shown=results searched", "enter changed",
            "shown=results switches=results toSearchPanel queued=1 searched",
            {"SelectInTree(results)", "StartPanelSwitch(results)"});
        // Nothing is queued, yet the request flag is cleared, so a search that has been answered
        // is not repeated by a later keyframe.
        row("Enter with an unchanged text on the results does nothing",
            "shown=results toSearchPanel searched", "enter unchanged", "shown=results searched", {});
        row("Enter while a chosen result still opens queues the results behind it",
            "shown=results switches=Reference searched", "enter changed",
            "shown=results switches=Reference,results toSearchPanel queued=1 searched",
            {"SelectInTree(results)", "StartPanelSwitch(results)"});
        // The request flag is cleared as for any page with content, but the count stays at 1,
        // which marks the search as still owed by the switch behind it.
        row("a page shown before the queued result switch does not cancel its search",
            "shown=results switches=Reference,results toSearchPanel queued=1", "keyframe Reference",
            "shown=results last=Reference switches=results queued=1",
            {"SelectInTree(Reference)", "LoadPage(Reference)"});
        // Follows on from the row above: the count falls from 1 to 0, the request is set again and
        // the search runs, although the flag was clear beforehand.
        row("the queued result switch then runs its search",
            "shown=document last=Reference switches=results queued=1", "keyframe results",
            "shown=document last=Reference toSearchPanel", {"ShowResults(results)", "RunSearch"});
    }

    void transitions() {
        QFETCH(QString, given);
        QFETCH(QString, event);
        QFETCH(QString, next);
        QFETCH(QStringList, actions);
        BrowserNavigator navigator(readState(tree, given));
        // Compares the state the navigator was built with against the parsed text, so a later
        // difference can only come from the event. Both sides go through stateText, which makes
        // the word order in the table irrelevant.
        QCOMPARE(stateText(navigator.state()), stateText(readState(tree, given))); // the table reads right
        // Has to run before both comparisons below. QCOMPARE leaves the function on a mismatch, so
        // when the actions are wrong the next state is not reported.
        const QStringList done = happen(navigator, tree, event);
        QCOMPARE(done, actions);
        QCOMPARE(stateText(navigator.state()), stateText(readState(tree, next)));
    }

    void thePanelFollowsWhatTheWindowShows() {
        BrowserNavigator navigator;
        QCOMPARE(navigator.state().shownPage, int(browser::pageLoading));
        // Reports the page directly, as the window would. The events of the table leave the shown
        // page alone, since the actions only ask for a change and this call confirms it.
        navigator.pageShown(browser::pageSearchResults);
        QCOMPARE(navigator.state().shownPage, int(browser::pageSearchResults));
    }

    // The edit's rebuild is scheduled by the page shown when the text changes.
    void anEditRebuildsOnlyTheDocumentPage_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("rebuilds");
        QTest::newRow("loading") << "shown=loading" << false;
        QTest::newRow("home") << "shown=home searched" << false;
        QTest::newRow("a document") << "shown=document last=Reference searched" << true;
        // Reference is still the last selected page here, which shows that this alone does not
        // lead to a rebuild and that the document page must be on view.
        QTest::newRow("the results") << "shown=results last=Reference searched" << false;
    }
    void anEditRebuildsOnlyTheDocumentPage() {
        QFETCH(QString, given);
        QFETCH(bool, rebuilds);
        const BrowserNavigator navigator(readState(tree, given));
        QCOMPARE(navigator.rebuildsAfterEdit(), rebuilds);
    }

    void aClosedWindowKeepsNothing() {
        // Gives nondefault values to the state words listed here, among them two that the
        // transition rows do not combine, a queue with a count of 2 and a folder's home beside a
        // document.
        BrowserNavigator navigator(readState(tree, "shown=document last=Reference scroll=x loading=p1 "
                                                   "switches=home toSearchPanel queued=2 home=Guides "
                                                   "page=p1 left searched"));
        navigator.reset();
        // Since stateText leaves defaults out, this short text proves that the fields set above
        // are all back at their defaults and that the shown page is the loading page again.
        QCOMPARE(stateText(navigator.state()), QStringLiteral("shown=loading"));
    }
};

// Takes the class by name and so has to follow its definition. The moc output included after it
// supplies the meta-object code for Q_OBJECT, through which QTest finds the private slots and
// pairs a test with its _data function.
CVX_TEST_MAIN_CORE(TestBrowserNavigator)
#include "tst_browsernavigator.moc"
