#pragma once

#include "animation/morvantaanimator.h"
#include "animation/morvantaanimatorobject.h"

namespace animation {

// One value moving from a start value to an end value over a length of time along a curve.
class MorvantaAnimatorOperation : public MorvantaAnimatorObject {
public:
    // The length is in milliseconds, truncated toward zero.
    MorvantaAnimatorOperation(QString name, double startValue, double endValue, double length,
                              MorvantaAnimator::Easings easing);

    double ValueStart() const { return mStartValue; }
    double ValueEnd() const { return mEndValue; }
    qint64 Length() const { return mLength; }
    // Microseconds of the program's clock; 0 while the operation has not started.
    double StartTime() const { return mStartTime; }
    MorvantaAnimator::Easings Easing() const { return mEasing; }

    // For the engine and the adapters.
    void setLength(qint64 ms) { mLength = ms; }
    void setStartTime(double us) { mStartTime = us; }
    void setValueStart(double value) { mStartValue = value; }
    bool Cancel = false;     // ends the operation at its next tick
    bool hasStarted = false; // set by the tick just before AnimationStart
    // Set by the tick when AnimationProgress failed for this operation: it is not raised for it
    // again, while the operation still runs to its end and completes.
    bool progressFailed = false;

private:
    double mStartValue = 0;
    double mEndValue = 0;
    qint64 mLength = 250;
    double mStartTime = 0;
    MorvantaAnimator::Easings mEasing = MorvantaAnimator::Easings::Linear;
};

} // namespace animation
