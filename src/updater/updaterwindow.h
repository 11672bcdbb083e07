#pragma once

#include <QDialog>
#include <QImage>
#include <QRectF>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace controls {
class MorvantaBadge;
} // namespace controls

namespace updater {

class PackageDownload;
class PaintedCanvas;

// The update window: offers a newer build with its change notes, downloads its package with
// a progress bar, hands the package to the desktop and quits the program once that worked.
class UpdaterWindow : public QDialog {
    Q_OBJECT
public:
    // An empty download location means the program's temporary folder. The logo is accepted and
    // not used: the logo area always shows the application logo.
    UpdaterWindow(const QString &versionText, const QString &changes, const QString &packageUrl,
                  const QString &appName, const QImage &logo, const QString &downloadLocation,
                  bool useActualFilename, QWidget *parent = nullptr);
    ~UpdaterWindow() override;

    // The localisable texts, looked up under "UpdaterWindow." and the key's name.
    enum TextKey {
        kCancel,
        kDownload,
        kDownloadError,
        kExtractError,
        kNewVersion,
        kQuitUpdate,
        kUpdateAgain,
        kUpdateMessage,
        kYourVersion,
        kOpenError,
        kOpenNoAnswer,
    };
    static QString text(TextKey key);

    // `text` with its first `placeholder` replaced by `value`; later ones stay as they are.
    static QString fillFirst(const QString &text, const QString &placeholder, const QString &value);
    // The running build as "1.0.17 (BUILD 32)".
    static QString runningVersionText();
    // Where a logo of `logo` size is drawn in an area of `area` size: centred, proportions kept,
    // 20 units of margin on the tighter axis.
    static QRectF logoRect(const QSizeF &area, const QSizeF &logo);

    // Controls, by the names the layout gives them.
    QWidget *Rectangle1() const { return mRectangle1; }
    PaintedCanvas *canvasTop() const { return mCanvasTop; }
    QLabel *labelCurrentVersion() const { return mLabelCurrentVersion; }
    QLabel *labelNewVersion() const { return mLabelNewVersion; }
    controls::MorvantaBadge *buttonDownload() const { return mButtonDownload; }
    controls::MorvantaBadge *buttonCancel() const { return mButtonCancel; }
    QLabel *UpdateLabel() const { return mUpdateLabel; }
    PackageDownload *DownloadSocket() const { return mDownloadSocket; }
    QPushButton *buttonHiuddenDownload() const { return mButtonHiddenDownload; }
    QPushButton *buttonHiddenCancel() const { return mButtonHiddenCancel; }
    PaintedCanvas *canvasLogo() const { return mCanvasLogo; }
    QStackedWidget *PagePanel1() const { return mPagePanel1; }
    QPlainTextEdit *ChangesArea() const { return mChangesArea; }
    QFrame *Rectangle2() const { return mRectangle2; }
    QLabel *DownloadLabel() const { return mDownloadLabel; }
    QProgressBar *DownloadProgress() const { return mDownloadProgress; }

    const QString &downloadUrl() const { return mDownloadURL; }
    const QString &downloadLocation() const { return mDownloadLocation; }
    bool useActualFilename() const { return mUseActualFilename; }
    // The package file a download writes to.
    QString packagePath() const;
    // The progress as computed, unrounded; the bar shows it in whole steps.
    double progressValue() const { return mProgressValue; }

    // True once the package was handed over and the program was asked to quit.
    bool quitRequested() const { return mQuitRequested; }

    bool canceled = false;

public slots:
    // Escape and the window manager's close come here: the same as Cancel.
    void reject() override;

protected:
    void Event_Opening();
    void showEvent(QShowEvent *event) override;

private:
    void createControls();
    void setTitlebar();

    void buttonDownload_Opening();
    void buttonCancel_Opening();
    void canvasTop_Paint(QPainter &g, const QSizeF &size);
    void canvasLogo_Paint(QPainter &g, const QSizeF &size);

    void beginDownload();
    void doCancel();
    void DownloadSocket_ReceivingProgressed(qint64 received, qint64 total);
    void DownloadSocket_Received(const QString &path);
    void DownloadSocket_Failed();
    bool LaunchInstaller(const QString &path);

    QWidget *mRectangle1 = nullptr;
    PaintedCanvas *mCanvasTop = nullptr;
    QLabel *mLabelCurrentVersion = nullptr;
    QLabel *mLabelNewVersion = nullptr;
    controls::MorvantaBadge *mButtonDownload = nullptr;
    controls::MorvantaBadge *mButtonCancel = nullptr;
    QLabel *mUpdateLabel = nullptr;
    PackageDownload *mDownloadSocket = nullptr;
    QPushButton *mButtonHiddenDownload = nullptr;
    QPushButton *mButtonHiddenCancel = nullptr;
    PaintedCanvas *mCanvasLogo = nullptr;
    QStackedWidget *mPagePanel1 = nullptr;
    QPlainTextEdit *mChangesArea = nullptr;
    QFrame *mRectangle2 = nullptr;
    QLabel *mDownloadLabel = nullptr;
    QProgressBar *mDownloadProgress = nullptr;

    bool isConnected = false;
    bool mOpened = false;
    bool mQuitRequested = false;
    QString mDownloadURL;
    QString mDownloadLocation;
    bool mUseActualFilename = false;
    QString mQuitUpdateText;
    double mProgressValue = 0;
};

} // namespace updater
