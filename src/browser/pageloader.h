#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

class QWebEngineView;

namespace browser {

class PageFile;

// Assembles a page, writes it to its window's page file and has a view load it from there.
class PageLoader : public QObject {
    Q_OBJECT
public:
    explicit PageLoader(QObject *parent);

    // Returns the address loaded. Raises platform::IOException when the page file cannot be written.
    QUrl load(QWebEngineView *view, const QByteArray &contentUtf8, const QString &themeValue,
              const QString &searchText);
    QUrl loadAssembled(QWebEngineView *view, const QByteArray &page);

    PageFile *pageFile() const { return mFile; }

private:
    PageFile *mFile;
};

} // namespace browser
