#include "browser/homesearch.h"

#include "controls/icons/morvantafontawesome.h"
#include "controls/icons/morvantasvg.h"
#include "controls/morvantacolors.h"
#include "platform/accessibletree.h"
#include "platform/edgelocks.h"
#include "platform/layoutfont.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace browser {

namespace {

const QColor accent(0x25, 0x96, 0xBE);

bool isReturn(const QKeyEvent &event) {
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

// A box blur of the alpha channel, run twice, which is near enough to a small Gaussian.
QImage blurred(const QImage &source, int radius) {
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    for (int pass = 0; pass < 2; ++pass) {
        QImage next(image.size(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int sum = 0;
                int count = 0;
                for (int dy = -radius; dy <= radius; ++dy) {
                    const int yy = y + dy;
                    if (yy < 0 || yy >= h) {
                        continue;
                    }
                    const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(yy));
                    for (int dx = -radius; dx <= radius; ++dx) {
                        const int xx = x + dx;
                        if (xx >= 0 && xx < w) {
                            sum += qAlpha(line[xx]);
                        }
                        ++count;
                    }
                }
                const int alpha = sum / qMax(1, count);
                reinterpret_cast<QRgb *>(next.scanLine(y))[x] = qRgba(0, 0, 0, alpha);
            }
        }
        image = next;
    }
    return image;
}

} // namespace

HomeSearch::HomeSearch(QWidget *parent) : QWidget(parent) {
    platform::AccessibleTree::holdLeftOutControls(staticMetaObject);
    setObjectName(QStringLiteral("HomeSearch"));
    resize(kDesignSize);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);

    mFieldSearch = new QLineEdit(this);
    mFieldSearch->setObjectName(QStringLiteral("fieldSearch"));
    mFieldSearch->setFrame(false);
    QFont font = QApplication::font();
    platform::setLayoutFontSize(font, 18);
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    mFieldSearch->setFont(font);
    QPalette palette = mFieldSearch->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, QColor(0xFE, 0xFE, 0xFE));
        palette.setColor(group, QPalette::Text, QColor(0x01, 0x01, 0x00));
    }
    mFieldSearch->setPalette(palette);
    mFieldSearch->setAttribute(Qt::WA_MacShowFocusRect, false);
    mFieldSearch->setFocusPolicy(Qt::StrongFocus);
    mFieldSearch->installEventFilter(this);
    mFieldSearch->setAccessibleName(QStringLiteral("Search"));
    connect(mFieldSearch, &QLineEdit::textChanged, this, [this] { fieldSearch_TextChanged(); });

    mCanvasSearchIcon = new QWidget(this);
    mCanvasSearchIcon->setObjectName(QStringLiteral("canvasSearchIcon"));
    // The magnifying glass only shows what the field beside it is for, and the field says so.
    platform::AccessibleTree::leaveOut(mCanvasSearchIcon);
    mCanvasSearchIcon->setFocusPolicy(Qt::NoFocus);
    mCanvasSearchIcon->setAttribute(Qt::WA_TranslucentBackground);
    mCanvasSearchIcon->installEventFilter(this);

    auto *locks = new platform::EdgeLockLayout(this, kDesignSize);
    locks->place(mFieldSearch, 56, 20, 366, 24,
                 platform::EdgeLocks(platform::EdgeLock::Left) | platform::EdgeLock::Top |
                     platform::EdgeLock::Right);
    locks->place(mCanvasSearchIcon, 20, 19, 24, 24, platform::lockLeftTop());
    setTabOrder(mFieldSearch, mCanvasSearchIcon);
}

QString HomeSearch::SearchText() const {
    return mFieldSearch->text();
}

void HomeSearch::setSearchText(const QString &text) {
    mFieldSearch->setText(text);
}

void HomeSearch::setFullWidth(bool fullWidth) {
    misFullWidth = fullWidth;
    update();
}

void HomeSearch::fieldSearch_TextChanged() {
    isChanged = true;
    emit TextChanged(this);
}

bool HomeSearch::fieldSearch_KeyDown(const QKeyEvent &event) {
    if (isReturn(event)) {
        return true;
    }
    isChanged = true;
    return false;
}

