#include "common/folderfiles.h"
#include "common/fulldisk.h"
#include "common/notmpfile.h"
#include "common/testmain.h"

#include "platform/filereplacement.h"
#include "platform/partfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::FileReplacement;
using platform::PartFile;

using cvxtest::entriesOf;
using cvxtest::partFilesOf;
using cvxtest::readAll;
using cvxtest::writeFile;

namespace {

// Whether the folder's file system is taken for one with unnamed files, as the row asks.
bool hasUnnamedFiles(const QString &folder) {
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR, 0600);
    if (descriptor >= 0) {
        ::close(descriptor);
    }
    return descriptor >= 0;
}

void addFileSystemRows() {
    QTest::addColumn<bool>("unnamedFiles");
    QTest::newRow("unnamed files") << true;
    QTest::newRow("no unnamed files") << false;
}

} // namespace

// Where the file system has unnamed files, a file being written has no name; where it has none,
// its name is of a kind of its own, and a sweep of the folder removes only those that no writer
// holds open.
class PartFileTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { cvxtest_refuseUnnamedFiles(0); }

    void aCopyIsPutInPlaceWhole_data() { addFileSystemRows(); }
    void aCopyIsPutInPlaceWhole() {
        QFETCH(bool, unnamedFiles);
        cvxtest_refuseUnnamedFiles(!unnamedFiles);
        QTemporaryDir dir;
        QCOMPARE(hasUnnamedFiles(dir.path()), unnamedFiles);
        const QString target = dir.filePath(QStringLiteral("a.sqlite"));
        QVERIFY(writeFile(target, "old"));
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));

        FileReplacement copy(target);
        QVERIFY2(copy.open(), qPrintable(copy.errorString()));
        QVERIFY(copy.write(QByteArray("new")));
        QCOMPARE(partFilesOf(dir.path()).size(), unnamedFiles ? 0 : 1);
        // Held by its writer, here in the same program as in another.
        PartFile::removeAbandoned(dir.path());
        QCOMPARE(partFilesOf(dir.path()).size(), unnamedFiles ? 0 : 1);
        QCOMPARE(readAll(target), QByteArray("old"));
        QVERIFY2(copy.commit(), qPrintable(copy.errorString()));
        QCOMPARE(entriesOf(dir.path()), QStringList{QStringLiteral("a.sqlite")});
        QCOMPARE(readAll(target), QByteArray("new"));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &info), 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0640));
    }

    void aCopyGivenUpLeavesNothing_data() { addFileSystemRows(); }
    void aCopyGivenUpLeavesNothing() {
        QFETCH(bool, unnamedFiles);
        cvxtest_refuseUnnamedFiles(!unnamedFiles);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("a.sqlite"));
        QVERIFY(writeFile(target, "old"));
        {
            FileReplacement copy(target);
            QVERIFY(copy.open());
            QVERIFY(copy.write(QByteArray("new")));
            copy.cancel();
            QVERIFY(!copy.commit());
        }
        {
            FileReplacement dropped(target);
            QVERIFY(dropped.open());
            QVERIFY(dropped.write(QByteArray("new")));
        }
        QCOMPARE(entriesOf(dir.path()), QStringList{QStringLiteral("a.sqlite")});
        QCOMPARE(readAll(target), QByteArray("old"));
    }

    // A write that does not fit gives the copy up, with its name where it had one.
    void aFailedWriteLeavesNoPartFile_data() { cvxtest::addFullDiskRows(); }
    void aFailedWriteLeavesNoPartFile() {
        QFETCH(int, kind);
        cvxtest_refuseUnnamedFiles(1);
        cvxtest::FullDisk disk{cvxtest::FullDisk::Kind(kind)};
        if (!disk.isReady()) {
            QSKIP(qPrintable(disk.whyNot()));
        }
        const QString target = disk.filePath(QStringLiteral("a.sqlite"));
        QVERIFY(writeFile(target, "old"));
        FileReplacement copy(target);
        QVERIFY2(copy.open(), qPrintable(copy.errorString()));
        QCOMPARE(partFilesOf(disk.path()).size(), 1);
        QVERIFY(disk.fill());
        QVERIFY(!copy.write(QByteArray(64 << 10, 'n')));
        QVERIFY(!copy.errorString().isEmpty());
        QVERIFY(!copy.commit());
        disk.release();
        QCOMPARE(entriesOf(disk.path()), QStringList{QStringLiteral("a.sqlite")});
        QCOMPARE(readAll(target), QByteArray("old"));
    }

    // What a killed writer left is a part file that nobody holds; everything else stays.
    void onlyAbandonedPartFilesAreRemoved() {
        cvxtest_refuseUnnamedFiles(1);
        QTemporaryDir dir;
        PartFile abandoned;
        QVERIFY2(abandoned.create(dir.path()), qPrintable(abandoned.errorString()));
        const QString left = QFileInfo(abandoned.path()).fileName();
        ::close(abandoned.takeHandle()); // as a kill closes it, the name left behind
        PartFile running;
        QVERIFY(running.create(dir.path()));
        const QString held = QFileInfo(running.path()).fileName();
        QVERIFY(PartFile::isPartFileName(left));

        const QStringList others{QStringLiteral("a.sqlite"), QStringLiteral("a.sqlite.AbC123"),
                                 QStringLiteral(".cvxpart-short"), QStringLiteral(".cvxpart-ABCDEFGHIJK!"),
                                 QStringLiteral("x.cvxpart-ABCDEFGHIJKL")};
        for (const QString &name : others) {
            QVERIFY(writeFile(dir.filePath(name), "kept"));
        }
        // A folder and a link of the kind's name are no part files either.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral(".cvxpart-FolderFolder")));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("a.sqlite")),
                            dir.filePath(QStringLiteral(".cvxpart-LinkLinkLink"))));

        PartFile::removeAbandoned(dir.path());
        QStringList expected = others;
        expected << held << QStringLiteral(".cvxpart-FolderFolder")
                 << QStringLiteral(".cvxpart-LinkLinkLink");
        expected.sort();
        QCOMPARE(entriesOf(dir.path()), expected);
        QCOMPARE(readAll(dir.filePath(QStringLiteral("a.sqlite"))), QByteArray("kept"));

        running.discard();
        PartFile::removeAbandoned(dir.path());
        expected.removeOne(held);
        QCOMPARE(entriesOf(dir.path()), expected);
    }

    void partFileNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isPart");
        QTest::newRow("part file") << ".cvxpart-AbCdEf012345" << true;
        QTest::newRow("too short") << ".cvxpart-AbCdEf01234" << false;
        QTest::newRow("too long") << ".cvxpart-AbCdEf0123456" << false;
        QTest::newRow("other character") << ".cvxpart-AbCdEf01234-" << false;
        QTest::newRow("no dot") << "cvxpart-AbCdEf012345" << false;
        QTest::newRow("a save file's") << "a.sqlite.AbC123" << false;
    }
    void partFileNames() {
        QFETCH(QString, name);
        QFETCH(bool, isPart);
        QCOMPARE(PartFile::isPartFileName(name), isPart);
    }

    void aMissingFolderIsReported_data() { addFileSystemRows(); }
    void aMissingFolderIsReported() {
        QFETCH(bool, unnamedFiles);
        cvxtest_refuseUnnamedFiles(!unnamedFiles);
        QTemporaryDir dir;
        FileReplacement copy(dir.filePath(QStringLiteral("missing/a.sqlite")));
        QVERIFY(!copy.open());
        QVERIFY(!copy.errorString().isEmpty());
        QVERIFY(!copy.write(QByteArray("x")));
        QVERIFY(!copy.commit());
    }
};

CVX_TEST_MAIN_CORE(PartFileTest)
#include "tst_partfile.moc"
