// Where the played vehicle is put: its start spot at set-up and the spot a revive brings it back
// to. The scene objects are the controller's; these are the choices.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "gameplay/LevelSetup.h"

namespace vorlan {

// Below this speed ResetCar turns the vehicle upright.
inline constexpr float kUprightBelowSpeed = 5.0f;

// The child of the mode's spawn points the vehicle starts at, for a placement other than Authored
// (which moves nothing: -1). The index may lie outside the `spotCount` children: the caller
// reports that. A drawn placement costs one draw.
// Any source with Range(min, max_exclusive) will do.
template <class Source>
int StartSpot(StartPlacement placement, int level, int spotCount, Source& random) {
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

// The respawn spot: child n-1 of RespawnPoints for level n, or that child's first child once the
// current objective is past the ones the first spot serves.
struct RespawnSpot {
  static constexpr std::size_t kObjectivesAtFirstSpot = 5;

  std::size_t point = 0;
  bool firstChild = false;

  bool operator==(const RespawnSpot&) const = default;
};

// The spot for the first shown objective (index `objective`) of level `level`.
RespawnSpot RespawnSpotFor(std::size_t objective, int level);

// The index of the first objective whose finish point is shown, of `shown` in objective order;
// null when none is.
std::optional<std::size_t> FirstShownObjective(const std::vector<bool>& shown);

}  // namespace vorlan
