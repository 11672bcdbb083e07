#include "browser/breadcrumblabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>
#include <QStyle>

namespace browser {

namespace {

const QString kSeparator = QStringLiteral(" > ");
const QString kEllipsis = QStringLiteral("\u2026");

} // namespace

BreadcrumbLabel::BreadcrumbLabel(QWidget *parent) : QLabel(parent) {}

void BreadcrumbLabel::keepClearOf(const QList<QWidget *> &controls) {
    mControls.clear();
    for (QWidget *control : controls) {
        mControls.append(control);
    }
    update();
}

QString BreadcrumbLabel::shownText() const {
    return elided(text(), fontMetrics(), room());
}

QString BreadcrumbLabel::elided(const QString &breadcrumb, const QFontMetrics &metrics, int width) {
    if (metrics.horizontalAdvance(breadcrumb) <= width) {
        return breadcrumb;
    }
    const QStringList parts = breadcrumb.split(kSeparator);
    if (parts.size() < 2) {
        return metrics.elidedText(breadcrumb, Qt::ElideRight, width);
    }
    // The first segment, then the nearest ancestors that fit, then the page's own name.
    for (int dropped = 1; dropped <= parts.size() - 2; ++dropped) {
        const QStringList kept = QStringList{parts.first(), kEllipsis} + parts.mid(1 + dropped);
        const QString candidate = kept.join(kSeparator);
        if (metrics.horizontalAdvance(candidate) <= width) {
            return candidate;
        }
    }
    const QString prefix =
        parts.first() + kSeparator + (parts.size() > 2 ? kEllipsis + kSeparator : QString());
    const int left = width - metrics.horizontalAdvance(prefix);
    if (left < metrics.horizontalAdvance(kEllipsis + kEllipsis)) {
        return metrics.elidedText(parts.last(), Qt::ElideRight, width);
    }
    return prefix + metrics.elidedText(parts.last(), Qt::ElideRight, left);
}

void BreadcrumbLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), shownText(),
                          foregroundRole());
}

int BreadcrumbLabel::room() const {
    const QRect box = contentsRect();
    const int middle = box.center().x();
    int half = box.width() / 2;
    for (const QPointer<QWidget> &control : mControls) {
        if (!control || !control->window() || control->window() != window()) {
            continue;
        }
        const QRect place(mapFrom(window(), control->mapTo(window(), QPoint(0, 0))), control->size());
        if (place.bottom() < box.top() || place.top() > box.bottom()) {
            continue;
        }
        if (place.left() > middle) {
            half = qMin(half, place.left() - kGap - middle);
        } else if (place.right() < middle) {
            half = qMin(half, middle - place.right() - kGap);
        } else {
            half = 0;
        }
    }
    return qMax(0, 2 * half);
}

} // namespace browser
