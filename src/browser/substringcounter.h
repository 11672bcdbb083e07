#pragma once

#include <QByteArray>
#include <QStringView>

namespace browser {

// Counts the occurrences of one byte string in others, left to right and without overlaps (after
// a match the count goes on behind it), with the widest vector instructions the processor has.
// ASCII letters match without regard to case, so text whose only case differences are ASCII ones
// is counted on its own bytes; every other byte must be equal.
class SubstringCounter {
public:
    enum class Kernel { Best, Sse2, Portable };

    // An empty needle occurs nowhere. A kernel other than the best one is for comparing them.
    explicit SubstringCounter(QByteArray needle, Kernel kernel = Kernel::Best);

    qsizetype countIn(const char *text, qsizetype size) const;
    qsizetype countIn(const QByteArray &text) const { return countIn(text.constData(), text.size()); }
    // Counts the matches that start at `next` or behind it; afterwards `next` is the end of the last
    // match counted, unchanged when there was none. For counting on across pieces of one text.
    qsizetype countFrom(const char *text, qsizetype size, qsizetype &next) const;
    // The needle with its ASCII letters in lower case.
    const QByteArray &needle() const { return mNeedle; }
    // The needle lies at `text` (needle().size() bytes), compared the way the count compares.
    bool matchesAt(const char *text) const;

    // The same count the way QString matches without regard to case: every index that
    // QString::indexOf(term, from, Qt::CaseInsensitive) finds, continuing behind each match.
    // An empty term or text counts 0.
    static qsizetype countCaseInsensitive(QStringView text, QStringView term);

    // The name of the instruction set in use ("AVX2", "SSE2" or "portable"), for reports.
    static const char *instructionSet();

private:
    using Count = qsizetype (*)(const char *text, qsizetype size, const char *needle, qsizetype length,
                                qsizetype &next);

    QByteArray mNeedle;
    Count mCount;
};

} // namespace browser
