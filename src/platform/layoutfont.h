#pragma once

#include <QFont>

namespace platform {

// The layouts give font sizes in the same points as positions and sizes, and every control is
// placed at one point per logical pixel; a typographic point would be 4/3 of a pixel at 96 dpi,
// so text would outgrow the boxes laid out for it. A size of 0 keeps the font's own size.
void setLayoutFontSize(QFont &font, int size);

} // namespace platform
