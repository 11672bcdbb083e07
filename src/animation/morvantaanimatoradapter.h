#pragma once

#include "animation/animatormath.h"
#include "animation/animatortarget.h"
#include "animation/morvantaanimator.h"
#include "animation/morvantaanimatorevent.h"
#include "animation/morvantaanimatorkeyframe.h"
#include "animation/morvantaanimatorobject.h"
#include "animation/morvantaanimatoroperation.h"

#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>

namespace animation {

// The fluent calls shared by the control and the container adapter. Each adapter owns one
// animator, names its operations "<axis>_<suffix>" (the suffix is the derived class's), reads
// a widget property when an operation starts and writes the eased value, truncated, on every
// tick. From Play on it holds a reference to itself; played with auto-destroy it lets go once
// its queue has drained, so a caller may start it and forget it.
//
// Qt parents own widgets, so the target is only watched. Once a target it was given is gone
// (its window was closed mid-animation), the chain is dropped: no callback of it runs any more,
// and the adapter lets go of itself.
template <typename Derived>
class MorvantaAnimatorAdapter : public MorvantaAnimatorObject, public std::enable_shared_from_this<Derived> {
public:
    using OperationPtr = MorvantaAnimator::OperationPtr;
    using KeyframePtr = MorvantaAnimator::KeyframePtr;
    using Easings = MorvantaAnimator::Easings;

    using AtKeyframe = std::function<void(const KeyframePtr &keyframe)>;
    using AnimationComplete = std::function<void(Derived &adapter)>;
    using AnimationProgress =
        std::function<void(Derived &adapter, const OperationPtr &operation, double value)>;

    static std::shared_ptr<Derived> Create(QWidget *target) {
        std::shared_ptr<Derived> adapter(new Derived(target));
        adapter->bindAnimator();
        return adapter;
    }

    ~MorvantaAnimatorAdapter() override {
        Tag.reset();
        mTarget = nullptr;
        mCallbackFinish = nullptr;
        mCallbackKeyframe = nullptr;
        if (mAnimator) {
            // May run inside one of our own handlers, in the animator's tick: the tick keeps
            // the animator alive until it returns, and skips the events we no longer take.
            mAnimator->Stop();
            mAnimator->AnimationProgress = nullptr;
            mAnimator->AnimationComplete = nullptr;
            mAnimator->AnimationStart = nullptr;
            mAnimator->AtKeyframe = nullptr;
            mAnimator->QueueDrained = nullptr;
            mAnimator.reset();
        }
    }

    // The keyframe stays the caller's: its Tag comes back to the keyframe callback.
    virtual Derived &AddKeyframe(KeyframePtr keyframe) {
        if (keyframe) {
            mAnimator->AddKeyframe(std::move(keyframe));
        }
        return self();
    }

    virtual Derived &AddKeyframe(qint64 waitTime) { return AddKeyframe(QString(), waitTime); }

    virtual Derived &AddKeyframe(const QString &name, qint64 waitTime) {
        auto keyframe = std::make_shared<MorvantaAnimatorKeyframe>();
        if (!name.isEmpty()) {
            keyframe->Name = name;
        }
        if (waitTime > 0) {
            keyframe->WaitTime = waitTime;
        }
        mAnimator->AddKeyframe(std::move(keyframe));
        return self();
    }

    // A name starting with an axis word and "_" drives that property; any other name runs all
    // the same and only reaches the progress callback.
    virtual Derived &AddOperation(OperationPtr operation) {
        mAnimator->AddAnimation(std::move(operation));
        return self();
    }

    virtual Derived &Move(double x, double y, qint64 length, Easings easing) {
        if (!mAnimator || !mTarget) {
            return self();
        }
        queue(QStringLiteral("left_"), mTarget->x(), x, length, easing);
        queue(QStringLiteral("top_"), mTarget->y(), y, length, easing);
        return self();
    }

