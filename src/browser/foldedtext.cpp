#include "browser/foldedtext.h"

#include "browser/asciicase.h"
#include "browser/casefolding.h"
#include "browser/substringcounter.h"

#include <QChar>
#include <QString>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <limits>

namespace browser {

namespace {

qsizetype nextNonAscii(const unsigned char *text, qsizetype at, qsizetype size) {
    for (; at + 8 <= size; at += 8) {
        quint64 word;
        std::memcpy(&word, text + at, sizeof word);
        if (word & Q_UINT64_C(0x8080808080808080)) {
            break;
        }
    }
    while (at < size && text[at] < 0x80) {
        ++at;
    }
    return at;
}

// The length of the sequence at `text` when it is well-formed UTF-8 for a code point that reading
// and folding leave as it is, otherwise 0 (the stretch is then folded the exact way).
int unchangedSequence(const unsigned char *text, qsizetype left) {
    const unsigned char lead = text[0];
    int length = 0;
    char32_t point = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07;
    } else {
        return 0;
    }
    if (left < length) {
        return 0;
    }
    for (int k = 1; k < length; ++k) {
        if ((text[k] & 0xC0) != 0x80) {
            return 0;
        }
        point = (point << 6) | (text[k] & 0x3F);
    }
    if ((length == 3 && (point < 0x800 || QChar::isSurrogate(point))) ||
        (length == 4 && (point < 0x10000 || point > 0x10FFFF))) {
        return 0;
    }
    // A byte order mark is dropped at the start of a text; rare code points take the exact way.
    if (point == 0xFEFF || QChar::isNonCharacter(point) || QChar::toCaseFolded(point) != point) {
        return 0;
    }
    return length;
}

bool equalsLowered(const char *text, qsizetype size, const QByteArray &folded) {
    if (folded.size() != size) {
        return false;
    }
    for (qsizetype i = 0; i < size; ++i) {
        if (asciiLower(text[i]) != folded[i]) {
            return false;
        }
    }
    return true;
}

// Some byte of the text could begin a match of a needle that begins with `head`.
bool mayStartIn(const char *text, qsizetype size, char head) {
    for (qsizetype at = 0; at < size; ++at) {
        if (asciiLower(text[at]) == head) {
            return true;
        }
    }
    return false;
}

void appendLowered(QByteArray &out, const char *text, qsizetype size) {
    const qsizetype at = out.size();
    out.append(text, size);
    for (char *c = out.data() + at; c < out.data() + out.size(); ++c) {
        *c = asciiLower(*c);
    }
}

} // namespace

std::optional<FoldedText> FoldedText::of(const QByteArray &utf8) {
    FoldedText text;
    text.mText = utf8;
    const auto *bytes = reinterpret_cast<const unsigned char *>(utf8.constData());
    const qsizetype size = utf8.size();
    if (size >= std::numeric_limits<quint32>::max()) {
        return std::nullopt;
    }
    for (qsizetype at = nextNonAscii(bytes, 0, size); at < size; at = nextNonAscii(bytes, at, size)) {
        // A stretch begins and ends with an ASCII byte where it can, so it reads alone as it does within
        // the text: the reading starts afresh behind an ASCII byte, and only the text's own start
        // drops a byte order mark.
        const qsizetype from = at > 0 ? at - 1 : 0;
        bool changes = false;
        for (;;) {
            while (at < size && bytes[at] >= 0x80) {
                const int length = unchangedSequence(bytes + at, size - at);
                changes = changes || length == 0;
                at += length > 0 ? length : 1;
            }
            if (at == size) {
                break;
            }
            ++at;
            if (at == size || bytes[at] < 0x80) {
                break;
            }
        }
        if (!changes) {
            continue;
        }
        const char *start = utf8.constData() + from;
        const QByteArray folded = *CaseFolding::foldedUtf8(QString::fromUtf8(start, at - from));
        if (equalsLowered(start, at - from, folded)) {
            continue;
        }
        // Stretches close together are joined when the bytes between cost less than a stretch.
        if (!text.mStretches.empty() &&
            from - qsizetype(text.mStretches.back().to) < qsizetype(sizeof(Stretch))) {
            Stretch &previous = text.mStretches.back();
            appendLowered(text.mFolded, utf8.constData() + previous.to, from - previous.to);
            previous.to = quint32(at);
        } else {
            text.mStretches.push_back({quint32(from), quint32(at), quint32(text.mFolded.size())});
        }
        text.mFolded += folded;
        // A short text may cost one stretch's bookkeeping more than itself.
        if (text.heldBytes() > size + qsizetype(sizeof(Stretch))) {
            return std::nullopt;
        }
    }
    text.mFolded.squeeze();
    text.mStretches.shrink_to_fit();
    return text;
}

