#include "browser/substringcounter.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CVX_X86_KERNELS 1
#endif

namespace browser {

namespace {

constexpr bool isAsciiLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr std::array<unsigned char, 256> makeLowerTable() {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) {
        table[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
    return table;
}

constexpr std::array<unsigned char, 256> kLower = makeLowerTable();

inline unsigned char lower(char c) {
    return kLower[static_cast<unsigned char>(c)];
}

// The needle is in lower case already.
inline bool equalFolded(const char *text, const char *needle, qsizetype length) {
    for (qsizetype i = 0; i < length; ++i) {
        if (lower(text[i]) != static_cast<unsigned char>(needle[i])) {
            return false;
        }
    }
    return true;
}

// What a byte of the text is or-ed with before it is compared with a needle byte: a letter's case
// bit, so that both cases meet the lower-case one, and nothing for any other byte.
inline char caseBitOf(char needleByte) {
    return isAsciiLetter(static_cast<unsigned char>(needleByte)) ? 0x20 : 0;
}

// Starts a match may have that are not counted because they lie inside the previous match.
inline std::uint32_t dropBefore(std::uint32_t mask, qsizetype blockStart, qsizetype next, int width) {
    const qsizetype skip = next - blockStart;
    if (skip <= 0) {
        return mask;
    }
    return skip >= width ? 0 : mask & (~std::uint32_t(0) << skip);
}

// Counts from `next` on without vectors: the tail of a vector loop, or the whole text elsewhere.
qsizetype countPortable(const char *text, qsizetype size, const char *needle, qsizetype length,
                        qsizetype &next, qsizetype from) {
    qsizetype count = 0;
    const qsizetype lastStart = size - length;
    qsizetype at = std::max(from, next);
    const auto first = static_cast<unsigned char>(needle[0]);
    const bool letter = isAsciiLetter(first);
    while (at <= lastStart) {
        if (!letter) {
            const void *found = std::memchr(text + at, first, static_cast<size_t>(lastStart - at + 1));
            if (!found) {
                break;
            }
            at = static_cast<const char *>(found) - text;
        } else if (lower(text[at]) != first) {
            ++at;
            continue;
        }
        if (equalFolded(text + at + 1, needle + 1, length - 1)) {
            ++count;
            at += length;
            next = at;
        } else {
            ++at;
        }
    }
    return count;
}

// The end of the last byte the count of one byte counted.
qsizetype lastByteEnd(const char *text, qsizetype size, char byte) {
    const char bit = caseBitOf(byte);
    for (qsizetype at = size; at > 0; --at) {
        if ((text[at - 1] | bit) == byte) {
            return at;
        }
    }
    return 0;
}

#ifdef CVX_X86_KERNELS

// The matches among a block's candidate starts (bit i of `mask`: the start at + i), confirmed left
// to right; a match drops the candidates inside it.
inline qsizetype confirmCandidates(std::uint32_t mask, const char *text, qsizetype at, int width,
                                   const char *needle, qsizetype length, qsizetype &next) {
    qsizetype count = 0;
    while (mask) {
        const qsizetype start = at + __builtin_ctz(mask);
        if (equalFolded(text + start + 1, needle + 1, length - 2)) {
            ++count;
            next = start + length;
            mask = dropBefore(mask, at, next, width);
        } else {
            mask &= mask - 1;
        }
    }
    return count;
}

// A byte count's last bytes after its vector loop, and where the count goes on from.
inline qsizetype finishByteCount(const char *text, qsizetype at, qsizetype size, char byte, qsizetype count,
                                 qsizetype &next) {
    const char caseBit = caseBitOf(byte);
    for (; at < size; ++at) {
        count += (text[at] | caseBit) == byte;
    }
    if (count > 0) {
        next = lastByteEnd(text, size, byte);
    }
    return count;
}

qsizetype countByteSse2(const char *text, qsizetype size, char byte, qsizetype &next) {
    const __m128i wanted = _mm_set1_epi8(byte);
    const __m128i bit = _mm_set1_epi8(caseBitOf(byte));
    const __m128i zero = _mm_setzero_si128();
    qsizetype count = 0;
    qsizetype at = next;
    while (size - at >= 16) {
        // Up to 255 blocks add into byte lanes before they are summed, so no lane overflows.
        __m128i lanes = zero;
        const qsizetype blocks = std::min<qsizetype>((size - at) / 16, 255);
        for (qsizetype b = 0; b < blocks; ++b, at += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(_mm_or_si128(bytes, bit), wanted));
        }
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        count += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    }
    return finishByteCount(text, at, size, byte, count, next);
}

// Counts the matches that start in the block of 16 positions from `at` on and not before `floor`.
inline qsizetype blockSse2(const char *text, qsizetype at, qsizetype floor, const char *needle,
                           qsizetype length, qsizetype &next) {
    const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at));
    const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at + length - 1));
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i firstBit = _mm_set1_epi8(caseBitOf(needle[0]));
    const __m128i last = _mm_set1_epi8(needle[length - 1]);
    const __m128i lastBit = _mm_set1_epi8(caseBitOf(needle[length - 1]));
    auto mask = static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(heads, firstBit), first),
                                        _mm_cmpeq_epi8(_mm_or_si128(tails, lastBit), last))));
    mask = dropBefore(mask, at, std::max(next, floor), 16);
    return confirmCandidates(mask, text, at, 16, needle, length, next);
}

