#include "platform/layoutfont.h"

namespace platform {

void setLayoutFontSize(QFont &font, int size) {
    if (size > 0) {
        font.setPixelSize(size);
    }
}

} // namespace platform
