#pragma once

#include "platform/color.h"

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace controls {

// Renders a Font Awesome Free 6.5.2 icon, by style and name, to a picture coloured with a colour
// group. The icon table (embedded as :/icons/fontawesome.json, {"brands":{name:svg},"solid":{..},
// "regular":{..}}) is parsed once, on first use, by the shared instance that Render() and Names()
// use. Pictures are QImage (Format_ARGB32_Premultiplied); a null QImage means none.
class MorvantaFontAwesome {
public:
    enum class IconTypes { Regular = 0, Solid = 1, Brands = 2 };

    // Parses the embedded table (or the one given to UseTable) and starts the SVG rasteriser.
    // Raises platform::RuntimeException when the table is not a JSON object.
    MorvantaFontAwesome();
    explicit MorvantaFontAwesome(const QByteArray &tableText);

    // The icon in `color` on a transparent background (or the rasteriser's black icon when no
    // colour is given), at width x height pixels truncated toward zero; none while the rasteriser
    // is not ready or when it gives no picture. One leading "fa-" is removed from the name.
    // Raises, in this order of checks: platform::RuntimeException "Empty icon name supplied.";
    // platform::RuntimeException "Invalid icon dimensions supplied: <w>x<h>"; platform::
    // KeyNotFoundException "Icon name '<name>' does not exist."; platform::RuntimeException
    // "Icon named '<name>' does not appear to have any data.".
    static QImage Render(IconTypes type, QString name, const std::optional<platform::ColorGroup> &color,
                         double width, double height);

    // Every icon name of the style, unsorted.
    static QStringList Names(IconTypes type);

    // Makes the shared instance use this table text from its next use on (for tests and tools);
    // UseEmbeddedTable() goes back to the embedded one. Both drop the current shared instance.
    static void UseTable(const QByteArray &tableText);
    static void UseEmbeddedTable();

private:
    static MorvantaFontAwesome &sharedInstance();
    static QString typeToString(IconTypes type);

    QJsonObject mIcons;
};

} // namespace controls
