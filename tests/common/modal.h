#pragma once

// Helpers to read and dismiss real modal dialogs from a test: a timer looks for the modal
// widget once the dialog's own event loop runs.

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace cvxtest {

// Every modal message box that opens from now on is read into `texts` and accepted.
class MessageBoxCatcher : public QObject {
public:
    QStringList texts;

    MessageBoxCatcher() {
        mTimer.setInterval(10);
        QObject::connect(&mTimer, &QTimer::timeout, this, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                if (box != mLast) {
                    mLast = box;
                    texts << box->text();
                    box->accept();
                }
            }
        });
        mTimer.start();
    }

private:
    QTimer mTimer;
    QPointer<QMessageBox> mLast;
};

// The menu or modal dialog on the screen now, if any: a popup before a modal widget.
inline QWidget *shownPopupOrModal() {
    QWidget *open = QApplication::activePopupWidget();
    if (!open) {
        open = QApplication::activeModalWidget();
    }
    return open && open->isVisible() ? open : nullptr;
}

// Which test function and data row runs now; a watch belongs to the one that started it.
inline QByteArray currentTestName() {
    const char *function = QTest::currentTestFunction();
    const char *tag = QTest::currentDataTag();
    return QByteArray(function ? function : "") + '/' + (tag ? tag : "");
}

// Runs `inspect` on the first modal widget that appears, then closes it. The watch ends with the
// test that started it: one that saw no modal must not call into a later test with dead captures.
inline void whenModalAppears(std::function<void(QWidget *)> inspect) {
    // The application owns it, so a watch still waiting when the program ends is freed.
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, inspect, owner = currentTestName()] {
        if (currentTestName() != owner) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        if (QWidget *modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            inspect(modal);
            modal->close();
        }
    });
    timer->start();
}

} // namespace cvxtest
