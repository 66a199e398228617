// The centre line of a road: a centripetal Catmull-Rom curve (alpha 0.5) through its control
// points, which never overshoots or loops between close points, sampled as finely as an authored
// tolerance needs. Plain geometry in the road's own frame (+Y up, forward along the road, +X of a
// point's frame to its left); the Road component builds its meshes and answers queries from it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/reflection.h"

namespace vd {

struct RoadPoint {
  glm::vec3 position{0.0f};  // metres, in the road object's frame
  float width = 8.0f;        // metres, kerb to kerb
  float bank = 0.0f;         // degrees about the forward direction; positive raises the left edge

  static void Describe(Describer<RoadPoint>& d);
};

// Where a road is at one distance along it.
struct RoadFrame {
  glm::vec3 position{0.0f};
  glm::vec3 forward{0.0f, 0.0f, 1.0f};  // unit, along the road
  glm::vec3 left{1.0f, 0.0f, 0.0f};     // unit, across the banked surface
  glm::vec3 up{0.0f, 1.0f, 0.0f};       // unit, the banked surface's normal
  float width = 0.0f;
  float bank = 0.0f;      // degrees
  float distance = 0.0f;  // metres from the first control point

  // Turns +Z to forward, +Y to up and +X to left.
  glm::quat rotation() const;
  // The point `side` metres to the left (negative: right) and `height` above the surface.
  glm::vec3 Offset(float side, float height = 0.0f) const;
};

// A point of the sampled curve: `parameter` is the segment index plus the fraction along it.
struct RoadSample {
  double parameter = 0.0;
  RoadFrame frame;
};

// The first fault of a point list, or nothing: "points[2].width" and why. Coincident consecutive
// points are allowed (one is dropped); fewer than two distinct points are not.
struct RoadProblem {
  std::string field;
  std::string message;
};
std::optional<RoadProblem> FindRoadProblem(const std::vector<RoadPoint>& points, bool closed,
                                           float tolerance);

class RoadCurve {
 public:
  // Points that FindRoadProblem accepts. A closed curve also runs from the last point back to the
  // first. No sampled piece is longer than `longest` metres.
  RoadCurve(const std::vector<RoadPoint>& points, bool closed, float tolerance,
            float longest = 50.0f);

  bool closed() const { return closed_; }
  float tolerance() const { return tolerance_; }
  // The control points kept (consecutive duplicates dropped).
  const std::vector<RoadPoint>& points() const { return points_; }
  std::size_t segment_count() const { return closed_ ? points_.size() : points_.size() - 1; }

  // On the smooth curve at a parameter (segment index + fraction), exactly.
  RoadFrame FrameAt(double parameter) const;
  glm::vec3 PositionAt(double parameter) const;

  // The sampled curve, first to last point (a closed one ends where it starts); distances are
  // along these samples.
  const std::vector<RoadSample>& samples() const { return samples_; }
  float length() const { return samples_.back().frame.distance; }
  // On the curve at a distance, clamped to the ends (wrapped on a closed curve).
  RoadFrame At(float distance) const;
  // The distance of the curve's nearest point to `point`.
  float NearestDistance(glm::vec3 point) const;

 private:
  void Sample(std::size_t segment, double from, double to, int depth);
  float ChordError(double from, double to) const;
  double ParameterAt(float distance) const;

  std::vector<RoadPoint> points_;
  bool closed_;
  float tolerance_;
  float longest_;
  std::vector<RoadSample> samples_;
};

}  // namespace vd
