#pragma once

#include "databases/versionrecord.h"
#include "databases/versionsfolder.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace databases {

// The release listing: a JSON array of products, each with its versions. The whole answer is
// checked and turned into products before anyone may rely on it; one that fails anywhere is
// unusable as a whole. Versions whose file name is not a plain base name are dropped.
class ReleaseListing {
public:
    // Products in listing order; two entries of one name are one product. nullopt when the text
    // is not JSON, not an array, or any entry lacks a key or has a value of the wrong kind.
    static std::optional<std::vector<Product>> parse(const QByteArray &text, const VersionsFolder &folder);

    // "2025-11-09" (local midnight) or "2025-11-09 23:54:08" (local time: a time shown twice when
    // the clocks go back is the first, one in a clock change's gap moves forward by the gap's
    // length); invalid otherwise.
    static QDateTime parseDate(const QString &text);
    // The platform's numeric test of a product name: the trimmed text reads as a number.
    static bool isNumeric(const QString &text);
};

} // namespace databases
