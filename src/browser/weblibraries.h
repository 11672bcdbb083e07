#pragma once

#include <QByteArray>

namespace browser {

// The texts that every page carries inline, the libraries and the page's own scripts, read from
// the program's resources on first use and kept for the rest of the run.
class WebLibraries {
public:
    static const QByteArray &bootstrapCss();
    static const QByteArray &bootstrapBundle();
    static const QByteArray &markJs();
    static const QByteArray &highlightThemeDefault();
    static const QByteArray &highlightThemeTokyoNightDark();
    static const QByteArray &highlightJs();
    // Qt's own web channel client, which ships inside the web channel module.
    static const QByteArray &webChannelJs();

    // The page's own scripts (src/assets/pagescripts/), without their script elements.
    static const QByteArray &carouselScript();
    static const QByteArray &highlightingScript();
    static const QByteArray &sectionScript();
};

} // namespace browser
