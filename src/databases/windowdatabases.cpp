#include "databases/windowdatabases.h"

#include "controls/morvantabadge.h"
#include "core/app.h"
#include "core/appidentity.h"
#include "core/mainmenubar.h"
#include "core/serveraddress.h"
#include "databases/downloadchoice.h"
#include "databases/downloadqueue.h"
#include "databases/listingloader.h"
#include "databases/opendecision.h"
#include "databases/progresswheel.h"
#include "databases/rowmenu.h"
#include "databases/versionpainting.h"
#include "platform/desktop.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/layoutfont.h"
#include "platform/unhandled.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace databases {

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

windowDatabases::windowDatabases(QWidget *parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("windowDatabases"));
    setWindowTitle(QStringLiteral("Cendrivox Documentation Viewer"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setMenuBar(core::MainMenuBar::instance().createFor(this));
    auto *content = new QWidget(this);
    setCentralWidget(content);
    setFixedSize(windowSize.width(), windowSize.height() + menuBar()->sizeHint().height());
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }

    ProgressWheel1 = new ProgressWheel(content);
    ProgressWheel1->setObjectName(QStringLiteral("ProgressWheel1"));
    ProgressWheel1->setGeometry(324, 212, 16, 16);
    ProgressWheel1->setAccessibleName(QStringLiteral("Loading"));

    listVersions = new platform::RowList(content);
    listVersions->setObjectName(QStringLiteral("listVersions"));
    listVersions->setGeometry(20, 92, 624, 318);
    listVersions->setColumnCount(3);
    listVersions->setRowHeight(38);
    listVersions->setSelectionMode(platform::RowList::SelectionMode::Multiple);
    listVersions->setAccessibleName(QStringLiteral("Documentation Databases"));
    listVersions->setFrameShape(QFrame::NoFrame);
    listVersions->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listVersions->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette listPalette = listVersions->palette();
    listPalette.setColor(QPalette::Base, VersionPainting::accent());
    listPalette.setColor(QPalette::Window, VersionPainting::accent());
    listVersions->setPalette(listPalette);
    listVersions->setHooks(this);
    listVersions->hide();
    mVersions = std::make_unique<VersionListModel>(listVersions->model(), VersionsFolder());
    // A download's bar is painted at once; bars that go, with the next paint.
    connect(mVersions.get(), &VersionListModel::progressChanged, listVersions->viewport(),
            qOverload<>(&QWidget::repaint));
    connect(mVersions.get(), &VersionListModel::progressCleared, listVersions->viewport(),
            qOverload<>(&QWidget::update));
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
    platform::setLayoutFontSize(labelFont, 16);
    labelFont.setBold(true);
    Label1->setFont(labelFont);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    QPalette labelPalette = Label1->palette();
    labelPalette.setColor(QPalette::WindowText, QColor(0, 0, 0));
    Label1->setPalette(labelPalette);

    buttonContinue = new controls::MorvantaBadge(content);
    buttonContinue->setObjectName(QStringLiteral("buttonContinue"));
    buttonContinue->setGeometry(255, 422, 154, 32);
    buttonContinue->setText(QStringLiteral("Continue"));
    buttonContinue->setTextFont(QStringLiteral("System"));
    buttonContinue->setBackgroundColor(platform::ColorGroup(QColor(0x00, 0xB8, 0x80)));
    buttonContinue->setTextColor(platform::ColorGroup(QColor(0xFF, 0xFF, 0xFF)));
    buttonContinue->setBorderRadius(12);
    buttonContinue->setFocusPolicy(Qt::NoFocus);
    buttonContinue->setEnabled(false);
    connect(buttonContinue, &controls::MorvantaBadge::Opening, this,
            &windowDatabases::buttonContinue_Opening);
    connect(buttonContinue, &controls::MorvantaBadge::Pressed, this,
            [this] { platform::guarded([&] { launchSelected(true); }); });
    connect(buttonContinue, &controls::MorvantaBadge::MouseEnter, this,
            [this] { buttonContinue->setCursor(Qt::PointingHandCursor); });
    connect(buttonContinue, &controls::MorvantaBadge::MouseExit, this,
            [this] { buttonContinue->setCursor(Qt::ArrowCursor); });

    setTabOrder(listVersions, buttonContinue);
    setVersionsFolder(defaultVersionsFolder());
}

