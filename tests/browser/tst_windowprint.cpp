// The browser window's printing: the print button, the dialog, the PDF file and the guard
// against a second print.

#include "browser/documentviewer.h"
#include "browser/windowfixture.h"
#include "common/modal.h"
#include "common/testmain.h"
#include "controls/morvantamaterialiconsbutton.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimer>
#include <QWebEngineView>

namespace {

// What a poppler tool prints for a file; empty when it cannot run.
QString popplerOutput(const QString &tool, const QStringList &arguments) {
    QProcess process;
    process.start(tool, arguments);
    // waitForFinished also returns false when the tool could not be started, so a missing tool, a
    // run past 20 seconds and a non-zero exit code all end in the same empty string.
    if (!process.waitForFinished(20000) || process.exitCode() != 0) {
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// The print dialog runs inside the call that opens it, so each test sets up what will answer the
// dialog before it triggers the print, and can check its flag as soon as the call returns.
class TestWindowPrint : public cvxtest::WindowFixture {
    Q_OBJECT

private slots:
    void aCancelledPrintDialogPrintsNothing() {
        QVERIFY(waitForTree(window));
        QVERIFY(show(window, item(window, 1)));
        QVERIFY(window->buttonPrint()->isVisible());
        bool dialogSeen = false;
        cvxtest::whenModalAppears([&](QWidget *dialog) {
            dialogSeen = true;
            // The flag is set before the cast, so a modal widget of another kind still counts as
            // seen; only a QDialog can be rejected.
            if (auto *modal = qobject_cast<QDialog *>(dialog)) {
                modal->reject();
            }
        });
        QSignalSpy printed(window->viewer(), &QWebEngineView::printFinished);
        window->printPage();
        QVERIFY(dialogSeen);
        // No print holds the window: printing asks again at once.
        bool askedAgain = false;
        cvxtest::whenModalAppears([&](QWidget *dialog) {
            askedAgain = true;
            if (auto *modal = qobject_cast<QDialog *>(dialog)) {
                modal->reject();
            }
        });
        window->printPage();
        QVERIFY(askedAgain);
        // Counted after both cancelled attempts, so a print started by either one up to here would
        // show.
        QCOMPARE(printed.count(), 0);
    }

    void printToAPdfFileKeepsTheText() {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                 "pdftotext and pdfinfo (Debian's poppler-utils) read the printed file");
        QVERIFY(waitForTree(window));
        QVERIFY(show(window, item(window, 1)));
        const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
        // A file left at this path could otherwise be read in place of the new one. Removing a
        // file that does not exist only returns false, which is ignored.
        QFile::remove(pdf);
        // The dialog as a user sets it: print to a file, page 2 only.
        bool dialogSeen = false;
        // Declared outside the handler because the page size is compared long after the dialog has
        // closed.
        QPageLayout layout;
        cvxtest::whenModalAppears([&](QWidget *modal) {
            auto *dialog = qobject_cast<QPrintDialog *>(modal);
            auto *file = modal->findChild<QLineEdit *>(QStringLiteral("filename"));
            auto *range = modal->findChild<QRadioButton *>(QStringLiteral("printRange"));
            auto *from = modal->findChild<QSpinBox *>(QStringLiteral("from"));
            auto *to = modal->findChild<QSpinBox *>(QStringLiteral("to"));
            // The fields are looked up by the object names inside Qt's own dialog. If one is not
            // found, dialogSeen stays false and the test cannot pass on a dialog that was never
            // filled in.
            if (!dialog || !file || !range || !from || !to) {
                return;
            }
            dialogSeen = true;
            file->setText(pdf);
            range->setChecked(true);
            from->setValue(2);
            to->setValue(2);
            dialog->accept();
            // Read after accept(), which is when the dialog passes the user's choices on to its
            // printer.
            layout = dialog->printer()->pageLayout();
        });
        // Both spies exist before the print starts, so no signal is missed. The page's signal
        // reports a PDF written by the engine, the view's a print through a QPrinter; only the
        // first is expected here.
        QSignalSpy written(window->viewerPage(), &QWebEnginePage::pdfPrintingFinished);
        QSignalSpy rasterised(window->viewer(), &QWebEngineView::printFinished);
        cvxtest::MessageBoxCatcher boxes;
        window->printPage();
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(QLatin1Char('\n'))));
        QVERIFY(dialogSeen);

        // While that print runs, another is refused before any dialog.
        bool secondDialog = false;
        // A repeating timer suits a dialog that should not come. It can fire during printPage()
        // only if that call runs an event loop, as a modal dialog would; otherwise the flag stays
        // false.
        QTimer closer;
        closer.setInterval(10);
        connect(&closer, &QTimer::timeout, [&secondDialog] {
            if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                secondDialog = true;
                modal->reject();
            }
        });
        closer.start();
        window->printPage(); // a dialog it opened would run, and be refused, inside this call
        // Stopped at once, so that it cannot close the dialog expected at the end of this test.
        closer.stop();
        QVERIFY(!secondDialog);

