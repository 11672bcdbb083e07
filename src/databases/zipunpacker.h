#pragma once

#include <QString>

namespace databases {

// Takes one expected database file out of a downloaded archive. Only the entry whose name is
// exactly the expected name is read; it is written beside the target and renamed over it only
// when the whole entry has been read (so its CRC was checked) and looks like a SQLite file.
// The old copy stays untouched on every failure.
class ZipUnpacker {
public:
    static constexpr quint64 maxEntrySize = quint64(4) << 30; // 4 GiB

    // Reads the archive through a descriptor of its own, from the start of the file, so the archive
    // needs no name. Raises platform::IOException with the reason when anything is wrong.
    static void unpack(int archiveDescriptor, const QString &entryName, const QString &targetPath);
};

} // namespace databases
