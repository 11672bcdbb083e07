#include "animation/morvantaanimator.h"

#include "animation/animatormath.h"
#include "animation/morvantaanimatorkeyframe.h"
#include "animation/morvantaanimatoroperation.h"
#include "platform/clock.h"
#include "platform/unhandled.h"

#include <QTimer>

#include <cmath>

namespace animation {

MorvantaAnimator::MorvantaAnimator() : mAnimTimer(new QTimer) {
    mAnimTimer->setObjectName(QStringLiteral("MorvantaAnimatorTimer"));
    mAnimTimer->setSingleShot(true);
    mAnimTimer->setInterval(TimerPeriodMs);
    mAnimTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(mAnimTimer, &QTimer::timeout, mAnimTimer, [this] { animTimer_Action(); });
}

MorvantaAnimator::~MorvantaAnimator() {
    mAnimTimer->stop();
    QObject::disconnect(mAnimTimer, nullptr, nullptr, nullptr);
    if (mTimerFiring) {
        // We are being released from inside the timer's own timeout: let Qt finish with it first.
        mAnimTimer->deleteLater();
    } else {
        delete mAnimTimer;
    }
    mAnimQueue.clear();
}

double MorvantaAnimator::now() {
    // 0 stands for "not started", so a reading of exactly 0 is moved off it.
    const qint64 reading = platform::MicrosecondClock::now();
    return reading != 0 ? static_cast<double>(reading) : 1.0;
}

void MorvantaAnimator::AddAnimation(OperationPtr op) {
    if (!op) {
        return;
    }
    const qint64 index = animQueue_IndexOf(*op);
    if (index < 0) {
        mAnimQueue.push_back(Entry{std::move(op), nullptr});
        return;
    }
    Entry &entry = mAnimQueue[static_cast<std::size_t>(index)];
    const OperationPtr &old = entry.operation;
    if (PreserveTimes && old->StartTime() != 0) {
        const double ranMs = (now() - old->StartTime()) / 1000;
        op->setLength(math::truncateToInteger(static_cast<double>(op->Length()) - ranMs));
    }
    entry.operation = std::move(op);
}

void MorvantaAnimator::AddKeyframe(KeyframePtr keyframe) {
    if (!keyframe) {
        keyframe = std::make_shared<MorvantaAnimatorKeyframe>();
    }
    mAnimQueue.push_back(Entry{nullptr, std::move(keyframe)});
}

void MorvantaAnimator::Cancel(const OperationPtr &op) {
    if (op) {
        op->Cancel = true;
    }
}

void MorvantaAnimator::Cancel(const QString &name, bool currentSegmentOnly) {
    if (name.isEmpty()) {
        return;
    }
    const qint64 keyframe = animQueue_IndexOfKeyframe(QString());
    const qint64 end =
        (currentSegmentOnly && keyframe >= 0) ? keyframe : static_cast<qint64>(mAnimQueue.size());
    for (qint64 i = 0; i < end; ++i) {
        const OperationPtr &op = mAnimQueue[static_cast<std::size_t>(i)].operation;
        if (op && op->Name == name) {
            op->Cancel = true;
        }
    }
}

void MorvantaAnimator::NextKeyframe() {
    const qint64 keyframe = animQueue_IndexOfKeyframe(QString());
    const qint64 end = keyframe >= 0 ? keyframe : static_cast<qint64>(mAnimQueue.size());
    for (qint64 i = 0; i < end; ++i) {
        mAnimQueue[static_cast<std::size_t>(i)].operation->Cancel = true;
    }
}

std::shared_ptr<MorvantaAnimatorObject> MorvantaAnimator::Operation(qint64 index) const {
    if (index < 0 || index >= static_cast<qint64>(mAnimQueue.size())) {
        return nullptr;
    }
    const Entry &entry = mAnimQueue[static_cast<std::size_t>(index)];
    if (entry.operation) {
        return entry.operation;
    }
    return entry.keyframe;
}

qint64 MorvantaAnimator::OperationCount(bool currentSegmentOnly) const {
    if (currentSegmentOnly) {
        const qint64 keyframe = animQueue_IndexOfKeyframe(QString());
        if (keyframe >= 1) {
            return keyframe;
        }
    }
    return static_cast<qint64>(mAnimQueue.size());
}

void MorvantaAnimator::Clear() {
    mAnimQueue.clear();
    mKeyframeStart = -1.0;
    mDoCancel = false;
    // Inside a tick, the tick turns the timer off when it finds the queue empty.
    if (!mInTick) {
        mAnimTimer->stop();
        mRunning = false;
    }
}

void MorvantaAnimator::Play() {
    mRunning = true;
    if (!mAnimTimer->isActive()) {
        mAnimTimer->start();
    }
}

void MorvantaAnimator::Stop() {
    // Nothing queued, nothing to drain: a flag left set here would end the next chain at
    // its first tick.
    if (mAnimQueue.empty()) {
        return;
    }
    mDoCancel = true;
}

MorvantaAnimator::States MorvantaAnimator::State() const {
    return mRunning ? States::Running : States::Stopped;
}

qint64 MorvantaAnimator::animQueue_IndexOf(const MorvantaAnimatorOperation &op) const {
    for (qint64 i = static_cast<qint64>(mAnimQueue.size()) - 1; i >= 0; --i) {
        const OperationPtr &entry = mAnimQueue[static_cast<std::size_t>(i)].operation;
        if (!entry) {
            break;
        }
        if (entry->Name == op.Name) {
            return i;
        }
    }
    return -1;
}

qint64 MorvantaAnimator::animQueue_IndexOfKeyframe(const QString &name) const {
    for (std::size_t i = 0; i < mAnimQueue.size(); ++i) {
        const KeyframePtr &keyframe = mAnimQueue[i].keyframe;
        if (keyframe && (name.isEmpty() || keyframe->Name == name)) {
            return static_cast<qint64>(i);
        }
    }
    return -1;
}

void MorvantaAnimator::animTimer_Action() {
    std::shared_ptr<MorvantaAnimator> keep = weak_from_this().lock();
    mTimerFiring = true;
    Tick();
    if (!keep || keep.use_count() > 1) {
        mTimerFiring = false;
    }
    // When `keep` was the last owner the destructor runs here, with mTimerFiring still set.
}

void MorvantaAnimator::Tick() {
    if (mInTick) {
        // A nested event loop inside a handler fired the timer: the running tick re-arms it.
        return;
    }
    const std::shared_ptr<MorvantaAnimator> keep = weak_from_this().lock();
    Errors errors;
    mInTick = true;
    try {
        handleHeadKeyframe(errors);
        runCurrentSegment(errors);
    } catch (...) {
        errors.push_back(std::current_exception());
    }
    mInTick = false;

    if (mAnimQueue.empty()) {
        mAnimTimer->stop();
        mRunning = false;
        mDoCancel = false;
        raise(errors, QueueDrained, *this);
    } else {
        mRunning = true;
        mAnimTimer->start();
    }
    // Reported after the queue is consistent again: a report may run a nested event loop.
    for (const std::exception_ptr &error : errors) {
        platform::reportUnhandled(error);
    }
}

void MorvantaAnimator::handleHeadKeyframe(Errors &errors) {
    if (mAnimQueue.empty() || !mAnimQueue.front().keyframe) {
        return;
    }
    const KeyframePtr keyframe = mAnimQueue.front().keyframe;
    const auto removeHead = [this, &keyframe] {
        // Entries are only ever removed here and in runOperation, so the keyframe is still first.
        if (!mAnimQueue.empty() && mAnimQueue.front().keyframe == keyframe) {
            mAnimQueue.pop_front();
        }
        mKeyframeStart = -1.0;
    };
    if (keyframe->WaitTime > 0) {
        if (mKeyframeStart == -1.0) {
            // A failing handler still starts the wait, so the keyframe fires once and then leaves.
            raise(errors, AtKeyframe, *this, keyframe);
            mKeyframeStart = now();
        } else if ((now() - mKeyframeStart) / 1000 >= static_cast<double>(keyframe->WaitTime)) {
            removeHead();
        }
    } else {
        raise(errors, AtKeyframe, *this, keyframe);
        removeHead();
    }
}

void MorvantaAnimator::runCurrentSegment(Errors &errors) {
    const qint64 keyframe = animQueue_IndexOfKeyframe(QString());
    const qint64 end = keyframe >= 0 ? keyframe : static_cast<qint64>(mAnimQueue.size());
    // From the last entry down: handlers only append or replace in place, and the only removal
    // is of the entry being visited, so the indexes still to visit stay valid.
    for (qint64 n = end - 1; n >= 0; --n) {
        if (n >= static_cast<qint64>(mAnimQueue.size())) {
            continue;
        }
        const OperationPtr op = mAnimQueue[static_cast<std::size_t>(n)].operation;
        if (op) {
            runOperation(op, n, errors);
        }
    }
}

void MorvantaAnimator::runOperation(const OperationPtr &op, qint64 index, Errors &errors) {
    if (op->StartTime() == 0) {
        op->setStartTime(now());
    }
    const double startTime = op->StartTime();
    const qint64 length = op->Length();
    const double current = now();

    // A start handler that fails ends its operation: retrying it every tick would never get anywhere.
    bool failed = false;
    if (!op->hasStarted) {
        op->hasStarted = true;
        failed = !raise(errors, AnimationStart, *this, op);
    }

    // An operation without length has nothing to ease through: it is over at once.
    const double t = length > 0 ? ((current - startTime) / 1000) / static_cast<double>(length) : 1.0;
    const double percent = 100 * t;
    const double endValue = op->ValueEnd();
    const double value = Ease(op->Easing(), op->ValueStart(), endValue, t);

    // Equal start and end values settle at once; some curves come back a hair off the value.
    const bool ended = failed || op->ValueStart() == endValue || value == endValue || !std::isfinite(value) ||
                       t >= 1 || t < 0 || mDoCancel || op->Cancel;
    // A progress handler that fails is not called again for this operation, which still runs to
    // its end: cutting it short would leave what it moves half-way.
    if (!ended) {
        if (!op->progressFailed && !raise(errors, AnimationProgress, *this, op, percent, value)) {
            op->progressFailed = true;
        }
        return;
    }
    if (!op->progressFailed) {
        raise(errors, AnimationProgress, *this, op, percent, endValue);
    }
    removeOperation(op, index);
    raise(errors, AnimationComplete, *this, op);
}

void MorvantaAnimator::removeOperation(const OperationPtr &op, qint64 index) {
    if (index < static_cast<qint64>(mAnimQueue.size()) &&
        mAnimQueue[static_cast<std::size_t>(index)].operation == op) {
        mAnimQueue.erase(mAnimQueue.begin() + index);
        return;
    }
    // Not where it was visited: look it up. A handler that replaced it in place with a
    // same-named operation has already taken it out, and the newcomer stays.
    for (auto it = mAnimQueue.begin(); it != mAnimQueue.end(); ++it) {
        if (it->operation == op) {
            mAnimQueue.erase(it);
            return;
        }
    }
}

} // namespace animation
