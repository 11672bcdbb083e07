#include "databases/windowdatabases.h"

#include "controls/morvantabadge.h"
#include "core/app.h"
#include "core/appidentity.h"
#include "core/mainmenubar.h"
#include "core/serveraddress.h"
#include "databases/downloadqueue.h"
#include "databases/listingloader.h"
#include "databases/progresswheel.h"
#include "databases/rowmenu.h"
#include "databases/versionpainting.h"
#include "databases/versionrows.h"
#include "platform/desktop.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/unhandled.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

namespace {

constexpr QSize windowSize(664, 474);
const QString eol = QStringLiteral("\n");

QString offlineText() {
    return QStringLiteral("Please connect to the internet in order to download documentation databases.");
}

bool isReturn(const QKeyEvent &event) {
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

// Unlocks the window however the scope is left.
class UnlockOnExit {
public:
    explicit UnlockOnExit(std::function<void()> unlock) : mUnlock(std::move(unlock)) {}
    ~UnlockOnExit() { mUnlock(); }
    UnlockOnExit(const UnlockOnExit &) = delete;
    UnlockOnExit &operator=(const UnlockOnExit &) = delete;

private:
    std::function<void()> mUnlock;
};

} // namespace

windowDatabases::windowDatabases(QWidget *parent) : QMainWindow(parent), mFolder(defaultVersionsFolder()) {
    setObjectName(QStringLiteral("windowDatabases"));
    setWindowTitle(QStringLiteral("Cendrivox Documentation Viewer"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setMenuBar(MainMenuBar::instance().createFor(this));
    auto *content = new QWidget(this);
    setCentralWidget(content);
    setFixedSize(windowSize.width(), windowSize.height() + menuBar()->sizeHint().height());
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }

    ProgressWheel1 = new ProgressWheel(content);
    ProgressWheel1->setObjectName(QStringLiteral("ProgressWheel1"));
    ProgressWheel1->setGeometry(324, 212, 16, 16);

    listVersions = new platform::RowList(content);
    listVersions->setObjectName(QStringLiteral("listVersions"));
    listVersions->setGeometry(20, 92, 624, 318);
    listVersions->setColumnCount(3);
    listVersions->setRowHeight(38);
    listVersions->setSelectionMode(platform::RowList::SelectionMode::Multiple);
    listVersions->setFrameShape(QFrame::NoFrame);
    listVersions->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listVersions->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette listPalette = listVersions->palette();
    listPalette.setColor(QPalette::Base, VersionPainting::accent());
    listPalette.setColor(QPalette::Window, VersionPainting::accent());
    listVersions->setPalette(listPalette);
    listVersions->setHooks(this);
    listVersions->hide();
    connect(listVersions, &platform::RowList::rowExpanded, this,
            [this](int row) { platform::guarded([&] { listVersions_RowExpanded(row); }); });
    connect(listVersions, &platform::RowList::rowCollapsed, this,
            [this](int row) { listVersions_RowCollapsed(row); });
    connect(listVersions, &platform::RowList::selectionChanged, this,
            [this] { listVersions_SelectionChanged(); });
    connect(listVersions, &platform::RowList::rowDoublePressed, this,
            [this](int) { platform::guarded([&] { listVersions_DoublePressed(); }); });

    Label1 = new QLabel(content);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(20, 39, 624, 41);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setText(QStringLiteral("Choose the Cendrivox documentation database that you wish to view."));
    QFont labelFont = Label1->font();
    labelFont.setPixelSize(16); // the layout's sizes are in device-independent pixels
    labelFont.setBold(true);
    Label1->setFont(labelFont);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    QPalette labelPalette = Label1->palette();
    labelPalette.setColor(QPalette::WindowText, QColor(0, 0, 0));
    Label1->setPalette(labelPalette);

    buttonContinue = new MorvantaBadge(content);
    buttonContinue->setObjectName(QStringLiteral("buttonContinue"));
    buttonContinue->setGeometry(255, 422, 154, 32);
    buttonContinue->setText(QStringLiteral("Continue"));
    buttonContinue->setTextFont(QStringLiteral("System"));
    buttonContinue->setBackgroundColor(platform::ColorGroup(QColor(0x00, 0xB8, 0x80)));
    buttonContinue->setTextColor(platform::ColorGroup(QColor(0xFF, 0xFF, 0xFF)));
    buttonContinue->setBorderRadius(12);
    buttonContinue->setFocusPolicy(Qt::NoFocus);
    buttonContinue->setEnabled(false);
    connect(buttonContinue, &MorvantaBadge::Opening, this, &windowDatabases::buttonContinue_Opening);
    connect(buttonContinue, &MorvantaBadge::Pressed, this,
            [this] { platform::guarded([&] { launchSelected(true); }); });
    connect(buttonContinue, &MorvantaBadge::MouseEnter, this,
            [this] { buttonContinue->setCursor(Qt::PointingHandCursor); });
    connect(buttonContinue, &MorvantaBadge::MouseExit, this,
            [this] { buttonContinue->setCursor(Qt::ArrowCursor); });

    setTabOrder(listVersions, buttonContinue);
    setVersionsFolder(mFolder.path());
}

windowDatabases::~windowDatabases() {
    listVersions->setHooks(nullptr);
}

QString windowDatabases::defaultVersionsFolder() {
    // Beside the settings file, whichever identifier the application was started with.
    if (const App *app = App::instance()) {
        return app->applicationFolder() + QStringLiteral("/versions");
    }
    return platform::applicationDataFolder() + QLatin1Char('/') + AppIdentity::applicationIdentifier() +
           QStringLiteral("/versions");
}

void windowDatabases::setVersionsFolder(const QString &path) {
    mFolder = VersionsFolder(path);
    delete downloader;
    downloader = new DownloadQueue(mFolder, this);
    connect(downloader, &DownloadQueue::progress, this, &windowDatabases::onProgress);
    connect(downloader, &DownloadQueue::downloaded, this, &windowDatabases::onDownloaded);
    connect(downloader, &DownloadQueue::downloadFailed, this, &windowDatabases::onDownloadFailed);
    connect(downloader, &DownloadQueue::extractionFailed, this, &windowDatabases::onExtractionFailed);
    connect(downloader, &DownloadQueue::connectionFailed, this, &windowDatabases::onConnectionFailed);
    connect(downloader, &DownloadQueue::finished, this, &windowDatabases::onQueueFinished);
}

void windowDatabases::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (!mOpened) {
        mOpened = true;
        Event_Opening();
    }
}

void windowDatabases::Event_Opening() {
    setTitlebar();
    reloadDatabases();
}

// Outside its rounded rectangle the badge shows the window's background.
void windowDatabases::buttonContinue_Opening() {
    buttonContinue->setAutoFillBackground(false);
}

void windowDatabases::closeEvent(QCloseEvent *event) {
    // Not in the middle of the queue; a quit of the program still ends the run.
    if (mLocked || Event_CancelClosing()) {
        event->ignore();
        return;
    }
    event->accept();
}

void windowDatabases::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), VersionPainting::accent());
}

