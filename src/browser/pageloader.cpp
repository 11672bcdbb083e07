#include "browser/pageloader.h"

#include "browser/pageassembler.h"
#include "browser/pagefile.h"

#include <QWebEngineView>

namespace browser {

PageLoader::PageLoader(QObject *parent) : QObject(parent), mFile(new PageFile(this)) {}

QUrl PageLoader::load(QWebEngineView *view, const QByteArray &contentUtf8, const QString &themeValue,
                      const QString &searchText) {
    return loadAssembled(view, PageAssembler::assemble(contentUtf8, themeValue, searchText));
}

QUrl PageLoader::loadAssembled(QWebEngineView *view, const QByteArray &page) {
    const QUrl url = mFile->write(page);
    view->load(url);
    return url;
}

} // namespace browser
