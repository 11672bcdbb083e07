#include "animation/morvantaanimatorcontrol.h"

namespace animation {

MorvantaAnimatorControl::MorvantaAnimatorControl(QWidget *target) : MorvantaAnimatorAdapter(target) {}

void MorvantaAnimatorControl::NextKeyframe() {
    animator().NextKeyframe();
}

QString MorvantaAnimatorControl::operationSuffix() const {
    const QWidget *widget = Target();
    return widget ? widget->objectName() : QString();
}

} // namespace animation
