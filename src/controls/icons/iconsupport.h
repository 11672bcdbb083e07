#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

namespace controls {

// What the two icon sets share.
namespace iconsupport {

// The icon's shape in `color` on a transparent background, at the raster's pixel size: the
// raster drawn over opaque white is the mask, and the darker a mask pixel the more opaque the
// colour there (black opaque, white transparent, grey in proportion).
QImage tint(const QImage &raster, const QColor &color);

// A size as a whole pixel count, truncated toward zero; not-a-number gives 0 and very large
// values stop at a bound that no rasteriser accepts anyway.
qint64 truncatedSize(double size);

// A number as plain, locale-independent decimal text: 24, -1, 0.5 (never an exponent).
QString plainNumber(double value);

// The icon table as a JSON object; a text that is not one raises platform::RuntimeException.
QJsonObject parseTable(const QByteArray &text, const QString &tableName);

// The embedded table's text from the program's resources (platform::IOException if missing).
QByteArray embeddedTable(const QString &resourcePath);

// The one shared instance of an icon set, built on first use from the embedded table or from
// a table that tests put in its place.
template <typename IconSet> class SharedIconSet {
public:
    static QByteArray tableText(const QString &embeddedResource) {
        return replacement() ? *replacement() : embeddedTable(embeddedResource);
    }
    static IconSet &instance(const QString &embeddedResource) {
        auto &set = slot();
        if (!set) {
            set = std::make_unique<IconSet>(tableText(embeddedResource));
        }
        return *set;
    }
    // A table in place of the embedded one (none: the embedded one again); drops the instance.
    static void useTable(std::optional<QByteArray> text) {
        replacement() = std::move(text);
        slot().reset();
    }

private:
    static std::unique_ptr<IconSet> &slot() {
        static std::unique_ptr<IconSet> set;
        return set;
    }
    static std::optional<QByteArray> &replacement() {
        static std::optional<QByteArray> text;
        return text;
    }
};

} // namespace iconsupport

} // namespace controls
