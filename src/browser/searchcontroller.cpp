#include "browser/searchcontroller.h"

#include "animation/morvantaanimatorcontainer.h"
#include "animation/morvantaanimatorcontrol.h"
#include "browser/browsernavigator.h"
#include "browser/homesearch.h"
#include "browser/searchindex.h"
#include "browser/searchranking.h"
#include "browser/searchresultpainter.h"
#include "browser/treerows.h"
#include "controls/morvantacolors.h"
#include "core/docstore/documentationdatabase.h"
#include "platform/edgelocks.h"
#include "platform/rowlist.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>

#include <utility>

namespace browser {

using animation::MorvantaAnimator;
using animation::MorvantaAnimatorContainer;
using animation::MorvantaAnimatorControl;
using platform::EdgeLock;
using platform::EdgeLocks;

namespace {

constexpr auto kEasing = MorvantaAnimator::Easings::SineOut;

// Restores a flag when the scope ends, also by an exception.
class FlagScope {
public:
    FlagScope(bool &flag, bool value) : mFlag(flag), mSaved(flag) { mFlag = value; }
    ~FlagScope() { mFlag = mSaved; }
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    bool &mFlag;
    bool mSaved;
};

// A result's two lines: its page's name and the name of the page's parent, empty for none.
std::pair<QString, QString> resultLines(const platform::RowList &list, int row) {
    QString title;
    QString parentName;
    if (const core::DocumentationObjectPtr node = TreeRows::nodeOf(list.rowTag(row))) {
        title = node->Name;
        if (const core::DocumentationObjectPtr parent = node->ParentRef.lock()) {
            parentName = parent->Name;
        }
    }
    return {title, parentName};
}

} // namespace

SearchController::SearchController(const Controls &controls, BrowserNavigator &navigator,
                                   std::function<bool()> darkAppearance,
                                   std::function<const core::DocumentationDatabase *()> store,
                                   QObject *parent)
    : QObject(parent), mControls(controls), mNavigator(navigator), mDarkAppearance(std::move(darkAppearance)),
      mStore(std::move(store)) {
    mResultHooks.PaintCellBackground = [this](platform::RowList &list, QPainter &g, int row, int,
                                              QSize cell) {
        return listSearchResults_PaintCellBackground(list, g, row, cell);
    };
    mResultHooks.PaintCellText = [this](platform::RowList &list, QPainter &g, int row, int, int, int,
                                        QSize cell) {
        return listSearchResults_PaintCellText(list, g, row, cell);
    };
    mResultHooks.AccessibleRowName = [this](platform::RowList &list, int row) {
        return listSearchResults_AccessibleRowName(list, row);
    };
    mControls.results.setHooks(&mResultHooks);
    // Choosing a result opens it; no click below the results or Ctrl+click unchooses it.
    mControls.results.setSelectionClearable(false);
    connect(&mControls.results, &platform::RowList::selectionChanged, this,
            &SearchController::listSearchResults_SelectionChanged);
}

// Runs as the window's children go, after the window has unhooked the result list: it touches
// nothing of the window.
SearchController::~SearchController() = default;

void SearchController::stop() {
    if (mIndex) {
        mIndex->stop();
    }
}

void SearchController::prepareIndex() {
    const core::DocumentationDatabase *store = mStore();
    if (mIndex || !store) {
        return;
    }
    mIndex = std::make_unique<SearchIndex>(store->Items());
    mIndex->prepare();
}

// ---- the search ----

void SearchController::executeSearch() {
    platform::RowList *list = &mControls.results;
    {
        const FlagScope refilling(mRefilling, true);
        list->removeAllRows();
    }
    prepareIndex();
    if (mIndex) {
        for (const SearchHit &hit : SearchRanking::rank(*mIndex, mControls.box.SearchText())) {
            const int row = list->addRow(QString());
            list->setRowTag(row, TreeRows::documentTag(hit.node));
        }
    }
}

bool SearchController::listSearchResults_PaintCellBackground(platform::RowList &list, QPainter &g, int row,
                                                             QSize cell) {
    // Below the last row the list asks with -1; the stripes go on with the indexes rows would have.
    const int index = row >= 0 ? row : list.fillerRowIndex();
    SearchResultPainter::RowLook look;
    look.selected = row >= 0 && list.isRowSelected(row);
    look.dark = mDarkAppearance();
    SearchResultPainter::paintBackground(g, cell, index, look);
    return true;
}

bool SearchController::listSearchResults_PaintCellText(platform::RowList &list, QPainter &g, int row,
                                                       QSize cell) {
    if (row < 0 || row > list.lastRowIndex()) {
        return false;
    }
    const auto [title, parentName] = resultLines(list, row);
    SearchResultPainter::RowLook look;
    look.selected = list.isRowSelected(row);
    look.dark = mDarkAppearance();
    SearchResultPainter::paintText(g, cell, list.font(), title, parentName, look);
    return true;
}

QString SearchController::listSearchResults_AccessibleRowName(platform::RowList &list, int row) {
    const auto [title, parentName] = resultLines(list, row);
    return SearchResultPainter::spokenText(title, parentName);
}

void SearchController::listSearchResults_SelectionChanged() {
    if (mRefilling) {
        return;
    }
    const platform::RowList &list = mControls.results;
    const int row = list.selectedRowIndex();
    emit answered(mNavigator.resultChosen(row >= 0 ? TreeRows::nodeOf(list.rowTag(row)) : nullptr));
}

// ---- typing ----

void SearchController::HomeSearch1_TextChanged() {
    QTimer &render = mControls.renderTimer;
    render.stop();
    if (mNavigator.rebuildsAfterEdit()) {
        render.start();
    }
}

void SearchController::onSearchTextChanged() {
    emit answered(mNavigator.searchTextSettled());
}

// ---- Enter ----

void SearchController::HomeSearch1_EnterPressed() {
    HomeSearch &box = mControls.box;
    mControls.renderTimer.stop();
    if (box.SearchText().trimmed().isEmpty()) {
        return;
    }
    emit answered(mNavigator.enterPressed(box.isChanged));
    box.isChanged = false;
}

void SearchController::firstSearch() {
    QWidget *client = &mControls.client;
    HomeSearch *box = &mControls.box;
    QStackedWidget *pages = &mControls.pages;
    const QLabel *breadcrumb = &mControls.breadcrumb;

    // The box leaves the home page for the window, where it stays above every page.
    const QPoint at = box->mapTo(client, QPoint(0, 0));
    // Taking the box off its page takes the focus from its field; the user may go on typing.
    QWidget *field = box->fieldSearch();
    const bool typing = client->window()->focusWidget() == field;
    box->setParent(client);
    box->move(at);
    box->show();
    box->raise();
    if (typing) {
        field->setFocus(Qt::OtherFocusReason);
    }

    const QRect crumb(breadcrumb->mapTo(client, QPoint(0, 0)), breadcrumb->size());
    const int barTop = crumb.bottom() + 1;
    const int boxHeight = box->height();
    if (controls::MorvantaColors::MacOS::IsReducedMotion()) {
        placeBoxAtOnce(barTop);
        return;
    }

    const QPointer<SearchController> self(this);
    // Up to the bar first, then along it to the breadcrumb's left edge and width.
    mControls.boxAnimation()
        ->Move(box->x(), barTop, kTransitionMs / 2, kEasing)
        .AddKeyframe(QString(), 0)
        .Resize(crumb.width(), boxHeight, kTransitionMs / 2, kEasing)
        .Move(crumb.left(), barTop, kTransitionMs / 2, kEasing)
        .OnComplete([self](MorvantaAnimatorContainer &) {
            if (self) {
                self->onSearchAnimComplete();
            }
        })
        .Play(true);

    // Whatever moves the panel, it keeps its place on resizes from where it came to rest.
    mControls.panelAnimation()
        ->Move(pages->x(), barTop + boxHeight, kTransitionMs, kEasing)
        .Resize(pages->width(), pages->height() - boxHeight, kTransitionMs, kEasing)
        .OnComplete([self](MorvantaAnimatorControl &) {
            if (self) {
                self->pinPanel();
            }
        })
        .Play(true);
}

void SearchController::placeBoxAtOnce(int barTop) {
    HomeSearch *box = &mControls.box;
    QStackedWidget *pages = &mControls.pages;
    const QLabel *breadcrumb = &mControls.breadcrumb;
    const QRect crumb(breadcrumb->mapTo(&mControls.client, QPoint(0, 0)), breadcrumb->size());
    box->setGeometry(crumb.left(), barTop, crumb.width(), box->height());
    lockBoxToTheRight();
    box->setFullWidth(true);
    box->setFocus(Qt::OtherFocusReason);
    pages->setGeometry(pages->x(), barTop + box->height(), pages->width(), pages->height() - box->height());
    pinPanel();
    // Without a change of the text since the last Enter the box only takes its place.
    if (box->isChanged) {
        emit answered(mNavigator.searchBoxArrived());
    }
}

void SearchController::onSearchAnimComplete() {
    HomeSearch &box = mControls.box;
    box.setFullWidth(true);
    lockBoxToTheRight();
    box.setFocus(Qt::OtherFocusReason);
    emit answered(mNavigator.searchBoxArrived());
}

void SearchController::lockBoxToTheRight() {
    mControls.clientLocks.pin(&mControls.box, EdgeLocks(EdgeLock::Left) | EdgeLock::Top | EdgeLock::Right);
}

void SearchController::pinPanel() {
    mControls.clientLocks.pin(&mControls.pages, platform::lockAll());
}

} // namespace browser
