// The outcome of a level: what a level check decides from the open objectives and the status,
// and the latch that makes an outcome come once. After a win or a loss further checks do nothing
// (a second win would pay the tiers again and ask for a second ad) until a revive brings a lost
// level back; a won level stays won.
#pragma once

#include <optional>

namespace vorlan {

enum class LevelCheck {
  Ignored,        // the outcome has already started
  NextObjective,  // the level goes on
  Lost,
  // Also a loss with nothing left to do (mode Endless): the tiers pay, and the outcome shows the
  // loss panel.
  Won,
};

// What a fall comes to.
enum class FallCheck {
  Stays,     // above the level's fall height, or no fall counts now
  Lost,      // the level is lost with the fall's reason
  Respawns,  // the vehicle goes back to the last reached objective
};

class LevelOutcome {
 public:
  // From the outcome panel's appearance to the interstitial.
  static constexpr double kAdDelaySeconds = 2.0;

  // Decides one check; a win or a loss starts the outcome.
  LevelCheck Check(int objectivesOpen, bool lost);
  // A lost level comes back and can be decided again; a won one cannot. True when a lost level
  // came back.
  bool Revive();

  // The driven vehicle at `height` on a level with `fallHeight` (none: no fall): below it, a loss
  // or, where the level respawns on a fall, a respawn; nothing once the outcome has started.
  FallCheck Fall(std::optional<float> fallHeight, bool respawns, float height) const;

  bool started() const { return started_; }
  bool won() const { return won_; }
  // Counts the revives: an outcome routine started before a revive no longer stands after it.
  int revives() const { return revives_; }

  // Only the first win of the mode's highest open level unlocks the next one, if there is one.
  static bool UnlocksNextLevel(int level, int unlockedLevels, int playableLevels) {
    return level == unlockedLevels && level < playableLevels;
  }
  static bool IsLastLevel(int level, int playableLevels) { return level == playableLevels; }

 private:
  bool started_ = false;
  bool won_ = false;
  int revives_ = 0;
};

}  // namespace vorlan
