/*
 * Shows the update window for a made-up offer, presses its buttons and keys, and checks texts,
 * colours, geometry, requests and files. The download tests follow one path: set a route on the
 * local server, open a window on its URL, press Download, wait for the label, the progress or a
 * message box to change, then look at the folder. XdgOpenStub records what would be handed to the
 * desktop. A refused hand-off keeps the package, while a failed or cancelled download leaves no
 * file. The server and folder are shared, so cleanup() empties the folder after each test and row.
 */
#include "common/localhttpserver.h"
#include "common/modal.h"
#include "common/pointer.h"
#include "common/testmain.h"
#include "common/xdgopenstub.h"

#include "controls/morvantabadge.h"
#include "core/app.h"
#include "platform/folders.h"
#include "updater/packagedownload.h"
#include "updater/updaterwindow.h"

#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {
const QString appName = QStringLiteral("Cendrivox Documentation Viewer");

// Position-dependent bytes: 13 * i repeats every 256, and i / 97 shifts it, so byte 0 is 0 while
// byte 256 is (3328 + 2) & 0xFF = 2. With 150000 bytes, 1500 of them are one percent of progress.
QByteArray packageBytes() {
    QByteArray bytes;
    for (int i = 0; i < 150000; ++i) {
        bytes.append(char((i * 13 + i / 97) & 0xFF));
    }
    return bytes;
}

// A program that has been asked to quit runs no event loop any more.
bool programStillRuns() {
    // Only the timer ends this loop with 1. After a quit request exec() comes back with -1 without
    // waiting for it, so the answer tells whether the window asked the program to quit.
    QEventLoop loop;
    QTimer::singleShot(5, &loop, [&loop] { loop.exit(1); });
    return loop.exec() == 1;
}
} // namespace

class UpdaterWindowTest : public QObject {
    Q_OBJECT
    cvxtest::LocalHttpServer mServer;
    QTemporaryDir mFolder;

