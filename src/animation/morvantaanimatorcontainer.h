#pragma once

#include "animation/morvantaanimatoradapter.h"

namespace animation {

// Moves, resizes and shakes a container widget. Its operations are named after a number drawn
// when it is made, which stays the same for its life; the running segment cannot be cut short.
// Make it with Create(container).
class MorvantaAnimatorContainer final : public MorvantaAnimatorAdapter<MorvantaAnimatorContainer> {
private:
    friend class MorvantaAnimatorAdapter<MorvantaAnimatorContainer>;
    explicit MorvantaAnimatorContainer(QWidget *target);
    QString operationSuffix() const;

    double mID; // a whole number from 0 to 9999999
};

} // namespace animation
