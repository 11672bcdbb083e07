#pragma once

#include <QImage>
#include <QString>

namespace core {

// A picture loaded from a file on first use and kept for the rest of the run. A load that
// gives no picture is tried again at the next call.
class CachedPicture {
public:
    explicit CachedPicture(QString path) : mPath(std::move(path)) {}

    QImage get();
    int loadCount() const { return mLoads; }

private:
    QString mPath;
    QImage mPicture;
    int mLoads = 0;
};

// The project pictures, from the program's resources.
namespace Pictures {
QImage long_();    // the application logo, "long.png"
QImage vqx_long(); // the framework badge, "vqx_long.png"
QImage v4_bg();    // the About window's background, "v4_bg.png"
} // namespace Pictures

} // namespace core
