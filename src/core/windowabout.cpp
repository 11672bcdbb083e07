#include "core/windowabout.h"

#include "core/app.h"
#include "core/pictures.h"
#include "platform/desktop.h"
#include "platform/edgelocks.h"
#include "platform/layoutfont.h"

#include <QDate>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace core {

using platform::EdgeLock;
using platform::EdgeLocks;

namespace {
const QColor accent(0x25, 0x96, 0xBE);
const QColor labelWhite(0xFF, 0xFF, 0xFE);
const QColor linkColor(0x22, 0x22, 0x65);
constexpr QSize windowSize(496, 272);
constexpr int badgeCornerArc = 20;

void drawCovering(QPainter &painter, QSizeF area, const QImage &picture) {
    if (picture.isNull()) {
        return;
    }
    const QSizeF size = windowAbout::coverSize(area, picture.size());
    painter.drawImage(QRectF(QPointF(0, 0), size), picture, QRectF(picture.rect()));
}
} // namespace

LinkLabel::LinkLabel(const QString &text, QUrl url, QWidget *parent)
    : QLabel(text, parent), mUrl(std::move(url)) {}

void LinkLabel::enterEvent(QEnterEvent *event) {
    setCursor(Qt::PointingHandCursor);
    QLabel::enterEvent(event);
}

void LinkLabel::leaveEvent(QEvent *event) {
    setCursor(Qt::ArrowCursor);
    QLabel::leaveEvent(event);
}

void LinkLabel::mousePressEvent(QMouseEvent *event) {
    platform::Desktop::openUrl(mUrl);
    event->ignore(); // the press is not claimed
}

BadgeCanvas::BadgeCanvas(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void BadgeCanvas::paintEvent(QPaintEvent *) {
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(int(width() * ratio), int(height() * ratio));
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        drawCovering(p, QSizeF(width(), height()), Pictures::vqx_long());
        // Keep only what lies inside the rounded rectangle; the corners become transparent.
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(0, 0, width(), height()), badgeCornerArc / 2.0, badgeCornerArc / 2.0);
        QPainterPath outside;
        outside.addRect(QRectF(-1, -1, width() + 2, height() + 2));
        outside = outside.subtracted(rounded);
        p.setRenderHint(QPainter::Antialiasing);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillPath(outside, Qt::transparent);
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), picture);
}

void BadgeCanvas::mousePressEvent(QMouseEvent *event) {
    platform::Desktop::openUrl(windowAbout::vendorSite());
    event->ignore();
}

windowAbout::windowAbout(QWidget *parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(windowSize);
    setModal(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto *layout = new platform::EdgeLockLayout(this, windowSize);
    const EdgeLocks leftTop = platform::lockLeftTop();

    QLabel *title = addLabel(QStringLiteral("labelTitle"), QStringLiteral("About Cendrivox Documentation"),
                             QRect(-3, 0, 496, 20), 16, true);
    layout->place(title, QRect(-3, 0, 496, 20), EdgeLocks(EdgeLock::Left) | EdgeLock::Top | EdgeLock::Right);

    QLabel *version =
        addLabel(QStringLiteral("labelVersion"), versionText(), QRect(20, 32, 216, 60), 0, true);
    version->setWordWrap(true);
    layout->place(version, QRect(20, 32, 216, 60), leftTop);

    QLabel *rights =
        addLabel(QStringLiteral("labelCopyright"), copyrightText(), QRect(20, 243, 456, 20), 10, false);
    layout->place(rights, QRect(20, 243, 456, 20),
                  EdgeLocks(EdgeLock::Left) | EdgeLock::Right | EdgeLock::Bottom);

    QLabel *heading = addLabel(QStringLiteral("Label1"), QStringLiteral("Open Source Licenses"),
                               QRect(20, 104, 456, 36), 14, true);
    layout->place(heading, QRect(20, 104, 456, 36), platform::lockAll());

    auto *badge = new BadgeCanvas(this);
    badge->setObjectName(QStringLiteral("canvasVQX"));
    badge->setAccessibleName(QStringLiteral("Built with Qt")); // what the badge's picture reads
    layout->place(badge, QRect(329, 32, 155, 60), leftTop);

    struct Link {
        const char *name;
        const char *text;
        QUrl url;
        int top;
    };
    const Link links[] = {{"linkBootstrap", "Bootstrap", bootstrapLicense(), 140},
                          {"linkBootstrap1", "mark.js", markJsLicense(), 204},
                          {"linkBootstrap2", "Highlight.js", highlightJsLicense(), 172}};
    for (const Link &link : links) {
        auto *label = new LinkLabel(QString::fromLatin1(link.text), link.url, this);
        label->setObjectName(QString::fromLatin1(link.name));
        label->setAlignment(Qt::AlignCenter);
        QFont font = label->font();
        font.setUnderline(true);
        label->setFont(font);
        QPalette linkPalette = label->palette();
        linkPalette.setColor(QPalette::WindowText, linkColor);
        linkPalette.setColor(QPalette::Window, Qt::white);
        label->setPalette(linkPalette);
        label->setAutoFillBackground(true); // not transparent: drawn on the window's white
        layout->place(label, QRect(198, link.top, 100, 20), leftTop);
    }

    // Tab order as stored: title, version, rights, heading, badge, then the links.
    setWindowTitle(QStringLiteral("About Cendrivox Documentation"));
}

QLabel *windowAbout::addLabel(const QString &name, const QString &text, const QRect &, int pointSize,
                              bool bold) {
    auto *label = new QLabel(text, this);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont font = label->font();
    platform::setLayoutFontSize(font, pointSize);
    font.setBold(bold);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, labelWhite);
    label->setPalette(pal);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

QUrl windowAbout::vendorSite() {
    return QUrl(QStringLiteral("https://www.qt.io/"));
}
QUrl windowAbout::bootstrapLicense() {
    return QUrl(QStringLiteral("https://github.com/twbs/bootstrap/blob/main/LICENSE"));
}
QUrl windowAbout::markJsLicense() {
    return QUrl(QStringLiteral("https://github.com/julmot/mark.js#license"));
}
QUrl windowAbout::highlightJsLicense() {
    return QUrl(QStringLiteral("https://github.com/highlightjs/highlight.js?tab=BSD-3-Clause-1-ov-file"));
}

QSizeF windowAbout::coverSize(QSizeF area, QSize picture) {
    if (picture.isEmpty()) {
        return {};
    }
    double rw = area.width() / picture.width();
    double rh = area.height() / picture.height();
    if (rw == 0.0) {
        rw = 1.0;
    }
    if (rh == 0.0) {
        rh = 1.0;
    }
    const double scale = qMax(rw, rh);
    return QSizeF(picture.width() * scale, picture.height() * scale);
}

QString windowAbout::versionText() {
    const QString eol = QStringLiteral("\n");
    return QStringLiteral("Version: %1.%2.%3")
               .arg(App::MajorVersion)
               .arg(App::MinorVersion)
               .arg(App::BugVersion) +
           eol + QStringLiteral("Build Date: ") + App::BuildDateTime().date().toString(Qt::ISODate) + eol +
           QStringLiteral("Qt Version: ") + QString::fromLatin1(qVersion());
}

QString windowAbout::copyrightText() {
    return QStringLiteral("Copyright \u00A9 %1 Cendrivox. All rights reserved.")
        .arg(QDate::currentDate().year());
}

void windowAbout::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), accent);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawCovering(painter, QSizeF(size()), Pictures::v4_bg());
}

} // namespace core