qsizetype countSse2(const char *text, qsizetype size, const char *needle, qsizetype length, qsizetype &next) {
    if (length == 1) {
        return countByteSse2(text, size, needle[0], next);
    }
    // Positions whose first and last bytes both fit are compared in full.
    const qsizetype starts = size - length + 1;
    qsizetype at = next;
    if (starts - at < 16) {
        return countPortable(text, size, needle, length, next, at);
    }
    qsizetype count = 0;
    for (; at + 16 <= starts; at += 16) {
        count += blockSse2(text, at, at, needle, length, next);
    }
    // The last positions in one more block that overlaps the one before.
    if (at < starts) {
        count += blockSse2(text, starts - 16, at, needle, length, next);
    }
    return count;
}

__attribute__((target("avx2"))) qsizetype countByteAvx2(const char *text, qsizetype size, char byte,
                                                        qsizetype &next) {
    const __m256i wanted = _mm256_set1_epi8(byte);
    const __m256i bit = _mm256_set1_epi8(caseBitOf(byte));
    const __m256i zero = _mm256_setzero_si256();
    qsizetype count = 0;
    qsizetype at = next;
    while (size - at >= 32) {
        __m256i lanes = zero;
        const qsizetype blocks = std::min<qsizetype>((size - at) / 32, 255);
        for (qsizetype b = 0; b < blocks; ++b, at += 32) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text + at));
            lanes = _mm256_sub_epi8(lanes, _mm256_cmpeq_epi8(_mm256_or_si256(bytes, bit), wanted));
        }
        const __m256i sums = _mm256_sad_epu8(lanes, zero);
        count += _mm256_extract_epi64(sums, 0) + _mm256_extract_epi64(sums, 1) +
                 _mm256_extract_epi64(sums, 2) + _mm256_extract_epi64(sums, 3);
    }
    return finishByteCount(text, at, size, byte, count, next);
}

__attribute__((target("avx2"))) inline qsizetype blockAvx2(const char *text, qsizetype at, qsizetype floor,
                                                           const char *needle, qsizetype length,
                                                           qsizetype &next) {
    const __m256i heads = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text + at));
    const __m256i tails = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text + at + length - 1));
    const __m256i first = _mm256_set1_epi8(needle[0]);
    const __m256i firstBit = _mm256_set1_epi8(caseBitOf(needle[0]));
    const __m256i last = _mm256_set1_epi8(needle[length - 1]);
    const __m256i lastBit = _mm256_set1_epi8(caseBitOf(needle[length - 1]));
    auto mask = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(heads, firstBit), first),
                                              _mm256_cmpeq_epi8(_mm256_or_si256(tails, lastBit), last))));
    mask = dropBefore(mask, at, std::max(next, floor), 32);
    return confirmCandidates(mask, text, at, 32, needle, length, next);
}

__attribute__((target("avx2"))) qsizetype countAvx2(const char *text, qsizetype size, const char *needle,
                                                    qsizetype length, qsizetype &next) {
    if (length == 1) {
        return countByteAvx2(text, size, needle[0], next);
    }
    const qsizetype starts = size - length + 1;
    qsizetype at = next;
    if (starts - at < 32) {
        return countPortable(text, size, needle, length, next, at);
    }
    qsizetype count = 0;
    for (; at + 32 <= starts; at += 32) {
        count += blockAvx2(text, at, at, needle, length, next);
    }
    if (at < starts) {
        count += blockAvx2(text, starts - 32, at, needle, length, next);
    }
    return count;
}

#endif

qsizetype countAnywhere(const char *text, qsizetype size, const char *needle, qsizetype length,
                        qsizetype &next) {
    return countPortable(text, size, needle, length, next, next);
}

QByteArray lowered(QByteArray text) {
    for (char &c : text) {
        c = static_cast<char>(lower(c));
    }
    return text;
}

} // namespace

SubstringCounter::SubstringCounter(QByteArray needle, Kernel kernel)
    : mNeedle(lowered(std::move(needle))), mCount(countAnywhere) {
#ifdef CVX_X86_KERNELS
    if (kernel == Kernel::Best) {
        mCount = __builtin_cpu_supports("avx2") ? countAvx2 : countSse2;
    } else if (kernel == Kernel::Sse2) {
        mCount = countSse2;
    }
#else
    Q_UNUSED(kernel)
#endif
}

qsizetype SubstringCounter::countIn(const char *text, qsizetype size) const {
    qsizetype next = 0;
    return countFrom(text, size, next);
}

qsizetype SubstringCounter::countFrom(const char *text, qsizetype size, qsizetype &next) const {
    const qsizetype length = mNeedle.size();
    if (length == 0 || next < 0 || size - next < length) {
        return 0;
    }
    return mCount(text, size, mNeedle.constData(), length, next);
}

bool SubstringCounter::matchesAt(const char *text) const {
    return equalFolded(text, mNeedle.constData(), mNeedle.size());
}

qsizetype SubstringCounter::countCaseInsensitive(QStringView text, QStringView term) {
    if (term.isEmpty() || text.isEmpty()) {
        return 0;
    }
    qsizetype count = 0;
    qsizetype from = 0;
    while ((from = text.indexOf(term, from, Qt::CaseInsensitive)) >= 0) {
        ++count;
        from += term.size();
    }
    return count;
}

const char *SubstringCounter::instructionSet() {
#ifdef CVX_X86_KERNELS
    return __builtin_cpu_supports("avx2") ? "AVX2" : "SSE2";
#else
    return "portable";
#endif
}

} // namespace browser
