#include "browser/pagefile.h"
#include "common/testmain.h"
#include "core/appidentity.h"
#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using browser::PageFile;

class TestPageFile : public QObject {
    Q_OBJECT

private slots:
    void pageFolderIsInsidePrivateFolder();
    void indexFileIsCreatedEmpty();
    void eachWindowHasItsOwnFile();
    void writeReplacesTheContent();
    void fileGoesWithItsOwner();
};

namespace {
QByteArray contentOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}
} // namespace

void TestPageFile::pageFolderIsInsidePrivateFolder() {
    const QString folder = PageFile::pageFolder();
    QCOMPARE(folder, QDir(platform::privateTempFolder()).filePath(AppIdentity::pageIdentifier()));
    QVERIFY(QFileInfo(folder).isDir());
}

void TestPageFile::indexFileIsCreatedEmpty() {
    const QString path = PageFile::ensureIndexFile();
    QCOMPARE(path, QDir(PageFile::pageFolder()).filePath(QStringLiteral("index.html")));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("left from before");
    }
    QCOMPARE(PageFile::ensureIndexFile(), path);
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(QFileInfo(path).size(), 0);
}

void TestPageFile::eachWindowHasItsOwnFile() {
    PageFile first(nullptr);
    PageFile second(nullptr);
    QVERIFY(first.path().isEmpty());
    const QUrl firstUrl = first.write("<p>first</p>");
    const QUrl secondUrl = second.write("<p>second</p>");
    QVERIFY(firstUrl.isLocalFile());
    QVERIFY(firstUrl != secondUrl);
    QCOMPARE(firstUrl.toLocalFile(), first.path());
    QCOMPARE(QFileInfo(first.path()).absolutePath(), QFileInfo(PageFile::pageFolder()).absoluteFilePath());
    QVERIFY(first.path().endsWith(QLatin1String(".html")));
    QCOMPARE(contentOf(first.path()), QByteArray("<p>first</p>"));
    QCOMPARE(contentOf(second.path()), QByteArray("<p>second</p>"));
}

void TestPageFile::writeReplacesTheContent() {
    PageFile file(nullptr);
    const QUrl url = file.write(QByteArray(100000, 'x'));
    QCOMPARE(file.write("<p>short</p>"), url);
    QCOMPARE(contentOf(file.path()), QByteArray("<p>short</p>"));
}

void TestPageFile::fileGoesWithItsOwner() {
    QString path;
    {
        QObject window;
        auto *file = new PageFile(&window);
        file->write("<p>page</p>");
        path = file->path();
        QVERIFY(QFileInfo::exists(path));
    }
    QVERIFY(!QFileInfo::exists(path));
}

CVX_TEST_MAIN(TestPageFile)
#include "tst_pagefile.moc"
