#pragma once

#include <QObject>
#include <QSize>

#include <memory>

class QPainter;

namespace platform {
class RowList;
} // namespace platform

namespace browser {

class BrowserNavigator;
class SearchIndex;
class windowMain;

// The search of one browser window: the ranked search over its loaded tree and the result list
// it fills, the list's painting and choosing a result, the re-render of the shown page while the
// user types, and Enter in the search box with the first search's move of the box under the
// breadcrumb. A child of its window, whose search handlers call into it. The window's navigator
// decides where each of these leads and the window carries its answers out; nothing here reads a
// control to decide.
class SearchController : public QObject {
    Q_OBJECT
public:
    // The first search: the box moves in two steps of half this length; the panel slides in one.
    static constexpr int kTransitionMs = 750;

    // Asks the window's navigator where Enter, a result and a paused edit lead.
    SearchController(windowMain &window, BrowserNavigator &navigator);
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

    // The prepared texts of the window's tree, made when the tree is shown; null before.
    SearchIndex *index() const { return mIndex.get(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void prepareIndex();
    void placeBoxAtOnce(int barTop);
    // Keeps the box's right edge at its distance from the window's from now on.
    void lockBoxToTheRight();
    // Keeps the page panel where it has come to rest when the window is resized.
    void pinPanel();

    windowMain &mWindow;
    BrowserNavigator &mNavigator;
    std::unique_ptr<SearchIndex> mIndex;
    // While a search empties the list: that is no choice of a result.
    bool mRefilling = false;
};

} // namespace browser
