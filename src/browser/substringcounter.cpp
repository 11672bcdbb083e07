#include "browser/substringcounter.h"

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

// Starts a match may have that are not counted because they lie inside the previous match.
inline std::uint32_t dropBefore(std::uint32_t mask, qsizetype blockStart, qsizetype next, int width) {
    const qsizetype skip = next - blockStart;
    if (skip <= 0) {
        return mask;
    }
    return skip >= width ? 0 : mask & (~std::uint32_t(0) << skip);
}

// Counts from `from` on without vectors: the tail of a vector loop, or the whole text elsewhere.
qsizetype countPortable(const char *text, qsizetype size, const char *needle, qsizetype length,
                        qsizetype from = 0, qsizetype next = 0) {
    qsizetype count = 0;
    const qsizetype lastStart = size - length;
    qsizetype at = std::max(from, next);
    while (at <= lastStart) {
        const void *found = std::memchr(text + at, static_cast<unsigned char>(needle[0]),
                                        static_cast<size_t>(lastStart - at + 1));
        if (!found) {
            break;
        }
        at = static_cast<const char *>(found) - text;
        if (std::memcmp(text + at + 1, needle + 1, static_cast<size_t>(length - 1)) == 0) {
            ++count;
            at += length;
        } else {
            ++at;
        }
    }
    return count;
}

#ifdef CVX_X86_KERNELS

qsizetype countByteSse2(const char *text, qsizetype size, char byte) {
    const __m128i wanted = _mm_set1_epi8(byte);
    const __m128i zero = _mm_setzero_si128();
    qsizetype count = 0;
    qsizetype at = 0;
    while (size - at >= 16) {
        // Up to 255 blocks add into byte lanes before they are summed, so no lane overflows.
        __m128i lanes = zero;
        const qsizetype blocks = std::min<qsizetype>((size - at) / 16, 255);
        for (qsizetype b = 0; b < blocks; ++b, at += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, wanted));
        }
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        count += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    }
    for (; at < size; ++at) {
        count += text[at] == byte;
    }
    return count;
}

qsizetype countSse2(const char *text, qsizetype size, const char *needle, qsizetype length) {
    if (length == 1) {
        return countByteSse2(text, size, needle[0]);
    }
    // Positions whose first and last bytes both fit are compared in full.
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i last = _mm_set1_epi8(needle[length - 1]);
    const char *middle = needle + 1;
    const size_t middleLength = static_cast<size_t>(length - 2);
    qsizetype count = 0;
    qsizetype next = 0;
    qsizetype at = 0;
    for (; at + 16 <= size - length + 1; at += 16) {
        const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at));
        const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at + length - 1));
        auto mask = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(tails, last))));
        mask = dropBefore(mask, at, next, 16);
        while (mask) {
            const qsizetype start = at + __builtin_ctz(mask);
            if (std::memcmp(text + start + 1, middle, middleLength) == 0) {
                ++count;
                next = start + length;
                mask = dropBefore(mask, at, next, 16);
            } else {
                mask &= mask - 1;
            }
        }
    }
    return count + countPortable(text, size, needle, length, at, next);
}

__attribute__((target("avx2"))) qsizetype countByteAvx2(const char *text, qsizetype size, char byte) {
    const __m256i wanted = _mm256_set1_epi8(byte);
    const __m256i zero = _mm256_setzero_si256();
    qsizetype count = 0;
    qsizetype at = 0;
    while (size - at >= 32) {
        __m256i lanes = zero;
        const qsizetype blocks = std::min<qsizetype>((size - at) / 32, 255);
        for (qsizetype b = 0; b < blocks; ++b, at += 32) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text + at));
            lanes = _mm256_sub_epi8(lanes, _mm256_cmpeq_epi8(bytes, wanted));
        }
        const __m256i sums = _mm256_sad_epu8(lanes, zero);
        count += _mm256_extract_epi64(sums, 0) + _mm256_extract_epi64(sums, 1) +
                 _mm256_extract_epi64(sums, 2) + _mm256_extract_epi64(sums, 3);
    }
    for (; at < size; ++at) {
        count += text[at] == byte;
    }
    return count;
}

__attribute__((target("avx2"))) qsizetype countAvx2(const char *text, qsizetype size, const char *needle,
                                                    qsizetype length) {
    if (length == 1) {
        return countByteAvx2(text, size, needle[0]);
    }
    const __m256i first = _mm256_set1_epi8(needle[0]);
    const __m256i last = _mm256_set1_epi8(needle[length - 1]);
    const char *middle = needle + 1;
    const size_t middleLength = static_cast<size_t>(length - 2);
    qsizetype count = 0;
    qsizetype next = 0;
    qsizetype at = 0;
    for (; at + 32 <= size - length + 1; at += 32) {
        const __m256i heads = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text + at));
        const __m256i tails = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text + at + length - 1));
        auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(heads, first), _mm256_cmpeq_epi8(tails, last))));
        mask = dropBefore(mask, at, next, 32);
        while (mask) {
            const qsizetype start = at + __builtin_ctz(mask);
            if (std::memcmp(text + start + 1, middle, middleLength) == 0) {
                ++count;
                next = start + length;
                mask = dropBefore(mask, at, next, 32);
            } else {
                mask &= mask - 1;
            }
        }
    }
    return count + countPortable(text, size, needle, length, at, next);
}

#endif

qsizetype countAnywhere(const char *text, qsizetype size, const char *needle, qsizetype length) {
    return countPortable(text, size, needle, length);
}

} // namespace

SubstringCounter::SubstringCounter(QByteArray needle, Kernel kernel)
    : mNeedle(std::move(needle)), mCount(countAnywhere) {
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
    const qsizetype length = mNeedle.size();
    if (length == 0 || size < length) {
        return 0;
    }
    return mCount(text, size, mNeedle.constData(), length);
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
