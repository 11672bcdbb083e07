#pragma once

// Helpers to read and dismiss real modal dialogs from a test: a timer looks for the modal
// widget once the dialog's own event loop runs.

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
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

// Runs `inspect` on the first modal widget that appears, then closes it.
inline void whenModalAppears(std::function<void(QWidget *)> inspect) {
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, inspect] {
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
