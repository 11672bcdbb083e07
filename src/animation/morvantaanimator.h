#pragma once

#include "animation/morvantaanimatorevent.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <deque>
#include <exception>
#include <memory>
#include <vector>

class QTimer;

namespace animation {

class MorvantaAnimatorObject;
class MorvantaAnimatorOperation;
class MorvantaAnimatorKeyframe;

// A queue of timed value animations split into segments by keyframes, driven by a 10 ms
// single-shot timer that is re-armed while work is queued. The operations in front of the
// first keyframe run together; the keyframe at the head then fires, optionally waits and
// leaves, and the next segment starts. Values come from the microsecond clock, so a late
// tick makes an animation coarser, never slower.
//
// Everything runs on the user-interface thread. Make it with std::make_shared: a tick keeps
// the animator alive while it runs, so a handler may drop the last outside reference.
class MorvantaAnimator : public std::enable_shared_from_this<MorvantaAnimator> {
public:
    enum class States { Stopped = 0, Running = 1 };

    enum class Easings {
        Linear = 0,
        QuadIn = 1,
        QuadOut = 2,
        QuadInOut = 3,
        CubicIn = 4,
        CubicOut = 5,
        CubicInOut = 6,
        QuartIn = 7,
        QuartOut = 8,
        QuartInOut = 9,
        QuintIn = 10,
        QuintOut = 11,
        QuintInOut = 12,
        SineIn = 13,
        SineOut = 14,
        SineInOut = 15,
        ExpoIn = 16,
        ExpoOut = 17,
        ExpoInOut = 18,
        CircIn = 19,
        CircOut = 20,
        CircInOut = 21,
        ElasticIn = 22,
        ElasticOut = 23,
        ElasticInOut = 24,
        BackIn = 25,
        BackOut = 26,
        BackInOut = 27,
        BounceIn = 28,
        BounceOut = 29,
        BounceInOut = 30,
    };
    static constexpr int EasingCount = 31;

    using OperationPtr = std::shared_ptr<MorvantaAnimatorOperation>;
    using KeyframePtr = std::shared_ptr<MorvantaAnimatorKeyframe>;

    static constexpr int TimerPeriodMs = 10;

    MorvantaAnimator();
    ~MorvantaAnimator();
    MorvantaAnimator(const MorvantaAnimator &) = delete;
    MorvantaAnimator &operator=(const MorvantaAnimator &) = delete;

    // Queues an operation. One of the same name in the trailing run (behind the last keyframe)
    // is replaced in place, without events; with PreserveTimes the newcomer is shortened by the
    // time the replaced one has run. Does not start the timer.
    void AddAnimation(OperationPtr op);
    // Appends a keyframe; none gives a fresh unnamed one without wait. Does not start the timer.
    void AddKeyframe(KeyframePtr keyframe = nullptr);
    void Cancel(const OperationPtr &op);
    // Drops every entry without any event and turns the timer off.
    void Clear();
    void Cancel(const QString &name, bool currentSegmentOnly);
    // Ends the current segment at the next tick with end values.
    void NextKeyframe();
    // The queue entry at index (an operation or a keyframe), or none when out of range.
    std::shared_ptr<MorvantaAnimatorObject> Operation(qint64 index) const;
    // All entries, keyframes included; with the flag, the entries in front of the first
    // keyframe, or all of them when there is none or one waits at the head.
    qint64 OperationCount(bool currentSegmentOnly) const;
    void Play();
    // Drains the queue: every operation ends at the first tick of its segment with its end value.
    void Stop();
    States State() const;

    bool PreserveTimes = true;

    // Events; each handler receives the animator first.
    MorvantaAnimatorEvent<MorvantaAnimator &, const OperationPtr &> AnimationStart;
    MorvantaAnimatorEvent<MorvantaAnimator &, const OperationPtr &, double /*percent*/, double /*value*/>
        AnimationProgress;
    MorvantaAnimatorEvent<MorvantaAnimator &, const OperationPtr &> AnimationComplete;
    MorvantaAnimatorEvent<MorvantaAnimator &, const KeyframePtr &> AtKeyframe;
    // Raised by the tick that finds the queue empty and turns the timer off.
    MorvantaAnimatorEvent<MorvantaAnimator &> QueueDrained;

    // The value of a curve; a value outside the enumeration is treated as Linear.
    static double Ease(Easings easing, double start, double end, double t);

    // Runs one tick now, as the timer does. Tests and benchmarks drive the engine with it.
    void Tick();

private:
    struct Entry {
        OperationPtr operation; // exactly one of the two is set
        KeyframePtr keyframe;
    };
    using Errors = std::vector<std::exception_ptr>;
    using Curve = double (*)(double start, double end, double t);

    qint64 animQueue_IndexOf(const MorvantaAnimatorOperation &op) const;
    qint64 animQueue_IndexOfKeyframe(const QString &name) const;
    void animTimer_Action();
    void handleHeadKeyframe(Errors &errors);
    void runCurrentSegment(Errors &errors);
    void runOperation(const OperationPtr &op, qint64 index, Errors &errors);
    void removeOperation(const OperationPtr &op, qint64 index);
    static double now();

    template <typename Event, typename... Args>
    static bool raise(Errors &errors, Event &event, Args &&...args) {
        try {
            event(std::forward<Args>(args)...);
            return true;
        } catch (...) {
            errors.push_back(std::current_exception());
            return false;
        }
    }

    static const std::array<Curve, EasingCount> &easingFunctions();
    static double easeLinear(double start, double end, double t);
    static double easeQuadIn(double start, double end, double t);
    static double easeQuadOut(double start, double end, double t);
    static double easeQuadInOut(double start, double end, double t);
    static double easeCubicIn(double start, double end, double t);
    static double easeCubicOut(double start, double end, double t);
    static double easeCubicInOut(double start, double end, double t);
    static double easeQuartIn(double start, double end, double t);
    static double easeQuartOut(double start, double end, double t);
    static double easeQuartInOut(double start, double end, double t);
    static double easeQuintIn(double start, double end, double t);
    static double easeQuintOut(double start, double end, double t);
    static double easeQuintInOut(double start, double end, double t);
    static double easeSineIn(double start, double end, double t);
    static double easeSineOut(double start, double end, double t);
    static double easeSineInOut(double start, double end, double t);
    static double easeExpoIn(double start, double end, double t);
    static double easeExpoOut(double start, double end, double t);
    static double easeExpoInOut(double start, double end, double t);
    static double easeCircIn(double start, double end, double t);
    static double easeCircOut(double start, double end, double t);
    static double easeCircInOut(double start, double end, double t);
    static double easeElasticIn(double start, double end, double t);
    static double easeElasticOut(double start, double end, double t);
    static double easeElasticInOut(double start, double end, double t);
    static double easeBackIn(double start, double end, double t);
    static double easeBackOut(double start, double end, double t);
    static double easeBackInOut(double start, double end, double t);
    static double easeBounceIn(double start, double end, double t);
    static double easeBounceOut(double start, double end, double t);
    static double easeBounceInOut(double start, double end, double t);
    static double bounce(double u);
    template <Curve In, Curve Out> static double inOut(double start, double end, double t);

    std::deque<Entry> mAnimQueue;
    QTimer *mAnimTimer = nullptr;
    bool mRunning = false;
    bool mDoCancel = false;
    double mKeyframeStart = -1.0;
    bool mInTick = false;
    bool mTimerFiring = false;
};

} // namespace animation
