/*
 * Drives the whole database window the way a user does, with clicks, keys, menus and message
 * boxes, against a local HTTP server and a temporary folder. init() prepares server, folder and
 * listing afresh, then openWindow() wires in handlers that record what would be opened or quit.
 * Tests judge the outcome by those records, the list's cells, the files left in the folder and the
 * paths the server was asked for. Menus and message boxes hold up the click that opens them in an
 * event loop of their own, so whatever answers them is armed beforehand. Downloads go on after the
 * click, so tests wait for isLocked() to clear.
 */
#include "common/folderfiles.h"
#include "common/localhttpserver.h"
#include "common/modal.h"
#include "common/pointer.h"
#include "common/testmain.h"
#include "common/ziparchives.h"

#include "controls/morvantabadge.h"
#include "core/serveraddress.h"
#include "databases/versionrows.h"
#include "databases/windowdatabases.h"
#include "platform/unhandled.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using cvxtest::entriesOf;

namespace {

const QString listingPath = QStringLiteral("/updater/docsviewer/databases/releases.json");

// Reads the next pop-up menu's items ("text+" or "text-"), then chooses `choice` or dismisses it.
// The watch ends with the returned timer, so one that saw no menu cannot outlive `items`.
[[nodiscard]] std::unique_ptr<QTimer> whenMenuAppears(QStringList *items, const QString &choice) {
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(10);
    // Polls, because the menu blocks its caller while its own event loop still lets timers fire.
    // The lambda holds a plain pointer to the timer; the connection ends when the timer is
    // destroyed, so the pointer cannot dangle.
    QObject::connect(timer.get(), &QTimer::timeout, [timer = timer.get(), items, choice] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) {
            return;
        }
        // Stopped before anything is chosen: the action may run an event loop of its own, in which
        // another tick would record a second menu.
        timer->stop();
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->isSeparator()) {
                *items << QStringLiteral("|");
                continue;
            }
            *items << action->text() + (action->isEnabled() ? QStringLiteral("+") : QStringLiteral("-"));
            if (action->text() == choice) {
                chosen = action;
            }
        }
        if (chosen) {
            // Return goes through the menu's own key handling, so the action is triggered as it
            // would be for a user. Without a match the menu is closed, or the click that opened it
            // would not return.
            menu->setActiveAction(chosen);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            menu->close();
        }
    });
    timer->start();
    return timer;
}

// Keeps a file from being removed while it lives: a folder without write permission stops
// everyone but root, and the immutable flag stops root too, where the file system has it.
class PinnedFile {
public:
    explicit PinnedFile(const QString &path) : mPath(path), mFolder(QFileInfo(path).absolutePath()) {
        // Removing a file takes write permission on its folder, not on the file, so the folder is
        // what changes. Read and execute stay, which keeps its files open to listing and reading.
        // Permission bits do not bind root, hence the other way.
        if (::geteuid() != 0) {
            mPinned = QFile::setPermissions(mFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        } else {
            mPinned = setImmutable(true);
        }
    }
    ~PinnedFile() {
        // Write permission has to come back before the temporary folder is cleaned up, or its
        // contents could not be removed. For root, the flag is cleared only if this object managed
        // to set it.
        if (::geteuid() != 0) {
            QFile::setPermissions(mFolder,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        } else if (mPinned) {
            setImmutable(false);
        }
    }
    // Not copyable: the first copy to be destroyed would unpin the file while the other still
    // counted on it.
    PinnedFile(const PinnedFile &) = delete;
    PinnedFile &operator=(const PinnedFile &) = delete;
    bool pinned() const { return mPinned; }

private:
    // Reads the flags first and changes a single bit, so the file's other attributes survive. A
    // file that cannot be opened, a file system without these flags or a lack of privilege ends in
    // false. Opening for reading is enough, and it still works on an immutable file, which is how
    // the flag can be cleared again.
    bool setImmutable(bool on) const {
        const int fd = ::open(QFile::encodeName(mPath).constData(), O_RDONLY);
        if (fd < 0) {
            return false;
        }
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }

    QString mPath;
    QString mFolder;
    // Tells whether the pin took hold; the deletion test skips itself when it did not.
    bool mPinned = false;
};

// Calls back before each paint of the widget.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget *widget, std::function<void()> onPaint) : mOnPaint(std::move(onPaint)) {
        // An event filter sees the event before the widget does, so the callback runs ahead of the
        // drawing.
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint) {
            mOnPaint();
        }
        // False passes the event on; true would swallow the paint and leave the widget undrawn.
        return false;
    }

private:
    std::function<void()> mOnPaint;
};

} // namespace

class WindowDatabasesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<cvxtest::LocalHttpServer> mServer;
    std::unique_ptr<QTemporaryDir> mDir;
    // A sub-folder that init() names but does not create, so a test starts with no folder at all
    // unless place() makes it.
    QString mVersions;
    // Bare file names in the order the opener received them; the opener only records, so no viewer
    // starts.
    QStringList mOpened;
    // Stays -1 until the quit handler is called, which tells "did not quit" from a quit with code
    // 0.
    int mQuitCode = -1;

    // Needs a live server, since the address of the archive comes from it. The three texts go into
    // one arg() call, which replaces them in a single pass: a percent sign inside the address is
    // not taken for another placeholder.
    QByteArray version(int number, const QString &date, const QString &file) const {
        return QStringLiteral("{\"number\": %1, \"date\": \"%2\", \"filename\": \"%3\", \"url\": \"%4\"}")
            .arg(number)
            .arg(date, file, mServer->url(QStringLiteral("/dl/") + file + QStringLiteral(".zip")).toString())
            .toUtf8();
    }
    // One product is named by a number, the other by a string; the first is shown as "Release
    // 2024". Collapsed, they are rows 0 and 1. With row 0 expanded, rows 1 to 3 are releases 3, 2
    // and 1, and Charts moves to row 4. The row numbers in the tests rest on this order.
    QByteArray listing() const {
        return "[{\"name\": 2024, \"versions\": [" + version(3, "2025-11-09", "r3.sqlite") + "," +
               version(2, "2025-06-01", "r2.sqlite") + "," + version(1, "2025-01-01", "r1.sqlite") +
               "]}, {\"name\": \"Charts\", \"versions\": [" + version(1, "2025-11-09", "charts.sqlite") +
               "]}]";
    }
    // With a delay the body goes out in pieces of 10000 bytes, so a download lasts long enough to
    // be watched. Tests also leave this call out on purpose, to make the download of a file fail.
    void serveArchive(const QString &file, int chunkDelayMs = 0) {
        cvxtest::LocalHttpServer::Route route;
        route.body = cvxtest::makeZip({{file, cvxtest::fakeDatabase(40000), true}});
        if (chunkDelayMs > 0) {
            route.chunkBytes = 10000;
            route.chunkDelayMs = chunkDelayMs;
        }
        mServer->setRoute(QStringLiteral("/dl/") + file + QStringLiteral(".zip"), route);
    }
    // Writes 100 bytes, few enough to tell this copy from a served one by its size. By default it
    // is modified now, later than the listing's dates, and so up to date. A QVERIFY that fails
    // here leaves this helper only, not the test that called it.
    void place(const QString &file, const QDateTime &modified = QDateTime::currentDateTime()) {
        QDir().mkpath(mVersions);
        QFile out(QDir(mVersions).filePath(file));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(cvxtest::fakeDatabase(100, 'o'));
        // The bytes have to reach the file before its time is set; a later write would replace the
        // chosen time.
        out.flush();
        QVERIFY(out.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    // Folder and handlers are set before show(), because the listing is loaded while the window
    // opens: rows, and the message of a first run without a server, are there as soon as this
    // returns. The result is null if the window was not exposed in time.
    std::unique_ptr<databases::windowDatabases> openWindow() {
        auto window = std::make_unique<databases::windowDatabases>();
        window->setVersionsFolder(mVersions);
        window->setOpener([this](const QString &path) { mOpened << QFileInfo(path).fileName(); });
        window->setQuitHandler([this](int code) { mQuitCode = code; });
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) {
            return nullptr;
        }
        return window;
    }
    // `row` is the index at this moment, so it shifts when a product above is expanded or
    // collapsed. The event goes to the viewport, the part of the list that receives mouse input.
    void clickRow(databases::windowDatabases &window, int row, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers modifiers = {}) {
        platform::RowList *list = window.versionList();
        QTest::mouseClick(list->viewport(), button, modifiers, list->rowRect(row).center() + QPoint(60, 0));
    }

private slots:
    // Qt Test calls this before each test, and before each row of a data-driven one. The server
    // comes first, because both the base address and the listing are made from it.
    void init() {
        mServer = std::make_unique<cvxtest::LocalHttpServer>();
        mDir = std::make_unique<QTemporaryDir>();
        mVersions = mDir->filePath(QStringLiteral("versions"));
        mOpened.clear();
        mQuitCode = -1;
        core::ServerAddress::setBaseForTesting(mServer->base());
        mServer->setRoute(listingPath, 200, listing());
    }

    void opensOntoTheListing() {
        auto window = openWindow();
        QVERIFY(window);
        platform::RowList *list = window->versionList();
        QVERIFY(list->isVisible());
        QVERIFY(window->isOnline());
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(list->cellText(0, 1), QStringLiteral("Release 2024"));
        QCOMPARE(list->cellText(1, 2), QStringLiteral("Download Required"));
        QVERIFY(list->rowExpandable(0));
        // Continue follows the selection: disabled on opening, enabled by the first click on a
        // row.
        QVERIFY(!window->continueButton()->isEnabled());
        clickRow(*window, 1);
        QVERIFY(window->continueButton()->isEnabled());
        list->setRowExpanded(0, true);
        QCOMPARE(list->rowCount(), 5);
        QCOMPARE(list->cellText(1, 0), QStringLiteral("Release 3"));
        QCOMPARE(list->cellText(3, 0), QStringLiteral("Release 1"));
        QVERIFY(list->cellTag(3, 1).toBool());
        // The listing is kept beside the databases, and a later start without a server reads it
        // from there.
        QVERIFY(QFile::exists(QDir(mVersions).filePath(QStringLiteral("releases.json"))));
    }

    void pointerOverContinue() {
        auto window = openWindow();
        controls::MorvantaBadge *button = window->continueButton();
        cvxtest::sendEnter(button); // disabled: the pointer stays as it was
        QCOMPARE(button->cursor().shape(), Qt::ArrowCursor);
        cvxtest::sendLeave(button);
        clickRow(*window, 1);
        cvxtest::sendEnter(button);
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        cvxtest::sendLeave(button);
        QCOMPARE(button->cursor().shape(), Qt::ArrowCursor);
    }

    // Continue opens with the window, and outside its rounded rectangle the window's blue shows.
    void continueShowsTheWindowAtItsCorners() {
        auto window = std::make_unique<databases::windowDatabases>();
        window->setVersionsFolder(mVersions);
        // The spy has to be connected before show(), which is when the signal comes; openWindow()
        // would be too late, so the window is built by hand here.
        QSignalSpy opening(window->continueButton(), &controls::MorvantaBadge::Opening);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(opening.count(), 1);
        controls::MorvantaBadge *button = window->continueButton();
        // A button that filled its own background would paint the corners as well and hide the
        // window's colour.
        QVERIFY(!button->autoFillBackground());
        const QImage picture = window->grab().toImage();
        const QPoint corner = button->mapTo(window.get(), QPoint(0, 0));
        QCOMPARE(picture.pixelColor(corner), QColor(0x25, 0x96, 0xBE));
        // The middle must differ from the window's blue, or a button that drew nothing would pass.
        QVERIFY(picture.pixelColor(corner + QPoint(button->width() / 2, button->height() / 2)) !=
                QColor(0x25, 0x96, 0xBE));
    }

    void firstRunWithoutServerQuits() {
        // init() has already pointed the address at this server, so requests now go to a port
        // where nobody listens. The folder is new too, so there is no stored listing to fall back
        // on.
        mServer.reset();
        // Set up before the window, because the message comes while it opens and would otherwise
        // wait for an answer.
        cvxtest::MessageBoxCatcher boxes;
        auto window = openWindow();
        QVERIFY(window);
        QCOMPARE(boxes.texts,
                 QStringList{QStringLiteral(
                     "Unable to retrieve database listing.\n\nIf you have not run the docs viewer before, an "
                     "internet connection is required for the initial launch to download "
                     "databases.\n\nQuitting.")});
        // Quitting is asked for with code 0, so the run does not count as a failure.
        QCOMPARE(mQuitCode, 0);
    }

    void offlineFromTheCache() {
        { auto first = openWindow(); }
        // The window opened and closed above has left releases.json behind. With the server now
        // answering 500, the second window can take its two rows only from that copy.
        mServer->setRoute(listingPath, 500, "");
        auto window = openWindow();
        QVERIFY(!window->isOnline());
        QCOMPARE(window->versionList()->rowCount(), 2);
        cvxtest::MessageBoxCatcher boxes;
        clickRow(*window, 1);
        QTest::mouseClick(window->continueButton(), Qt::LeftButton);
        QTRY_COMPARE(boxes.texts,
                     QStringList{QStringLiteral(
                         "Please connect to the internet in order to download documentation databases.")});
        QVERIFY(mOpened.isEmpty());
    }

    void continueDownloadsThenOpens() {
        // The delay of 30 ms between pieces leaves room for the 5 ms probe below to run in the
        // middle of the download.
        serveArchive(QStringLiteral("charts.sqlite"), 30);
        auto window = openWindow();
        platform::RowList *list = window->versionList();
        clickRow(*window, 1);
        bool sawBar = false;
        bool refusedClose = false;
        QTimer probe;
        connect(&probe, &QTimer::timeout, this, [&] {
            if (window->versionModel().isDownloading(1)) {
                sawBar = true;
                // Overwritten at each tick, so the last look during the download counts: the
                // window is locked, refuses to close and has its list disabled. The attempt to
                // close is a real one, and a window that accepted it would be hidden.
                refusedClose = window->isLocked() && !window->close() && !list->isEnabled();
            }
        });
        probe.start(5);
        QTest::mouseClick(window->continueButton(), Qt::LeftButton);
        QTRY_COMPARE(mOpened, QStringList{QStringLiteral("charts.sqlite")});
        QTRY_VERIFY(!window->isLocked());
        QVERIFY(sawBar);
        QVERIFY(refusedClose);
        // The listing is asked for twice, once on opening and once more after the click.
        QCOMPARE(mServer->requestedPaths().count(listingPath), 2);
        QCOMPARE(list->cellText(1, 2), QStringLiteral("Available Offline"));
        QCOMPARE(list->selectedRowCount(), 0);
        // Only the database and the listing remain, so neither the archive nor a part file stays
        // behind.
        QCOMPARE(entriesOf(mVersions), (QStringList{"charts.sqlite", "releases.json"}));
    }

    // Each step of a download's bar is on the list before anything else happens: the model's
    // change repaints the list at once, with no call of the window's own.
    void eachStepOfABarIsPaintedAtOnce() {
        serveArchive(QStringLiteral("charts.sqlite"), 30);
        auto window = openWindow();
        QVERIFY(window);
        const databases::VersionListModel &model = window->versionModel();
        std::optional<double> painted;
        // Notes the model's value at the moment of painting. The viewport is watched because a
        // scrolling list draws its rows there, not on the outer widget.
        PaintWatch watch(window->versionList()->viewport(), [&] { painted = model.progressAt(1); });
        QList<double> steps;
        QList<double> late; // steps not yet painted once the window had handled them
        QObject scope;      // ends the connection before the lists go
        // Slots run in the order they were connected, and the window made its connections before
        // this one, so it has handled the change by now. Had it only scheduled a repaint,
        // `painted` would still hold the previous step and this one would count as late.
        connect(&model, &databases::VersionListModel::progressChanged, &scope, [&](int row) {
            QCOMPARE(row, 1);
            // -1 stands for a bar that has been taken away. The comparison below uses the optional
            // itself, so a repaint without a bar matches as well.
            steps << model.progressAt(row).value_or(-1);
            if (painted != model.progressAt(row)) {
                late << steps.last();
            }
        });
        clickRow(*window, 1);
        QTest::mouseClick(window->continueButton(), Qt::LeftButton);
        QTRY_COMPARE(mOpened, QStringList{QStringLiteral("charts.sqlite")});
        QTRY_VERIFY(!window->isLocked());
        QVERIFY(!steps.isEmpty());
        QCOMPARE(late, QList<double>{});
    }

    void downloadAllOneAtATime() {
        // Slowed down so that downloads running side by side would overlap and raise the server's
        // count of concurrent requests.
        for (const char *file : {"r3.sqlite", "r2.sqlite", "r1.sqlite"}) {
            serveArchive(QString::fromLatin1(file), 10);
        }
        auto window = openWindow();
        QStringList items;
        // Armed before the click, which does not return until the menu has closed; that is why
        // `items` can be compared straight after it.
        const auto menuWatch = whenMenuAppears(&items, QStringLiteral("Download All"));
        clickRow(*window, 0, Qt::RightButton);
        // Delete is disabled because the folder holds no copy of this product yet.
        QCOMPARE(items, (QStringList{"View Latest+", "Download All+", "|", "Delete-"}));
        QTRY_VERIFY(!window->isLocked());
        QCOMPARE(mServer->maxConcurrentRequests(), 1);
        QStringList archives = mServer->requestedPaths();
        // Without the requests for the listing, what is left is the archives in the order asked
        // for, which is the product's own order: 3, 2, 1.
        archives.removeAll(listingPath);
        QCOMPARE(archives, (QStringList{"/dl/r3.sqlite.zip", "/dl/r2.sqlite.zip", "/dl/r1.sqlite.zip"}));
        QCOMPARE(entriesOf(mVersions), (QStringList{"r1.sqlite", "r2.sqlite", "r3.sqlite", "releases.json"}));
        QVERIFY(mOpened.isEmpty());
    }

    void failureStatusTellsOnceAndGoesOn() {
        // Release 3 gets no archive, so the first of the two selected downloads fails and the
        // second succeeds.
        serveArchive(QStringLiteral("r2.sqlite"));
        auto window = openWindow();
        platform::RowList *list = window->versionList();
        list->setRowExpanded(0, true);
        clickRow(*window, 1);
        clickRow(*window, 2, Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(list->selectedRowCount(), 2);
        cvxtest::MessageBoxCatcher boxes;
        QTest::mouseClick(window->continueButton(), Qt::LeftButton);
        QTRY_VERIFY(!window->isLocked());
        QTRY_COMPARE(boxes.texts,
                     QStringList{QStringLiteral("Failed to download file r3.sqlite.zip.\n\nPlease open a "
                                                "support ticket or try again later.")});
        // The failure costs one message and its own file only: release 2 is still fetched and
        // opened, and nothing is left waiting to be launched.
        QCOMPARE(mOpened, QStringList{QStringLiteral("r2.sqlite")});
        QCOMPARE(entriesOf(mVersions), (QStringList{"r2.sqlite", "releases.json"}));
        QCOMPARE(window->launchAfterDownload(), -1);
    }

    void droppedConnectionEndsEverything() {
        cvxtest::LocalHttpServer::Route route;
        route.body =
            cvxtest::makeZip({{QStringLiteral("charts.sqlite"), cvxtest::fakeDatabase(90000), true}});
        // The connection breaks partway through the archive. Unlike an error status, which
        // concerns one file, this ends the whole run with a different message.
        route.dropAfterBytes = 20000;
        mServer->setRoute(QStringLiteral("/dl/charts.sqlite.zip"), route);
        auto window = openWindow();
        clickRow(*window, 1);
        cvxtest::MessageBoxCatcher boxes;
        QTest::mouseClick(window->continueButton(), Qt::LeftButton);
        QTRY_COMPARE(boxes.texts.size(), 1);
        QVERIFY(boxes.texts.first().startsWith(QStringLiteral("Unable to retrieve database\n\n")));
        // The wording of the network error varies, so only the fixed start and the closing bracket
        // are checked.
        QVERIFY(boxes.texts.first().endsWith(QStringLiteral(")")));
        QTRY_VERIFY(!window->isLocked());
        QCOMPARE(window->launchAfterDownload(), -1);
        // The row's bar must go as well, and the folder below must hold no half-written file.
        QVERIFY(!window->versionModel().progressAt(1));
        QVERIFY(mOpened.isEmpty());
        QCOMPARE(entriesOf(mVersions), QStringList{QStringLiteral("releases.json")});
    }

    void outdatedYesKeepsTheOldCopyUntilReplaced() {
        // The copy dates from January and the listing says November, so Continue asks first. The
        // archive answers 404, so the download agreed to cannot succeed.
        place(QStringLiteral("charts.sqlite"), QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
        mServer->setRoute(QStringLiteral("/dl/charts.sqlite.zip"), 404, "gone");
        auto window = openWindow();
        clickRow(*window, 1);
        QString prompt;
        // Created inside the callback, once the prompt has been answered: a catcher in place from
        // the start would have answered the prompt as well. It is declared out here so that it
        // lasts until the failure message comes.
        std::unique_ptr<cvxtest::MessageBoxCatcher> later;
        cvxtest::whenModalAppears([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            prompt = box->text();
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == QLatin1String("Yes")) {
                    button->click();
                }
            }
            later = std::make_unique<cvxtest::MessageBoxCatcher>(); // the download's failure message
        });
        QTest::mouseClick(window->continueButton(), Qt::LeftButton);
        QTRY_VERIFY(!window->isLocked());
        QCOMPARE(prompt,
                 QStringLiteral(
                     "Your current version is outdated. Do you wish to download the most recent version?"));
        QTRY_VERIFY(later && later->texts.size() == 1);
        QVERIFY(
            later->texts.first().startsWith(QStringLiteral("Failed to download file charts.sqlite.zip.")));
        // 100 bytes is what place() wrote, so the old copy is still there untouched after the
        // failed download.
        QCOMPARE(QFileInfo(QDir(mVersions).filePath(QStringLiteral("charts.sqlite"))).size(), qint64(100));
        QVERIFY(mOpened.isEmpty());
    }

    // The manager closed, or gone, while its question is open: nothing that waited for the answer
    // calls into it afterwards, and the program runs on.
    void closingWhileTheQuestionIsOpen_data() {
        QTest::addColumn<bool>("deleted"); // the window goes instead of hiding
        QTest::newRow("closed") << false;
        QTest::newRow("deleted") << true;
    }
    void closingWhileTheQuestionIsOpen() {
        QFETCH(bool, deleted);
        place(QStringLiteral("charts.sqlite"), QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
        auto window = openWindow();
        QVERIFY(window);
        clickRow(*window, 1);
        // Both pointers turn null when their object is destroyed, so the code below can ask
        // whether window and box still exist. `window` itself is empty after the release further
        // down.
        QPointer<databases::windowDatabases> alive(window.get());
        QPointer<QMessageBox> box;
        bool closedOverIt = false;
        QTimer watch;
        watch.setInterval(10);
        // Works in two steps. The first tick that finds the question on screen closes or deletes
        // the window under it; the next one stops the timer and answers the box if it is still
        // there.
        connect(&watch, &QTimer::timeout, [&] {
            if (!closedOverIt) {
                box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!box || !box->isVisible()) {
                    return;
                }
                closedOverIt = true;
                if (deleted) {
                    // release() gives up ownership, or the smart pointer would delete the window a
                    // second time. deleteLater() is carried out by the event loop running at this
                    // point, the question's own, so the window goes while its code still waits for
                    // the answer.
                    window.release()->deleteLater();
                } else {
                    window->close();
                }
                return;
            }
            watch.stop();
            if (box && box->escapeButton()) { // still asking once its window has hidden: answered No
                box->escapeButton()->click();
            }
        });
        watch.start();
        QTest::mouseClick(alive->continueButton(), Qt::LeftButton); // returns once the box has closed
        watch.stop();
        QVERIFY(closedOverIt);
        // Closing only hides the window, while deleting has really destroyed it, so both cases
        // have done what they claim to.
        QCOMPARE(bool(alive), !deleted);
        QTRY_VERIFY(!box || !box->isVisible());
        // The program goes on: another manager opens and opens the copy.
        auto another = openWindow();
        // Shows that the program still works: a crash or a stuck event loop would not get this
        // far.
        QVERIFY(another);
        QVERIFY(another->isVisible());
    }

    void severalSelectedOpenInOrder() {
        // Row 0 is the product, not a version; opening it means opening its release 3.
        place(QStringLiteral("r3.sqlite"));
        place(QStringLiteral("charts.sqlite"));
        auto window = openWindow();
        clickRow(*window, 0);
        clickRow(*window, 1, Qt::LeftButton, Qt::ControlModifier);
        QTest::keyClick(window->versionList(), Qt::Key_Return);
        QCOMPARE(mOpened, (QStringList{"r3.sqlite", "charts.sqlite"}));
        QTest::mouseDClick(window->versionList()->viewport(), Qt::LeftButton, {},
                           window->versionList()->rowRect(1).center() + QPoint(60, 0));
        QCOMPARE(mOpened.last(), QStringLiteral("charts.sqlite"));
    }

    // A held Return repeats as pairs of press and release marked as repeats: one opening only.
    void heldReturnOpensOnce() {
        place(QStringLiteral("charts.sqlite"));
        auto window = openWindow();
        clickRow(*window, 1);
        platform::RowList *list = window->versionList();
        auto send = [list](QEvent::Type type, bool repeat) {
            // Built by hand, because QTest::keyClick cannot set the auto-repeat flag that this
            // test is about.
            QKeyEvent event(type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), repeat);
            QApplication::sendEvent(list, &event);
        };
        send(QEvent::KeyPress, false);
        for (int i = 0; i < 3; ++i) {
            send(QEvent::KeyRelease, true);
            send(QEvent::KeyPress, true);
        }
        // Nothing may open while the key is held: a real release triggers the opening, not the
        // press or the repeats.
        QVERIFY(mOpened.isEmpty());
        send(QEvent::KeyRelease, false);
        QCOMPARE(mOpened, QStringList{QStringLiteral("charts.sqlite")});
    }

    void expansionAndCollapseScroll() {
        // Twelve products of two versions each make a list longer than its view: 12 rows when
        // collapsed, 14 with one product expanded.
        QByteArray many = "[";
        for (int p = 0; p < 12; ++p) {
            many += QStringLiteral("%1{\"name\": \"P%2\", \"versions\": [")
                        .arg(p ? QStringLiteral(",") : QString())
                        .arg(p)
                        .toUtf8();
            many += version(1, "2025-01-01", QStringLiteral("p%1a.sqlite").arg(p)) + "," +
                    version(2, "2025-01-02", QStringLiteral("p%1b.sqlite").arg(p)) + "]}";
        }
        // Replaces the listing that init() has set, and so has to come before the window opens.
        mServer->setRoute(listingPath, 200, many + "]");
        auto window = openWindow();
        platform::RowList *list = window->versionList();
        QCOMPARE(list->rowCount(), 12);
        list->setRowExpanded(0, true); // its rows stay above the bottom edge
        QCOMPARE(list->scrollPosition(), 0);
        list->setRowExpanded(0, false);
        list->setRowExpanded(7, true); // near the bottom: scrolled to its last version row
        QVERIFY(list->scrollPosition() > 0);
        list->setRowExpanded(7, false); // above the bottom-edge row: back to the top, 1 ms later
        // Retried, because the scroll back happens from a timer after the collapse, not within the
        // call.
        QTRY_COMPARE(list->scrollPosition(), 0);
    }

    // Rows 0 and 1 are products; `selected` are chosen by clicks (Ctrl for the later ones) first.
    void aClickBelowTheRowsEmptiesTheSelection_data() {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("button"); // Qt::MouseButton
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("at"); // a row, or -1 for below the last row
        QTest::addColumn<QList<int>>("after");
        QTest::newRow("left click below")
            << QList<int>{1} << int(Qt::LeftButton) << int(Qt::NoModifier) << -1 << QList<int>{};
        QTest::newRow("left click below two rows")
            << QList<int>{0, 1} << int(Qt::LeftButton) << int(Qt::NoModifier) << -1 << QList<int>{};
        // A right click below the rows leaves the selection alone; only the left button empties
        // it.
        QTest::newRow("right click below")
            << QList<int>{1} << int(Qt::RightButton) << int(Qt::NoModifier) << -1 << QList<int>{1};
        QTest::newRow("ctrl+click on the selected row")
            << QList<int>{1} << int(Qt::LeftButton) << int(Qt::ControlModifier) << 1 << QList<int>{};
    }
    void aClickBelowTheRowsEmptiesTheSelection() {
        QFETCH(QList<int>, selected);
        QFETCH(int, button);
        QFETCH(int, modifiers);
        QFETCH(int, at);
        QFETCH(QList<int>, after);
        auto window = openWindow();
        QVERIFY(window);
        platform::RowList *list = window->versionList();
        QCOMPARE(list->rowCount(), 2);
        for (int i = 0; i < selected.size(); ++i) {
            // The first click carries no modifier and so replaces the selection; Ctrl on the later
            // ones adds to it.
            clickRow(*window, selected[i], Qt::LeftButton, i > 0 ? Qt::ControlModifier : Qt::NoModifier);
        }
        QCOMPARE(list->selectedRows(), selected);
        QVERIFY(window->continueButton()->isEnabled());
        QStringList items;
        // No menu is expected. Should one open, the watch records and closes it, so the test fails
        // instead of hanging.
        const auto menuWatch = whenMenuAppears(&items, QString());
        if (at < 0) {
            const QPoint below(100, list->rowRect(list->lastRowIndex()).bottom() + 60);
            // Makes sure that the point really misses the rows; otherwise the test would be
            // checking an ordinary click.
            QCOMPARE(list->rowFromPoint(below), -1);
            QTest::mouseClick(list->viewport(), Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers),
                              below);
        } else {
            clickRow(*window, at, Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers));
        }
        QTest::qWait(50); // a menu would be up by now
        QVERIFY(items.isEmpty());
        QCOMPARE(list->selectedRows(), after);
        // Continue has to agree with the selection however it was changed, by an empty area or by
        // Ctrl.
        QCOMPARE(window->continueButton()->isEnabled(), !after.isEmpty());
    }

    // Releases 3 and 2 and Charts are selected, from the top; the walk opens each in turn and ends
    // at the first that cannot open now. A box is answered as by Return: "No" for the prompt.
    void theWalkEndsAtTheFirstRowThatCannotOpen_data() {
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("release2"); // its local copy: "fresh", "outdated" or "missing"
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<int>("launchAfterDownload");
        QTest::addColumn<QStringList>("boxes");
        const QStringList all{"r3.sqlite", "r2.sqlite", "charts.sqlite"};
        const QString prompt = QStringLiteral(
            "Your current version is outdated. Do you wish to download the most recent version?");
        const QString offline =
            QStringLiteral("Please connect to the internet in order to download documentation databases.");
        QTest::newRow("all here") << true << "fresh" << all << -1 << QStringList{};
        QTest::newRow("outdated, no") << true << "outdated" << all << -1 << QStringList{prompt};
        QTest::newRow("outdated, offline: no prompt") << false << "outdated" << all << -1 << QStringList{};
        // Release 3 opens, then the walk stops at release 2 and its download begins. Charts is not
        // opened, although its copy is there. The value 2 is both the row and the number of the
        // release waited for; -1 means that none is.
        QTest::newRow("missing: downloads first")
            << true << "missing" << QStringList{"r3.sqlite"} << 2 << QStringList{};
        QTest::newRow("missing, offline")
            << false << "missing" << QStringList{"r3.sqlite"} << -1 << QStringList{offline};
    }
    void theWalkEndsAtTheFirstRowThatCannotOpen() {
        QFETCH(bool, online);
        QFETCH(QString, release2);
        QFETCH(QStringList, opened);
        QFETCH(int, launchAfterDownload);
        QFETCH(QStringList, boxes);
        place(QStringLiteral("r3.sqlite"));
        place(QStringLiteral("charts.sqlite"));
        // A copy from January 2025 is older than the listing's date for release 2, June 2025,
        // while one made now is newer.
        if (release2 != QLatin1String("missing")) {
            place(QStringLiteral("r2.sqlite"), release2 == QLatin1String("fresh")
                                                   ? QDateTime::currentDateTime()
                                                   : QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
        }
        // Going offline takes two windows: the first stores the listing, and the second finds the
        // server failing and uses the stored one.
        if (!online) {
            { auto first = openWindow(); }
            mServer->setRoute(listingPath, 500, "");
        }
        auto window = openWindow();
        QVERIFY(window);
        QCOMPARE(window->isOnline(), online);
        platform::RowList *list = window->versionList();
        list->setRowExpanded(0, true);
        clickRow(*window, 1);
        clickRow(*window, 2, Qt::LeftButton, Qt::ControlModifier);
        // Charts is row 4 here, below the three versions of the expanded product.
        clickRow(*window, 4, Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(list->selectedRows(), (QList<int>{1, 2, 4}));
        cvxtest::MessageBoxCatcher catcher;
        QTest::mouseClick(window->continueButton(), Qt::LeftButton);
        // Copied at once, because the catcher goes on listening and the download that fails later
        // may add a message of its own.
        const QStringList shown = catcher.texts;
        QCOMPARE(mOpened, opened);
        QCOMPARE(window->launchAfterDownload(), launchAfterDownload);
        QCOMPARE(shown, boxes);
        QTRY_VERIFY(!window->isLocked()); // a download started here fails: the server has no archive
    }

    // Collapsing a product takes its selected version rows with it, and Continue goes with them.
    void collapsingDropsTheSelectionAndContinue() {
        auto window = openWindow();
        platform::RowList *list = window->versionList();
        list->setRowExpanded(0, true);
        clickRow(*window, 2);
        QVERIFY(window->continueButton()->isEnabled());
        // The box is given relative to its row, so it is moved by the row's corner to get a point
        // in the viewport.
        const QRect chevron = list->disclosureBox(0).translated(list->rowRect(0).topLeft());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, chevron.center());
        QVERIFY(!list->isRowExpanded(0));
        QCOMPARE(list->selectedRowCount(), 0);
        QVERIFY(!window->continueButton()->isEnabled());
        // Called directly, since the disabled button passes no clicks on. With nothing selected,
        // it must neither open a file nor start a download.
        window->launchSelected(true);
        QVERIFY(mOpened.isEmpty());
        QVERIFY(!window->isLocked());
    }

    // A file that cannot be removed is reported, not passed over as if it had gone.
    void aDeleteThatFailsIsReported_data() {
        // Row 1 means two things: release 3 when the product above is expanded, Charts when it is
        // not.
        QTest::addColumn<bool>("expand");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("file");
        QTest::newRow("version row") << true << 1 << "r3.sqlite";
        QTest::newRow("product row") << false << 1 << "charts.sqlite";
    }
    void aDeleteThatFailsIsReported() {
        QFETCH(bool, expand);
        QFETCH(int, row);
        QFETCH(QString, file);
        place(file);
        auto window = openWindow();
        if (expand) {
            window->versionList()->setRowExpanded(0, true);
        }
        // Pinned last: placing the file and storing the listing both need a folder that can still
        // be written to.
        PinnedFile pin(QDir(mVersions).filePath(file));
        if (!pin.pinned()) {
            QSKIP("this file system cannot keep a file from being removed");
        }
        QStringList reports;
        platform::setUnhandledErrorHandler(
            [&reports](const platform::RuntimeException &error) { reports << error.message(); });
        QStringList items;
        const auto menuWatch = whenMenuAppears(&items, QStringLiteral("Delete"));
        clickRow(*window, row, Qt::RightButton);
        // Taken off before the checks, because a failing check returns from the test and would
        // leave a handler that refers to a list already gone. By now the menu has closed and the
        // deletion has been tried.
        platform::setUnhandledErrorHandler(nullptr);
        QCOMPARE(items.last(), QStringLiteral("Delete+"));
        QVERIFY(QFile::exists(QDir(mVersions).filePath(file)));
        // One report exactly, and it has to name the file, so the user can tell what was not
        // deleted.
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports.first().contains(file), qPrintable(reports.first()));
    }

    void deleteFromTheMenu() {
        place(QStringLiteral("r3.sqlite"));
        place(QStringLiteral("charts.sqlite"));
        auto window = openWindow();
        platform::RowList *list = window->versionList();
        list->setRowExpanded(0, true);
        // Row 0 is selected first, so the selection checked below must come from the right click
        // on row 1.
        clickRow(*window, 0);
        QStringList items;
        const auto firstWatch = whenMenuAppears(&items, QStringLiteral("Delete"));
        clickRow(*window, 1, Qt::RightButton);
        // The menu of a version row has no Download item, unlike that of a product row further
        // down.
        QCOMPARE(items, (QStringList{"View+", "|", "Delete+"}));
        QCOMPARE(entriesOf(mVersions), (QStringList{"charts.sqlite", "releases.json"}));
        QCOMPARE(list->rowCount(), 2); // reloaded, collapsed, the same index selected again
        QCOMPARE(list->selectedRows(), QList<int>{1});

        items.clear();
        const auto secondWatch = whenMenuAppears(&items, QStringLiteral("Delete"));
        // The same index now means another row: after the reload the product is collapsed and row
        // 1 is Charts.
        clickRow(*window, 1, Qt::RightButton);
        QCOMPARE(items, (QStringList{"View+", "Download-", "|", "Delete+"}));
        QCOMPARE(entriesOf(mVersions), QStringList{QStringLiteral("releases.json")});
        QCOMPARE(list->cellText(1, 2), QStringLiteral("Download Required"));
        // This time no selection is restored, because the product now has nothing stored.
        QCOMPARE(list->selectedRowCount(), 0);

        // The selection made here must survive a right click below the rows, which opens no menu.
        clickRow(*window, 0);
        items.clear();
        const auto emptyWatch = whenMenuAppears(&items, QString());
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, QPoint(100, list->rowRect(1).bottom() + 60));
        QTest::qWait(50); // a menu would be up by now
        QVERIFY(items.isEmpty());
        QCOMPARE(list->selectedRows(), QList<int>{0});
    }
};

CVX_TEST_MAIN(WindowDatabasesTest)
#include "tst_windowdatabases.moc"
