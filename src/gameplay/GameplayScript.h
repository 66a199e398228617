// What playtest scripts see of the gameplay: the direction arrow in `dump`, as "arrow" with its
// "shown" flag, its "target" (the current finish point) and its "aim" (the node it points at), as
// paths, or null. `autodrive [S]` steers the played vehicle through its input to the current
// objective's finish point, one after another, until the level ends or S seconds pass. Each frame
// it sweeps the car's width along a fan of headings through the physics world and takes the one
// that is free nearest to the finish point's (AutoSteer.h), slowing into turns and short ways;
// when it stands stuck all the same, it backs off and passes on one side. `autodrive-next [S]`
// stops as well once the current objective is reached. Where the finish lies along a road, it
// follows the road's centre line there instead (AimAlongRoad), slowing for the bends.
#pragma once

#include <functional>
#include <string>

#include "platform/core/engine.h"
#include "platform/script/script_runner.h"

namespace vorlan {

struct AutoDriveOptions {
  double seconds = vd::kDaySeconds;  // of game time at most
  bool one_objective = false;        // also stop once the current finish point is reached
  bool follow_roads = true;          // false: straight at the finish, whatever roads there are
};

struct AutoDriveRun {
  bool ended = false;    // the level's outcome began
  bool won = false;      // and it is a win
  double seconds = 0.0;  // of game time driven
  // What was missing to drive at all (a controller, a vehicle, a finish point), and what was found.
  std::string expected;
  std::string found;
};

// Drives the played vehicle of the gameplay screen to each finish point in turn, `frame_step`
// running each frame, until the outcome begins or the options say stop; the vehicle is left
// braking.
AutoDriveRun AutoDrive(vd::Engine& engine, const AutoDriveOptions& options,
                       const std::function<void()>& frame_step);

void RegisterGameplayScript(vd::ScriptCommands& commands);

}  // namespace vorlan
