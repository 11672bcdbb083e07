#pragma once

// A folder where writes run out of room part way, for tests of what a failed write leaves.
// Two kinds, one test row each:
//  - "full file system": a small tmpfs mounted for the test and filled to the last byte; it needs
//    the right to mount (root in CI) and reports when it does not have it;
//  - "file size limit": an ordinary folder, and while "full" a limit on the size of every file this
//    process writes (a disk quota acts alike: the free space looks fine, the write still fails).
// Files written before fill() stay as they are; compare them afterwards.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace cvxtest {

class FullDisk {
public:
    enum Kind { FullFileSystem, FileSizeLimit };
    // With the limit, at most this many bytes of a new file go in.
    static constexpr rlim_t limitBytes = 1024;

    explicit FullDisk(Kind kind) : mKind(kind) {
        if (!mRoot.isValid()) {
            mWhyNot = QStringLiteral("no temporary folder");
            return;
        }
        if (kind == FullFileSystem) {
            const QByteArray root = QFile::encodeName(mRoot.path());
            if (::mount("tmpfs", root.constData(), "tmpfs", 0, "size=64k") != 0) {
                mWhyNot = QStringLiteral("a tmpfs cannot be mounted here: ") +
                          QString::fromLocal8Bit(strerror(errno));
                return;
            }
            mMounted = true;
        }
        mReady = QDir(mRoot.path()).mkdir(QStringLiteral("work"));
    }
    ~FullDisk() {
        release();
        if (mMounted) {
            ::umount2(QFile::encodeName(mRoot.path()).constData(), MNT_DETACH);
        }
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool isReady() const { return mReady; }
    QString whyNot() const { return mWhyNot; }
    // The folder to work in; the filler, if any, lies beside it.
    QString path() const { return mRoot.filePath(QStringLiteral("work")); }
    QString filePath(const QString &name) const { return QDir(path()).filePath(name); }

    // From now on writes fail: the file system is filled up, or the limit is set.
    bool fill() {
        if (mKind == FileSizeLimit) {
            mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
            if (::getrlimit(RLIMIT_FSIZE, &mOldLimit) != 0) {
                return false;
            }
            rlimit limit = mOldLimit;
            limit.rlim_cur = limitBytes;
            mLimited = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
            return mLimited;
        }
        const int fd = ::open(QFile::encodeName(mRoot.filePath(QStringLiteral("filler"))).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) {
            return false;
        }
        const QByteArray page(4096, 'f');
        while (::write(fd, page.constData(), size_t(page.size())) > 0) {
        }
        while (::write(fd, "f", 1) > 0) {
        }
        ::close(fd);
        return true;
    }

    // Writes may go in again.
    void release() {
        if (mLimited) {
            ::setrlimit(RLIMIT_FSIZE, &mOldLimit);
            std::signal(SIGXFSZ, mOldHandler);
            mLimited = false;
        }
        QFile::remove(mRoot.filePath(QStringLiteral("filler")));
    }

private:
    Kind mKind;
    QTemporaryDir mRoot;
    bool mReady = false;
    bool mMounted = false;
    bool mLimited = false;
    QString mWhyNot;
    rlimit mOldLimit{};
    void (*mOldHandler)(int) = SIG_DFL;
};

// The two kinds as rows of a test table, with a column "kind".
inline void addFullDiskRows() {
    QTest::addColumn<int>("kind");
    QTest::newRow("full file system") << int(FullDisk::FullFileSystem);
    QTest::newRow("file size limit") << int(FullDisk::FileSizeLimit);
}

} // namespace cvxtest
