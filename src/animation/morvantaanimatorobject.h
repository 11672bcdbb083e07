#pragma once

#include <QString>

#include <any>

namespace animation {

// What the animator's queue holds, and the base of the two adapters: a name that entries are
// matched by, and free caller data that the engine never reads.
class MorvantaAnimatorObject {
public:
    MorvantaAnimatorObject() = default;
    explicit MorvantaAnimatorObject(QString name) : Name(std::move(name)) {}
    virtual ~MorvantaAnimatorObject();

    MorvantaAnimatorObject(const MorvantaAnimatorObject &) = delete;
    MorvantaAnimatorObject &operator=(const MorvantaAnimatorObject &) = delete;

    QString Name;
    std::any Tag;
};

} // namespace animation
