#include "browser/pageprinter.h"
#include "common/modal.h"
#include "common/testmain.h"

#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>

using browser::PagePrinter;

class TestPagePrinter : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<QWidget> window;
    QWebEngineView *view = nullptr;
    PagePrinter *printer = nullptr;

    // Answers the next print dialog: to a PDF file when `pdf` is given, else cancelled; `during`
    // runs while the dialog is open.
    void answerDialog(bool *seen, const QString &pdf, std::function<void()> during = {}) {
        cvxtest::whenModalAppears([=](QWidget *modal) {
            auto *dialog = qobject_cast<QPrintDialog *>(modal);
            auto *file = modal->findChild<QLineEdit *>(QStringLiteral("filename"));
            if (!dialog || !file) {
                return;
            }
            *seen = true;
            if (during) {
                during();
            }
            if (pdf.isEmpty()) {
                dialog->reject();
            } else {
                file->setText(pdf);
                dialog->accept();
            }
        });
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void init() {
        window = std::make_unique<QWidget>();
        window->resize(400, 300);
        view = new QWebEngineView(window.get());
        view->resize(window->size());
        printer = new PagePrinter(*view, *window);
        QSignalSpy loaded(view, &QWebEngineView::loadFinished);
        view->setHtml(QStringLiteral("<p>A page to print</p>"));
        window->show();
        QVERIFY(loaded.wait(20000));
    }

    void cleanup() { window.reset(); }

    void theDialogsAnswer_data() {
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("stopped"); // the window closes while the dialog is open
        QTest::addColumn<bool>("prints");
        QTest::newRow("accepted") << true << false << true;
        QTest::newRow("cancelled") << false << false << false;
        QTest::newRow("accepted once the window has closed") << true << true << false;
    }
    void theDialogsAnswer() {
        QFETCH(bool, accepted);
        QFETCH(bool, stopped);
        QFETCH(bool, prints);
        const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(QTest::currentDataTag()));
        bool seen = false;
        answerDialog(&seen, accepted ? pdf : QString(), [this, stopped] {
            if (stopped) {
                printer->stop();
            }
        });
        QSignalSpy written(view->page(), &QWebEnginePage::pdfPrintingFinished);
        printer->printPage();
        QVERIFY(seen);
        // Nothing was handed to the engine unless a print is under way.
        QCOMPARE(printer->isPrinting(), prints);
        if (prints) {
            QVERIFY(written.wait(20000));
            QCOMPARE(written.at(0).at(0).toString(), pdf);
            QFile file(pdf);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.read(5).startsWith("%PDF"));
            QVERIFY(!printer->isPrinting());
        }
        QVERIFY(!QFile::exists(pdf) || prints);
    }

    // Until the engine reports the end of its own file, a print is refused before any dialog; the
    // end of another PDF of the same page does not count.
    void aPrintIsRefusedWhileOneRuns() {
        const QString pdf = dir.filePath(QStringLiteral("first.pdf"));
        bool seen = false;
        answerDialog(&seen, pdf);
        QSignalSpy written(view->page(), &QWebEnginePage::pdfPrintingFinished);
        printer->printPage();
        QVERIFY(seen);
        QVERIFY(printer->isPrinting());
        emit view->page()->pdfPrintingFinished(dir.filePath(QStringLiteral("other.pdf")), true);
        QVERIFY(printer->isPrinting());

        bool second = false;
        answerDialog(&second, QString());
        printer->printPage(); // returns at once: a dialog would wait for the watch to close it
        QVERIFY(!second);

        QTRY_VERIFY_WITH_TIMEOUT(written.count() == 2, 20000); // the other file's, then its own
        QCOMPARE(written.at(1).at(0).toString(), pdf);
        QVERIFY(!printer->isPrinting());
        printer->printPage(); // asks again, and the watch of the refused print cancels it
        QVERIFY(second);
        QVERIFY(!printer->isPrinting());
    }
};

CVX_TEST_MAIN(TestPagePrinter)
#include "tst_pageprinter.moc"
