#include "animation/morvantaanimatorobject.h"

namespace animation {

MorvantaAnimatorObject::~MorvantaAnimatorObject() = default;

} // namespace animation
