/*
 * Each accessor fills a function-local static through readResource on its first call and returns a
 * reference to it, so callers share one copy and the resource is not read again. Concurrent first
 * calls wait for a single read.
 */
#include "browser/weblibraries.h"

#include "platform/errors.h"

#include <QFile>
#include <QString>

namespace browser {

namespace {
// A missing resource is a broken build, never a user's mistake: it raises.
QByteArray readResource(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The exception leaves the calling accessor's static uninitialised, so its next call tries
        // the read again instead of handing out an empty text.
        throw platform::IOException(QStringLiteral("Unable to read the resource %1.").arg(path));
    }
    return file.readAll();
}
} // namespace

const QByteArray &WebLibraries::bootstrapCss() {
    static const QByteArray text = readResource(QStringLiteral(":/web/bootstrap.min.css"));
    return text;
}

const QByteArray &WebLibraries::bootstrapBundle() {
    static const QByteArray text = readResource(QStringLiteral(":/web/bootstrap.bundle.min.js"));
    return text;
}

const QByteArray &WebLibraries::markJs() {
    static const QByteArray text = readResource(QStringLiteral(":/web/mark.es6.min.js"));
    return text;
}

const QByteArray &WebLibraries::highlightThemeDefault() {
    static const QByteArray text = readResource(QStringLiteral(":/web/highlight-default.min.css"));
    return text;
}

const QByteArray &WebLibraries::highlightThemeTokyoNightDark() {
    static const QByteArray text = readResource(QStringLiteral(":/web/highlight-tokyo-night-dark.min.css"));
    return text;
}

const QByteArray &WebLibraries::highlightJs() {
    static const QByteArray text = readResource(QStringLiteral(":/web/highlight.min.js"));
    return text;
}

// The path lies in the resources of Qt's web channel module, not under :/web/.
// ViewerPage::installHostBridge puts this text ahead of its own script, which needs the
// QWebChannel constructor defined here.
const QByteArray &WebLibraries::webChannelJs() {
    static const QByteArray text = readResource(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    return text;
}

const QByteArray &WebLibraries::carouselScript() {
    static const QByteArray text = readResource(QStringLiteral(":/web/page/carousel.js"));
    return text;
}

const QByteArray &WebLibraries::highlightingScript() {
    static const QByteArray text = readResource(QStringLiteral(":/web/page/highlighting.js"));
    return text;
}

const QByteArray &WebLibraries::sectionScript() {
    static const QByteArray text = readResource(QStringLiteral(":/web/page/sections.js"));
    return text;
}

} // namespace browser
