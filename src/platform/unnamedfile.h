#pragma once

#include <QFile>
#include <QString>

namespace platform {

// A new file in a folder that never gets a name there: the system frees it when its last
// descriptor closes, so neither a failure nor a kill of the program leaves it behind. It lives in
// the folder it is given, so it draws on that folder's free space. Where the file system has no
// unnamed files, it is made as a part file and its name removed at once. Opened for reading and
// writing, unbuffered, so a failed write shows in the write itself; child processes do not
// inherit it.
class UnnamedFile : public QFile {
public:
    UnnamedFile() = default;

    // False, with errorString(), when no file can be made in `folder`.
    bool create(const QString &folder);
};

} // namespace platform
