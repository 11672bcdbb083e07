#include "updater/updaterwindow.h"

#include "controls/morvantabadge.h"
#include "core/app.h"
#include "core/pictures.h"
#include "platform/accessibletree.h"
#include "platform/desktop.h"
#include "platform/folders.h"
#include "platform/packagelauncher.h"
#include "updater/packagedownload.h"
#include "updater/paintedcanvas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

#include <algorithm>

namespace updater {

namespace {

const QColor columnColor(0x25, 0x96, 0xBE);
const QColor nearWhite(0xFF, 0xFF, 0xFE);
const QColor nearBlack(0x00, 0x00, 0x01);
const QColor versionColor(0x33, 0x33, 0x33);
const QColor downloadColor(0x00, 0x6B, 0xBF);
const QColor cancelStoredColor(0x66, 0x66, 0x66);
const QColor cancelColor(0xDC, 0x35, 0x45);
const QString versionPlaceholder = QStringLiteral("%version%");
const QString appNamePlaceholder = QStringLiteral("%AppName%");
const QString pathPlaceholder = QStringLiteral("%path%");
// Rectangle2 lies at window x 235: the label's window position 255, 206 is 20, 206 in it.
const QRect downloadLabelFrame(20, 206, 327, 43);
constexpr int textGapAboveBar = 4;

// The platform's lookup answers the key itself when it has no translation.
QString localized(const char *name, const QString &english) {
    const QByteArray key = QByteArray("UpdaterWindow.") + name;
    const QString found = QCoreApplication::translate("UpdaterWindow", key.constData());
    return found == QLatin1String(key) ? english : found;
}

void setTextColor(QWidget *widget, const QColor &color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

// Server-supplied texts are never read as markup.
QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, const QRect &geometry,
                  const QColor &color) {
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    setTextColor(label, color);
    return label;
}

controls::MorvantaBadge *makeBadge(QWidget *parent, const char *name, const QString &text,
                                   const QRect &geometry, const QColor &background) {
    auto *badge = new controls::MorvantaBadge(parent);
    badge->setObjectName(QLatin1String(name));
    badge->setText(text);
    badge->setBackgroundColor(platform::ColorGroup(background));
    badge->setTextColor(platform::ColorGroup(QColor(Qt::white)));
    badge->setBorderRadius(12);
    badge->setTextPadding(4);
    badge->setTextFont(QStringLiteral("System"));
    badge->setGeometry(geometry);
    badge->setFocusPolicy(Qt::NoFocus);
    return badge;
}

QPushButton *makeHiddenButton(QWidget *parent, const char *name, const QString &caption, int top) {
    auto *button = new QPushButton(parent);
    // Out of sight for the keys' sake: a screen reader finds the badges of the same names alone.
    platform::AccessibleTree::leaveOut(button);
    button->setText(caption);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(-199, top, 80, 20);
    // Out of sight, so never a focus target: a focused Cancel would otherwise take Return.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    return button;
}

struct TextEntry {
    UpdaterWindow::TextKey key;
    const char *name;
    const char *english;
};

constexpr TextEntry texts[] = {
    {UpdaterWindow::kCancel, "kCancel", "Cancel"},
    {UpdaterWindow::kDownload, "kDownload", "Download"},
    {UpdaterWindow::kDownloadError, "kDownloadError", "Error locating download file."},
    {UpdaterWindow::kExtractError, "kExtractError", "Error extracting downloaded file."},
    {UpdaterWindow::kNewVersion, "kNewVersion", "New Version: %version%"},
    {UpdaterWindow::kQuitUpdate, "kQuitUpdate",
     "%AppName% will quit and open the update package when the "
     "download is complete."},
    {UpdaterWindow::kUpdateAgain, "kUpdateAgain",
     "If you are not ready to update now, you can check again "
     "later by clicking the \"File\" menu and selecting "
     "\"Update Application\""},
    {UpdaterWindow::kUpdateMessage, "kUpdateMessage", "There is an update available"},
    {UpdaterWindow::kYourVersion, "kYourVersion", "Your Version: %version%"},
    {UpdaterWindow::kOpenError, "kOpenError",
     "The update package could not be opened. It is saved as "
     "%path%"},
    {UpdaterWindow::kOpenNoAnswer, "kOpenNoAnswer",
     "The desktop did not confirm that it opened the update "
     "package. It is saved as %path%"},
};

} // namespace

QString UpdaterWindow::text(TextKey key) {
    for (const TextEntry &entry : texts) {
        if (entry.key == key) {
            return localized(entry.name, QString::fromUtf8(entry.english));
        }
    }
    return {};
}

QString UpdaterWindow::fillFirst(const QString &text, const QString &placeholder, const QString &value) {
    const int at = text.indexOf(placeholder);
    if (at < 0 || placeholder.isEmpty()) {
        return text;
    }
    QString filled = text;
    return filled.replace(at, placeholder.size(), value);
}

QString UpdaterWindow::runningVersionText() {
    return QStringLiteral("%1.%2.%3 (BUILD %4)")
        .arg(core::App::MajorVersion)
        .arg(core::App::MinorVersion)
        .arg(core::App::BugVersion)
        .arg(core::App::NonReleaseVersion);
}

QRectF UpdaterWindow::logoRect(const QSizeF &area, const QSizeF &logo) {
    double horizontal = (area.width() - 40) / logo.width();
    double vertical = (area.height() - 40) / logo.height();
    if (horizontal == 0) {
        horizontal = 1;
    }
    if (vertical == 0) {
        vertical = 1;
    }
    const double scale = std::min(horizontal, vertical);
    const double w = logo.width() * scale;
    const double h = logo.height() * scale;
    return QRectF((area.width() - w) / 2, (area.height() - h) / 2, w, h);
}

UpdaterWindow::UpdaterWindow(const QString &versionText, const QString &changes, const QString &packageUrl,
                             const QString &appName, const QImage &, const QString &downloadLocation,
                             bool useActualFilename, QWidget *parent)
    : QDialog(parent) {
    platform::AccessibleTree::holdLeftOutControls(staticMetaObject, QAccessible::Dialog);
    createControls();
    setWindowTitle(appName);
    mLabelCurrentVersion->setText(fillFirst(text(kYourVersion), versionPlaceholder, runningVersionText()));
    mLabelNewVersion->setText(fillFirst(text(kNewVersion), versionPlaceholder, versionText));
    mDownloadURL = packageUrl;
    mChangesArea->setPlainText(changes);
    mDownloadLocation = downloadLocation.isEmpty() ? platform::privateTempFolder() : downloadLocation;
    mUpdateLabel->setText(fillFirst(mUpdateLabel->text(), appNamePlaceholder, appName));
    mQuitUpdateText = fillFirst(mDownloadLabel->text(), appNamePlaceholder, appName);
    mDownloadLabel->setText(mQuitUpdateText);
    mUseActualFilename = useActualFilename;
}

UpdaterWindow::~UpdaterWindow() = default;

void UpdaterWindow::createControls() {
    setObjectName(QStringLiteral("UpdaterWindow"));
    setWindowTitle(QStringLiteral("Update Information"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(600, 448);
    setModal(true);

    mRectangle1 = new QWidget(this);
    mRectangle1->setObjectName(QStringLiteral("Rectangle1"));
    mRectangle1->setGeometry(235, 0, 365, 448);
    mRectangle1->setAutoFillBackground(true);
    QPalette pale = mRectangle1->palette();
    pale.setColor(QPalette::Window, nearWhite);
    mRectangle1->setPalette(pale);

    mCanvasTop = new PaintedCanvas(this);
    mCanvasTop->setObjectName(QStringLiteral("canvasTop"));
    mCanvasTop->setGeometry(0, 0, 235, 448);
    mCanvasTop->setPaintHandler([this](QPainter &g, const QSizeF &size) { canvasTop_Paint(g, size); });

    mLabelCurrentVersion = makeLabel(mCanvasTop, "labelCurrentVersion", text(kYourVersion),
                                     QRect(11, 154, 212, 20), versionColor);
    mLabelNewVersion =
        makeLabel(mCanvasTop, "labelNewVersion", text(kNewVersion), QRect(11, 177, 212, 20), versionColor);

    mButtonDownload =
        makeBadge(mCanvasTop, "buttonDownload", text(kDownload), QRect(41, 350, 154, 32), downloadColor);
    mButtonCancel =
        makeBadge(mCanvasTop, "buttonCancel", text(kCancel), QRect(41, 394, 154, 34), cancelStoredColor);
    connect(mButtonDownload, &controls::MorvantaBadge::Opening, this, &UpdaterWindow::buttonDownload_Opening);
    connect(mButtonCancel, &controls::MorvantaBadge::Opening, this, &UpdaterWindow::buttonCancel_Opening);
    for (controls::MorvantaBadge *badge : {mButtonDownload, mButtonCancel}) {
        connect(badge, &controls::MorvantaBadge::MouseEnter, badge,
                [badge] { badge->setCursor(Qt::PointingHandCursor); });
        connect(badge, &controls::MorvantaBadge::MouseExit, badge,
                [badge] { badge->setCursor(Qt::ArrowCursor); });
    }
    connect(mButtonDownload, &controls::MorvantaBadge::Pressed, this, &UpdaterWindow::beginDownload);
    connect(mButtonCancel, &controls::MorvantaBadge::Pressed, this, &UpdaterWindow::doCancel);

    mUpdateLabel =
        makeLabel(mCanvasTop, "UpdateLabel", text(kUpdateMessage), QRect(0, 114, 234, 38), nearBlack);
    QFont bold = mUpdateLabel->font();
    bold.setBold(true);
    mUpdateLabel->setFont(bold);
    mUpdateLabel->setWordWrap(true);

    mDownloadSocket = new PackageDownload(this);
    mDownloadSocket->setObjectName(QStringLiteral("DownloadSocket"));
    connect(mDownloadSocket, &PackageDownload::progressed, this,
            &UpdaterWindow::DownloadSocket_ReceivingProgressed);
    connect(mDownloadSocket, &PackageDownload::succeeded, this, &UpdaterWindow::DownloadSocket_Received);
    connect(mDownloadSocket, &PackageDownload::failed, this, [this] { DownloadSocket_Failed(); });

    mButtonHiddenDownload = makeHiddenButton(this, "buttonHiuddenDownload", QStringLiteral("Download"), -162);
    mButtonHiddenDownload->setDefault(true);
    connect(mButtonHiddenDownload, &QPushButton::clicked, this, &UpdaterWindow::beginDownload);
    mButtonHiddenCancel = makeHiddenButton(this, "buttonHiddenCancel", QStringLiteral("Cancel"), -130);
    connect(mButtonHiddenCancel, &QPushButton::clicked, this, &UpdaterWindow::doCancel);

    mCanvasLogo = new PaintedCanvas(this);
    mCanvasLogo->setObjectName(QStringLiteral("canvasLogo"));
    mCanvasLogo->setAccessibleName(QStringLiteral("Cendrivox Docs")); // what the logo reads
    mCanvasLogo->setGeometry(0, 0, 235, 102);
    mCanvasLogo->setPaintHandler([this](QPainter &g, const QSizeF &size) { canvasLogo_Paint(g, size); });

    // The pages' controls take coordinates relative to the panel, which starts at x 235.
    mPagePanel1 = new QStackedWidget(this);
    mPagePanel1->setObjectName(QStringLiteral("PagePanel1"));
    mPagePanel1->setGeometry(235, 0, 367, 456);
    auto *notesPage = new QWidget(mPagePanel1);
    auto *downloadPage = new QWidget(mPagePanel1);
    mPagePanel1->addWidget(notesPage);
    mPagePanel1->addWidget(downloadPage);
    mPagePanel1->setCurrentIndex(0);

    mChangesArea = new QPlainTextEdit(notesPage);
    mChangesArea->setObjectName(QStringLiteral("ChangesArea"));
    mChangesArea->setGeometry(0, 0, 367, 448);
    mChangesArea->setReadOnly(true);
    mChangesArea->setAccessibleName(QStringLiteral("Changes"));
    mChangesArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mChangesArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mChangesArea->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QPalette notes = mChangesArea->palette();
    notes.setColor(QPalette::Base, nearWhite);
    notes.setColor(QPalette::Text, nearBlack);
    mChangesArea->setPalette(notes);

    mRectangle2 = new QFrame(downloadPage);
    mRectangle2->setObjectName(QStringLiteral("Rectangle2"));
    mRectangle2->setGeometry(0, 0, 365, 448);
    mRectangle2->setFrameStyle(QFrame::Box | QFrame::Plain);
    mRectangle2->setLineWidth(1);
    mRectangle2->setAutoFillBackground(true);
    QPalette white = mRectangle2->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    mRectangle2->setPalette(white);

    // Rectangle2 lies at window x 235: the label's window position 255, 206 is 20, 206 in it.
    mDownloadLabel =
        makeLabel(mRectangle2, "DownloadLabel", text(kQuitUpdate), downloadLabelFrame, nearBlack);
    mDownloadLabel->setWordWrap(true);
    mDownloadLabel->setAutoFillBackground(true);

    mDownloadProgress = new QProgressBar(mRectangle2);
    mDownloadProgress->setObjectName(QStringLiteral("DownloadProgress"));
    mDownloadProgress->setGeometry(18, 246, 327, 20);
    mDownloadProgress->setRange(0, 100);
    mDownloadProgress->setValue(0);
    mDownloadProgress->setTextVisible(false);
    mDownloadProgress->setAccessibleName(text(kDownload));
}

void UpdaterWindow::Event_Opening() {
    setTitlebar();
}

void UpdaterWindow::setTitlebar() {}

void UpdaterWindow::showEvent(QShowEvent *event) {
    if (!mOpened) {
        mOpened = true;
        Event_Opening();
    }
    QDialog::showEvent(event);
}

// A widget that fills no background of its own is transparent already.
void UpdaterWindow::buttonDownload_Opening() {
    mButtonDownload->setAutoFillBackground(false);
}

void UpdaterWindow::buttonCancel_Opening() {
    mButtonCancel->setAutoFillBackground(false);
    mButtonCancel->setBackgroundColor(platform::ColorGroup(cancelColor));
}

void UpdaterWindow::canvasTop_Paint(QPainter &g, const QSizeF &size) {
    g.fillRect(QRectF(QPointF(0, 0), size), columnColor);
}

void UpdaterWindow::canvasLogo_Paint(QPainter &g, const QSizeF &size) {
    g.fillRect(QRectF(QPointF(0, 0), size), columnColor);
    const QImage logo = core::Pictures::long_();
    if (logo.isNull()) {
        return;
    }
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawImage(logoRect(size, QSizeF(logo.size())), logo, QRectF(QPointF(0, 0), QSizeF(logo.size())));
}

QString UpdaterWindow::packagePath() const {
    return QDir(mDownloadLocation).filePath(PackageDownload::fileNameFor(mDownloadURL, mUseActualFilename));
}

void UpdaterWindow::beginDownload() {
    // A second request into the same file would spoil the first.
    if (mDownloadSocket->isRunning()) {
        return;
    }
    mPagePanel1->setCurrentIndex(1);
    mDownloadLabel->setGeometry(downloadLabelFrame);
    mDownloadLabel->setText(mQuitUpdateText);
    mProgressValue = 0;
    mDownloadProgress->setValue(0);
    if (!mDownloadSocket->start(mDownloadURL, packagePath())) {
        platform::showMessage(this, QStringLiteral("Unable to retrieve new version."));
        canceled = true;
        QDialog::reject();
        return;
    }
    isConnected = true;
}

void UpdaterWindow::DownloadSocket_ReceivingProgressed(qint64 received, qint64 total) {
    isConnected = true;
    // The client reports an unknown total as -1.
    mProgressValue = total > 0 ? double(received) / double(total) * 100 : 0;
    mDownloadProgress->setValue(int(std::clamp(mProgressValue, 0.0, 100.0)));
}

void UpdaterWindow::DownloadSocket_Received(const QString &path) {
    if (canceled) {
        return;
    }
    if (LaunchInstaller(path)) {
        mQuitRequested = true;
        if (core::App *app = core::App::instance()) {
            app->Quit(0);
        } else {
            QCoreApplication::exit(0);
        }
    }
}

void UpdaterWindow::DownloadSocket_Failed() {
    if (canceled) {
        return;
    }
    mDownloadLabel->setText(text(kDownloadError));
}

bool UpdaterWindow::LaunchInstaller(const QString &path) {
    // Zip or not, the desktop's handler decides what opening the package means.
    const platform::PackageLauncher::Outcome outcome = platform::PackageLauncher::open(path);
    if (outcome == platform::PackageLauncher::Outcome::Opened) {
        return true;
    }
    const QString message =
        outcome == platform::PackageLauncher::Outcome::NoAnswer ? text(kOpenNoAnswer) : text(kOpenError);
    mDownloadLabel->setText(fillFirst(message, pathPlaceholder, QDir::toNativeSeparators(path)));
    // The stored frame reaches into the bar; a path needs more lines than it has. Grow the
    // label upwards so that its last line ends above the bar.
    const QRect frame = mDownloadLabel->geometry();
    const int needed = mDownloadLabel->heightForWidth(frame.width());
    const int barTop = mDownloadProgress->y() - textGapAboveBar;
    if (frame.top() + needed > barTop) {
        mDownloadLabel->setGeometry(frame.left(), qMax(0, barTop - needed), frame.width(), needed);
    }
    return false;
}

void UpdaterWindow::doCancel() {
    if (isConnected) {
        canceled = true;
        mDownloadSocket->cancel();
    }
    QDialog::reject();
}

void UpdaterWindow::reject() {
    doCancel();
}

} // namespace updater
