#include "databases/progresswheel.h"

#include <QAccessibleWidget>
#include <QChildEvent>
#include <QPainter>

namespace databases {

namespace {
constexpr int spokes = 8;

class ProgressWheelAccessible : public QAccessibleWidget {
public:
    explicit ProgressWheelAccessible(ProgressWheel *wheel) : QAccessibleWidget(wheel) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (static_cast<const ProgressWheel *>(object())->isCovered()) {
            state.invisible = true;
            state.offscreen = true;
        }
        return state;
    }
};

QAccessibleInterface *createAccessible(const QString &, QObject *object) {
    auto *wheel = qobject_cast<ProgressWheel *>(object);
    return wheel ? new ProgressWheelAccessible(wheel) : nullptr;
}
} // namespace

ProgressWheel::ProgressWheel(QWidget *parent) : QWidget(parent) {
    static const bool accessibilityInstalled = [] {
        QAccessible::installFactory(&createAccessible);
        return true;
    }();
    Q_UNUSED(accessibilityInstalled)
    // The siblings created later lie above the wheel.
    if (parent) {
        parent->installEventFilter(this);
    }
    mTimer.setInterval(100);
    connect(&mTimer, &QTimer::timeout, this, [this] {
        mStep = (mStep + 1) % spokes;
        update();
    });
}

void ProgressWheel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const double radius = qMin(width(), height()) / 2.0;
    for (int i = 0; i < spokes; ++i) {
        QColor color(Qt::white);
        color.setAlphaF(0.25 + 0.75 * ((i - mStep + spokes) % spokes) / double(spokes - 1));
        painter.setPen(QPen(color, radius / 3.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.85));
        painter.rotate(360.0 / spokes);
    }
}

void ProgressWheel::showEvent(QShowEvent *) {
    mTimer.start();
}

void ProgressWheel::hideEvent(QHideEvent *) {
    mTimer.stop();
}

bool ProgressWheel::isCovered() const {
    const QWidget *parent = parentWidget();
    if (!parent) {
        return false;
    }
    // Children are kept in stacking order, the topmost last.
    const QObjectList &siblings = parent->children();
    for (qsizetype i = siblings.indexOf(const_cast<ProgressWheel *>(this)) + 1; i < siblings.size(); ++i) {
        const auto *sibling = qobject_cast<const QWidget *>(siblings.at(i));
        if (sibling && !sibling->isWindow() && sibling->isVisible() &&
            sibling->geometry().contains(geometry())) {
            return true;
        }
    }
    return false;
}

bool ProgressWheel::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parent() && event->type() == QEvent::ChildAdded) {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child != this && child->isWidgetType()) {
            child->installEventFilter(this);
        }
    } else if (watched != parent() && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        announceCover();
    }
    return QWidget::eventFilter(watched, event);
}

void ProgressWheel::announceCover() {
    const bool covered = isCovered();
    if (covered == mCovered) {
        return;
    }
    mCovered = covered;
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, covered ? QAccessible::ObjectHide : QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace databases
