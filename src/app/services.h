#pragma once

#include "core/app.h"

// Connects the application object to the windows and checks built on top of it.
App::Services programServices();
