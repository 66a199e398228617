// road/: roads authored in content. A Road runs a smooth curve through its control points
// (road_curve.h) and, when it starts, makes its geometry as child objects: the surface and kerbs
// in chunks (each a model part the window draws and a static triangle-mesh collider of the same
// triangles), the markings (centre and edge lines, a thin mesh just above the surface, drawn only)
// and optional walls (solid boxes along the edges). OnRoad places an object by distance along a
// road and offset across it.
//
// Units and axes: metres and degrees; +Y up; a road's frame at a distance has forward along the
// road, left (+X of an object placed on it) across it and up the banked surface's normal. Control
// points are in the road object's frame; the queries answer in the world.
//
// Bad data (fewer than two distinct points, a width that is not above 0, a number that is not a
// number) is one error naming the object and field, and no road.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/road/road_curve.h"
#include "platform/ui/ui.h"

namespace vd {

struct ModelAsset;

class Road : public Component {
 public:
  std::vector<RoadPoint> points;
  bool closed = false;
  float tolerance = 0.05f;      // m: how far the surface's straight pieces may stray from the curve
  float textureLength = 10.0f;  // m of road per repeat of the surface texture (v of its UVs)
  float kerbWidth = 0.5f;       // m, each side; 0 for none
  float kerbHeight = 0.1f;      // m above the surface
  bool leftWall = false;
  bool rightWall = false;
  float wallHeight = 1.0f;     // m
  float wallThickness = 1.0f;  // m
  bool markings = true;
  float chunkLength = 200.0f;  // m of road per collider chunk
  Color surfaceColor{0.22f, 0.22f, 0.24f, 1.0f};
  Color kerbColor{0.75f, 0.2f, 0.18f, 1.0f};
  Color wallColor{0.6f, 0.6f, 0.62f, 1.0f};
  Color markingColor{0.95f, 0.95f, 0.9f, 1.0f};

  // Built when created with its points (content), so that a hidden level's roads are there for
  // the map and for what is placed on them; else when it starts.
  void OnCreated() override {
    if (!points.empty())
      Build();
  }
  void OnStarted() override { Build(); }
  // Makes the geometry once (false, logged, when the data is bad); Rebuild makes it anew from the
  // fields as they are now and places again every OnRoad on this road.
  bool Build();
  bool Rebuild();
  bool built() const { return curve_.has_value(); }

  // Null until built, or when the data is bad.
  const RoadCurve* curve() const { return curve_ ? &*curve_ : nullptr; }
  float length() const;
  // In the world, at a distance along the road (clamped to its ends, wrapped when closed).
  RoadFrame At(float distance) const;
  // The distance along the road of its centre line's nearest point to a world point.
  float NearestDistance(glm::vec3 world_point) const;

  static void Describe(Describer<Road>& d);

 private:
  void MakeGeometry(SceneObject& under);

  std::optional<RoadCurve> curve_;
  bool tried_ = false;
};

// Puts its object on a road when it is created with its road named (content), else when it
// starts: `distance` metres along it, `side` metres to its left (negative: right) and
// `height` metres above the surface, facing along the road (+Z forward) and tilted with its bank.
// Placed at creation, a hidden object (a finish point, a coin spot of a level not yet played)
// stands where it will be for everything that reads it before it is shown.
class OnRoad : public Component {
 public:
  Ref<SceneObject> road;
  float distance = 0.0f;
  bool fromEnd = false;  // `distance` counts back from the road's end (an open road's)
  float side = 0.0f;
  float height = 0.0f;

  void OnCreated() override;
  void OnStarted() override;
  // False (logged) when the road is missing or bad, or the distance is off an open road.
  bool Place();

  static void Describe(Describer<OnRoad>& d);

 private:
  bool tried_ = false;  // placed (or said why not) once already
};

// Adds Road, OnRoad and RoadSegments to TypeRegistry::Global(), for content to name.
void RegisterRoadTypes();

}  // namespace vd
