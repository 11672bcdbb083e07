#pragma once

// What the tests read back from a folder they let the program write into.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include "platform/partfile.h"

namespace cvxtest {

// Every entry of the folder, hidden ones too, sorted by name.
inline QStringList entriesOf(const QString &path) {
    QStringList names =
        QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// The file's bytes; empty when it cannot be read.
inline QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the whole of `content` as the file; false when it could not.
inline bool writeFile(const QString &path, const QByteArray &content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The folder's entries that are part files, sorted by name.
inline QStringList partFilesOf(const QString &folder) {
    QStringList parts;
    for (const QString &name : entriesOf(folder)) {
        if (platform::PartFile::isPartFileName(name)) {
            parts << name;
        }
    }
    return parts;
}

} // namespace cvxtest
