#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class QTemporaryFile;

namespace browser {

// One window's page file in the page folder of the program's private temporary folder. The
// viewer loads the assembled page from it, so relative addresses in a page resolve against the
// page folder and a page has no size limit. Every write makes a new file, so every load has an
// address new to the viewer: the engine takes a second load of the same address for a reload and
// puts the new page at the old one's scroll position. The file goes with this object.
class PageFile : public QObject {
    Q_OBJECT
public:
    explicit PageFile(QObject *parent);
    ~PageFile() override;

    // The page folder, made on first use. Raises platform::IOException when it cannot be made.
    static QString pageFolder();
    // Creates the page folder's empty "index.html" (emptying one that is there) and returns its
    // path. Raises platform::IOException when it cannot be written.
    static QString ensureIndexFile();

    // Writes `page` to a new page file in the page folder, removes the one written before and
    // returns the new file's address. Raises platform::IOException on failure, and then keeps the
    // file written before.
    QUrl write(const QByteArray &page);

    // The page file's path; empty before the first write.
    QString path() const;

private:
    std::unique_ptr<QTemporaryFile> mFile;
    quint64 mWrites = 0;
};

} // namespace browser
