// What playtest scripts see of the gameplay: the direction arrow in `dump`, as "arrow" with its
// "shown" flag, its "target" (the current finish point) and its "aim" (the node it points at), as
// paths, or null. `autodrive [S]` steers the played vehicle through its input to the current
// objective's finish point, one after another, until the level ends or S seconds pass. Each frame
// it sweeps the car's width along a fan of headings through the physics world and takes the one
// that is free nearest to the finish point's (AutoSteer.h), slowing into turns and short ways;
// when it stands stuck all the same, it backs off and passes on one side. `autodrive-next [S]`
// stops as well once the current objective is reached.
#pragma once

#include "platform/script/script_runner.h"

namespace vorlan {

void RegisterGameplayScript(vd::ScriptCommands& commands);

}  // namespace vorlan
