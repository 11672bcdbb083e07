/*
 * Creates the browser window's controls, gives them their starting texts, colours and places, and
 * registers the outer ones with an edge lock layout over the client widget. build comes first,
 * because it sets the members that fillPages and chainFocus use. It makes the header, the tree and
 * the stacked panel, then hands each page of the panel to the function that fills it. Positions
 * are written in the coordinates of a window at its design size, and are shifted where a control's
 * parent is not the client.
 */
#include "browser/windowcontrols.h"

#include "browser/breadcrumblabel.h"
#include "browser/documentviewer.h"
#include "browser/headerrectangle.h"
#include "browser/homesearch.h"
#include "browser/logocanvas.h"
#include "browser/panelpage.h"
#include "browser/viewerpage.h"
#include "controls/morvantamaterialiconsbutton.h"
#include "platform/edgelocks.h"
#include "platform/layoutfont.h"
#include "platform/rowlist.h"

#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>

namespace browser {

using platform::EdgeLock;
using platform::EdgeLocks;

namespace {

// The first set holds the header and its two labels, the second the tree, the third the header's
// buttons.
constexpr EdgeLocks lockLTR = EdgeLocks(EdgeLock::Left) | EdgeLock::Top | EdgeLock::Right;
constexpr EdgeLocks lockLTB = EdgeLocks(EdgeLock::Left) | EdgeLock::Top | EdgeLock::Bottom;
constexpr EdgeLocks lockTR = EdgeLocks(EdgeLock::Top) | EdgeLock::Right;

// Database, node and file names are shown as they are, never read as markup.
template <class Label = QLabel>
Label *makeLabel(QWidget *parent, const QString &name, const QString &text, int pointSize, bool bold,
                 const QColor &color) {
    // Label may be a class derived from QLabel that can be built from a parent alone. The derived
    // type is returned, so createHeader can call BreadcrumbLabel's own methods without a cast.
    auto *label = new Label(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TranslucentBackground);
    // A copy is changed and set back, so the label keeps the other properties of its font.
    QFont font = label->font();
    platform::setLayoutFontSize(font, pointSize);
    font.setBold(bold);
    label->setFont(font);
    WindowControls::setTextColor(label, color);
    return label;
}

// Places a control of a page of the panel, given in window coordinates.
QRect inPanel(const QRect &windowRect) {
    // The offset is the place that createPages gives the panel, 234,43, and must change with it. A
    // control at 254,195 in the window lands at 20,152 in its page.
    return windowRect.translated(-234, -43);
}

} // namespace

// WindowText is the palette role in which a QLabel draws plain text. The other roles stay as they
// were.
void WindowControls::setTextColor(QLabel *label, const QColor &color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

void WindowControls::build(QWidget *client, QSize designSize) {
    mClient = client;
    // Needed before the create functions below, which place the header, the tree and the panel
    // through it.
    clientLocks = new platform::EdgeLockLayout(mClient, designSize);
    createHeader();
    createTree();
    // Indexed below by the PanelPage constants, so the list must have the same order as they do.
    const QList<QWidget *> pageWidgets = createPages();
    createLoadingPage(pageWidgets[pageLoading]);
    createDocumentPage(pageWidgets[pageDocument]);
    createHomePage(pageWidgets[pageHome]);
    createResultsPage(pageWidgets[pageSearchResults]);

    // Made after the header, so it is stacked above it. The logo covers x 0 to 233 and the header
    // starts at 233, so they share one column of pixels.
    canvasLogo = new LogoCanvas(mClient);
    canvasLogo->setObjectName(QStringLiteral("canvasLogo"));
    canvasLogo->setAccessibleName(QStringLiteral("Cendrivox Docs")); // what the logo reads
    clientLocks->place(canvasLogo, 0, 0, 234, 134, platform::lockLeftTop());

    pages->setCurrentIndex(pageLoading);
}

void WindowControls::fillPages() {
    // The viewer and the result list fill their pages from the panel's top to its bottom, and
    // their locks keep them so as the window is resized.
    const QSize panel(653, 633);
    // The casts give both pointers one type, which the braced list needs for the loop.
    for (QWidget *control : {static_cast<QWidget *>(viewer), static_cast<QWidget *>(listSearchResults)}) {
        auto *locks = new platform::EdgeLockLayout(control->parentWidget(), panel);
        // Position and width stay as the create functions set them; only the height changes. The
        // viewer goes from 653 by 625 at 0,0 to 653 by 633.
        locks->place(control, QRect(control->pos(), QSize(control->width(), panel.height())),
                     platform::lockAll());
    }
}

void WindowControls::chainFocus() {
    // Each call puts its second widget behind its first, so the pairs of a chain run from front to
    // back. Swapping calls can change the resulting order.
    QWidget::setTabOrder(listCategories, pages);
    QWidget::setTabOrder(pages, canvasLogo);
    QWidget::setTabOrder(canvasLogo, rectHeader);
    QWidget::setTabOrder(labelBreadcrumb, buttonSettings);
    QWidget::setTabOrder(buttonSettings, buttonPrint);
    QWidget::setTabOrder(buttonPrint, labelTitle);
    // The tree (tab order 0) holds the keyboard from the start, so that the window's activation
    // focuses it instead of the first control of the focus chain, the settings button.
    listCategories->setFocus(Qt::OtherFocusReason);
}

// rectHeader, with labelBreadcrumb, labelTitle, buttonSettings and buttonPrint.
void WindowControls::createHeader() {
    rectHeader = new HeaderRectangle(mClient);
    rectHeader->setObjectName(QStringLiteral("rectHeader"));
    rectHeader->setFillColor(QColor(0xEE, 0xEE, 0xEE));
    clientLocks->place(rectHeader, 233, 0, 653, 43, lockLTR);
    // The header's children are placed relative to the header itself, so this layout takes the
    // header's own design size rather than the window's.
    auto *headerLocks = new platform::EdgeLockLayout(rectHeader, QSize(653, 43));

    // The local keeps the BreadcrumbLabel type for the keepClearOf call below.
    auto *breadcrumb = makeLabel<BreadcrumbLabel>(rectHeader, QStringLiteral("labelBreadcrumb"),
                                                  QStringLiteral("Home"), 10, true, QColor(0x22, 0x22, 0x22));
    labelBreadcrumb = breadcrumb;
    headerLocks->place(labelBreadcrumb, 0, 20, 653, 20, lockLTR);
    labelTitle = makeLabel(rectHeader, QStringLiteral("labelTitle"), QStringLiteral("Untitled"), 0, true,
                           QColor(0x00, 0x00, 0x01));
    headerLocks->place(labelTitle, 0, 0, 653, 20, lockLTR);

    // The buttons are made after the two labels, which span the whole header, so they lie above
    // them and get the mouse clicks there.
    buttonSettings = new controls::MorvantaMaterialIconsButton(rectHeader);
    buttonSettings->setObjectName(QStringLiteral("buttonSettings"));
    // The subtraction turns a window position into one in the header, whose left edge is at 233.
    // This button covers 619 to 643, ten short of the header's right edge at 653; the print button
    // covers 591 to 615, leaving a gap of four between them.
    headerLocks->place(buttonSettings, 852 - 233, 9, 24, 24, lockTR);
    buttonPrint = new controls::MorvantaMaterialIconsButton(rectHeader);
    buttonPrint->setObjectName(QStringLiteral("buttonPrint"));
    headerLocks->place(buttonPrint, 824 - 233, 9, 24, 24, lockTR);
    for (controls::MorvantaMaterialIconsButton *button : {buttonSettings, buttonPrint}) {
        button->setBackgroundColor(platform::ColorGroup(QColor(0x34, 0x89, 0xDB)));
        button->setBackgroundColorHover(platform::ColorGroup(QColor(0x56, 0xA3, 0xE9)));
        button->setBorderRadius(8);
        button->setPadding(8);
        button->setDefault(false);
        button->setCancel(false);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setAllowFocusRing(true);
    }
    // Hidden at the start, yet still passed to keepClearOf, so the breadcrumb knows of both
    // buttons.
    buttonPrint->setVisible(false);
    breadcrumb->keepClearOf({buttonPrint, buttonSettings});
    // Screen readers read the icons by what they stand for.
    buttonSettings->setAccessibleName(QStringLiteral("Settings"));
    buttonPrint->setAccessibleName(QStringLiteral("Print"));
}

// listCategories, whose handlers the window binds to the tree that fills, paints and keys it.
void WindowControls::createTree() {
    listCategories = new platform::RowList(mClient);
    listCategories->setObjectName(QStringLiteral("listCategories"));
    listCategories->setColumnCount(1);
    listCategories->setRowHeight(28);
    listCategories->setFrameShape(QFrame::NoFrame);
    listCategories->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listCategories->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Turns off the native focus ring that macOS would draw around the list.
    listCategories->setAttribute(Qt::WA_MacShowFocusRect, false);
    listCategories->setFocusPolicy(Qt::StrongFocus);
    listCategories->setAccessibleName(QStringLiteral("Table of Contents")); // as the home page calls it
    // The tree starts where the logo ends, at 134, and reaches 676, the same bottom as the panel's
    // 43 + 633.
    clientLocks->place(listCategories, 0, 134, 234, 542, lockLTB);
}

// pages, the page panel, with its four pages in the order of PanelPage.
QList<QWidget *> WindowControls::createPages() {
    pages = new QStackedWidget(mClient);
    pages->setObjectName(QStringLiteral("pages"));
    pages->setAttribute(Qt::WA_TranslucentBackground);
    // The stack itself takes no focus; the controls on its pages still can.
    pages->setFocusPolicy(Qt::NoFocus);
    clientLocks->place(pages, 234, 43, 653, 633, platform::lockAll());
    // This order fixes each page's index in the stack as well as in the returned list. build uses
    // the same constants for both, so a page added or moved here must be matched in PanelPage.
    const QStringList pageNames{QStringLiteral("pageLoading"), QStringLiteral("pageHome"),
                                QStringLiteral("pageDocument"), QStringLiteral("pageSearchResults")};
    QList<QWidget *> pageWidgets;
    for (const QString &name : pageNames) {
        auto *page = new QWidget(pages);
        page->setObjectName(name);
        page->setAttribute(Qt::WA_TranslucentBackground);
        pages->addWidget(page);
        pageWidgets << page;
    }
    return pageWidgets;
}

// labelWait over progressWait, which runs without end.
void WindowControls::createLoadingPage(QWidget *page) {
    labelWait = makeLabel(page, QStringLiteral("labelWait"), QStringLiteral("Loading Data...Please Wait"), 18,
                          true, QColor(0x00, 0x00, 0x01));
    labelWait->setGeometry(inPanel(QRect(254, 195, 327, 38)));
    progressWait = new QProgressBar(page);
    progressWait->setObjectName(QStringLiteral("progressWait"));
    // Equal minimum and maximum put a QProgressBar into its busy state. A real range would make it
    // show progress from its value instead.
    progressWait->setRange(0, 0);
    progressWait->setValue(0);
    progressWait->setTextVisible(false);
    // The bar shows no text, so it borrows the label's for screen readers. The label must exist by
    // then.
    progressWait->setAccessibleName(labelWait->text());
    progressWait->setGeometry(inPanel(QRect(534, 245, 333, 20)));
}

// viewer, with the page that reports back to the window.
void WindowControls::createDocumentPage(QWidget *page) {
    viewer = new DocumentViewer(page);
    viewer->setObjectName(QStringLiteral("viewer"));
    // setPage does not take ownership, so the viewer is made the page's parent and deletes it.
    // Until setPage links the two, UserActivation finds no view for the page and counts no input
    // as the user's.
    viewerPage = new ViewerPage(viewer);
    viewer->setPage(viewerPage);
    // The height of 625 is only a start: fillPages stretches it to the panel's 633.
    viewer->setGeometry(inPanel(QRect(234, 43, 653, 625)));
}

// labelInstructions over HomeSearch1.
void WindowControls::createHomePage(QWidget *page) {
    labelInstructions = makeLabel(page, QStringLiteral("labelInstructions"),
                                  QStringLiteral("Select an item from the Table of Contents on the left."),
                                  18, true, QColor(0x00, 0x00, 0x01));
    // Lets the sentence break over lines when it is wider than the label.
    labelInstructions->setWordWrap(true);
    labelInstructions->setGeometry(inPanel(QRect(234, 237, 367, 53)));
    HomeSearch1 = new HomeSearch(page);
    HomeSearch1->setObjectName(QStringLiteral("HomeSearch1"));
    HomeSearch1->setGeometry(inPanel(QRect(234, 309, 650, 60)));
    HomeSearch1->setSearchText(QString());
    HomeSearch1->setFullWidth(false);
    // Set last, so the flag starts false whatever the two setters above do to it.
    HomeSearch1->isChanged = false;
}

// listSearchResults, whose handlers the search binds.
void WindowControls::createResultsPage(QWidget *page) {
    listSearchResults = new platform::RowList(page);
    listSearchResults->setObjectName(QStringLiteral("listSearchResults"));
    listSearchResults->setColumnCount(1);
    listSearchResults->setRowHeight(50);
    listSearchResults->setFrameShape(QFrame::Box);
    listSearchResults->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listSearchResults->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    listSearchResults->setAccessibleName(QStringLiteral("Search Results"));
    // As with the viewer, fillPages keeps this position and width and replaces the height.
    listSearchResults->setGeometry(inPanel(QRect(234, 43, 653, 625)));
}

} // namespace browser
