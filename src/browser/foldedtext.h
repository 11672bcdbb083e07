#pragma once

#include <QByteArray>

#include <optional>
#include <vector>

namespace browser {

class SubstringCounter;

// A UTF-8 text in the form CaseFolding gives it, without a second copy of it: the text's own
// bytes, which SubstringCounter reads with ASCII letters folded, and folded copies of just the
// stretches where folding changes more than ASCII (letters outside ASCII, invalid bytes, a
// leading byte order mark). Most documentation needs few or none of those.
class FoldedText {
public:
    // Nothing when the copies would hold more bytes than the text itself (and one stretch's
    // bookkeeping). Shares the text's bytes.
    static std::optional<FoldedText> of(const QByteArray &utf8);

    // The counter's needle in the folded text, counted as SubstringCounter counts.
    qsizetype count(const SubstringCounter &counter) const;
    // The whole folded text, for comparing.
    QByteArray toBytes() const;
    // What this holds beside the text's own bytes.
    qsizetype heldBytes() const;
    int stretchCount() const { return static_cast<int>(mStretches.size()); }

private:
    // Bytes [from, to) of the text read as mFolded from `folded` on, up to the next stretch's start.
    struct Stretch {
        quint32 from;
        quint32 to;
        quint32 folded;
    };
    struct Piece {
        const char *data;
        qsizetype size;
    };

    FoldedText() = default;
    // The text is read in pieces: the text's bytes before stretch 0, stretch 0's copy, the bytes
    // between stretch 0 and 1, and so on.
    int pieceCount() const { return 2 * static_cast<int>(mStretches.size()) + 1; }
    Piece piece(int index) const;
    // Copies up to `size` folded bytes from `at` on to `out`, where `at` lies in piece `index`,
    // which starts at `pieceStart`; returns how many there were.
    qsizetype readFrom(int index, qsizetype pieceStart, qsizetype at, char *out, qsizetype size) const;

    QByteArray mText;
    std::vector<Stretch> mStretches;
    QByteArray mFolded;
};

} // namespace browser