void windowDatabases::message(const QString &text) {
    platform::showMessage(this, text);
}

void windowDatabases::quit(int code) {
    if (mQuit) {
        mQuit(code);
    } else if (App *app = App::instance()) {
        app->Quit(code);
    } else {
        QCoreApplication::exit(code);
    }
}

// ---- The listing -------------------------------------------------------------------------

void windowDatabases::reloadDatabases() {
    listVersions->removeAllRows();
    listVersions->hide();
    ListingLoader loader(mFolder, ListingLoader::listingUrl(ServerAddress::base()));
    if (const App *app = App::instance(); app && app->startingWithSilentServer()) {
        loader.setTimeoutWhenCached(ListingLoader::silentServerTimeoutMs);
    }
    const ListingLoader::Result listing = loader.load();
    if (!listing.available) {
        message(
            QStringLiteral("Unable to retrieve database listing.") + eol + eol +
            QStringLiteral("If you have not run the docs viewer before, an internet connection is required "
                           "for the initial launch to download databases.") +
            eol + eol + QStringLiteral("Quitting."));
        quit(0);
        return;
    }
    if (listing.online) {
        mIsOnline = *listing.online;
    }
    for (const Product &product : listing.products) {
        const int row = listVersions->addRow(VersionRows::productTexts(product, mFolder));
        listVersions->setRowTag(row, QVariant::fromValue(product.versions));
        if (product.versions->size() > 1) {
            listVersions->setRowExpandable(row, true);
        }
    }
    listVersions->show();
    listVersions->setFocus();
}

