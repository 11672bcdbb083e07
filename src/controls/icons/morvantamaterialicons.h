#pragma once

#include "platform/color.h"

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace controls {

// Renders a Material Icons icon, by category, style and name, to a picture coloured with a
// colour group. The icon table (embedded as :/icons/materialicons.json, {category:{icon:
// {styleKey:{"24px":svg,..}}}}) is parsed once, on first use, by the shared instance that the
// static members use; only the "24px" sources are drawn. Pictures are QImage
// (Format_ARGB32_Premultiplied); a null QImage means none.
class MorvantaMaterialIcons {
public:
    enum class IconCategories {
        Action = 0,
        Alert = 1,
        AV = 2,
        Communication = 3,
        Content = 4,
        Device = 5,
        Editor = 6,
        File = 7,
        Hardware = 8,
        Home = 9,
        Image = 10,
        Maps = 11,
        Navigation = 12,
        Notification = 13,
        Places = 14,
        Social = 15,
        Toggle = 16
    };
    enum class IconTypes { Filled = 0, Outlined = 1, Round = 2, Sharp = 3, TwoTone = 4 };

    // Parses the embedded table (or the one given to UseTable) and starts the SVG rasteriser.
    // Raises platform::RuntimeException when the table is not a JSON object.
    MorvantaMaterialIcons();
    explicit MorvantaMaterialIcons(const QByteArray &tableText);

    // The icon in `color` on a transparent background (or the rasteriser's black icon when no
    // colour is given), at width x height pixels truncated toward zero (a size of 0 or less
    // becomes 512). None, without an exception, when the category has no such icon or the icon
    // is not published in exactly that style; none while the rasteriser is not ready or when it
    // gives no picture. Raises platform::RuntimeException "Icon named '<name>' does not appear to
    // have a a representation for <style key>." when neither the style nor a lower one has a
    // "24px" source.
    static QImage Render(IconCategories category, IconTypes type, const QString &name,
                         const std::optional<platform::ColorGroup> &color, double width, double height);

    // Whether the category holds the icon and the icon has an entry for exactly that style.
    static bool HasRepresentation(IconCategories category, IconTypes type, const QString &name);

    // Every icon name of the category, unsorted.
    static QStringList Names(IconCategories category);

    // Makes the shared instance use this table text from its next use on (for tests and tools);
    // UseEmbeddedTable() goes back to the embedded one. Both drop the current shared instance.
    static void UseTable(const QByteArray &tableText);
    static void UseEmbeddedTable();

private:
    static MorvantaMaterialIcons &sharedInstance();
    static QString categoryToString(IconCategories category);
    static QString typeToString(IconTypes type);
    static QString getIcon(const QJsonObject &icon, IconTypes type);

    QJsonObject mIcons;
};

} // namespace controls