        QVERIFY(written.wait(20000));
        // One signal, although printPage() was called twice: the refused call has produced no PDF
        // of its own.
        QCOMPARE(written.size(), 1);
        // The signal carries the file path first and then whether the write succeeded.
        QCOMPARE(written.at(0).at(0).toString(), pdf);
        QVERIFY(written.at(0).at(1).toBool());
        QCOMPARE(rasterised.size(), 0);

        // The "-" sends the text to standard output, where popplerOutput reads it.
        const QString text = popplerOutput(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        // This has to come before the check for "Reference", which empty output from a failed tool
        // would also satisfy.
        QVERIFY2(text.contains(QLatin1String("Paragraph")), qPrintable(text));
        QVERIFY(!text.contains(QLatin1String("Reference"))); // the title is on page 1
        const QString info = popplerOutput(QStringLiteral("pdfinfo"), {pdf});
        // The newline after the 1 keeps a count such as 12 from matching.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
        QVERIFY(size.hasMatch());
        const QSizeF points = layout.fullRectPoints().size();
        // fullRectPoints() gives whole points while pdfinfo prints fractions, hence the tolerance.
        // For A4, 595.28 x 841.89 against 595 x 842 differs by 0.28 and 0.11.
        QVERIFY(qAbs(size.captured(1).toDouble() - points.width()) < 1.5);
        QVERIFY(qAbs(size.captured(2).toDouble() - points.height()) < 1.5);

        // Once it has ended, printing asks again.
        bool thirdDialog = false;
        cvxtest::whenModalAppears([&](QWidget *modal) {
            thirdDialog = true;
            if (auto *dialog = qobject_cast<QDialog *>(modal)) {
                dialog->reject();
            }
        });
        window->printPage();
        QVERIFY(thirdDialog);
    }

    // The print button prints the page shown, whole and alone: not an empty page.
    void thePrintButtonPrintsThePageShown() {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                 "pdftotext and pdfinfo (Debian's poppler-utils) read the printed file");
        QVERIFY(waitForTree(window));
        QVERIFY(show(window, item(window, 0)->Children.at(0)->Children.at(0))); // Buttons: one line
        const QString pdf = dir.filePath(QStringLiteral("shown.pdf"));
        QFile::remove(pdf);
        bool dialogSeen = false;
        cvxtest::whenModalAppears([&](QWidget *modal) {
            // No range is set here, unlike in the test above, so the dialog's own default decides
            // which pages are printed.
            auto *dialog = qobject_cast<QPrintDialog *>(modal);
            auto *file = modal->findChild<QLineEdit *>(QStringLiteral("filename"));
            if (!dialog || !file) {
                return;
            }
            dialogSeen = true;
            file->setText(pdf);
            dialog->accept();
        });
        QSignalSpy written(window->viewerPage(), &QWebEnginePage::pdfPrintingFinished);
        // A real click, so the button's connection to printing is tested as well.
        QTest::mouseClick(window->buttonPrint(), Qt::LeftButton);
        QVERIFY(dialogSeen);
        QVERIFY(written.wait(20000));
        QCOMPARE(written.at(0).at(0).toString(), pdf);
        QVERIFY(written.at(0).at(1).toBool());

        const QString text = popplerOutput(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        // simplified() strips the line ends and the form feed that pdftotext puts after a page.
        // Comparing the whole text, not just a part, shows that nothing else was printed.
        QCOMPARE(text.simplified(), QStringLiteral("Buttons"));
        const QString info = popplerOutput(QStringLiteral("pdfinfo"), {pdf});
        // An extra blank page would leave the text unchanged, so the page count is checked
        // separately.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
    }
};

CVX_TEST_MAIN(TestWindowPrint)
#include "moc_windowfixture.cpp"
#include "tst_windowprint.moc"
