#include "browser/browsernavigator.h"

namespace browser {

using core::DocumentationObjectPtr;

namespace {

NavigationAction act(NavigationAction::Kind kind, const NavigationTarget &target = NavigationTarget(),
                     const QString &sectionId = QString()) {
    // Assigned, not moved in: GCC's sanitizer build reads a moved defaulted variant as uninitialised.
    NavigationAction action{kind, {}, sectionId};
    action.target = target;
    return action;
}

NavigationTarget targetOf(const DocumentationObjectPtr &page) {
    return page ? NavigationTarget(page) : NavigationTarget(std::monostate{});
}

} // namespace

DocumentationObjectPtr NavigationAction::page() const {
    const auto *node = std::get_if<DocumentationObjectPtr>(&target);
    return node ? *node : nullptr;
}

bool NavigationAction::operator==(const NavigationAction &other) const {
    return kind == other.kind && sameTarget(target, other.target) && sectionId == other.sectionId;
}

bool BrowserNavigator::State::operator==(const State &other) const {
    return shownPage == other.shownPage && lastSelected == other.lastSelected &&
           scrollTarget == other.scrollTarget && fromSearch == other.fromSearch &&
           toSearchPanel == other.toSearchPanel && searchSwitchesQueued == other.searchSwitchesQueued &&
           loadingPage == other.loadingPage && homeUnder == other.homeUnder &&
           pageAddress == other.pageAddress && viewerLeftPage == other.viewerLeftPage &&
           firstSearchDone == other.firstSearchDone &&
           std::equal(panelSwitches.begin(), panelSwitches.end(), other.panelSwitches.begin(),
                      other.panelSwitches.end(), sameTarget);
}

bool BrowserNavigator::showsPage(const DocumentationObjectPtr &page) const {
    return page && page == mState.lastSelected && mState.shownPage == pageDocument && !mState.viewerLeftPage;
}

bool BrowserNavigator::showsHome() const {
    return mState.shownPage == pageHome && !mState.homeUnder;
}

bool BrowserNavigator::countsAsShown(const NavigationTarget &target) const {
    const auto *page = std::get_if<DocumentationObjectPtr>(&target);
    const bool home = std::holds_alternative<std::monostate>(target);
    if (mState.panelSwitches.empty()) {
        // A folder's home page and the results are left for home, as a page is.
        return page ? showsPage(*page) : home && showsHome();
    }
    // What the last queued switch swaps in is what stays, so that is what a choice is held against.
    const NavigationTarget &last = mState.panelSwitches.back();
    if (page) {
        return hasContent(*page) && sameTarget(last, *page);
    }
    return home && std::holds_alternative<std::monostate>(last);
}

bool BrowserNavigator::hasContent(const DocumentationObjectPtr &page) {
    return page->TableOfContents || !page->Content.isEmpty();
}

NavigationActions BrowserNavigator::navigateTo(const NavigationTarget &requested) {
    const NavigationTarget target = normalised(requested);
    const bool isShown = countsAsShown(target);
    if (isShown && !mState.fromSearch) {
        if (!mState.panelSwitches.empty()) {
            // The queued switch shows it at its top; a scroll now would only move the page it leaves.
            return {};
        }
        return {act(NavigationAction::Kind::ScrollToTop)};
    }
    // A rebuild while typing stays where it is, also when the viewer has left the page.
    if (isShown || mState.fromSearch) {
        // Rebuilt where it stands, without a switch; swapping a page in selects it in the tree.
        return swapContent(target);
    }
    mState.panelSwitches.push_back(target);
    return {act(NavigationAction::Kind::SelectInTree, target),
            act(NavigationAction::Kind::StartPanelSwitch, target)};
}

NavigationActions BrowserNavigator::sectionChosen(const SectionRowTag &section) {
    const DocumentationObjectPtr page = section.parentRef.lock();
    if (!page) {
        return {};
    }
    if (showsPage(page) && mState.loadingPage.isEmpty()) {
        // No load follows: scroll now and leave nothing pending for the next page.
        mState.scrollTarget.clear();
        return {act(NavigationAction::Kind::ScrollToSection, std::monostate{}, section.id)};
    }
    // The page is loading or about to: its completed load scrolls there.
    mState.scrollTarget = section.id;
    if (!mState.panelSwitches.empty() && sameTarget(mState.panelSwitches.back(), page)) {
        // The switch under way loads it at its keyframe; a load now would be done again then.
        return {};
    }
    return loadSectionsPage(page);
}

bool BrowserNavigator::viewerLeft(const DocumentationObjectPtr &page) const {
    return page && page == mState.lastSelected && mState.shownPage == pageDocument && mState.viewerLeftPage;
}

NavigationActions BrowserNavigator::selectedRowPressed(const DocumentationObjectPtr &page) {
    return viewerLeft(page) ? navigateTo(NavigationTarget(page)) : NavigationActions();
}

NavigationActions BrowserNavigator::selectedSectionPressed(const SectionRowTag &section) {
    return viewerLeft(section.parentRef.lock()) ? sectionChosen(section) : NavigationActions();
}

NavigationActions BrowserNavigator::loadSectionsPage(const DocumentationObjectPtr &page) {
    if (showsPage(page)) {
        return {};
    }
    mState.lastSelected = page;
    return {act(NavigationAction::Kind::LoadPage, page)};
}

NavigationActions BrowserNavigator::selectionEmptied() {
    return navigateTo(std::monostate{});
}

NavigationActions BrowserNavigator::resultChosen(const DocumentationObjectPtr &node) {
    NavigationActions actions{act(NavigationAction::Kind::DeselectTree)};
    if (!node) {
        return actions;
    }
    // Never the page shown already: a result is always built anew, with the present terms marked.
    mState.lastSelected.reset();
    const NavigationActions opened = navigateTo(NavigationTarget(node));
    actions.insert(actions.end(), opened.begin(), opened.end());
    return actions;
}

void BrowserNavigator::parentChosen() {
    mState.lastSelected.reset();
}

NavigationActions BrowserNavigator::enterPressed(bool textChanged) {
    mState.toSearchPanel = false;
    if (!mState.firstSearchDone) {
        mState.firstSearchDone = true;
        return {act(NavigationAction::Kind::MoveSearchBox)};
    }
    if (mState.shownPage == pageSearchResults && !textChanged) {
        return {};
    }
    mState.toSearchPanel = true;
    ++mState.searchSwitchesQueued;
    return navigateTo(int(pageSearchResults));
}

NavigationActions BrowserNavigator::searchBoxArrived() {
    return search(mState.shownPage);
}

NavigationActions BrowserNavigator::search(int pageAfter) const {
    NavigationActions actions{act(NavigationAction::Kind::RunSearch)};
    if (pageAfter != pageSearchResults) {
        actions.push_back(act(NavigationAction::Kind::TurnToResults));
    }
    return actions;
}

NavigationActions BrowserNavigator::searchTextSettled() {
    // Without a page (the switch to a parent row under way) there is nothing to rebuild.
    if (mState.shownPage != pageDocument || !mState.lastSelected) {
        return {};
    }
    mState.fromSearch = true;
    NavigationActions actions = navigateTo(targetOf(mState.lastSelected));
    mState.fromSearch = false;
    return actions;
}

NavigationActions BrowserNavigator::keyframeReached(const NavigationTarget &requested) {
    const NavigationTarget target = normalised(requested);
    // A keyframe handled again after a failure finds its switch gone already.
    if (!mState.panelSwitches.empty() && sameTarget(mState.panelSwitches.front(), target)) {
        mState.panelSwitches.erase(mState.panelSwitches.begin());
    }
    return swapContent(target);
}

NavigationActions BrowserNavigator::swapContent(const NavigationTarget &target) {
    NavigationActions actions;
    int pageAfter = pageHome;
    if (const auto *page = std::get_if<DocumentationObjectPtr>(&target)) {
        const DocumentationObjectPtr node = *page;
        actions.push_back(act(NavigationAction::Kind::SelectInTree, node));
        if (hasContent(node)) {
            actions.push_back(act(NavigationAction::Kind::LoadPage, node));
            pageAfter = pageDocument;
            mState.toSearchPanel = false;
            mState.lastSelected = node;
        } else {
            actions.push_back(act(NavigationAction::Kind::ShowHome, node));
            mState.scrollTarget.clear();
            mState.lastSelected.reset();
            mState.homeUnder = node;
        }
    } else if (const int *index = std::get_if<int>(&target)) {
        if (mState.searchSwitchesQueued > 0) {
            --mState.searchSwitchesQueued;
            mState.toSearchPanel = true;
        }
        actions.push_back(act(NavigationAction::Kind::ShowResults, *index));
        pageAfter = *index;
    } else {
        actions.push_back(act(NavigationAction::Kind::ShowHome));
        mState.scrollTarget.clear();
        mState.lastSelected.reset();
        mState.homeUnder.reset();
    }
    if (mState.toSearchPanel) {
        const NavigationActions searched = search(pageAfter);
        actions.insert(actions.end(), searched.begin(), searched.end());
    }
    return actions;
}

void BrowserNavigator::loadStarted(const QUrl &address) {
    mState.loadingPage = address;
    mState.pageAddress = address;
    mState.viewerLeftPage = false;
}

void BrowserNavigator::viewerAddressChanged(const QUrl &address) {
    // An anchor of the page is still the page.
    mState.viewerLeftPage =
        address.adjusted(QUrl::RemoveFragment) != mState.pageAddress.adjusted(QUrl::RemoveFragment);
}

std::optional<NavigationActions> BrowserNavigator::loadEnded(const QUrl &address, bool succeeded) {
    if (!mState.loadingPage.isEmpty()) {
        if (address != mState.loadingPage) {
            // A load that a newer page replaced: what waits for a completed load waits for that one.
            return std::nullopt;
        }
        mState.loadingPage.clear();
    }
    NavigationActions actions;
    if (succeeded && !mState.scrollTarget.isEmpty()) {
        actions.push_back(
            act(NavigationAction::Kind::ScrollToSection, std::monostate{}, mState.scrollTarget));
    }
    mState.scrollTarget.clear();
    return actions;
}

void BrowserNavigator::reset() {
    mState = State{};
}

} // namespace browser
