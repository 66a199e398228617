// The countdown of a time-based level: the seconds left of its limit run down once a second while
// the level runs, shown as "mm:ss"; the last seconds warn, and reaching 0 loses the level.
// The seconds left are the controller's LevelTime, which content and the outcome also write, so
// the countdown takes them by reference rather than keeping a copy.
#pragma once

#include <string>

namespace vorlan {

class Countdown {
 public:
  static constexpr double kTickSeconds = 1.0;  // one tick a second of game time
  static constexpr float kSecondsPerTick = 1.0f;
  static constexpr float kWarningSeconds = 15.0f;  // from here down to 1 the clock warns
  static constexpr int kSecondsPerMinute = 60;

  // What one tick asks of the screen.
  struct Tick {
    bool warning = false;  // red clock, warning sound
    bool ranOut = false;   // the level is lost now
  };

  // A countdown from `limitSeconds`, running only when `enabled` (a time-based level).
  void Start(int limitSeconds, bool enabled);

  // One tick: while the level runs (not lost, an objective open) and `left` is not below 0 it
  // loses a second; then the clock shows what is left.
  Tick Step(float& left, bool lost, int objectivesOpen);

  // The seconds spent of the limit, and of the time revivals added, when `left` were left.
  float Spent(float left) const { return total_ + added_ - left; }

  // The outcome stops the countdown with `left` seconds left: gives the seconds spent.
  float Stop(float left);

  // What a revive of a lost level does to a stopped countdown.
  struct Revival {
    float left = 0.0f;  // the seconds left from now on
    bool runs = false;  // the countdown runs again
  };
  // After running out, the countdown runs again with `extraSeconds`, at most the limit; after any
  // other loss it stays stopped with the seconds it had left.
  Revival Revive(float extraSeconds);

  // Whole seconds as "mm:ss", each part at least two digits; a negative part keeps its sign
  // ("00:-01").
  static std::string ClockText(float seconds);

  bool enabled() const { return enabled_; }
  float total() const { return total_; }
  const std::string& shown() const { return shown_; }  // the clock of the last tick

 private:
  float total_ = 0.0f;
  bool enabled_ = false;
  bool ranOut_ = false;       // since the start or the last revive
  float leftAtStop_ = 0.0f;
  float added_ = 0.0f;  // by revivals
  std::string shown_;
};

}  // namespace vorlan
