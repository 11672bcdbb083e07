#include "browser/pageprinter.h"

#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace browser {

PagePrinter::PagePrinter(QWebEngineView &view, QWidget &window)
    : QObject(&window), mView(view), mWindow(window) {
    connect(&mView, &QWebEngineView::printFinished, this, [this](bool) { mPrinter.reset(); });
}

PagePrinter::~PagePrinter() = default;

void PagePrinter::printPage() {
    if (mPrinter) {
        return; // the engine prints one page at a time
    }
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The window that closes while the dialog is open deletes the dialog and this printer with it.
    const QPointer<PagePrinter> alive(this);
    const QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), &mWindow);
    const int answer = dialog->exec();
    if (!alive) {
        return;
    }
    delete dialog;
    if (answer != QDialog::Accepted || mStopped) {
        return;
    }
    // The engine prints asynchronously: the printer lives until it reports the end.
    mPrinter = std::move(printer);
    if (mPrinter->outputFormat() == QPrinter::PdfFormat && !mPrinter->outputFileName().isEmpty()) {
        // Printed to a QPrinter the engine sends every page as one large picture; its own PDF
        // keeps the text.
        QWebEnginePage *page = mView.page();
        const QString pdfPath = mPrinter->outputFileName();
        auto finished = std::make_shared<QMetaObject::Connection>();
        *finished = connect(page, &QWebEnginePage::pdfPrintingFinished, this,
                            [this, pdfPath, finished](const QString &filePath, bool) {
                                if (filePath == pdfPath) {
                                    disconnect(*finished);
                                    mPrinter.reset();
                                }
                            });
        page->printToPdf(pdfPath, mPrinter->pageLayout(), mPrinter->pageRanges());
        return;
    }
    mView.print(mPrinter.get());
}

} // namespace browser