    virtual Derived &OnComplete(AnimationComplete callback) {
        mCallbackFinish = std::move(callback);
        return self();
    }

    virtual Derived &OnKeyframe(AtKeyframe callback) {
        mCallbackKeyframe = std::move(callback);
        return self();
    }

    virtual Derived &OnProgress(AnimationProgress callback) {
        mCallbackProgress = std::move(callback);
        return self();
    }

    virtual Derived &Play(bool autoDestroy) {
        mRef = this->shared_from_this();
        mFinishPending = true;
        mAnimator->Play();
        mAutoDestroy = autoDestroy;
        return self();
    }

    virtual Derived &Resize(double width, double height, qint64 length, Easings easing) {
        if (!mAnimator || !mTarget) {
            return self();
        }
        queue(QStringLiteral("width_"), mTarget->width(), width, length, easing);
        queue(QStringLiteral("height_"), mTarget->height(), height, length, easing);
        return self();
    }

    // count + 2 moves of length / (count + 1) ms each, out and back around the position at the
    // time of the call, with an unnamed keyframe after each but the last.
    virtual Derived &Shake(qint64 count, qint64 offsetX, qint64 offsetY, qint64 length, Easings easing) {
        if (!mTarget) {
            return self();
        }
        const qint64 step =
            math::truncateToInteger(static_cast<double>(length) / static_cast<double>(count + 1));
        const double left = mTarget->x();
        const double top = mTarget->y();
        const double dx = static_cast<double>(offsetX);
        const double dy = static_cast<double>(offsetY);
        for (qint64 i = 0; i <= count; ++i) {
            if (i % 2 == 0) {
                Move(left + dx, top + dy, step, easing);
            } else {
                Move(left - dx, top - dy, step, easing);
            }
            AddKeyframe(0);
        }
        Move(left, top, step, easing);
        return self();
    }

    // Ends the queued operations at their end values, with their usual events.
    virtual Derived &Stop() {
        mAnimator->Stop();
        return self();
    }

    MorvantaAnimator::States State() const { return mAnimator->State(); }

    QWidget *Target() const { return mTarget.data(); }
    void setTarget(QWidget *target) {
        mTarget = target;
        mHasTarget = target != nullptr;
    }

    // Lets go of the reference to itself that Play took (an adapter played without auto-destroy
    // keeps it otherwise).
    // Returns nothing: the adapter may be gone once it returns.
    void Destroy() { mRef.reset(); }

    // Runs one tick of the adapter's animator now. Tests and benchmarks drive it with this.
    void Tick() {
        const std::shared_ptr<MorvantaAnimator> animator = mAnimator;
        animator->Tick();
    }

protected:
    explicit MorvantaAnimatorAdapter(QWidget *target)
        : mTarget(target), mHasTarget(target != nullptr), mAnimator(std::make_shared<MorvantaAnimator>()) {}

    MorvantaAnimator &animator() { return *mAnimator; }

private:
    Derived &self() { return static_cast<Derived &>(*this); }

    void queue(const QString &axisWord, double start, double end, qint64 length, Easings easing) {
        mAnimator->AddAnimation(std::make_shared<MorvantaAnimatorOperation>(
            axisWord + self().operationSuffix(), start, end, static_cast<double>(length), easing));
    }