VersionRecordPtr windowDatabases::recordOfRow(int row) const {
    const QVariant tag = listVersions->rowTag(row);
    if (tag.canConvert<VersionRecordPtr>() && tag.metaType() == QMetaType::fromType<VersionRecordPtr>()) {
        return tag.value<VersionRecordPtr>();
    }
    if (const ProductVersionsPtr product = productOfRow(row)) {
        return product->representative();
    }
    return nullptr;
}

ProductVersionsPtr windowDatabases::productOfRow(int row) const {
    const QVariant tag = listVersions->rowTag(row);
    return tag.metaType() == QMetaType::fromType<ProductVersionsPtr>() ? tag.value<ProductVersionsPtr>()
                                                                       : nullptr;
}

bool windowDatabases::isOutdatedRow(int row) const {
    if (const ProductVersionsPtr product = productOfRow(row)) {
        return mFolder.isOutdated(*product);
    }
    const VersionRecordPtr record = recordOfRow(row);
    return record && mFolder.isOutdated(*record);
}

bool windowDatabases::isDownloadingRow(int row) const {
    return listVersions->cellTag(row, 2).metaType() == QMetaType::fromType<double>();
}

// ---- Painting ----------------------------------------------------------------------------

bool windowDatabases::paintCellBackground(platform::RowList &list, QPainter &g, int row, int column,
                                          QSize cell) {
    using namespace VersionPainting;
    g.fillRect(QRect(QPoint(0, 0), cell), accent());
    if (row < 0 || row > list.lastRowIndex()) {
        return true;
    }
    const bool versionRow = !productOfRow(row);
    const Slice slice = cardSlice(
        rowKind(list.rowExpandable(row), list.isRowExpanded(row), versionRow, list.cellTag(row, 1).toBool()),
        columnKind(column, list.columnCount() - 1), cell);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(cardColor(list.isRowSelected(row)));
    if (slice.rounded) {
        g.drawRoundedRect(slice.rect, 8, 8);
    } else {
        g.drawRect(slice.rect);
    }
    if (column == 2 && isDownloadingRow(row)) {
        const ProgressRects bar = progressRects(cell, list.cellTag(row, 2).toDouble());
        g.setBrush(QColor(0xFF, 0xFF, 0xFF));
        g.drawRoundedRect(bar.track, 8, 8);
        g.setBrush(progressFill());
        g.drawRoundedRect(bar.fill, 8, 8);
        g.setBrush(Qt::NoBrush);
        g.setPen(QColor(0xFF, 0xFF, 0xFF));
        g.drawRoundedRect(bar.track, 8, 8);
    }
    return true;
}

bool windowDatabases::paintCellText(platform::RowList &list, QPainter &g, int row, int column, int x, int y,
                                    QSize cell) {
    if (row < 0 || row > list.lastRowIndex()) {
        return false;
    }
    const VersionPainting::TextStyle style = VersionPainting::textStyle(
        list.isRowSelected(row), isOutdatedRow(row), list.cellText(row, 2) == VersionRows::availableOffline(),
        isDownloadingRow(row));
    if (!style.drawn) {
        return true;
    }
    QFont font = list.font();
    font.setBold(true);
    font.setItalic(style.italic);
    g.setFont(font);
    g.setPen(style.color);
    // Whole when it fits between x and the cell's right edge, else cut with an ellipsis.
    const QString text = list.cellText(row, column);
    g.drawText(x, y, g.fontMetrics().elidedText(text, Qt::ElideRight, qMax(0, cell.width() - x)));
    return true;
}

