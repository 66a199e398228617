// How autodrive picks its way from what the car senses ahead. Angles are in radians in the car's
// frame, seen from above: 0 straight ahead, positive to the car's left.
#pragma once

#include <optional>
#include <vector>

#include <glm/vec3.hpp>

namespace vd {
class Road;
}

namespace vorlan {

// One heading the car looked along: `room` is how far its way is free, in metres from the car's
// centre, up to kLookAhead.
struct SteerProbe {
  float angle = 0.0f;
  float room = 0.0f;
};

struct SteerChoice {
  float heading = 0.0f;  // the probed heading taken
  float steer = 0.0f;    // the vehicle's steering input, -1..1, positive turns right
  float speed = 0.0f;    // m/s to keep
};

inline constexpr float kLookAhead = 22.0f;  // m
inline constexpr float kTopSpeed = 14.0f;   // m/s on a clear straight line
inline constexpr float kMaxHeading = 1.4f;  // the widest heading probed, either side
inline constexpr float kProbeStep = 0.07f;  // about 4 degrees between probes

// The headings to probe for a target at `target_angle`: fanned out from the target's own heading
// (or the widest one on its side, when it is further round), within kMaxHeading either side.
std::vector<float> ProbeHeadings(float target_angle);

// The way to drive: the probed heading whose free way (counted only as far as its neighbours' too,
// for a margin either side) goes furthest toward the need (the target's distance, or kLookAhead
// when it is further), worth less the further it turns from the target's heading. So a clear way
// beside an obstacle wins over the blocked way straight at it, and a short way straight on loses
// to a gap to one side. Ties go to the heading nearer the car's nose. Slower into a wide heading
// and when the way taken is short; a target behind the car gives full lock toward its side at a
// crawl. With no probes the target's heading is taken as free.
SteerChoice ChooseSteering(float target_angle, float target_distance,
                           const std::vector<SteerProbe>& probes);

// A way along a road's centre line: the point to steer at, ahead of the car on the line, and the
// speed to keep so that the bends coming up are taken without flying off.
struct RoadAim {
  glm::vec3 target{0.0f};
  float speed = 0.0f;  // m/s
  float finish_side = 0.0f;  // m the finish lies left of the centre line (negative: right)
};

inline constexpr float kRoadGrip = 4.0f;   // m/s² of sideways pull the car is asked for in a bend
inline constexpr float kRoadBrake = 4.0f;  // m/s² of slowing counted on before a bend
// A finish beside the centre line (a slalom's gate) is driven through along its own line: the way
// holds the side it came from, moves over to the finish's side over kSideShift metres and runs
// straight along that line for the last kLineUp metres before it.
inline constexpr float kSideShift = 22.0f;  // m
inline constexpr float kLineUp = 5.0f;      // m

// How far ahead along the road the car aims at `speed`: further the faster.
float RoadLookAhead(float speed);

// The way along `road` from the car to the finish point, when the finish lies on the road (within
// its half width and a margin of its centre line) and the car is on it or near it; else nothing
// (the car steers straight at the finish). The way runs `from_side` metres left of the centre
// line (the side of the finish before this one; 0 for the centre) and moves over to the finish's
// own side before it (kSideShift, kLineUp). The aim is RoadLookAhead metres further along that
// way toward the finish, or the finish itself when nearer; the speed is the least, over the
// stretch the car could still brake for, of what each bend of the way allows
// (sqrt(grip / curvature), the road's bends and the move to the side together), counted back to
// the car at kRoadBrake.
std::optional<RoadAim> AimAlongRoad(const vd::Road& road, glm::vec3 car, glm::vec3 finish,
                                    float speed, float from_side = 0.0f);

}  // namespace vorlan
