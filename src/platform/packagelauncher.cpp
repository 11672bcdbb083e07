#include "platform/packagelauncher.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

namespace platform {

PackageLauncher::Outcome PackageLauncher::open(const QString &path, int timeoutMs) {
    // QDesktopServices::openUrl reports success as soon as the opener has started, even when it
    // then fails; the opener's own exit status is the answer that counts.
    auto *process = new QProcess;
    process->setProgram(QStringLiteral("xdg-open"));
    // An absolute path cannot be mistaken for an option.
    process->setArguments({QFileInfo(path).absoluteFilePath()});
    process->setStandardInputFile(QProcess::nullDevice());

    QEventLoop loop;
    bool startFailed = false;
    QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            startFailed = true;
            loop.quit();
        }
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);

    process->start();
    deadline.start(qMax(1, timeoutMs));
    if (!startFailed && process->state() != QProcess::NotRunning) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    if (startFailed || process->error() == QProcess::FailedToStart) {
        delete process;
        return Outcome::Unavailable;
    }
    if (process->state() != QProcess::NotRunning) {
        // Deleting a running QProcess kills it, and with it perhaps the handler the user is
        // looking at: let it end by itself.
        process->setParent(QCoreApplication::instance());
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return Outcome::NoAnswer;
    }
    const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    delete process;
    return opened ? Outcome::Opened : Outcome::Refused;
}

} // namespace platform
