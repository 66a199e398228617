/*
 * Latches a level's result: a win or loss sets started_, after which Check and Fall decide nothing
 * until Revive clears it, and won_ makes Revive refuse.
 */
#include "gameplay/LevelOutcome.h"

namespace vorlan {

LevelCheck LevelOutcome::Check(int objectivesOpen, bool lost) {
  if (started_)
    return LevelCheck::Ignored;
  if (objectivesOpen >= 1 && !lost)
    return LevelCheck::NextObjective;
  started_ = true;
  // The status is not looked at once nothing is open.
  if (objectivesOpen != 0)
    return LevelCheck::Lost;
  won_ = true;
  return LevelCheck::Won;
}

FallCheck LevelOutcome::Fall(std::optional<float> fallHeight, bool respawns, float height) const {
  // The negated comparison means a height exactly at the limit stays, as does NaN.
  if (started_ || !fallHeight || !(height < *fallHeight))
    return FallCheck::Stays;
  return respawns ? FallCheck::Respawns : FallCheck::Lost;
}

bool LevelOutcome::Revive() {
  if (!started_ || won_)
    return false;
  started_ = false;
  ++revives_;
  return true;
}

}  // namespace vorlan
