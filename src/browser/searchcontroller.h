#pragma once

#include "browser/browsernavigator.h"
#include "browser/rowlisthandlers.h"

#include <QObject>
#include <QSize>

#include <functional>
#include <memory>

class QLabel;
class QPainter;
class QStackedWidget;
class QTimer;
class QWidget;

namespace animation {
class MorvantaAnimatorContainer;
class MorvantaAnimatorControl;
} // namespace animation

namespace core {
class DocumentationDatabase;
} // namespace core

namespace platform {
class EdgeLockLayout;
class RowList;
} // namespace platform

namespace browser {

class HomeSearch;
class SearchIndex;

// The search of one browser window: the ranked search over its loaded tree and the result list
// it fills, the list's painting and choosing a result, the re-render of the shown page while the
// user types, and Enter in the search box with the first search's move of the box under the
// breadcrumb. A child of its window, whose search handlers call into it. The window's navigator
// decides where each of these leads, and the window carries its answers out. To decide, it reads
// the search box: its text (what is searched for; a blank one makes Enter do nothing) and its
// isChanged flag (handed to the navigator on Enter; without a change since the last Enter, the box
// that takes its place at once starts no search).
class SearchController : public QObject {
    Q_OBJECT
public:
    // The first search: the box moves in two steps of half this length; the panel slides in one.
    static constexpr int kTransitionMs = 750;

    // What the search works on. The animators of the box and of the page panel are the window's,
    // made when first asked for.
    struct Controls {
        QWidget &client;
        platform::EdgeLockLayout &clientLocks;
        HomeSearch &box;
        const QLabel &breadcrumb;
        QStackedWidget &pages;
        platform::RowList &results;
        QTimer &renderTimer;
        std::function<animation::MorvantaAnimatorContainer *()> boxAnimation;
        std::function<animation::MorvantaAnimatorControl *()> panelAnimation;
    };

    // Asks the window's navigator where Enter, a result and a paused edit lead, and hands each
    // answer on with answered(). `darkAppearance` is the window's dark rule, asked at every paint;
    // `store` gives the window's documentation store, or null.
    SearchController(const Controls &controls, BrowserNavigator &navigator,
                     std::function<bool()> darkAppearance,
                     std::function<const core::DocumentationDatabase *()> store, QObject *parent);
    ~SearchController() override;

    // Fills the result list; showing it is the navigator's answer.
    void executeSearch();
    // Moves the box off the home page to its bar under the breadcrumb; the search runs on arrival.
    void firstSearch();
    void HomeSearch1_EnterPressed();
    void HomeSearch1_TextChanged();
    void onSearchTextChanged();
    void onSearchAnimComplete();

    bool listSearchResults_PaintCellBackground(platform::RowList &list, QPainter &g, int row, QSize cell);
    bool listSearchResults_PaintCellText(platform::RowList &list, QPainter &g, int row, QSize cell);
    // A result's name for a screen reader: what its row shows, since its cell holds no text.
    QString listSearchResults_AccessibleRowName(platform::RowList &list, int row);
    void listSearchResults_SelectionChanged();

    // Prepares the texts of the store's tree, once it is loaded; later calls do nothing.
    void prepareIndex();
    // The window closes: preparing the texts stops at once rather than when the search is deleted.
    void stop();
    // The prepared texts of the window's tree, made when the tree is shown; null before.
    SearchIndex *index() const { return mIndex.get(); }

signals:
    // The navigator's answer, for the window to carry out.
    void answered(const NavigationActions &actions);

private:
    void placeBoxAtOnce(int barTop);
    // Keeps the box's right edge at its distance from the window's from now on.
    void lockBoxToTheRight();
    // Keeps the page panel where it has come to rest when the window is resized.
    void pinPanel();

    Controls mControls;
    BrowserNavigator &mNavigator;
    std::function<bool()> mDarkAppearance;
    std::function<const core::DocumentationDatabase *()> mStore;
    // The result list's hooks; the list is unhooked before the search goes.
    RowListHandlers mResultHooks;
    std::unique_ptr<SearchIndex> mIndex;
    // While a search empties the list: that is no choice of a result.
    bool mRefilling = false;
};

} // namespace browser