bool windowDatabases::paintDisclosureWidget(platform::RowList &list, QPainter &g, int row, const QRect &box) {
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(VersionPainting::chevronColor(list.isRowSelected(row)), 2, Qt::SolidLine, Qt::RoundCap));
    g.drawLines(VersionPainting::chevronLines(box, list.isRowExpanded(row)));
    return true;
}

// ---- Keys, clicks, expansion and selection -----------------------------------------------

bool windowDatabases::keyDown(platform::RowList &, QKeyEvent &event) {
    if (!isReturn(event)) {
        return false;
    }
    // A held key repeats; only the first press counts.
    if (!event.isAutoRepeat()) {
        mReturnPressed = true;
    }
    return true;
}

bool windowDatabases::keyUp(platform::RowList &list, QKeyEvent &event) {
    if (!isReturn(event)) {
        return false;
    }
    // Only the release of a press the list saw: not one whose press chose a menu item, nor the
    // releases a held key repeats.
    if (event.isAutoRepeat() || !std::exchange(mReturnPressed, false)) {
        return true;
    }
    const int row = list.selectedRowIndex();
    if (row >= 0 && row <= list.lastRowIndex() && buttonContinue->isEnabled()) {
        platform::guarded([&] { launchSelected(true); });
    }
    return true;
}

void windowDatabases::listVersions_DoublePressed() {
    const int row = listVersions->selectedRowIndex();
    if (row >= 0 && row <= listVersions->lastRowIndex()) {
        launchSelected(true);
    }
}

void windowDatabases::listVersions_RowExpanded(int row) {
    const ProductVersionsPtr product = productOfRow(row);
    if (!product) {
        return;
    }
    int last = row;
    for (const VersionRows::VersionRow &version : VersionRows::versionRows(*product)) {
        const int added = listVersions->addRow(version.texts);
        listVersions->setRowTag(added, QVariant::fromValue(version.record));
        listVersions->setCellTag(added, 1, version.last);
        last = qMax(last, added);
    }
    const int bottom =
        listVersions->rowFromPoint(QPoint(listVersions->viewport()->width() / 2,
                                          listVersions->viewport()->height() - listVersions->rowHeight()));
    if (bottom < last) {
        listVersions->setScrollPosition(last);
    }
}

void windowDatabases::listVersions_RowCollapsed(int row) {
    QTimer::singleShot(1, this, [this, row] { onRowCollapsed(row); });
    // The list drops the version rows without reporting it; selected ones leave Continue behind.
    listVersions_SelectionChanged();
}

void windowDatabases::onRowCollapsed(int row) {
    const int bottom =
        listVersions->rowFromPoint(QPoint(listVersions->viewport()->width() / 2,
                                          listVersions->viewport()->height() - listVersions->rowHeight()));
    if (bottom == -1 || row < bottom) {
        listVersions->setScrollPosition(0);
    }
}

void windowDatabases::listVersions_SelectionChanged() {
    const int row = listVersions->selectedRowIndex();
    if (row < 0) {
        buttonContinue->setEnabled(false);
        return;
    }
    const VersionRecordPtr record = recordOfRow(row);
    if (!record) {
        buttonContinue->setEnabled(false);
        return;
    }
    if (!record->filename.isEmpty()) {
        buttonContinue->setEnabled(true);
    }
}

bool windowDatabases::mouseDown(platform::RowList &list, QMouseEvent &event) {
    if (event.button() != Qt::RightButton) {
        return false;
    }
    const int row = list.rowFromPoint(event.position().toPoint());
    if (row < 0) {
        return true;
    }
    list.setSelectedRowIndex(row);
    platform::guarded([&] { showRowMenu(row); });
    return true;
}

