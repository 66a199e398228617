/*
 * Picks respawn points by index only, touching no scene objects.
 */
#include "gameplay/VehiclePlacement.h"

#include <algorithm>

namespace vorlan {

RespawnSpot RespawnSpotFor(std::size_t objective, int level) {
  // Level 3 gives point 2: itself for objective 4, its first child for objective 5.
  return {static_cast<std::size_t>(level - 1), objective >= RespawnSpot::kObjectivesAtFirstSpot};
}

std::optional<std::size_t> FirstShownObjective(const std::vector<bool>& shown) {
  const auto at = std::find(shown.begin(), shown.end(), true);
  if (at == shown.end())
    return std::nullopt;
  return static_cast<std::size_t>(at - shown.begin());
}

}  // namespace vorlan
