// Draws the program's three pictures (the logo, the framework badge and the About
// background) into PNG files. Run once when the artwork changes; the PNGs are committed.
//   g++ -std=c++17 -fPIC make-pictures.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make-pictures
//   QT_QPA_PLATFORM=offscreen /tmp/make-pictures ../../src/assets/pictures

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor accent(0x25, 0x96, 0xBE);

QImage canvas(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// An open book on a rounded square: the program's mark.
void drawMark(QPainter &p, const QRectF &box) {
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawRoundedRect(box, box.width() * 0.22, box.width() * 0.22);
    const qreal u = box.width() / 10.0;
    QPainterPath left;
    left.moveTo(box.left() + 5 * u, box.top() + 3 * u);
    left.cubicTo(box.left() + 4 * u, box.top() + 2.3 * u, box.left() + 2.5 * u, box.top() + 2.3 * u,
                 box.left() + 1.8 * u, box.top() + 2.6 * u);
    left.lineTo(box.left() + 1.8 * u, box.top() + 7.6 * u);
    left.cubicTo(box.left() + 2.5 * u, box.top() + 7.3 * u, box.left() + 4 * u, box.top() + 7.3 * u,
                 box.left() + 5 * u, box.top() + 8 * u);
    left.closeSubpath();
    QTransform mirror;
    mirror.translate(box.left() + 10 * u, 0);
    mirror.scale(-1, 1);
    mirror.translate(-box.left(), 0);
    p.setBrush(Qt::white);
    p.drawPath(left);
    p.drawPath(mirror.map(left));
}

// On a white card, so that it reads on the accent-coloured sidebar as well as on white windows.
QImage logo() {
    QImage image = canvas(640, 128);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(0, 0, 640, 128), 28, 28);
    drawMark(p, QRectF(8, 8, 112, 112));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(54);
    font.setBold(true);
    p.setFont(font);
    p.setPen(accent.darker(115));
    p.drawText(QRectF(140, 0, 500, 128), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Cendrivox Docs"));
    return image;
}

QImage frameworkBadge() {
    QImage image = canvas(310, 120);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), QColor(0x41, 0xCD, 0x52));
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(24);
    p.setFont(small);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 14, 310, 34), Qt::AlignCenter, QStringLiteral("Built with"));
    QFont big(QStringLiteral("DejaVu Sans"));
    big.setPixelSize(56);
    big.setBold(true);
    p.setFont(big);
    p.drawText(QRectF(0, 42, 310, 68), Qt::AlignCenter, QStringLiteral("Qt"));
    return image;
}

QImage aboutBackground() {
    QImage image = canvas(992, 544);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(0, 0, 992, 544);
    shade.setColorAt(0, QColor(255, 255, 255, 40));
    shade.setColorAt(1, QColor(0, 0, 0, 60));
    p.fillRect(image.rect(), shade);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        p.setBrush(QColor(255, 255, 255, 10 + 4 * i));
        p.drawEllipse(QPointF(860 - i * 40, 470 - i * 10), 260 - i * 30, 260 - i * 30);
    }
    return image;
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    const bool ok = logo().save(out.filePath(QStringLiteral("long.png"))) &&
                    frameworkBadge().save(out.filePath(QStringLiteral("vqx_long.png"))) &&
                    aboutBackground().save(out.filePath(QStringLiteral("v4_bg.png")));
    return ok ? 0 : 1;
}
