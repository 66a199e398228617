// A road built from authored segments drawn by a seed: RoadSegments, on an object with a Road,
// strings segments end to end (straights, curves, hills, chicanes, bridges, each a list of pieces
// of a length, a turn and a climb), writes the Road's control points from them and places along
// the road what the segments' spots call for (hazards, rewards, scenery). The draws come from the
// seed, so a seed repeats its road; later segments are harder: tighter turns, a narrower road,
// more hazards, and segments held back until a difficulty is reached.
//
// Units and axes as for Road: metres and degrees, +Y up; a turn is positive to the left (+X of a
// road's frame); the road starts at the object's origin heading along its +Z.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/road/road_curve.h"

namespace vd {

// A stretch of a segment: `length` metres along the road, turning `turn` degrees over it
// (positive: left) and rising `climb` metres (negative: falling), banked `bank` degrees.
struct SegmentPiece {
  float length = 20.0f;
  float turn = 0.0f;
  float climb = 0.0f;
  float bank = 0.0f;

  static void Describe(Describer<SegmentPiece>& d);
};

// A place on a segment: `at` of its length (0 its start, 1 its end), `side` metres left of the
// centre line (negative: right; a mirrored segment mirrors it too), `height` metres above the surface. It gets `place` when that is
// named (always), else by `kind`: "hazard" one of the road's hazards by its hazard chance,
// "reward" one of its rewards by its reward chance.
struct SegmentSpot {
  float at = 0.5f;
  float side = 0.0f;
  float height = 0.0f;
  std::string kind = "hazard";
  TemplateRef place;
  glm::vec3 scale{1.0f};  // of what is placed (a gate widened across a road)

  static void Describe(Describer<SegmentSpot>& d);
};

struct RoadSegment {
  std::string name;
  std::vector<SegmentPiece> pieces;
  std::vector<SegmentSpot> spots;
  float from = 0.0f;  // the least difficulty (0..1) at which it is drawn
  int weight = 1;     // how often it is drawn against the others open to the draw
  float parSpeed = 0.0f;  // m/s it is timed at on a road with a par time (0: the road's parSpeed)

  static void Describe(Describer<RoadSegment>& d);
};

// A template drawn for a spot, `weight` to one against the others of its list.
struct RoadSpawnable {
  TemplateRef place;
  int weight = 1;

  static void Describe(Describer<RoadSpawnable>& d);
};

// What the segments come to for one seed: the road's control points (in the road object's frame)
// and, for each spot that gets something, its template and where it stands.
struct SegmentPlacement {
  TemplateRef place;
  glm::vec3 position{0.0f};  // on the centre line, in the road object's frame
  float side = 0.0f;
  float height = 0.0f;
  glm::vec3 scale{1.0f};
  std::string segment;  // the drawn segment's name, and its number along the road from 1
  int index = 0;
};
struct SegmentRoad {
  std::vector<RoadPoint> points;
  std::vector<std::string> segments;  // the names drawn, in order along the road
  std::vector<SegmentPlacement> placements;
  double parSeconds = 0.0;  // each segment's length at its par speed, summed (0: no par)
};

class RoadSegments : public Component {
 public:
  std::vector<RoadSegment> segments;
  std::string first;  // the segment to start with (none: drawn too)
  std::string last;   // the segment to end with (none: drawn too)
  int count = 10;     // segments in all, first and last included
  std::uint64_t seed = 0;  // 0: drawn from the run's random numbers, so each run differs
  float step = 10.0f;      // m between control points along a piece
  float maxHeading = 100.0f;  // degrees the road may wind round from its start's heading
  // From the first segment to the last: the road's width, a multiplier on every turn (over the
  // same length, so a bend tightens), the chance that a hazard spot gets a hazard.
  float widthStart = 12.0f;
  float widthEnd = 8.0f;
  float turnStart = 1.0f;
  float turnEnd = 1.5f;
  float hazardStart = 0.2f;
  float hazardEnd = 0.8f;
  float rewardChance = 0.5f;
  // The pace the road is timed at: m/s over a segment without its own parSpeed (0: the road has
  // no par time). A level whose world holds a road with a par time has that as its time limit.
  float parSpeed = 0.0f;
  std::vector<RoadSpawnable> hazards;
  std::vector<RoadSpawnable> rewards;

  void OnStarted() override { Generate(); }
  // Draws the segments once, writes the Road's points and builds it, then places the spots'
  // templates under the child "Road Spawns"; false (logged) on bad data.
  bool Generate();
  bool generated() const { return generated_; }
  // The seed the road was drawn with (0 until generated).
  std::uint64_t used_seed() const { return used_seed_; }
  // The drawn road's par time in seconds (0 until generated, or without a parSpeed).
  double par_seconds() const { return par_seconds_; }

  static void Describe(Describer<RoadSegments>& d);

 private:
  bool generated_ = false;
  bool tried_ = false;
  std::uint64_t used_seed_ = 0;
  double par_seconds_ = 0.0;
};

// The first fault of the segments' data ("segments[1].pieces[0].length" and why), or nothing.
struct SegmentProblem {
  std::string field;
  std::string message;
};
std::optional<SegmentProblem> FindSegmentProblem(const RoadSegments& plan);

// The road the segments come to for `seed` (a plan FindSegmentProblem accepts): the same seed,
// the same road.
SegmentRoad PlanSegmentRoad(const RoadSegments& plan, std::uint64_t seed);

}  // namespace vd
