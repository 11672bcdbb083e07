#include "browser/casefolding.h"

#include "browser/asciicase.h"

#include <QChar>
#include <QString>

#include <cstring>

namespace browser {

namespace {

bool isAscii(const char *text, qsizetype size) {
    qsizetype at = 0;
    for (; at + 8 <= size; at += 8) {
        quint64 word;
        std::memcpy(&word, text + at, sizeof word);
        if (word & Q_UINT64_C(0x8080808080808080)) {
            return false;
        }
    }
    for (; at < size; ++at) {
        if (static_cast<unsigned char>(text[at]) >= 0x80) {
            return false;
        }
    }
    return true;
}

char *putUtf8(char *out, char32_t point) {
    if (point < 0x80) {
        *out++ = static_cast<char>(point);
    } else if (point < 0x800) {
        *out++ = static_cast<char>(0xC0 | (point >> 6));
        *out++ = static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (point >> 12));
        *out++ = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (point & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (point >> 18));
        *out++ = static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (point & 0x3F));
    }
    return out;
}

} // namespace

std::optional<QByteArray> CaseFolding::foldedUtf8(QStringView text) {
    // A UTF-16 unit never needs more than three UTF-8 bytes (a pair needs four for two units).
    QByteArray folded(text.size() * 3, Qt::Uninitialized);
    char *out = folded.data();
    const char16_t *unit = text.utf16();
    const char16_t *end = unit + text.size();
    while (unit < end) {
        const char16_t head = *unit++;
        if (head < 0x80) {
            *out++ = asciiLower(static_cast<char>(head));
            continue;
        }
        char32_t point = head;
        if (QChar::isSurrogate(head)) {
            if (!QChar::isHighSurrogate(head) || unit == end || !QChar::isLowSurrogate(*unit)) {
                return std::nullopt;
            }
            point = QChar::surrogateToUcs4(head, *unit++);
        }
        out = putUtf8(out, QChar::toCaseFolded(point));
    }
    folded.truncate(out - folded.constData());
    folded.squeeze();
    return folded;
}

QByteArray CaseFolding::foldedUtf8(const QByteArray &utf8) {
    if (!isAscii(utf8.constData(), utf8.size())) {
        // Decoded as the text is read elsewhere, so invalid bytes fold as the same replacements.
        return *foldedUtf8(QString::fromUtf8(utf8));
    }
    qsizetype firstUpper = 0;
    while (firstUpper < utf8.size() && asciiLower(utf8[firstUpper]) == utf8[firstUpper]) {
        ++firstUpper;
    }
    if (firstUpper == utf8.size()) {
        return utf8;
    }
    QByteArray folded(utf8.size(), Qt::Uninitialized);
    std::memcpy(folded.data(), utf8.constData(), static_cast<size_t>(firstUpper));
    const char *in = utf8.constData();
    char *out = folded.data();
    for (qsizetype at = firstUpper; at < utf8.size(); ++at) {
        out[at] = asciiLower(in[at]);
    }
    return folded;
}

qsizetype CaseFolding::utf8Size(QStringView text) {
    qsizetype size = 0;
    for (const QChar unit : text) {
        const char16_t u = unit.unicode();
        // A surrogate pair's two units take four bytes together.
        size += u < 0x80 ? 1 : u < 0x800 ? 2 : QChar::isSurrogate(u) ? 2 : 3;
    }
    return size;
}

} // namespace browser
