#include "common/testmain.h"
#include "common/xdgopenstub.h"

#include "platform/packagelauncher.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

using platform::PackageLauncher;

class PackageLauncherTest : public QObject {
    Q_OBJECT
    QTemporaryDir mDir;

    QString package(const QString &name) {
        const QString path = mDir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("package");
        return path;
    }

private slots:
    void theOpenersStatusDecides_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("outcome");
        QTest::newRow("opened") << 0 << int(PackageLauncher::Outcome::Opened);
        QTest::newRow("failed") << 1 << int(PackageLauncher::Outcome::Refused);
        QTest::newRow("no handler") << 3 << int(PackageLauncher::Outcome::Refused);
    }
    void theOpenersStatusDecides() {
        QFETCH(int, status);
        QFETCH(int, outcome);
        cvxtest::XdgOpenStub stub(status);
        const QString path = package(QStringLiteral("Setup-1.0.18.exe"));
        QCOMPARE(int(PackageLauncher::open(path)), outcome);
        QCOMPARE(stub.calls(), QStringList{path});
    }

    // Handed over, never run: the package stays as it was, not made executable.
    void thePackageIsNotMadeExecutable() {
        cvxtest::XdgOpenStub stub(0);
        const QString path = package(QStringLiteral("update.zip"));
        const QFileDevice::Permissions before = QFileInfo(path).permissions();
        QCOMPARE(PackageLauncher::open(path), PackageLauncher::Outcome::Opened);
        QCOMPARE(QFileInfo(path).permissions(), before);
        QVERIFY(!(before & QFileDevice::ExeOwner));
    }

    void anOpenerThatHangsIsNoAnswer() {
        cvxtest::XdgOpenStub stub(0, true);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(PackageLauncher::open(package(QStringLiteral("a.exe")), 300),
                 PackageLauncher::Outcome::NoAnswer);
        QVERIFY(clock.elapsed() < 5000);
    }

    void noOpenerIsUnavailable() {
        const QByteArray path = qgetenv("PATH");
        QTemporaryDir empty;
        qputenv("PATH", QFile::encodeName(empty.path()));
        const PackageLauncher::Outcome outcome = PackageLauncher::open(package(QStringLiteral("b.exe")));
        qputenv("PATH", path);
        QCOMPARE(outcome, PackageLauncher::Outcome::Unavailable);
    }
};

CVX_TEST_MAIN_CORE(PackageLauncherTest)

#include "tst_packagelauncher.moc"
