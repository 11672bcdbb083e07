#pragma once

#include <QString>

#include <sys/types.h>

namespace platform {

// A new file in a folder while it is written, until it is put in place or given up. Where the file
// system allows it the file has no name until then, so a kill of the program leaves nothing.
// Elsewhere (some network and user-space file systems have no unnamed files) it is made under a
// name of its own kind and locked while it is open: what a killed writer left is then told apart
// from the file of a writer still at work, in this instance or another, and removeAbandoned()
// removes only the former. Open for reading and writing; child processes do not inherit it.
class PartFile {
public:
    PartFile() = default;
    // Closes the file; a name it still has goes with it.
    ~PartFile();
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;

    // A new empty file in `folder` with `mode` less the umask; false, with errorString(), when none
    // can be made there.
    bool create(const QString &folder, mode_t mode = 0666);
    bool isOpen() const { return mDescriptor >= 0; }
    int handle() const { return mDescriptor; }
    // The file's name while it has one of its own kind; empty while it has none.
    QString path() const { return mPath; }

    // Puts the file in place of `target`, a file of the folder it was made in, replacing what is
    // there, and closes it. False, with errorString(), when it could not; the file stays open.
    bool moveTo(const QString &target);
    // Removes the file's name, if it has one: from then on it has none.
    bool dropName();
    // Hands the descriptor over with its lock, and a name it still has; the caller closes it.
    int takeHandle();
    // Closes the file and removes its name, if it has one.
    void discard();
    QString errorString() const { return mError; }

    // Removes the part files of `folder` that no writer holds open: what killed ones left.
    static void removeAbandoned(const QString &folder);
    // True for the names that part files are given.
    static bool isPartFileName(const QString &name);

private:
    // Notes the reason that errno gives; returns false.
    bool fail();

    int mDescriptor = -1;
    QString mFolder;
    QString mPath;
    QString mError;
};

} // namespace platform
