#pragma once

#include "databases/versionlistmodel.h"
#include "databases/versionrecord.h"
#include "databases/versionsfolder.h"
#include "platform/rowlist.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <set>

class QLabel;

namespace controls {
class MorvantaBadge;
} // namespace controls

namespace databases {

class DownloadQueue;
class ProgressWheel;

// The documentation database manager: the first window of the program, from which the user
// picks the documentation databases to read. It carries out what the user asks of the list of
// cards: it fills the list's model from the release listing, walks the selection through the
// opening decision, feeds the download queue and shows every box; it is the only part that
// talks to the user.
class windowDatabases : public QMainWindow, private platform::RowListHooks {
    Q_OBJECT
public:
    // Opens a browser window on a database file.
    using Opener = std::function<void(const QString &path)>;

    explicit windowDatabases(QWidget *parent = nullptr);
    ~windowDatabases() override;

    // The application data folder's "versions" folder, as this window finds it by default.
    static QString defaultVersionsFolder();

    void setOpener(Opener opener) { mOpener = std::move(opener); }
    // Where the databases and the cached listing live; set before the window is first shown.
    void setVersionsFolder(const QString &path);
    const VersionsFolder &versionsFolder() const { return mVersions->folder(); }
    // How the first-run message ends the program; the application's quit unless replaced.
    void setQuitHandler(std::function<void(int)> quit) { mQuit = std::move(quit); }

    // Closing is refused only while downloads run (see closeEvent).
    bool Event_CancelClosing() { return false; }

    platform::RowList *versionList() const { return listVersions; }
    const VersionListModel &versionModel() const { return *mVersions; }
    controls::MorvantaBadge *continueButton() const { return buttonContinue; }
    bool isOnline() const { return mIsOnline; }
    bool isLocked() const { return mLocked; }
    int launchAfterDownload() const { return mLaunchAfterDownload; }

    // The window's operations, run by its handlers.
    void reloadDatabases();
    void launchSelected(bool promptForUpdate);
    void downloadSelected(bool all);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void Event_Opening();
    void setTitlebar() {}
    void buttonContinue_Opening();

    // The list's hooks.
    bool paintCellBackground(platform::RowList &list, QPainter &g, int row, int column, QSize cell) override;
    bool paintCellText(platform::RowList &list, QPainter &g, int row, int column, int x, int y,
                       QSize cell) override;
    bool paintDisclosureWidget(platform::RowList &list, QPainter &g, int row, const QRect &box) override;
    bool keyDown(platform::RowList &list, QKeyEvent &event) override;
    bool keyUp(platform::RowList &list, QKeyEvent &event) override;
    bool mouseDown(platform::RowList &list, QMouseEvent &event) override;

    void listVersions_RowExpanded(int row);
    void listVersions_RowCollapsed(int row);
    void onRowCollapsed(int row);
    void listVersions_SelectionChanged();
    void listVersions_DoublePressed();

    void showRowMenu(int row);
    void removeLocalFile(const QString &fileName);
    void open(const VersionRecordPtr &record);
    // The offer to download an outdated local copy again; true for "Yes".
    bool askToDownloadAgain();

    void setLocked(bool locked);
    void onProgress(const VersionRecordPtr &record, double percent);
    void onDownloaded(const VersionRecordPtr &record);
    void onDownloadFailed(const VersionRecordPtr &record, const QString &name);
    void onExtractionFailed(const VersionRecordPtr &record, const QString &name);
    void onConnectionFailed(const QString &message, int number);
    void onQueueFinished();
    void clearProgress(const VersionRecordPtr &record);
    // Opens the selected rows whose files are here now, once a run that an opening waited for is over.
    void openArrived();
    void message(const QString &text);
    void quit(int code);

    ProgressWheel *ProgressWheel1 = nullptr;
    platform::RowList *listVersions = nullptr;
    QLabel *Label1 = nullptr;
    controls::MorvantaBadge *buttonContinue = nullptr;

    std::unique_ptr<VersionListModel> mVersions;
    DownloadQueue *downloader = nullptr;
    Opener mOpener;
    std::function<void(int)> mQuit;
    bool mIsOnline = false;
    bool mOpened = false;
    bool mLocked = false;
    bool mReturnPressed = false;
    int mLaunchAfterDownload = -1;
    // This run's outcomes, for the opening that waits for it.
    std::set<VersionRecord *> mFailedThisRun;
    bool mAnyArrivedThisRun = false;
};

} // namespace databases
