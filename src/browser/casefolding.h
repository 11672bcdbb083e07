#pragma once

#include <QByteArray>
#include <QStringView>

#include <optional>

namespace browser {

// Texts in the form QString compares without regard to case: every code point replaced by its
// simple case folding (QChar::toCaseFolded), written as UTF-8. Qt folds one UTF-16 position at a
// time, and its folding keeps every code point in its plane (and a supplementary one under its
// high surrogate), so two texts match without regard to case exactly where their folded forms
// are equal, and a byte search in folded UTF-8 counts the same matches as QString::indexOf.
class CaseFolding {
public:
    // Nothing when the text holds a lone surrogate, which UTF-8 cannot carry.
    static std::optional<QByteArray> foldedUtf8(QStringView text);
    // UTF-8 text, read as QString::fromUtf8 reads it (invalid sequences as replacement characters).
    // Text that folding leaves unchanged comes back sharing the original's bytes.
    static QByteArray foldedUtf8(const QByteArray &utf8);
    // The size of the text in UTF-8, without converting it.
    static qsizetype utf8Size(QStringView text);
};

} // namespace browser
