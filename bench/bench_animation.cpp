// Cost of one animator tick on the user-interface thread, measured around the delivery of the
// animator's timer events: 1,000 operations in 10 segments of 100, so 100 run in every tick.
// A tick shares its frame of 16 ms with the painting of what it moved, so its work must stay well
// inside one: PASS when the 99th percentile is under an eighth of a frame (2 ms) and the worst
// tick under half of one (8 ms), for the engine and for an adapter on a shown widget.
// Run with QT_QPA_PLATFORM=offscreen (or on a display).

#include "animation/morvantaanimator.h"
#include "animation/morvantaanimatorcontrol.h"
#include "animation/morvantaanimatorkeyframe.h"
#include "animation/morvantaanimatoroperation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

using namespace animation;

namespace {

constexpr int segmentCount = 10;
constexpr int perSegment = 100;
constexpr double kFrameMs = 16;
constexpr double kP99TargetMs = kFrameMs / 8;
constexpr double kWorstTargetMs = kFrameMs / 2;

// Times every timer event delivered to an animator's timer.
class TimingApplication : public QApplication {
public:
    using QApplication::QApplication;
    std::vector<double> tickMs;
    bool recording = false;

    bool notify(QObject *receiver, QEvent *event) override {
        if (!recording || event->type() != QEvent::Timer ||
            receiver->objectName() != QLatin1String("MorvantaAnimatorTimer")) {
            return QApplication::notify(receiver, event);
        }
        QElapsedTimer timer;
        timer.start();
        const bool result = QApplication::notify(receiver, event);
        tickMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        return result;
    }
};

qint64 lengthOf(int i) {
    return 200 + (i % 5) * 25;
} // 200 to 300 ms

// Prints the figures and the verdict of one run; true when it met the targets.
bool report(const char *what, std::vector<double> ticks) {
    if (ticks.empty()) {
        std::printf("%s: no ticks\nFAIL\n", what);
        return false;
    }
    std::sort(ticks.begin(), ticks.end());
    const double mean = std::accumulate(ticks.begin(), ticks.end(), 0.0) / static_cast<double>(ticks.size());
    const double median = ticks[ticks.size() / 2];
    const double p99 = ticks[std::min(ticks.size() - 1, ticks.size() * 99 / 100)];
    const bool ok = p99 < kP99TargetMs && ticks.back() < kWorstTargetMs;
    std::printf("%s\n  %zu ticks: mean %.4f ms, median %.4f ms, 99th percentile %.4f ms, worst %.4f ms\n"
                "  (targets: 99th percentile < %.0f ms, worst < %.0f ms of a %.0f ms frame)  %s\n",
                what, ticks.size(), mean, median, p99, ticks.back(), kP99TargetMs, kWorstTargetMs, kFrameMs,
                ok ? "PASS" : "FAIL");
    return ok;
}

// The engine alone, with handlers that do what an adapter's do short of touching a widget.
bool runEngine(TimingApplication &app) {
    auto animator = std::make_shared<MorvantaAnimator>();
    double sink = 0;
    animator->AnimationStart = [&](MorvantaAnimator &, const MorvantaAnimator::OperationPtr &op) {
        op->setValueStart(sink);
    };
    animator->AnimationProgress = [&](MorvantaAnimator &, const MorvantaAnimator::OperationPtr &, double,
                                      double value) { sink = value; };
    animator->AnimationComplete = [&](MorvantaAnimator &sender, const MorvantaAnimator::OperationPtr &) {
        sink += static_cast<double>(sender.OperationCount(false));
    };
    int keyframes = 0;
    animator->AtKeyframe = [&](MorvantaAnimator &, const MorvantaAnimator::KeyframePtr &) { ++keyframes; };
    for (int s = 0; s < segmentCount; ++s) {
        if (s > 0) {
            animator->AddKeyframe();
        }
        for (int i = 0; i < perSegment; ++i) {
            animator->AddAnimation(std::make_shared<MorvantaAnimatorOperation>(
                QStringLiteral("op_%1_%2").arg(s).arg(i), 0, 1000 + i, static_cast<double>(lengthOf(i)),
                static_cast<MorvantaAnimator::Easings>(i % MorvantaAnimator::EasingCount)));
        }
    }
    QEventLoop loop;
    animator->QueueDrained = [&](MorvantaAnimator &) { QTimer::singleShot(0, &loop, &QEventLoop::quit); };
    app.tickMs.clear();
    app.recording = true;
    animator->Play();
    loop.exec();
    app.recording = false;
    std::printf("(engine: %d keyframes passed, sink %.1f)\n", keyframes, sink);
    const bool ok = report("Engine, 1000 operations in 10 segments (100 running per tick), 31 curves mixed",
                           std::move(app.tickMs));
    return ok && keyframes == segmentCount - 1;
}

// A control adapter on a shown widget: every operation writes the widget's geometry.
bool runAdapter(TimingApplication &app) {
    QWidget window;
    window.resize(1200, 900);
    auto *panel = new QWidget(&window);
    panel->setObjectName(QStringLiteral("pages"));
    panel->setGeometry(234, 43, 900, 633);
    window.show();

    const QString axes[] = {QStringLiteral("left_"), QStringLiteral("top_"), QStringLiteral("width_"),
                            QStringLiteral("height_")};
    auto adapter = MorvantaAnimatorControl::Create(panel);
    for (int s = 0; s < segmentCount; ++s) {
        if (s > 0) {
            adapter->AddKeyframe(0);
        }
        for (int i = 0; i < perSegment; ++i) {
            const double end = (s % 2 == 0) ? 10 + i : 600 - i;
            adapter->AddOperation(std::make_shared<MorvantaAnimatorOperation>(
                axes[i % 4] + QStringLiteral("%1_%2").arg(s).arg(i), 0, end, static_cast<double>(lengthOf(i)),
                MorvantaAnimator::Easings::SineOut));
        }
    }
    QEventLoop loop;
    adapter->OnComplete([&](MorvantaAnimatorControl &) { QTimer::singleShot(0, &loop, &QEventLoop::quit); });
    app.tickMs.clear();
    app.recording = true;
    adapter->Play(true);
    loop.exec();
    app.recording = false;
    return report(
        "Control adapter on a shown widget, 1000 operations in 10 segments (100 geometry writes per "
        "tick)",
        std::move(app.tickMs));
}

} // namespace

int main(int argc, char **argv) {
    TimingApplication app(argc, argv);
    const bool engine = runEngine(app);
    const bool adapter = runAdapter(app);
    const bool pass = engine && adapter;
    std::printf("%s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
