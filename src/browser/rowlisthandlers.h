#pragma once

#include "platform/rowlist.h"

#include <functional>

namespace browser {

// Binds a list's painting, naming and input hooks to handlers of its window; a hook without a handler
// leaves the job to the list.
class RowListHandlers : public platform::RowListHooks {
public:
    std::function<bool(platform::RowList &, QPainter &, int row, int column, QSize cell)> PaintCellBackground;
    std::function<bool(platform::RowList &, QPainter &, int row, int column, int x, int y, QSize cell)>
        PaintCellText;
    std::function<bool(platform::RowList &, QPainter &, int row, const QRect &box)> PaintDisclosureWidget;
    std::function<bool(platform::RowList &, QKeyEvent &)> KeyDown;
    std::function<bool(platform::RowList &, QKeyEvent &)> KeyUp;
    std::function<bool(platform::RowList &, QMouseEvent &)> MouseDown;
    std::function<QString(platform::RowList &, int row)> AccessibleRowName;

    bool paintCellBackground(platform::RowList &list, QPainter &g, int row, int column, QSize cell) override {
        return PaintCellBackground && PaintCellBackground(list, g, row, column, cell);
    }
    bool paintCellText(platform::RowList &list, QPainter &g, int row, int column, int x, int y,
                       QSize cell) override {
        return PaintCellText && PaintCellText(list, g, row, column, x, y, cell);
    }
    bool paintDisclosureWidget(platform::RowList &list, QPainter &g, int row, const QRect &box) override {
        return PaintDisclosureWidget && PaintDisclosureWidget(list, g, row, box);
    }
    bool keyDown(platform::RowList &list, QKeyEvent &event) override {
        return KeyDown && KeyDown(list, event);
    }
    bool keyUp(platform::RowList &list, QKeyEvent &event) override { return KeyUp && KeyUp(list, event); }
    bool mouseDown(platform::RowList &list, QMouseEvent &event) override {
        return MouseDown && MouseDown(list, event);
    }
    bool accessibleRowName(platform::RowList &list, int row, QString &name) override {
        if (!AccessibleRowName) {
            return false;
        }
        name = AccessibleRowName(list, row);
        return true;
    }
};

} // namespace browser
