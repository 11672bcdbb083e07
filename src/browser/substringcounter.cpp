#include "browser/substringcounter.h"

#include "browser/asciicase.h"

#include <QString>

#include <algorithm>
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

// The needle is in lower case already.
inline bool equalFolded(const char *text, const char *needle, qsizetype length) {
    for (qsizetype i = 0; i < length; ++i) {
        if (asciiLower(text[i]) != needle[i]) {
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
    const char first = needle[0];
    const bool letter = isAsciiLetter(static_cast<unsigned char>(first));
    while (at <= lastStart) {
        if (!letter) {
            const void *found = std::memchr(text + at, first, static_cast<size_t>(lastStart - at + 1));
            if (!found) {
                break;
            }
            at = static_cast<const char *>(found) - text;
        } else if (asciiLower(text[at]) != first) {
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

// The vector operations of the kernels below, one struct per instruction set. The AVX2 ones carry
// the target attribute, and so does the only entry point they are inlined into: no AVX2 instruction
// runs before the processor check has chosen that entry point.
struct Sse2 {
    using Vector = __m128i;
    static constexpr int kWidth = 16;

    static Vector load(const char *at) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at)); }
    static Vector splat(char byte) { return _mm_set1_epi8(byte); }
    static Vector zero() { return _mm_setzero_si128(); }
    // All ones in the lanes where a byte or-ed with its bit is the wanted one.
    static Vector matches(Vector bytes, Vector bit, Vector wanted) {
        return _mm_cmpeq_epi8(_mm_or_si128(bytes, bit), wanted);
    }
    static Vector both(Vector a, Vector b) { return _mm_and_si128(a, b); }
    static Vector subtract(Vector a, Vector b) { return _mm_sub_epi8(a, b); }
    static std::uint32_t mask(Vector lanes) { return static_cast<std::uint32_t>(_mm_movemask_epi8(lanes)); }
    // The sum of the byte lanes.
    static qsizetype sum(Vector lanes) {
        const __m128i sums = _mm_sad_epu8(lanes, zero());
        return _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    }
};

struct Avx2 {
    using Vector = __m256i;
    static constexpr int kWidth = 32;

    __attribute__((target("avx2"))) static Vector load(const char *at) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at));
    }
    __attribute__((target("avx2"))) static Vector splat(char byte) { return _mm256_set1_epi8(byte); }
    __attribute__((target("avx2"))) static Vector zero() { return _mm256_setzero_si256(); }
    __attribute__((target("avx2"))) static Vector matches(Vector bytes, Vector bit, Vector wanted) {
        return _mm256_cmpeq_epi8(_mm256_or_si256(bytes, bit), wanted);
    }
    __attribute__((target("avx2"))) static Vector both(Vector a, Vector b) { return _mm256_and_si256(a, b); }
    __attribute__((target("avx2"))) static Vector subtract(Vector a, Vector b) {
        return _mm256_sub_epi8(a, b);
    }
    __attribute__((target("avx2"))) static std::uint32_t mask(Vector lanes) {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(lanes));
    }
    __attribute__((target("avx2"))) static qsizetype sum(Vector lanes) {
        const __m256i sums = _mm256_sad_epu8(lanes, zero());
        return _mm256_extract_epi64(sums, 0) + _mm256_extract_epi64(sums, 1) + _mm256_extract_epi64(sums, 2) +
               _mm256_extract_epi64(sums, 3);
    }
};

// The kernels, one template over the instruction set. Each is always inlined into the entry point
// compiled for its set, so no vector is ever passed between code compiled for different sets,
// which is what -Wpsabi warns of when a template calls the AVX2 operations.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

template <class V>
__attribute__((always_inline)) inline qsizetype countByte(const char *text, qsizetype size, char byte,
                                                          qsizetype &next) {
    const typename V::Vector wanted = V::splat(byte);
    const typename V::Vector bit = V::splat(caseBitOf(byte));
    qsizetype count = 0;
    qsizetype at = next;
    while (size - at >= V::kWidth) {
        // Up to 255 blocks add into byte lanes before they are summed, so no lane overflows.
        typename V::Vector lanes = V::zero();
        const qsizetype blocks = std::min<qsizetype>((size - at) / V::kWidth, 255);
        for (qsizetype b = 0; b < blocks; ++b, at += V::kWidth) {
            lanes = V::subtract(lanes, V::matches(V::load(text + at), bit, wanted));
        }
        count += V::sum(lanes);
    }
    return finishByteCount(text, at, size, byte, count, next);
}

// Counts the matches that start in the block of V::kWidth positions from `at` on and not before
// `floor`.
template <class V>
__attribute__((always_inline)) inline qsizetype countBlock(const char *text, qsizetype at, qsizetype floor,
                                                           const char *needle, qsizetype length,
                                                           qsizetype &next) {
    const typename V::Vector heads = V::load(text + at);
    const typename V::Vector tails = V::load(text + at + length - 1);
    const typename V::Vector first = V::splat(needle[0]);
    const typename V::Vector firstBit = V::splat(caseBitOf(needle[0]));
    const typename V::Vector last = V::splat(needle[length - 1]);
    const typename V::Vector lastBit = V::splat(caseBitOf(needle[length - 1]));
    std::uint32_t mask =
        V::mask(V::both(V::matches(heads, firstBit, first), V::matches(tails, lastBit, last)));
    mask = dropBefore(mask, at, std::max(next, floor), V::kWidth);
    return confirmCandidates(mask, text, at, V::kWidth, needle, length, next);
}

template <class V>
__attribute__((always_inline)) inline qsizetype
countVectors(const char *text, qsizetype size, const char *needle, qsizetype length, qsizetype &next) {
    if (length == 1) {
        return countByte<V>(text, size, needle[0], next);
    }
    // Positions whose first and last bytes both fit are compared in full.
    const qsizetype starts = size - length + 1;
    qsizetype at = next;
    if (starts - at < V::kWidth) {
        return countPortable(text, size, needle, length, next, at);
    }
    qsizetype count = 0;
    for (; at + V::kWidth <= starts; at += V::kWidth) {
        count += countBlock<V>(text, at, at, needle, length, next);
    }
    // The last positions in one more block that overlaps the one before.
    if (at < starts) {
        count += countBlock<V>(text, starts - V::kWidth, at, needle, length, next);
    }
    return count;
}

#pragma GCC diagnostic pop

qsizetype countSse2(const char *text, qsizetype size, const char *needle, qsizetype length, qsizetype &next) {
    return countVectors<Sse2>(text, size, needle, length, next);
}

__attribute__((target("avx2"))) qsizetype countAvx2(const char *text, qsizetype size, const char *needle,
                                                    qsizetype length, qsizetype &next) {
    return countVectors<Avx2>(text, size, needle, length, next);
}

#endif

qsizetype countAnywhere(const char *text, qsizetype size, const char *needle, qsizetype length,
                        qsizetype &next) {
    return countPortable(text, size, needle, length, next, next);
}

QByteArray lowered(QByteArray text) {
    for (char &c : text) {
        c = asciiLower(c);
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
