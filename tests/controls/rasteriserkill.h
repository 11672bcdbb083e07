#pragma once

// Kills the rasteriser's page process at the moment a rendering waits for it, for the tests of
// what a waiting rendering does when its page dies.

#include "controls/icons/morvantasvg.h"

#include <QTimer>

#include <csignal>
#include <memory>
#include <sys/types.h>

namespace cvxtest {

// Watches every 5 ms from now on; the watch ends with the returned timer.
[[nodiscard]] inline std::unique_ptr<QTimer> killRasteriserOnceARenderingWaits(qint64 pid) {
    auto killer = std::make_unique<QTimer>();
    killer->setInterval(5);
    QTimer *watch = killer.get();
    QObject::connect(watch, &QTimer::timeout, [watch, pid] {
        if (controls::MorvantaSVG::AttemptsInProgress() > 0) {
            watch->stop();
            ::kill(pid_t(pid), SIGKILL);
        }
    });
    killer->start();
    return killer;
}

} // namespace cvxtest
