/*
 * Gathers the current level's roads, solid boxes, finish points and vehicle, grows one x/z
 * rectangle round them, derives a scale from it and paints them into an image of that area. The
 * bounds must be complete before the image is made, so the gathered lists are walked twice, once
 * to measure and once to draw.
 */
#include "gameplay/LevelMap.h"

#include <algorithm>
#include <limits>
#include <vector>

#include <glm/common.hpp>
#include <glm/gtc/quaternion.hpp>

#include "gameplay/Vorlan_GameController.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/road/road.h"

namespace vorlan {

vd::MapImage DrawLevelMap(vd::Engine& engine, const Vorlan_GameController& controller,
                          const LevelMapStyle& style) {
  std::vector<const vd::Road*> roads;
  for (const auto& root : engine.roots()) {
    if (root->shown()) {
      for (const vd::Road* road : root->GetAllInChildren<vd::Road>())
        roads.push_back(road);
    }
  }
  const int level = controller.current_level();
  // Testing level >= 1 first keeps a negative level from turning into a huge index in the cast.
  // Without an entry, the roads and the vehicle are still drawn.
  const Level_Data* data = level >= 1 && static_cast<std::size_t>(level) <= controller.levels().size()
                               ? &controller.levels()[static_cast<std::size_t>(level - 1)]
                               : nullptr;
  std::vector<const vd::BoxCollider*> solids;
  std::vector<glm::vec3> finishes;
  if (data != nullptr) {
    if (const vd::SceneObject* world = data->LevelObject.get()) {
      for (const vd::BoxCollider* box : world->GetAllInChildren<vd::BoxCollider>()) {
        if (!box->isTrigger)
          solids.push_back(box);
      }
    }
    for (const Objectives_Info& objective : data->Objectives) {
      if (vd::SceneObject* finish = objective.FinishPoint.get()) {
        // A finish placed on a road stands there once shown: put it there now.
        if (vd::OnRoad* on = finish->Get<vd::OnRoad>())
          on->Place();
        finishes.push_back(finish->world_position());
      }
    }
  }
  const vd::SceneObject* vehicle = controller.PlayerMain.get();

  constexpr float kFar = std::numeric_limits<float>::max();
  // Starts inside out, so the first thing measured sets both corners; if nothing is, min stays
  // above max, which is the test for an empty map below.
  glm::vec2 min(kFar), max(-kFar);
  for (const vd::Road* road : roads)
    vd::GrowByRoad(*road, min, max);
  for (const vd::BoxCollider* box : solids)
    vd::GrowByBox(*box, min, max);
  // The vehicle widens the bounds even when style.vehicle is off, so a marker laid over the map
  // starts within it.
  std::vector<glm::vec3> points = finishes;
  if (vehicle != nullptr)
    points.push_back(vehicle->world_position());
  for (const glm::vec3 p : points) {
    min = glm::min(min, glm::vec2(p.x, p.z));
    max = glm::max(max, glm::vec2(p.x, p.z));
  }
  if (min.x > max.x)  // nothing to show
    min = max = glm::vec2(0.0f);
  // The margin also makes each side at least 20 m long, so the division by the longer side below
  // cannot be by zero.
  min -= glm::vec2(kMapMargin);
  max += glm::vec2(kMapMargin);

  float scale = style.pixels_per_metre;
  if (style.fit > 0) {
    const glm::vec2 extent = max - min;
    // An extent of 200 by 100 m with a fit of 400 gives 2 pixels a metre, so about 400 by 200
    // pixels.
    scale = static_cast<float>(style.fit) / std::max(extent.x, extent.y);
  }
  vd::MapImage map(min, max, scale, kMapGround);
  for (const vd::Road* road : roads)
    map.DrawRoad(*road, kMapRoad, kMapRoadLine);
  for (const vd::BoxCollider* box : solids)
    map.DrawBox(*box, kMapSolid);
  for (const glm::vec3 finish : finishes)
    map.FillDisc(finish, kMapFinishRadius, kMapFinish);
  if (vehicle != nullptr && style.vehicle) {
    const glm::vec3 at = vehicle->world_position();
    // The heading is 4 m along the vehicle's own +Z; its height is dropped below, so a pitched
    // vehicle shows a shorter line.
    const glm::vec3 nose = vehicle->world_rotation() * glm::vec3(0.0f, 0.0f, 4.0f);
    map.DrawLine(at, at + glm::vec3(nose.x, 0.0f, nose.z), 0.8f, kMapVehicle);
    map.FillDisc(at, 1.5f, kMapVehicle);
  }
  return map;
}

}  // namespace vorlan
