// The map of the level being played, seen from above (platform/map/map.h): every shown road, the
// solid box colliders of the level's world (walls, blocks), each objective's finish point and the
// played vehicle where it stands, with its heading. `vorlan-drive --map` writes it for an author
// right after the level's set-up, so the vehicle stands on its spawn; the gameplay HUD's Minimap
// draws it once a level, without the vehicle, at its own size.
#pragma once

#include "platform/map/map.h"

namespace vd {
class Engine;
}

namespace vorlan {

class Vorlan_GameController;

inline constexpr float kMapMargin = 10.0f;      // m of ground shown round the level
inline constexpr float kMapResolution = 4.0f;   // pixels per metre
inline constexpr float kMapFinishRadius = 2.5f;  // m
inline constexpr vd::Color kMapGround{0.2f, 0.3f, 0.2f, 1.0f};
inline constexpr vd::Color kMapRoad{0.45f, 0.45f, 0.48f, 1.0f};
inline constexpr vd::Color kMapRoadLine{0.95f, 0.95f, 0.9f, 1.0f};
inline constexpr vd::Color kMapSolid{0.75f, 0.35f, 0.2f, 1.0f};
inline constexpr vd::Color kMapFinish{1.0f, 0.85f, 0.1f, 1.0f};
inline constexpr vd::Color kMapVehicle{0.2f, 0.5f, 1.0f, 1.0f};

struct LevelMapStyle {
  // Pixels a metre; when `fit` is above 0, instead as many as make the longer side `fit` pixels.
  float pixels_per_metre = kMapResolution;
  int fit = 0;
  bool vehicle = true;  // the played vehicle drawn (a minimap draws its own marker over it)
};

vd::MapImage DrawLevelMap(vd::Engine& engine, const Vorlan_GameController& controller,
                          const LevelMapStyle& style = {});

}  // namespace vorlan
