#pragma once

#include <QObject>

#include <memory>

class QPrinter;
class QWebEngineView;
class QWidget;

namespace browser {

// Prints the page of a view after the system's print dialog, one print at a time: the engine
// prints asynchronously, so the printer lives until the engine reports the end, and a print asked
// for meanwhile is refused before any dialog. A print to a PDF file goes through the engine's own
// PDF, which keeps the text.
class PagePrinter : public QObject {
    Q_OBJECT
public:
    // The dialog opens over `window`, which also owns the printer.
    PagePrinter(QWebEngineView &view, QWidget &window);
    ~PagePrinter() override;

    void printPage();
    // A print is under way: from the dialog's acceptance until the engine reports its end.
    bool isPrinting() const { return bool(mPrinter); }
    // The window closes: a dialog still open prints nothing when it is accepted.
    void stop() { mStopped = true; }

private:
    QWebEngineView &mView;
    QWidget &mWindow;
    std::unique_ptr<QPrinter> mPrinter;
    bool mStopped = false;
};

} // namespace browser
