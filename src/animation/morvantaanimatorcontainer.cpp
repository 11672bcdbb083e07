#include "animation/morvantaanimatorcontainer.h"

#include <QRandomGenerator>

namespace animation {

MorvantaAnimatorContainer::MorvantaAnimatorContainer(QWidget *target)
    : MorvantaAnimatorAdapter(target),
      mID(static_cast<double>(QRandomGenerator::global()->bounded(10000000))) {}

QString MorvantaAnimatorContainer::operationSuffix() const {
    return QString::number(static_cast<qint64>(mID));
}

} // namespace animation
