#pragma once

#include <QAccessibleWidget>

namespace controls {

// What assistive technology reads of the kit's custom-drawn buttons, the badge and the icon
// button: a push button named by its accessible name or, without one, by the text the badge
// paints, and pressed as a click on it would press it.
class CanvasButtonAccessible : public QAccessibleWidget {
public:
    explicit CanvasButtonAccessible(QWidget *button);

    // Registers the factory below with Qt, once however often it is called.
    static void install();
    // For QAccessible::installFactory.
    static QAccessibleInterface *create(const QString &className, QObject *object);

    QString text(QAccessible::Text which) const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
};

} // namespace controls