windowDatabases::~windowDatabases() {
    listVersions->setHooks(nullptr);
}

QString windowDatabases::defaultVersionsFolder() {
    // Beside the settings file, whichever identifier the application was started with.
    if (const core::App *app = core::App::instance()) {
        return app->applicationFolder() + QStringLiteral("/versions");
    }
    return platform::applicationDataFolder() + QLatin1Char('/') + core::AppIdentity::applicationIdentifier() +
           QStringLiteral("/versions");
}

void windowDatabases::setVersionsFolder(const QString &path) {
    mVersions->setFolder(VersionsFolder(path));
    delete downloader;
    downloader = new DownloadQueue(mVersions->folder(), this);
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
    } else if (core::App *app = core::App::instance()) {
        app->Quit(code);
    } else {
        QCoreApplication::exit(code);
    }
}

// ---- The listing -------------------------------------------------------------------------

void windowDatabases::reloadDatabases() {
    mVersions->clear();
    listVersions->hide();
    ListingLoader loader(mVersions->folder(), ListingLoader::listingUrl(core::ServerAddress::base()));
    if (const core::App *app = core::App::instance(); app && app->startingWithSilentServer()) {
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
    mVersions->addProducts(listing.products);
    listVersions->show();
    listVersions->setFocus();
}

// ---- Painting ----------------------------------------------------------------------------

// The cells are drawn from the model's records; the list only shows them.
bool windowDatabases::paintCellBackground(platform::RowList &list, QPainter &g, int row, int column,
                                          QSize cell) {
    VersionPainting::drawCellBackground(g, list, *mVersions, row, column, cell);
    return true;
}

bool windowDatabases::paintCellText(platform::RowList &list, QPainter &g, int row, int column, int x, int y,
                                    QSize cell) {
    return VersionPainting::drawCellText(g, list, *mVersions, row, column, x, y, cell);
}

bool windowDatabases::paintDisclosureWidget(platform::RowList &list, QPainter &g, int row, const QRect &box) {
    VersionPainting::drawChevron(g, list, row, box);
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
    if (!mVersions->productOfRow(row)) {
        return;
    }
    const int last = mVersions->addVersionRows(row);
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
    const VersionRecordPtr record = mVersions->recordOfRow(row);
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
    const std::optional<RowMenu::RowState> state = mVersions->menuState(row, mIsOnline);
    if (!state) {
        return;
    }
    QMenu menu(this);
    for (const RowMenu::Item &item : RowMenu::items(*state)) {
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
    // Told apart by their text: "View Latest", "Download All" and "Delete All" included.
    const QString text = chosen->text();
    if (text.startsWith(QLatin1String("View"))) {
        launchSelected(true);
    } else if (text.startsWith(QLatin1String("Download"))) {
        downloadSelected(!state->versionRow);
    } else if (text.startsWith(QLatin1String("Delete"))) {
        const QStringList files = mVersions->presentFiles(row);
        for (const QString &file : files) {
            removeLocalFile(file);
        }
        if (!state->versionRow) {
            reloadDatabases();
            return;
        }
        if (files.isEmpty()) {
            return;
        }
        reloadDatabases();
        if (row <= listVersions->lastRowIndex()) {
            listVersions->setSelectedRowIndex(row);
        }
    }
}

// A file that stays is the user's to know about: the failure reaches the error report.
void windowDatabases::removeLocalFile(const QString &fileName) {
    QFile file(mVersions->folder().localPath(fileName));
    if (!file.remove()) {
        throw platform::IOException(QStringLiteral("Unable to delete ") + fileName + QStringLiteral(": ") +
                                    file.errorString());
    }
}

// ---- Opening -------------------------------------------------------------------------------

void windowDatabases::open(const VersionRecordPtr &record) {
    if (mOpener) {
        mOpener(mVersions->folder().localPath(record->filename));
    }
}

// On the heap: a window that goes while the question is open deletes it with its other children.
bool windowDatabases::askToDownloadAgain() {
    const QPointer<QMessageBox> dialog = new QMessageBox(
        QMessageBox::NoIcon, QApplication::applicationDisplayName(),
        QStringLiteral("Your current version is outdated. Do you wish to download the most recent version?"),
        QMessageBox::NoButton, this);
    dialog->setTextFormat(Qt::PlainText);
    QPushButton *yes = dialog->addButton(QStringLiteral("Yes"), QMessageBox::AcceptRole);
    QPushButton *no = dialog->addButton(QStringLiteral("No"), QMessageBox::RejectRole);
    dialog->setDefaultButton(yes);
    dialog->setEscapeButton(no);
    dialog->exec();
    if (!dialog) {
        return false;
    }
    const bool again = dialog->clickedButton() == yes;
    delete dialog;
    return again;
}

// The selected rows one at a time, from the top; the last row index is read again before each,
// since opening or asking may change the list.
void windowDatabases::launchSelected(bool promptForUpdate) {
    if (listVersions->selectedRowCount() == 0) {
        return;
    }
    for (int row = 0; row <= listVersions->lastRowIndex(); ++row) {
        if (!listVersions->isRowSelected(row)) {
            continue;
        }
        using OpenDecision::Step;
        const VersionRecordPtr record = mVersions->recordOfRow(row);
        const VersionsFolder &folder = mVersions->folder();
        Step step = OpenDecision::decideOpen(record.get(), folder, mIsOnline, promptForUpdate);
        if (step == Step::Ask) {
            const QPointer<windowDatabases> alive(this);
            const bool again = askToDownloadAgain();
            if (!alive) {
                return;
            }
            step = OpenDecision::decideAfterAnswer(record.get(), folder, mIsOnline, again);
        }
        switch (step) {
        case Step::Open:
            open(record);
            break;
        case Step::Queue:
            mLaunchAfterDownload = row;
            downloadSelected(false);
            return;
        case Step::ReportOffline:
            message(offlineText());
            return;
        case Step::Ask:
        case Step::Stop:
            return;
        }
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
    std::vector<DownloadChoice::SelectedRow> selected;
    for (int row = 0; row <= listVersions->lastRowIndex(); ++row) {
        if (listVersions->isRowSelected(row)) {
            selected.push_back({row, mVersions->productOfRow(row), mVersions->recordOfRow(row)});
        }
    }
    const auto isQueued = [this](const VersionRecordPtr &record) { return downloader->contains(record); };
    for (const DownloadChoice::Queued &queued : DownloadChoice::recordsToQueue(selected, all, isQueued)) {
        queued.record->rowIndex = queued.row;
        downloader->append(queued.record);
    }
    if (downloader->isEmpty()) {
        setLocked(false);
        return;
    }
    downloader->start();
}

void windowDatabases::onProgress(const VersionRecordPtr &record, double percent) {
    mVersions->setProgress(record, percent);
}

void windowDatabases::clearProgress(const VersionRecordPtr &record) {
    mVersions->clearProgress(record);
}

void windowDatabases::onDownloaded(const VersionRecordPtr &record) {
    mAnyArrivedThisRun = true;
    mVersions->markDownloaded(record);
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
    mVersions->clearAllProgress();
    message(QStringLiteral("Unable to retrieve database") + eol + eol + text + QStringLiteral(" (") +
            QString::number(number) + QStringLiteral(")"));
}

void windowDatabases::onQueueFinished() {
    {
        UnlockOnExit unlock([this] { setLocked(false); });
        const bool waiting = mLaunchAfterDownload >= 0;
        mLaunchAfterDownload = -1;
        if (OpenDecision::takesUpAfterRun(waiting, mAnyArrivedThisRun)) {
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
        const VersionRecordPtr record = mVersions->recordOfRow(row);
        if (OpenDecision::opensAfterRun(record.get(), mVersions->folder(),
                                        mFailedThisRun.count(record.get()) > 0)) {
            open(record);
        }
    }
}

} // namespace databases
