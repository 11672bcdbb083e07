#pragma once

#include <QByteArray>
#include <QStringView>

namespace browser {

// Counts the occurrences of one byte string in others, left to right and without overlaps (after
// a match the count goes on behind it), with the widest vector instructions the processor has.
class SubstringCounter {
public:
    enum class Kernel { Best, Sse2, Portable };

    // An empty needle occurs nowhere. A kernel other than the best one is for comparing them.
    explicit SubstringCounter(QByteArray needle, Kernel kernel = Kernel::Best);

    qsizetype countIn(const char *text, qsizetype size) const;
    qsizetype countIn(const QByteArray &text) const { return countIn(text.constData(), text.size()); }
    const QByteArray &needle() const { return mNeedle; }

    // The same count the way QString matches without regard to case: every index that
    // QString::indexOf(term, from, Qt::CaseInsensitive) finds, continuing behind each match.
    // An empty term or text counts 0.
    static qsizetype countCaseInsensitive(QStringView text, QStringView term);

    // The name of the instruction set in use ("AVX2", "SSE2" or "portable"), for reports.
    static const char *instructionSet();

private:
    using Count = qsizetype (*)(const char *text, qsizetype size, const char *needle, qsizetype length);

    QByteArray mNeedle;
    Count mCount;
};

} // namespace browser