void windowDatabases::showRowMenu(int row) {
    const VersionRecordPtr record = recordOfRow(row);
    const ProductVersionsPtr product = productOfRow(row);
    if (!record) {
        return;
    }
    RowMenu::RowState state;
    state.online = mIsOnline;
    state.versionRow = !product;
    if (product) {
        state.versionCount = product->size();
        for (const auto &entry : product->entries()) {
            state.presentCount += mFolder.fileExists(entry.second->filename) ? 1 : 0;
        }
    } else {
        state.presentCount = mFolder.fileExists(record->filename) ? 1 : 0;
    }
    QMenu menu(this);
    for (const RowMenu::Item &item : RowMenu::items(state)) {
        if (item.text == QLatin1String("-")) {
            menu.addSeparator();
            continue;
        }
        menu.addAction(item.text)->setEnabled(item.enabled);
    }
    QAction *chosen = menu.exec(QCursor::pos());
    if (!chosen) {
        return;
    }
    const QString text = chosen->text();
    if (text.startsWith(QLatin1String("View"))) {
        launchSelected(true);
    } else if (text.startsWith(QLatin1String("Download"))) {
        downloadSelected(bool(product));
    } else if (text.startsWith(QLatin1String("Delete"))) {
        if (product) {
            for (const auto &entry : product->entries()) {
                if (mFolder.fileExists(entry.second->filename)) {
                    removeLocalFile(entry.second->filename);
                }
            }
            reloadDatabases();
            return;
        }
        if (!mFolder.fileExists(record->filename)) {
            return;
        }
        removeLocalFile(record->filename);
        reloadDatabases();
        if (row <= listVersions->lastRowIndex()) {
            listVersions->setSelectedRowIndex(row);
        }
    }
}

// A file that stays is the user's to know about: the failure reaches the error report.
void windowDatabases::removeLocalFile(const QString &fileName) {
    QFile file(mFolder.localPath(fileName));
    if (!file.remove()) {
        throw platform::IOException(QStringLiteral("Unable to delete ") + fileName + QStringLiteral(": ") +
                                    file.errorString());
    }
}

// ---- Opening -------------------------------------------------------------------------------

void windowDatabases::open(const VersionRecordPtr &record) {
    if (mOpener) {
        mOpener(mFolder.localPath(record->filename));
    }
}

void windowDatabases::launchSelected(bool promptForUpdate) {
    if (listVersions->selectedRowCount() == 0) {
        return;
    }
    for (int row = 0; row <= listVersions->lastRowIndex(); ++row) {
        if (!listVersions->isRowSelected(row)) {
            continue;
        }
        const VersionRecordPtr record = recordOfRow(row);
        if (!record || record->filename.isEmpty()) {
            return;
        }
        bool downloadAgain = false;
        if (mIsOnline && promptForUpdate && mFolder.isOutdated(*record)) {
            QMessageBox dialog(
                QMessageBox::NoIcon, QApplication::applicationDisplayName(),
                QStringLiteral("Your current version is outdated. Do you wish to download the most "
                               "recent version?"),
                QMessageBox::NoButton, this);
            dialog.setTextFormat(Qt::PlainText);
            QPushButton *yes = dialog.addButton(QStringLiteral("Yes"), QMessageBox::AcceptRole);
            QPushButton *no = dialog.addButton(QStringLiteral("No"), QMessageBox::RejectRole);
            dialog.setDefaultButton(yes);
            dialog.setEscapeButton(no);
            dialog.exec();
            // The old copy stays until a new one has replaced it.
            downloadAgain = dialog.clickedButton() == yes;
        }
        if (downloadAgain || !mFolder.fileExists(record->filename)) {
            if (mIsOnline) {
                mLaunchAfterDownload = row;
                downloadSelected(false);
            } else {
                message(offlineText());
            }
            return;
        }
        open(record);
    }
}

// ---- Downloads -----------------------------------------------------------------------------

void windowDatabases::setLocked(bool locked) {
    mLocked = locked;
    listVersions->setEnabled(!locked);
    buttonContinue->setEnabled(!locked);
}