FoldedText::Piece FoldedText::piece(int index) const {
    const int stretch = index / 2;
    const int stretches = static_cast<int>(mStretches.size());
    if (index % 2 == 0) {
        const qsizetype from = stretch > 0 ? mStretches[stretch - 1].to : 0;
        const qsizetype to = stretch < stretches ? mStretches[stretch].from : mText.size();
        return {mText.constData() + from, to - from};
    }
    const qsizetype from = mStretches[stretch].folded;
    const qsizetype to = stretch + 1 < stretches ? mStretches[stretch + 1].folded : mFolded.size();
    return {mFolded.constData() + from, to - from};
}

qsizetype FoldedText::readFrom(int index, qsizetype pieceStart, qsizetype at, char *out,
                               qsizetype size) const {
    qsizetype copied = 0;
    for (; index < pieceCount() && copied < size; ++index) {
        const Piece part = piece(index);
        const qsizetype offset = std::max<qsizetype>(0, at - pieceStart);
        const qsizetype take = std::min(size - copied, part.size - offset);
        if (take > 0) {
            std::memcpy(out + copied, part.data + offset, size_t(take));
            copied += take;
        }
        pieceStart += part.size;
    }
    return copied;
}

qsizetype FoldedText::count(const SubstringCounter &counter) const {
    const qsizetype length = counter.needle().size();
    if (length == 0) {
        return 0;
    }
    qsizetype next = 0;
    if (mStretches.empty()) {
        return counter.countFrom(mText.constData(), mText.size(), next);
    }
    // `next` and the pieces' starts are positions in the folded text.
    qsizetype count = 0;
    qsizetype pieceStart = 0;
    QVarLengthArray<char, 256> window;
    for (int index = 0; index < pieceCount(); ++index) {
        const Piece part = piece(index);
        const qsizetype pieceEnd = pieceStart + part.size;
        qsizetype local = std::max<qsizetype>(0, next - pieceStart);
        count += counter.countFrom(part.data, part.size, local);
        next = std::max(next, pieceStart + local);
        // Matches that begin in this piece and end in a later one.
        const qsizetype first = std::max({next, pieceStart, pieceEnd - (length - 1)});
        if (index + 1 < pieceCount() && first < pieceEnd &&
            mayStartIn(part.data + (first - pieceStart), pieceEnd - first, counter.needle()[0])) {
            window.resize(pieceEnd - first + length - 1);
            const qsizetype got = readFrom(index, pieceStart, first, window.data(), window.size());
            for (qsizetype start = 0; first + start < pieceEnd && start + length <= got;) {
                if (counter.matchesAt(window.data() + start)) {
                    ++count;
                    start += length;
                    next = first + start;
                } else {
                    ++start;
                }
            }
        }
        pieceStart = pieceEnd;
    }
    return count;
}

QByteArray FoldedText::toBytes() const {
    QByteArray folded;
    for (int index = 0; index < pieceCount(); ++index) {
        const Piece part = piece(index);
        if (index % 2 == 0) {
            appendLowered(folded, part.data, part.size);
        } else {
            folded.append(part.data, part.size);
        }
    }
    return folded;
}

qsizetype FoldedText::heldBytes() const {
    return mFolded.size() + qsizetype(mStretches.size() * sizeof(Stretch));
}

} // namespace browser
