// Every playtest command of the game, the platform's and the game's, in one list; beside the type
// list (game_types.h) for the same reason: it knows every subsystem. Each command itself is
// registered in the folder of its concern.
#pragma once

#include "platform/script/script_runner.h"

namespace vorlan {

// The core commands, then the ad service's, the daily calendar's, the physics world's (for the
// vehicle tagged "Player"), the session's, the gameplay's and the window's, in the order
// --help-script lists them.
vd::ScriptCommands GameScriptCommands();

}  // namespace vorlan
