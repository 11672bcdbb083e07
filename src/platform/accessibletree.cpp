#include "platform/accessibletree.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QHash>
#include <QVariant>
#include <QWidget>

namespace platform {

namespace {

const char kLeftOut[] = "cvxLeftOutOfAccessibleTree";

QHash<const QMetaObject *, QAccessible::Role> &containerTypes() {
    static QHash<const QMetaObject *, QAccessible::Role> types;
    return types;
}

// A container as Qt reads any widget, less its left-out children.
class ContainerAccessible : public QAccessibleWidget {
public:
    ContainerAccessible(QWidget *container, QAccessible::Role role) : QAccessibleWidget(container, role) {}

    int childCount() const override { return int(listed().size()); }

    QAccessibleInterface *child(int index) const override { return listed().value(index); }

    int indexOfChild(const QAccessibleInterface *child) const override {
        return int(listed().indexOf(const_cast<QAccessibleInterface *>(child)));
    }

private:
    QList<QAccessibleInterface *> listed() const {
        QList<QAccessibleInterface *> children;
        const int count = QAccessibleWidget::childCount();
        for (int i = 0; i < count; ++i) {
            QAccessibleInterface *child = QAccessibleWidget::child(i);
            if (child && !AccessibleTree::isLeftOut(child->object())) {
                children << child;
            }
        }
        return children;
    }
};

// A left-out control, for whoever still reaches it: its name, and never showing.
class LeftOutAccessible : public QAccessibleWidget {
public:
    explicit LeftOutAccessible(QWidget *control)
        : QAccessibleWidget(control, qobject_cast<QAbstractButton *>(control) ? QAccessible::Button
                                                                              : QAccessible::Client) {}

    QString text(QAccessible::Text which) const override {
        QString text = QAccessibleWidget::text(which);
        if (which == QAccessible::Name && text.isEmpty()) {
            if (const auto *button = qobject_cast<const QAbstractButton *>(object())) {
                text = button->text();
            }
        }
        return text;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        state.offscreen = true;
        return state;
    }
};

} // namespace

void AccessibleTree::leaveOut(QWidget *control) {
    install();
    control->setProperty(kLeftOut, true);
}

bool AccessibleTree::isLeftOut(const QObject *object) {
    return object && object->property(kLeftOut).toBool();
}

void AccessibleTree::holdLeftOutControls(const QMetaObject &type, QAccessible::Role role) {
    install();
    containerTypes().insert(&type, role);
}

void AccessibleTree::install() {
    // Installed after the application object's factory for Qt's own widgets, so asked first.
    static const bool installed = [] {
        QAccessible::installFactory(&AccessibleTree::create);
        return true;
    }();
    Q_UNUSED(installed)
}

// Qt asks the factories about objects of every library, some of them (the web engine's) built
// without run-time type information, which the sanitizers' type check takes for broken objects.
__attribute__((no_sanitize("vptr"))) QAccessibleInterface *AccessibleTree::create(const QString &className,
                                                                                  QObject *object) {
    // Not qobject_cast<QWidget *>, whose inline form calls the object.
    auto *widget = static_cast<QWidget *>(QWidget::staticMetaObject.cast(object));
    // Only for the object's own type: while a widget is destroyed, its type is its bases' again.
    if (!widget || className != QLatin1String(widget->metaObject()->className())) {
        return nullptr;
    }
    const auto &types = containerTypes();
    if (const auto found = types.constFind(widget->metaObject()); found != types.constEnd()) {
        return new ContainerAccessible(widget, found.value());
    }
    if (widget->property(kLeftOut).toBool() && widget->metaObject() != &QWidget::staticMetaObject) {
        return new LeftOutAccessible(widget);
    }
    return nullptr;
}

} // namespace platform
