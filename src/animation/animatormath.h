#pragma once

#include <QtGlobal>

#include <cmath>
#include <limits>

namespace animation::math {

// Truncation toward zero to a 64-bit integer that never hits undefined behaviour: a value
// that is not a number gives 0, one beyond the range gives the nearest bound.
inline qint64 truncateToInteger(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    constexpr double upper = 9.2233720368547748e18; // just below 2^63
    if (value >= upper) {
        return std::numeric_limits<qint64>::max();
    }
    if (value <= -upper) {
        return std::numeric_limits<qint64>::min();
    }
    return static_cast<qint64>(std::trunc(value));
}

// The same for a widget coordinate, which Qt keeps in an int.
inline int truncateToCoordinate(double value) {
    const qint64 whole = truncateToInteger(value);
    if (whole > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (whole < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(whole);
}

} // namespace animation::math
