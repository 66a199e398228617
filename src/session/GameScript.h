// What playtest scripts see of the game: the session state and the progress record in `dump`,
// and `expect coins N`, added to a command set.
#pragma once

#include "platform/script/script_runner.h"

namespace vorlan {

void RegisterGameScript(vd::ScriptCommands& commands);

}  // namespace vorlan