    // The animator never keeps the adapter alive: its bindings hold it weakly.
    void bindAnimator() {
        const std::weak_ptr<Derived> weak = this->weak_from_this();
        // Each binding keeps the adapter alive while it runs, so dropping the chain inside it is safe.
        mAnimator->AnimationProgress = [weak](MorvantaAnimator &, const OperationPtr &op, double percent,
                                              double value) {
            if (const auto adapter = weak.lock(); adapter && !adapter->dropChainIfTargetGone()) {
                adapter->animation_Progress(op, percent, value);
            }
        };
        mAnimator->AnimationComplete = [weak](MorvantaAnimator &sender, const OperationPtr &op) {
            if (const auto adapter = weak.lock(); adapter && !adapter->dropChainIfTargetGone()) {
                adapter->animation_Complete(sender, op);
            }
        };
        mAnimator->AnimationStart = [weak](MorvantaAnimator &, const OperationPtr &op) {
            if (const auto adapter = weak.lock(); adapter && !adapter->dropChainIfTargetGone()) {
                adapter->animation_Starting(op);
            }
        };
        mAnimator->AtKeyframe = [weak](MorvantaAnimator &, const KeyframePtr &keyframe) {
            if (const auto adapter = weak.lock(); adapter && !adapter->dropChainIfTargetGone()) {
                adapter->animation_atKeyframe(keyframe);
            }
        };
        mAnimator->QueueDrained = [weak](MorvantaAnimator &) {
            if (const auto adapter = weak.lock(); adapter && !adapter->dropChainIfTargetGone()) {
                adapter->animation_Drained();
            }
        };
        mAnimator->PreserveTimes = false;
    }

    // An operation queued behind others starts from wherever the target is by then.
    void animation_Starting(const OperationPtr &op) {
        if (QWidget *widget = mTarget.data()) {
            const target::Axis axis = target::axisOf(op->Name);
            if (axis != target::Axis::None) {
                op->setValueStart(target::read(*widget, axis));
            }
        }
    }

    void animation_Progress(const OperationPtr &op, double /*percent*/, double value) {
        if (QWidget *widget = mTarget.data()) {
            target::write(*widget, target::axisOf(op->Name), value);
        }
        mCallbackProgress(self(), op, value);
    }

    void animation_atKeyframe(const KeyframePtr &keyframe) { mCallbackKeyframe(keyframe); }

    // True when the target that the chain moves is gone; the chain is then dropped: its queue
    // without events, its callbacks, and the adapter's hold on itself.
    bool dropChainIfTargetGone() {
        if (!mHasTarget || mTarget) {
            return false;
        }
        mHasTarget = false;
        mFinishPending = false;
        mCallbackFinish = nullptr;
        mCallbackKeyframe = nullptr;
        mCallbackProgress = nullptr;
        mAnimator->Clear();
        mRef.reset();
        return true;
    }

    // Only the completion that empties the queue finishes the chain, so the finish callback runs
    // once per drained queue. An operation whose progress handling failed has not written its
    // last value: it lands there now.
    void animation_Complete(MorvantaAnimator &sender, const OperationPtr &op) {
        if (op->progressFailed) {
            if (QWidget *widget = mTarget.data()) {
                target::write(*widget, target::axisOf(op->Name), op->ValueEnd());
            }
        }
        if (sender.OperationCount(false) == 0) {
            finishChain();
        }
    }

    // A chain can also drain without an operation completing last (it ends with a keyframe, or
    // nothing was queued); it is finished all the same, so an auto-destroyed adapter goes.
    void animation_Drained() {
        if (mFinishPending) {
            finishChain();
        }
    }

    void finishChain() {
        mFinishPending = false;
        std::exception_ptr failure;
        try {
            mCallbackFinish(self());
        } catch (...) {
            failure = std::current_exception();
        }
        // A failing callback must not keep the adapter alive for ever. The binding that called
        // us holds the adapter until it returns.
        if (mAutoDestroy) {
            mRef.reset();
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
    }

    QPointer<QWidget> mTarget;
    bool mHasTarget = false; // a target was given: its going drops the chain
    std::shared_ptr<MorvantaAnimator> mAnimator;
    MorvantaAnimatorEvent<Derived &> mCallbackFinish;
    MorvantaAnimatorEvent<const KeyframePtr &> mCallbackKeyframe;
    MorvantaAnimatorEvent<Derived &, const OperationPtr &, double> mCallbackProgress;
    std::shared_ptr<Derived> mRef;
    bool mAutoDestroy = false;
    bool mFinishPending = false;
};

} // namespace animation