    std::unique_ptr<updater::UpdaterWindow>
    makeWindow(const QString &url, const QString &version = QStringLiteral("1.0.18 (BUILD 33)"),
               const QString &changes = QStringLiteral("Fixed the search.")) {
        auto window = std::make_unique<updater::UpdaterWindow>(version, changes, url, appName, QImage(),
                                                               mFolder.path(), true);
        window->show();
        // QVERIFY2 cannot be used here: it leaves with a bare return, and this function returns a
        // pointer.
        if (!QTest::qWaitForWindowExposed(window.get())) {
            qWarning("window not exposed");
        }
        return window;
    }
    QString packageUrl(const QString &name) const {
        return mServer.url(QStringLiteral("/pkg/") + name).toString();
    }
    QStringList folderEntries() const {
        return QDir(mFolder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    void cleanup() {
        for (const QString &name : folderEntries()) {
            QFile::remove(mFolder.filePath(name));
        }
    }

    void contentAsOffered() {
        // The notes hold tags and a line break, both of which must appear as typed rather than be
        // read as HTML.
        auto window = makeWindow(packageUrl(QStringLiteral("Setup.exe")), QStringLiteral("1.0.18 (BUILD 33)"),
                                 QStringLiteral("<b>Bold?</b>\nSecond line"));
        QCOMPARE(window->windowTitle(), appName);
        QCOMPARE(window->size(), QSize(600, 448));
        QVERIFY(!(window->windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(window->labelCurrentVersion()->text(), QStringLiteral("Your Version: 1.0.17 (BUILD 32)"));
        QCOMPARE(window->labelNewVersion()->text(), QStringLiteral("New Version: 1.0.18 (BUILD 33)"));
        QCOMPARE(window->UpdateLabel()->text(), QStringLiteral("There is an update available"));
        QCOMPARE(
            window->DownloadLabel()->text(),
            QStringLiteral("Cendrivox Documentation Viewer will quit and open the update package when the "
                           "download is complete."));
        QCOMPARE(window->ChangesArea()->toPlainText(), QStringLiteral("<b>Bold?</b>\nSecond line"));
        QVERIFY(window->ChangesArea()->isReadOnly());
        // Each label must be plain text, so that a version or path with tags in it cannot turn
        // into formatting. No label may already carry the kExtractError or kUpdateAgain text
        // either.
        for (QLabel *label : window->findChildren<QLabel *>()) {
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QVERIFY(label->text() != updater::UpdaterWindow::text(updater::UpdaterWindow::kExtractError));
            QVERIFY(label->text() != updater::UpdaterWindow::text(updater::UpdaterWindow::kUpdateAgain));
        }
        QCOMPARE(window->buttonDownload()->Text(), QStringLiteral("Download"));
        QCOMPARE(window->buttonCancel()->Text(), QStringLiteral("Cancel"));
        QCOMPARE(window->PagePanel1()->currentIndex(), 0);
        QVERIFY(!window->DownloadProgress()->isVisible());
        QCOMPARE(window->DownloadProgress()->maximum(), 100);
        // A dialog's Return key presses its default button. That button is placed off the window,
        // with its right edge below 0, and its cancel counterpart lies above the top edge.
        QVERIFY(window->buttonHiuddenDownload()->isDefault());
        QVERIFY(window->buttonHiuddenDownload()->geometry().right() < 0);
        QVERIFY(window->buttonHiddenCancel()->geometry().bottom() < 0);
        // Badges that took the focus on a click would become the target of Return and Escape.
        QCOMPARE(window->buttonDownload()->focusPolicy(), Qt::NoFocus);
        QCOMPARE(window->buttonCancel()->focusPolicy(), Qt::NoFocus);
        QCOMPARE(window->packagePath(), mFolder.filePath(QStringLiteral("Setup.exe")));
        // Nothing is offered here: the folder falls back to privateTempFolder() and the package to
        // the fixed name.
        updater::UpdaterWindow empty(QString(), QString(), QString(), appName, QImage(), QString(), false);
        QCOMPARE(empty.labelNewVersion()->text(), QStringLiteral("New Version: "));
        QCOMPARE(empty.ChangesArea()->toPlainText(), QString());
        QCOMPARE(empty.downloadLocation(), platform::privateTempFolder());
        QCOMPARE(empty.packagePath(), QDir(platform::privateTempFolder()).filePath("WindowsInstaller.exe"));
    }

    void colours() {
        auto window = makeWindow(packageUrl(QStringLiteral("Setup.exe")));
        const QImage picture = window->grab().toImage();
        // The picture is written only when this variable names a folder; the checks below run
        // either way.
        if (const QByteArray folder = qgetenv("CVX_SCREENSHOT_DIR"); !folder.isEmpty()) {
            picture.save(QString::fromLocal8Bit(folder) + QStringLiteral("/updaterwindow.png"));
        }
        QCOMPARE(picture.pixelColor(5, 300), QColor(0x25, 0x96, 0xBE));
        QCOMPARE(picture.pixelColor(5, 5), QColor(0x25, 0x96, 0xBE));
        QCOMPARE(picture.pixelColor(48, 352), QColor(0x00, 0x6B, 0xBF));
        QCOMPARE(picture.pixelColor(48, 397), QColor(0xDC, 0x35, 0x45));
        QCOMPARE(window->buttonCancel()->BackgroundColor()->light, QColor(0xDC, 0x35, 0x45));
    }

    // The Cancel colour is set when the badge opens, before it is first drawn, not at construction.
    void cancelTakesItsColourWhenItOpens() {
        updater::UpdaterWindow window(QStringLiteral("1.0.18 (BUILD 33)"), QString(),
                                      packageUrl(QStringLiteral("S.exe")), appName, QImage(), mFolder.path(),
                                      true);
        // Grey until the window opens; reading it before show() is what proves that construction
        // does not set the red.
        QCOMPARE(window.buttonCancel()->BackgroundColor()->light, QColor(0x66, 0x66, 0x66));
        QSignalSpy opening(window.buttonCancel(), &controls::MorvantaBadge::Opening);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(opening.count(), 1);
        QCOMPARE(window.buttonCancel()->BackgroundColor()->light, QColor(0xDC, 0x35, 0x45));
        QCOMPARE(window.buttonCancel()->BackgroundColor()->dark, QColor(0xDC, 0x35, 0x45));
        QCOMPARE(window.buttonDownload()->BackgroundColor()->light, QColor(0x00, 0x6B, 0xBF));
        // A badge that filled its own background would cover the corner pixels sampled below.
        for (controls::MorvantaBadge *badge : {window.buttonDownload(), window.buttonCancel()}) {
            QVERIFY(!badge->autoFillBackground());
        }
        // The blue column shows at the badges' corners.
        const QImage picture = window.grab().toImage();
        QCOMPARE(picture.pixelColor(window.buttonDownload()->mapTo(&window, QPoint(0, 0))),
                 QColor(0x25, 0x96, 0xBE));
        QCOMPARE(picture.pixelColor(window.buttonCancel()->mapTo(&window, QPoint(0, 0))),
                 QColor(0x25, 0x96, 0xBE));
    }

    void fillFirst_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("filled");
        QTest::newRow("one") << "%AppName% quits"
                             << "Viewer quits";
        // Only the first placeholder is replaced; the second stays as text.
        QTest::newRow("twice") << "%AppName% and %AppName%"
                               << "Viewer and %AppName%";
        QTest::newRow("none") << "No placeholder"
                              << "No placeholder";
        QTest::newRow("other case") << "%appname%"
                                    << "%appname%";
    }
    void fillFirst() {
        QFETCH(QString, text);
        QFETCH(QString, filled);
        QCOMPARE(
            updater::UpdaterWindow::fillFirst(text, QStringLiteral("%AppName%"), QStringLiteral("Viewer")),
            filled);
    }

    void logoGeometry_data() {
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<QSizeF>("logo");
        QTest::addColumn<QRectF>("drawn");
        // A margin of 20 on each side leaves 195 x 62. The ratios are 195 / 780 = 0.25 and 62 /
        // 124 = 0.5; the smaller one wins, giving 195 x 31, centred at ((235 - 195) / 2, (102 -
        // 31) / 2) = (20, 35.5).
        QTest::newRow("wide logo") << QSizeF(235, 102) << QSizeF(780, 124) << QRectF(20, 35.5, 195, 31);
        // Here 195 / 97 is about 2.01 and 62 / 31 is 2, so the logo doubles to 194 x 62; enlarging
        // is allowed.
        QTest::newRow("small logo enlarged")
            << QSizeF(235, 102) << QSizeF(97, 31) << QRectF(20.5, 20, 194, 62);
        // (40 - 40) / 10 is 0, which counts as 1; the vertical ratio 62 / 10 is larger.
        QTest::newRow("area 40 wide") << QSizeF(40, 102) << QSizeF(10, 10) << QRectF(15, 46, 10, 10);
    }
    void logoGeometry() {
        QFETCH(QSizeF, area);
        QFETCH(QSizeF, logo);
        QFETCH(QRectF, drawn);
        QCOMPARE(updater::UpdaterWindow::logoRect(area, logo), drawn);
    }

    void badgesShowThePointingFinger() {
        auto window = makeWindow(packageUrl(QStringLiteral("Setup.exe")));
        for (controls::MorvantaBadge *badge : {window->buttonDownload(), window->buttonCancel()}) {
            cvxtest::sendEnter(badge);
            QCOMPARE(badge->cursor().shape(), Qt::PointingHandCursor);
            cvxtest::sendLeave(badge);
            QCOMPARE(badge->cursor().shape(), Qt::ArrowCursor);
        }
    }

    // Return downloads and Escape cancels, on either page.
    void keys_data() {
        QTest::addColumn<bool>("onDownloadPage");
        QTest::newRow("change notes page") << false;
        QTest::newRow("download page") << true;
    }
    void keys() {
        QFETCH(bool, onDownloadPage);
        cvxtest::LocalHttpServer::Route stall;
        // A server that stays silent keeps the download running until something cancels it.
        stall.silent = true;
        mServer.setRoute(QStringLiteral("/pkg/stall.exe"), stall);
        auto window = makeWindow(packageUrl(QStringLiteral("stall.exe")));
        // The read-only text area must let Return and Escape through to the dialog, since the key
        // goes to it and not to the window.
        QWidget *target = window->ChangesArea();
        QTest::keyClick(target, Qt::Key_Return);
        QCOMPARE(window->PagePanel1()->currentIndex(), 1);
        QVERIFY(window->DownloadProgress()->isVisible());
        QVERIFY(window->DownloadSocket()->isRunning());
        if (onDownloadPage) {
            target = window.get();
        } else {
            // Cancelling only the transfer leaves the window open, so in this row Escape must
            // close it with nothing left to stop.
            window->DownloadSocket()->cancel();
        }
        QTest::keyClick(target, Qt::Key_Escape);
        QVERIFY(!window->isVisible());
        QCOMPARE(window->result(), int(QDialog::Rejected));
        QVERIFY(!window->DownloadSocket()->isRunning());
        QVERIFY(folderEntries().isEmpty());
    }

    void cancelBeforeDownloadOnlyCloses() {
        auto window = makeWindow(packageUrl(QStringLiteral("Setup.exe")));
        QTest::mouseClick(window->buttonCancel(), Qt::LeftButton);
        QVERIFY(!window->isVisible());
        // canceled marks a download that was called off or refused, not the mere closing of the
        // window.
        QVERIFY(!window->canceled);
        // The request log belongs to the shared server, so this also needs the tests before it to
        // leave Setup.exe unfetched.
        QVERIFY(mServer.requestedPaths().filter(QStringLiteral("Setup.exe")).isEmpty());
    }

    void aSecondPressWhileDownloadingDoesNothing() {
        cvxtest::LocalHttpServer::Route slow;
        slow.body = packageBytes();
        slow.stallAfterBytes = 3000;
        mServer.setRoute(QStringLiteral("/pkg/slow.exe"), slow);
        const int before = mServer.requestedPaths().size();
        auto window = makeWindow(packageUrl(QStringLiteral("slow.exe")));
        QTest::mouseClick(window->buttonDownload(), Qt::LeftButton);
        QTRY_COMPARE(mServer.requestedPaths().size(), before + 1);
        // 3000 of 150000 bytes is 2 percent; 3000.0 keeps the division from cutting down to 0.
        QTRY_COMPARE(window->progressValue(), 3000.0 / packageBytes().size() * 100);
        QTest::mouseClick(window->buttonDownload(), Qt::LeftButton);
        QTest::keyClick(window.get(), Qt::Key_Return);
        QTest::qWait(100); // a second request would have reached the server by now
        QCOMPARE(mServer.requestedPaths().size(), before + 1);
        // The button stays enabled, so the second press does reach the window and is ignored
        // there.
        QVERIFY(window->buttonDownload()->isEnabled());
        QCOMPARE(window->DownloadProgress()->value(), 2);
        QTest::mouseClick(window->buttonCancel(), Qt::LeftButton);
        QVERIFY(window->canceled);
        QVERIFY(!window->isVisible());
        QVERIFY(folderEntries().isEmpty());
    }

    // A failed download says so, keeps the program running and leaves no file.
    void failedDownloads_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("dropAfter");
        QTest::newRow("not found") << 404 << -1;
        // Breaking off after 2000 of 150000 bytes could leave a partial file, which has to be gone
        // afterwards.
        QTest::newRow("dropped connection") << 200 << 2000;
        QTest::newRow("redirect") << 302 << -1;
    }
    void failedDownloads() {
        QFETCH(int, status);
        QFETCH(int, dropAfter);
        cvxtest::XdgOpenStub stub(0);
        cvxtest::LocalHttpServer::Route route;
        route.status = status;
        route.body = packageBytes();
        route.dropAfterBytes = dropAfter;
        mServer.setRoute(QStringLiteral("/pkg/Setup-1.0.18.exe"), route);
        auto window = makeWindow(packageUrl(QStringLiteral("Setup-1.0.18.exe")));
        QTest::mouseClick(window->buttonDownload(), Qt::LeftButton);
        // The same text covers a wrong status, a broken connection and a redirect. In each row
        // nothing is handed to the desktop, and the window stays open until Cancel is pressed.
        QTRY_COMPARE(window->DownloadLabel()->text(), QStringLiteral("Error locating download file."));
        QVERIFY(window->isVisible());
        QCOMPARE(window->PagePanel1()->currentIndex(), 1);
        QVERIFY(folderEntries().isEmpty());
        QVERIFY(stub.calls().isEmpty());
        QVERIFY(programStillRuns());
        QTest::mouseClick(window->buttonCancel(), Qt::LeftButton);
        QVERIFY(!window->isVisible());
    }

    void aRefusedHandOffKeepsThePackage_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("installer") << "Setup-1.0.18.exe";
        QTest::newRow("zip") << "update.zip";
        // Long enough to make the message wrap, which is what the geometry check below is about.
        QTest::newRow("long name")
            << "Cendrivox-Documentation-Viewer-Setup-1.0.18-x86_64-with-debug-symbols.exe";
    }
    void aRefusedHandOffKeepsThePackage() {
        QFETCH(QString, name);
        cvxtest::XdgOpenStub stub(1);
        mServer.setRoute(QStringLiteral("/pkg/") + name, 200, packageBytes());
        auto window = makeWindow(packageUrl(name));
        QTest::mouseClick(window->buttonDownload(), Qt::LeftButton);
        const QString path = mFolder.filePath(name);
        // Exactly one call with exactly this path: the hand-off comes after the download has
        // ended, and its refusal changes the label later still, hence a second wait.
        QTRY_COMPARE(stub.calls(), QStringList{path});
        QTRY_VERIFY(window->DownloadLabel()->text().startsWith(
            QStringLiteral("The update package could not be opened.")));
        QVERIFY(window->DownloadLabel()->text().contains(path));
        // However many lines the path takes, they all end above the bar.
        const QLabel *label = window->DownloadLabel();
        QVERIFY(label->y() >= 0);
        // The label wraps, so its text height follows from its width; the text must end at or
        // above the top of the bar.
        QVERIFY(label->y() + label->heightForWidth(label->width()) <= window->DownloadProgress()->y());
        QVERIFY(window->isVisible());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), packageBytes());
        // The package arrives as plain data; the owner's execute bit stays off even for an .exe.
        QVERIFY(!(file.permissions() & QFileDevice::ExeOwner));
        QVERIFY(programStillRuns());
        if (const QByteArray folder = qgetenv("CVX_SCREENSHOT_DIR"); !folder.isEmpty()) {
            window->grab().save(QString::fromLocal8Bit(folder) +
                                QStringLiteral("/updaterwindow-refused.png"));
        }
    }

    // A download folder that cannot take the file is reported as an unexpected failure.
    void anUnwritableFolderIsReported() {
        mServer.setRoute(QStringLiteral("/pkg/Setup.exe"), 200, packageBytes());
        // In place before the click, so the message box that follows is caught instead of waiting
        // for someone to press a button.
        cvxtest::MessageBoxCatcher boxes;
        updater::UpdaterWindow window(QStringLiteral("1.0.18 (BUILD 33)"), QString(),
                                      packageUrl(QStringLiteral("Setup.exe")), appName, QImage(),
                                      mFolder.filePath(QStringLiteral("missing")), true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(window.buttonDownload(), Qt::LeftButton);
        QTRY_COMPARE(boxes.texts.size(), 1);
        // PackageDownload::start() throws for a missing folder, and that ends up as this general
        // message, not as the label text of a failed download.
        QVERIFY2(boxes.texts[0].startsWith(QStringLiteral("Oops. Something went wrong.")),
                 qPrintable(boxes.texts[0]));
        QVERIFY(window.isVisible());
        QCOMPARE(window.PagePanel1()->currentIndex(), 1);
        QVERIFY(!window.DownloadSocket()->isRunning());
    }

    void anAddressThatMayNotBeFetchedClosesTheWindow_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("empty") << "";
        QTest::newRow("plain http elsewhere") << "http://updates.example.com/Setup.exe";
        QTest::newRow("file") << "file:///etc/passwd";
    }
    void anAddressThatMayNotBeFetchedClosesTheWindow() {
        QFETCH(QString, url);
        cvxtest::MessageBoxCatcher boxes;
        auto window = makeWindow(url);
        QTest::mouseClick(window->buttonDownload(), Qt::LeftButton);
        // Unlike a failed transfer, a refused address closes the window after its message and sets
        // canceled.
        QTRY_COMPARE(boxes.texts, QStringList{QStringLiteral("Unable to retrieve new version.")});
        QVERIFY(window->canceled);
        QVERIFY(!window->isVisible());
        QVERIFY(folderEntries().isEmpty());
    }
};

// prepareEnvironment() runs before the application object exists, since an application reads its
// environment while it is constructed. AA_Use96Dpi fixes the font scale, so that the pixel
// positions and the 600 x 448 size do not depend on the screen. The test object comes after the
// application, because its server needs one, and is destroyed before it.
int main(int argc, char **argv) {
    cvxtest::prepareEnvironment();
    core::App app(argc, argv, core::App::Services{});
    app.setAttribute(Qt::AA_Use96Dpi, true);
    UpdaterWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_updaterwindow.moc"
