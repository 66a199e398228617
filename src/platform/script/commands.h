// The playtest commands that the platform's concerns add to a command set (script_runner.h): the
// physics world's `drive`, `touch` and `leave`, the ad service's and the daily reward calendar's.
// Each is registered with its words, argument shapes, help line and handler.
#pragma once

#include <string>

namespace vd {

class ScriptCommands;

// The played vehicle is the root object tagged `player_tag` (or, when no root is, the first object
// so tagged in a depth-first walk of the roots).
//   drive THROTTLE STEER [BRAKE]  VehicleController::SetInput on the vehicle (brake 0 when not
//                                 given); no frame runs.
//   touch PATH   puts the vehicle, standing still, with its origin at the world centre of the
//                trigger collider at PATH and runs one frame; FAIL unless the trigger reported the
//                vehicle entering in that frame.
//   leave PATH   puts the vehicle, standing still, back where it stood before `touch PATH`; when
//                that spot would still be inside (by bounding boxes) or there was no touch, it
//                stays where it is if that is outside, else goes just past the trigger's bounds on
//                +X. Runs one frame; FAIL when the vehicle is still inside after it.
// The dump line's "vehicle" key: the vehicle's path, world position and speed (m/s), or null.
// touch and leave FAIL for a PATH without a trigger collider or whose trigger is hidden; with time
// scale 0 no step runs, so touch FAILs.
void RegisterPhysicsScriptCommands(ScriptCommands& commands, std::string player_tag);

// `ad ready interstitial|rewarded default|second|third yes|no`, `ad complete`, `ad close` and the
// "ads" dump key. Completion and closing run in the next frame's input step, as a player's tap
// would; a script with no rewarded video showing fails.
void RegisterAdScriptCommands(ScriptCommands& commands);

// `daily claim DAY`: the first shown DailyCalendar reports the claim in the next frame's input
// step, whatever its timing. Fails when no calendar is shown or the day has no reward.
// `daily date YYYY-MM-DD`: the calendars' clock (DailyClock) reads that date from now on; no frame
// runs, a shown calendar redraws its days in the next frame.
void RegisterDailyScriptCommands(ScriptCommands& commands);

}  // namespace vd
