// Monkey play: the game played at random, headless and as fast as it runs, the way a careless
// player would: it presses the buttons a pointer could reach, drives, brakes, pauses, uses the back
// key, makes ads ready and watches or closes them, moves the daily calendar's date on, and lets
// autodrive take the car on now and then so that levels end too. Every action is a playtest line,
// run through the script runner and written to a script file before it runs (flushed), so any run
// replays with --script on the same seed and a fresh data folder.
//
// The run fails (exit code 1) on an error line in the log, a line of its own that the runner
// refuses or fails, or 30 s of game time on a screen with nothing it can press; the save file is
// checked after the run by a second start (CheckSaveLoads).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/script/script_runner.h"
#include "platform/script/script_writer.h"

namespace vorlan {

struct MonkeyOptions {
  double minutes = 1.0;  // of game time
  std::uint64_t seed = 0;
  std::filesystem::path script;  // the playtest script it writes
  // How the script is replayed, for the header and the failure line.
  std::string replay;
};

// How long a screen may offer nothing to press: 30 s of frames.
inline constexpr int kMonkeyStuckFrames = 30 * 60;

// The paths of the buttons a player's pointer could press now: shown, pressable, the top-most at
// their centre (a dialog's dimmed screen covers what is behind it), named by a path that finds
// them, and not the game's exit.
std::vector<std::string> ReachableButtons(const vd::Engine& engine);

class Monkey {
 public:
  // Made before the first screen loads, so that its error lines count too.
  explicit Monkey(MonkeyOptions options);

  // Plays until the game time is up or the game quits; the exit code (0, or 1 with a line "Monkey:
  // FAIL: ..." on `out`).
  int Run(vd::ScriptRunner& runner, std::ostream& out);

 private:
  // Runs one line (written first); false when it failed or ended the run.
  bool Do(vd::ScriptRunner& runner, const std::string& line);
  std::string NextAction(vd::ScriptRunner& runner);
  int Fail(std::ostream& out, const std::string& why);

  MonkeyOptions options_;
  vd::Random random_;
  vd::LogCapture log_{200};
  vd::ScriptWriter writer_;
  std::string failure_;
  int date_ = 0;  // the daily calendar's date, days since 1970-01-01
  std::vector<std::string> seen_;  // the buttons of the last look
  std::map<std::string, int> presses_;  // by path
  std::string pending_;  // the release of a key held down
};

// A second start of the game on `data_dir` loads the save file the run left: no warning that it
// was damaged and no error line. Empty when it does, else what went wrong.
std::string CheckSaveLoads(const std::filesystem::path& content_dir,
                           const std::filesystem::path& data_dir);

}  // namespace vorlan
