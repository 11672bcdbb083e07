#pragma once

#include "core/app.h"

namespace app {

// Connects the application object to the windows and checks built on top of it.
core::App::Services programServices();

} // namespace app
