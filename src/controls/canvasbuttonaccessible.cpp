#include "controls/canvasbuttonaccessible.h"

#include "controls/morvantabadge.h"
#include "controls/morvantamaterialiconsbutton.h"

namespace controls {

CanvasButtonAccessible::CanvasButtonAccessible(QWidget *button)
    : QAccessibleWidget(button, QAccessible::Button) {}

void CanvasButtonAccessible::install() {
    static const bool installed = [] {
        QAccessible::installFactory(&CanvasButtonAccessible::create);
        return true;
    }();
    Q_UNUSED(installed)
}

QAccessibleInterface *CanvasButtonAccessible::create(const QString &, QObject *object) {
    if (qobject_cast<MorvantaBadge *>(object) || qobject_cast<MorvantaMaterialIconsButton *>(object)) {
        return new CanvasButtonAccessible(static_cast<QWidget *>(object));
    }
    return nullptr;
}

QString CanvasButtonAccessible::text(QAccessible::Text which) const {
    QString text = QAccessibleWidget::text(which);
    if (which == QAccessible::Name && text.isEmpty()) {
        if (const auto *badge = qobject_cast<const MorvantaBadge *>(object())) {
            text = badge->Text();
        }
    }
    return text;
}

QStringList CanvasButtonAccessible::actionNames() const {
    return QStringList(pressAction()) + QAccessibleWidget::actionNames();
}

void CanvasButtonAccessible::doAction(const QString &actionName) {
    if (actionName != pressAction()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    // Queued, so that the screen reader's call returns at once: the press may open a menu or a
    // dialog that waits for the user. As a click: a disabled button raises nothing.
    QWidget *button = widget();
    QMetaObject::invokeMethod(
        button,
        [button] {
            if (button->isEnabled()) {
                QMetaObject::invokeMethod(button, "Pressed");
            }
        },
        Qt::QueuedConnection);
}

} // namespace controls
