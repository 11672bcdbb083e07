#pragma once

#include "animation/morvantaanimatoradapter.h"

namespace animation {

// Moves, resizes and shakes one widget; its operations are named after the widget's object name.
// Make it with Create(widget).
class MorvantaAnimatorControl final : public MorvantaAnimatorAdapter<MorvantaAnimatorControl> {
public:
    // Ends the running segment at the next tick with end values.
    void NextKeyframe();

private:
    friend class MorvantaAnimatorAdapter<MorvantaAnimatorControl>;
    explicit MorvantaAnimatorControl(QWidget *target);
    QString operationSuffix() const;
};

} // namespace animation
