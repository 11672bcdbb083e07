#pragma once

#include "animation/morvantaanimatorobject.h"

#include <QtGlobal>

namespace animation {

// A pause marker between segments of the queue. Callers find their own data in Tag when the
// keyframe reaches the head of the queue.
class MorvantaAnimatorKeyframe : public MorvantaAnimatorObject {
public:
    MorvantaAnimatorKeyframe() = default;
    MorvantaAnimatorKeyframe(QString name, qint64 waitTime);

    qint64 WaitTime = 0; // milliseconds
};

} // namespace animation
