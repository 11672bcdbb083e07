#include "animation/morvantaanimatoroperation.h"

#include "animation/animatormath.h"

namespace animation {

MorvantaAnimatorOperation::MorvantaAnimatorOperation(QString name, double startValue, double endValue,
                                                     double length, MorvantaAnimator::Easings easing)
    : MorvantaAnimatorObject(std::move(name)), mStartValue(startValue), mEndValue(endValue),
      mLength(math::truncateToInteger(length)), mEasing(easing) {}

} // namespace animation
