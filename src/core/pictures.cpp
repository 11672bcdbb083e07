#include "core/pictures.h"

namespace core {

QImage CachedPicture::get() {
    if (mPicture.isNull()) {
        ++mLoads;
        mPicture = QImage(mPath);
    }
    return mPicture;
}

namespace Pictures {

QImage long_() {
    static CachedPicture picture(QStringLiteral(":/pictures/long.png"));
    return picture.get();
}

QImage vqx_long() {
    static CachedPicture picture(QStringLiteral(":/pictures/vqx_long.png"));
    return picture.get();
}

QImage v4_bg() {
    static CachedPicture picture(QStringLiteral(":/pictures/v4_bg.png"));
    return picture.get();
}

} // namespace Pictures

} // namespace core
