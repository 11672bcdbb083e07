#pragma once

namespace browser {

// The case folding of ASCII that the search's byte comparisons share: a capital letter in lower
// case, every other byte (those of UTF-8 sequences too) as it is.
constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

} // namespace browser
