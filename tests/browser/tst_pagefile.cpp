/*
 * Tests where the HTML files of a window are put on disk and how long they live. The static
 * functions give the shared folder and its empty index file; a PageFile object writes pages there,
 * each under a new URL, and replaces its previous file. The files are real, so the tests read them
 * back by path.
 */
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
    void everyWriteIsANewAddressInThePageFolder();
    void fileGoesWithItsOwner();
};

namespace {
// The marker text keeps a file that cannot be opened apart from an empty one.
QByteArray contentOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}
} // namespace

void TestPageFile::pageFolderIsInsidePrivateFolder() {
    const QString folder = PageFile::pageFolder();
    QCOMPARE(folder, QDir(platform::privateTempFolder()).filePath(core::AppIdentity::pageIdentifier()));
    QVERIFY(QFileInfo(folder).isDir());
}

// The second call must empty a file that already exists: the 16 bytes written in between have to
// be gone. The inner block closes the file first, so the text is on disk by then.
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

void TestPageFile::everyWriteIsANewAddressInThePageFolder() {
    // The engine takes a second load of the same address for a reload and keeps the scroll offset.
    PageFile file(nullptr);
    QList<QUrl> urls;
    QStringList paths;
    // A page of 100000 bytes is followed by one of 12, so remains of the longer page would show in
    // the comparison.
    for (const QByteArray &page :
         {QByteArray(100000, 'x'), QByteArray("<p>short</p>"), QByteArray("<p>x</p>")}) {
        const QUrl url = file.write(page);
        QVERIFY2(!urls.contains(url), qPrintable(url.toString()));
        QCOMPARE(url.toLocalFile(), file.path());
        QCOMPARE(QFileInfo(file.path()).absolutePath(), QFileInfo(PageFile::pageFolder()).absoluteFilePath());
        QCOMPARE(contentOf(file.path()), page);
        urls << url;
        paths << file.path();
    }
    // Only the last page's file is kept.
    QVERIFY(!QFileInfo::exists(paths.at(0)));
    QVERIFY(!QFileInfo::exists(paths.at(1)));
    QVERIFY(QFileInfo::exists(paths.at(2)));
}

void TestPageFile::fileGoesWithItsOwner() {
    QString path;
    {
        // The window is the parent and deletes the PageFile at the end of the block, and the file
        // on disk has to go with it. The path is copied out beforehand, as the object is gone when
        // it is checked.
        QObject window;
        auto *file = new PageFile(&window);
        file->write("<p>page</p>");
        path = file->path();
        QVERIFY(QFileInfo::exists(path));
    }
    QVERIFY(!QFileInfo::exists(path));
}

CVX_TEST_MAIN_CORE(TestPageFile)
#include "tst_pagefile.moc"
