#pragma once

#include <QString>

class QWidget;

namespace animation::target {

// Which property of a widget an adapter's operation drives: the text of the operation's name
// before its first "_" ("left_", "top_", "width_", "height_" and the rest of the name).
enum class Axis { None, Left, Top, Width, Height };

Axis axisOf(const QString &operationName);
double read(const QWidget &widget, Axis axis);
// Writes the value truncated toward zero; a value that is not a finite number is not written.
void write(QWidget &widget, Axis axis, double value);

} // namespace animation::target
