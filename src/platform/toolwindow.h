#pragma once

class QWidget;

namespace platform {

// Marks a window as a tool window: no task-bar entry and no place in the window switcher.
void makeToolWindow(QWidget *window);

} // namespace platform
