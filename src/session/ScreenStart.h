// What every screen controller does as its screen starts, and the back key, shared by the menu
// and the selection screens.
#pragma once

#include "platform/core/engine.h"

namespace vorlan {

// Time scale 1, audio pause off, and the session started (the progress and the mode registry)
// when it has not been yet, so that any screen can be the first to run.
void PrepareScreen(vd::Engine& engine);

// The back key (the Escape key code) held down on an Android device; false on every other
// platform.
bool AndroidBackKeyHeld(vd::Engine& engine);

}  // namespace vorlan