void windowDatabases::downloadSelected(bool all) {
    if (listVersions->selectedRowCount() == 0) {
        return;
    }
    if (!mIsOnline) {
        message(offlineText());
        return;
    }
    setLocked(true);
    const bool starting = !downloader->isRunning();
    if (starting) {
        mFailedThisRun.clear();
        mAnyArrivedThisRun = false;
    }
    auto enqueue = [this](const VersionRecordPtr &record, int row) {
        if (record && !downloader->contains(record)) {
            record->rowIndex = row;
            downloader->append(record);
        }
    };
    for (int row = 0; row <= listVersions->lastRowIndex(); ++row) {
        if (!listVersions->isRowSelected(row)) {
            continue;
        }
        const ProductVersionsPtr product = productOfRow(row);
        if (all && product) {
            for (const auto &entry : product->entries()) {
                enqueue(entry.second, row);
            }
        } else {
            enqueue(recordOfRow(row), row);
        }
    }
    if (downloader->isEmpty()) {
        setLocked(false);
        return;
    }
    downloader->start();
}

void windowDatabases::onProgress(const VersionRecordPtr &record, double percent) {
    if (record->rowIndex < 0 || record->rowIndex > listVersions->lastRowIndex()) {
        return;
    }
    listVersions->setCellTag(record->rowIndex, 2, percent);
    listVersions->viewport()->repaint();
}

void windowDatabases::clearProgress(const VersionRecordPtr &record) {
    if (record->rowIndex >= 0 && record->rowIndex <= listVersions->lastRowIndex()) {
        listVersions->setCellTag(record->rowIndex, 2, QVariant());
        listVersions->viewport()->update();
    }
}

void windowDatabases::onDownloaded(const VersionRecordPtr &record) {
    mAnyArrivedThisRun = true;
    if (record->rowIndex >= 0 && record->rowIndex <= listVersions->lastRowIndex()) {
        listVersions->setCellText(record->rowIndex, 2, VersionRows::availableOffline());
    }
    clearProgress(record);
}

void windowDatabases::onDownloadFailed(const VersionRecordPtr &record, const QString &name) {
    mFailedThisRun.insert(record.get());
    clearProgress(record);
    message(QStringLiteral("Failed to download file ") + name + QStringLiteral(".") + eol + eol +
            QStringLiteral("Please open a support ticket or try again later."));
}

void windowDatabases::onExtractionFailed(const VersionRecordPtr &record, const QString &name) {
    mFailedThisRun.insert(record.get());
    clearProgress(record);
    message(QStringLiteral("Failed to extract file ") + name + QStringLiteral(".") + eol + eol +
            QStringLiteral("Please open a support ticket or try again later."));
}

void windowDatabases::onConnectionFailed(const QString &text, int number) {
    UnlockOnExit unlock([this] { setLocked(false); });
    mLaunchAfterDownload = -1;
    mFailedThisRun.clear();
    for (int row = 0; row <= listVersions->lastRowIndex(); ++row) {
        listVersions->setCellTag(row, 2, QVariant());
    }
    listVersions->viewport()->update();
    message(QStringLiteral("Unable to retrieve database") + eol + eol + text + QStringLiteral(" (") +
            QString::number(number) + QStringLiteral(")"));
}

void windowDatabases::onQueueFinished() {
    {
        UnlockOnExit unlock([this] { setLocked(false); });
        const bool waiting = mLaunchAfterDownload >= 0;
        mLaunchAfterDownload = -1;
        if (waiting && mAnyArrivedThisRun) {
            openArrived();
        }
    }
    mFailedThisRun.clear();
    reloadDatabases();
}

void windowDatabases::openArrived() {
    for (int row = 0; row <= listVersions->lastRowIndex(); ++row) {
        if (!listVersions->isRowSelected(row)) {
            continue;
        }
        const VersionRecordPtr record = recordOfRow(row);
        if (record && !mFailedThisRun.count(record.get()) && mFolder.fileExists(record->filename)) {
            open(record);
        }
    }
}
