#pragma once

#include "browser/navigationtarget.h"
#include "browser/panelpage.h"
#include "browser/treerows.h"
#include "core/docstore/documentationobject.h"

#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace browser {

// One step the window carries out for the navigation, in the order given.
struct NavigationAction {
    enum class Kind {
        ScrollToTop,      // the shown page back to its top anchor
        ScrollToSection,  // the shown page to `sectionId`
        SelectInTree,     // the tree's selection brought to `target` (no navigation follows)
        DeselectTree,     // the tree's selection emptied (no navigation follows)
        StartPanelSwitch, // the animated switch whose keyframe carries `target`
        LoadPage,         // `page()` put into the viewer: its breadcrumb, the print button, the document page
        ShowHome,         // the home page under the breadcrumb of `page()` (null: "Home"), no print button
        ShowResults,      // the panel page `target` (an index) under the search breadcrumb, no print button
        RunSearch,        // the search runs and fills the results
        TurnToResults,    // the panel to the result page; breadcrumb and print button stay as they are
        MoveSearchBox,    // the first search: the box leaves the home page for its bar under the breadcrumb
    };
    Kind kind;
    NavigationTarget target;
    QString sectionId;

    // The page a LoadPage or ShowHome is about; null for none.
    core::DocumentationObjectPtr page() const;
    bool operator==(const NavigationAction &other) const;
    bool operator!=(const NavigationAction &other) const { return !(*this == other); }
};
using NavigationActions = std::vector<NavigationAction>;

// The decisions of a browser window's navigation over what it shows, without any widget: which
// choice scrolls the shown page, loads a page at once, switches the panel or opens the results,
// what a switch's keyframe swaps in, when a scroll target is used up, and where Enter and the
// first search's box lead. Its events answer with the actions for the window to carry out; the
// window reports back what it did that matters here (the page the panel shows, the address a load
// started).
class BrowserNavigator {
public:
    struct State {
        // The page panel's page index.
        int shownPage = pageLoading;
        // The page last put into the viewer that still counts as shown; null for none.
        core::DocumentationObjectPtr lastSelected;
        // The row without a page under whose path the home page was shown last; null for the
        // plain "Home".
        core::DocumentationObjectPtr homeUnder;
        // The address of the page last put into the viewer, kept after its load.
        QUrl pageAddress;
        // The viewer's main frame has gone from that page's file to another address (a followed
        // link, an error page): the page no longer counts as shown.
        bool viewerLeftPage = false;
        // The section id to scroll to when the latest load completes.
        QString scrollTarget;
        // The first Enter with a text has taken the search box off the home page, for good.
        bool firstSearchDone = false;
        // True only while a paused edit of the search text rebuilds the shown page.
        bool fromSearch = false;
        // A search is to run at the next keyframe.
        bool toSearchPanel = false;
        // Switches to the result page asked for by Enter and not reached yet: a page shown before
        // them must not cancel their search.
        int searchSwitchesQueued = 0;
        // The address of the latest load while it runs; empty otherwise.
        QUrl loadingPage;
        // The targets of the started switches whose keyframe has not come yet, oldest first.
        std::vector<NavigationTarget> panelSwitches;

        bool operator==(const State &other) const;
    };

    BrowserNavigator() = default;
    explicit BrowserNavigator(State state) : mState(std::move(state)) {}

    const State &state() const { return mState; }
    const core::DocumentationObjectPtr &lastSelected() const { return mState.lastSelected; }
    const QString &scrollTarget() const { return mState.scrollTarget; }
    bool fromSearch() const { return mState.fromSearch; }
    bool toSearchPanel() const { return mState.toSearchPanel; }
    int searchSwitchesQueued() const { return mState.searchSwitchesQueued; }

    // ---- events ----
    // A target asked for: a page (a document row of the tree, a result), nil (home) or a panel
    // page index. The shown page asked for again only scrolls back to its top; home counts as
    // shown only under the plain "Home". While switches are queued, what the last of them swaps
    // in counts as shown instead, and asking for it again does nothing.
    NavigationActions navigateTo(const NavigationTarget &target);
    // A section row of the tree chosen.
    NavigationActions sectionChosen(const SectionRowTag &section);
    // The tree's row of a page, or of one of its sections, pressed while it is selected already.
    // Once the viewer has left that page, the press brings it back as a new choice would (to the
    // section, for a section row); otherwise it does nothing.
    NavigationActions selectedRowPressed(const core::DocumentationObjectPtr &page);
    NavigationActions selectedSectionPressed(const SectionRowTag &section);
    // The tree's selection emptied.
    NavigationActions selectionEmptied();
    // A search result chosen (null: none): the tree's selection is emptied on the way, which is
    // no choice of home, and the result is built anew even when its page is the one shown.
    NavigationActions resultChosen(const core::DocumentationObjectPtr &node);
    // The tree's selection is about to move to a row's parent, whose page is then loaded anew.
    void parentChosen();
    // Enter with a text that is not blank (`textChanged`: the box's text changed since the last
    // Enter): the first moves the box, which searches when it has arrived; a later one switches to
    // the results unless they are shown for an unchanged text.
    NavigationActions enterPressed(bool textChanged);
    // The box of the first search has arrived under the breadcrumb: the search runs and shows the
    // results, without a navigation.
    NavigationActions searchBoxArrived();
    // An edit of the search text is to rebuild the shown page once the text rests.
    bool rebuildsAfterEdit() const { return mState.shownPage == pageDocument; }
    // The search text has rested after an edit: the shown document is rebuilt with its marks.
    NavigationActions searchTextSettled();
    // The keyframe of a switch has come: its content is swapped in.
    NavigationActions keyframeReached(const NavigationTarget &target);
    // The window put a page into the viewer at this address.
    void loadStarted(const QUrl &address);
    // The viewer's main frame is at this address now, whoever took it there.
    void viewerAddressChanged(const QUrl &address);
    // A load of the viewer ended. Nothing when the load does not count (a newer page replaced it);
    // otherwise what its end does. Only a completed load scrolls to the target.
    std::optional<NavigationActions> loadEnded(const QUrl &address, bool succeeded);
    // The page panel now shows this page, whoever switched it.
    void pageShown(int page) { mState.shownPage = page; }
    // The window closes: nothing counts as shown or queued any more.
    void reset();

private:
    // The panel's document page is about this page, and the viewer still shows the page's file.
    bool showsPage(const core::DocumentationObjectPtr &page) const;
    // The home page shows under the plain "Home".
    bool showsHome() const;
    // The target is what stays shown once the queued switches, if any, are done.
    bool countsAsShown(const NavigationTarget &target) const;
    // The panel's document page is about this page, but the viewer has gone elsewhere from it.
    bool viewerLeft(const core::DocumentationObjectPtr &page) const;
    // A page that is loaded into the viewer, not shown as a home page under its path.
    static bool hasContent(const core::DocumentationObjectPtr &page);
    // The page of a section row: loaded at once, without a switch, unless it is the one shown.
    NavigationActions loadSectionsPage(const core::DocumentationObjectPtr &page);
    NavigationActions swapContent(const NavigationTarget &target);
    // The search, and the result page unless the panel is to show it already.
    NavigationActions search(int pageAfter) const;

    State mState;
};

} // namespace browser