void HomeSearch::fieldSearch_KeyUp(const QKeyEvent &event) {
    // A held key repeats as release and press pairs marked as repeats; only the real release counts.
    if (isReturn(event) && !event.isAutoRepeat()) {
        emit EnterPressed(this);
    }
}

bool HomeSearch::eventFilter(QObject *watched, QEvent *event) {
    if (watched == mFieldSearch) {
        if (event->type() == QEvent::KeyPress) {
            return fieldSearch_KeyDown(*static_cast<QKeyEvent *>(event));
        }
        if (event->type() == QEvent::KeyRelease) {
            fieldSearch_KeyUp(*static_cast<QKeyEvent *>(event));
            return false;
        }
        if (event->type() == QEvent::ShortcutOverride && isReturn(*static_cast<QKeyEvent *>(event))) {
            // Return belongs to the box, never to a default button of the window.
            event->accept();
            return true;
        }
    } else if (watched == mCanvasSearchIcon && event->type() == QEvent::Paint) {
        canvasSearchIcon_Paint();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void HomeSearch::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!mOpened) {
        mOpened = true;
        controls::MorvantaSVG::Initialize(this, [this] { onSVGInitialized(); });
    }
}

void HomeSearch::onSVGInitialized() {
    isInitialized = true;
    const QPointer<HomeSearch> alive(this);
    renderIcon();
    if (alive) {
        mCanvasSearchIcon->update();
    }
}

void HomeSearch::renderIcon() {
    iconSearch = controls::MorvantaFontAwesome::Render(
        controls::MorvantaFontAwesome::IconTypes::Solid, QStringLiteral("magnifying-glass"),
        platform::ColorGroup(QColor(0x21, 0x25, 0x29)), double(mCanvasSearchIcon->width()),
        double(mCanvasSearchIcon->height()));
}

void HomeSearch::canvasSearchIcon_Paint() {
    if (isInitialized && iconSearch.isNull() && !mRenderPending) {
        // Rendering must not run inside a paint: it is retried right after this one.
        mRenderPending = true;
        QTimer::singleShot(0, this, [this] {
            mRenderPending = false;
            onSVGInitialized();
        });
    }
    if (iconSearch.isNull()) {
        return;
    }
    QPainter g(mCanvasSearchIcon);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawImage(QRect(0, 0, iconSearch.width(), iconSearch.height()), iconSearch);
}

const QImage &HomeSearch::shadowFor(QSize size) {
    if (size != mShadowSize) {
        mShadowSize = size;
        const int margin = 4;
        QImage shape(size + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        {
            QPainter p(&shape);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 255 - 180));
            p.drawRoundedRect(QRectF(margin, margin, size.width(), size.height()), 5, 5);
        }
        mShadow = blurred(shape, 1);
    }
    return mShadow;
}

void HomeSearch::paintEvent(QPaintEvent *) {
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(controls::MorvantaColors::Darken(accent, 10));
    if (misFullWidth) {
        g.fillRect(rect(), controls::MorvantaColors::Darken(accent, 10));
    } else {
        g.drawRoundedRect(QRectF(rect()), 5, 5);
    }
    const QRect field(kInset, kInset, width() - 2 * kInset, height() - 2 * kInset);
    if (field.width() > 0 && field.height() > 0) {
        // The shadow falls 2 below the field and is blurred by about 2.
        g.drawImage(field.topLeft() + QPoint(-4, -4 + 2), shadowFor(field.size()));
        g.setBrush(Qt::white);
        g.drawRoundedRect(QRectF(field), 5, 5);
    }
}

void HomeSearch::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    QTimer::singleShot(1, mFieldSearch, [field = mFieldSearch] { field->setFocus(Qt::OtherFocusReason); });
}

void HomeSearch::mousePressEvent(QMouseEvent *event) {
    mFieldSearch->setFocus(Qt::MouseFocusReason);
    event->ignore();
}

void HomeSearch::mouseMoveEvent(QMouseEvent *event) {
    setCursor(Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void HomeSearch::leaveEvent(QEvent *event) {
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}

} // namespace browser
