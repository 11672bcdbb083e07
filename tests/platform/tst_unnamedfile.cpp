#include "common/folderfiles.h"
#include "common/fulldisk.h"
#include "common/notmpfile.h"
#include "common/testmain.h"

#include "platform/unnamedfile.h"

#include <QDir>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

using platform::UnnamedFile;

using cvxtest::entriesOf;

class UnnamedFileTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { cvxtest_refuseUnnamedFiles(0); }

    // It is written and read like any file, on the folder's file system, and never shows there,
    // also where the file system has no unnamed files.
    void hasNoNameInItsFolder_data() {
        QTest::addColumn<bool>("unnamedFiles");
        QTest::newRow("unnamed files") << true;
        QTest::newRow("no unnamed files") << false;
    }
    void hasNoNameInItsFolder() {
        QFETCH(bool, unnamedFiles);
        cvxtest_refuseUnnamedFiles(!unnamedFiles);
        QTemporaryDir dir;
        {
            UnnamedFile file;
            QVERIFY2(file.create(dir.path()), qPrintable(file.errorString()));
            QVERIFY(file.fileName().isEmpty());
            QCOMPARE(file.write("an archive"), qint64(10));
            QCOMPARE(entriesOf(dir.path()), QStringList());
            QVERIFY(file.seek(0));
            QCOMPARE(file.readAll(), QByteArray("an archive"));
            struct stat own {};
            struct stat folder {};
            QCOMPARE(::fstat(file.handle(), &own), 0);
            QCOMPARE(::stat(QFile::encodeName(dir.path()).constData(), &folder), 0);
            QCOMPARE(own.st_dev, folder.st_dev);
            // A program started meanwhile (the desktop's opener) does not keep it alive.
            QVERIFY(::fcntl(file.handle(), F_GETFD) & FD_CLOEXEC);
        }
        QCOMPARE(entriesOf(dir.path()), QStringList());
    }

    void aMissingFolderIsReported() {
        QTemporaryDir dir;
        UnnamedFile file;
        QVERIFY(!file.create(dir.filePath(QStringLiteral("missing"))));
        QVERIFY(!file.isOpen());
        QVERIFY(!file.errorString().isEmpty());
    }

    // Unbuffered: the write that does not fit fails itself, not a later flush.
    void aWriteThatDoesNotFitFails_data() { cvxtest::addFullDiskRows(); }
    void aWriteThatDoesNotFitFails() {
        QFETCH(int, kind);
        cvxtest::FullDisk disk{cvxtest::FullDisk::Kind(kind)};
        if (!disk.isReady()) {
            QSKIP(qPrintable(disk.whyNot()));
        }
        UnnamedFile file;
        QVERIFY2(file.create(disk.path()), qPrintable(file.errorString()));
        QVERIFY(disk.fill());
        const QByteArray data(8192, 'x');
        const qint64 written = file.write(data);
        disk.release();
        QVERIFY(written != data.size());
        QCOMPARE(entriesOf(disk.path()), QStringList());
    }
};

CVX_TEST_MAIN_CORE(UnnamedFileTest)
#include "tst_unnamedfile.moc"
