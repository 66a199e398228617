#include "gameplay/VehiclePlacement.h"

#include <algorithm>

namespace vorlan {

int StartSpot(StartPlacement placement, int level, int spotCount, vd::Random& random) {
  switch (placement) {
    case StartPlacement::LevelSpot:
      return level - 1;
    case StartPlacement::Drawn:
      return random.Range(0, spotCount);
    case StartPlacement::Authored:
      break;
  }
  return -1;
}

RespawnSpot RespawnSpotFor(std::size_t objective, int level) {
  return {static_cast<std::size_t>(level - 1), objective >= RespawnSpot::kObjectivesAtFirstSpot};
}

std::optional<std::size_t> FirstShownObjective(const std::vector<bool>& shown) {
  const auto at = std::find(shown.begin(), shown.end(), true);
  if (at == shown.end())
    return std::nullopt;
  return static_cast<std::size_t>(at - shown.begin());
}

}  // namespace vorlan
