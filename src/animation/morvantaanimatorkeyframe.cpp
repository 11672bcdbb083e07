#include "animation/morvantaanimatorkeyframe.h"

namespace animation {

MorvantaAnimatorKeyframe::MorvantaAnimatorKeyframe(QString name, qint64 waitTime)
    : MorvantaAnimatorObject(std::move(name)), WaitTime(waitTime) {}

} // namespace animation
