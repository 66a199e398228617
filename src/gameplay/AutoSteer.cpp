#include "gameplay/AutoSteer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include <glm/geometric.hpp>

#include "platform/road/road.h"

namespace vorlan {
namespace {

constexpr float kTurnCost = 0.3f;      // the share of a way's worth lost per radian off the target
constexpr float kLeastWorth = 0.05f;   // what is left of it however far off
constexpr float kSteerGain = 2.0f;     // steering input per radian of heading
constexpr float kWideHeading = 1.2f;   // from here on, the slowest turning speed
constexpr float kTurnSlowdown = 0.7f;  // the share of the top speed given up at a wide heading
constexpr float kCrawl = 3.0f;         // m/s, the least speed kept toward a short way
constexpr float kStopMargin = 3.0f;    // m of a short way kept free ahead of the car's centre

constexpr float kFinishMargin = 2.0f;  // m beyond a road's edge a finish still counts as on it
constexpr float kJoinMargin = 15.0f;   // m beyond its edge the car still joins a road
constexpr float kCurveStep = 2.0f;     // m between the headings compared for curvature

float Flat(glm::vec3 a, glm::vec3 b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

float Aim(float target_angle) {
  return std::clamp(target_angle, -kMaxHeading, kMaxHeading);
}

}  // namespace

std::vector<float> ProbeHeadings(float target_angle) {
  const float aim = Aim(target_angle);
  std::vector<float> headings{aim};
  const auto steps = static_cast<int>(2.0f * kMaxHeading / kProbeStep);
  for (int k = 1; k <= steps; ++k) {
    for (const float side : {1.0f, -1.0f}) {
      const float heading = aim + side * static_cast<float>(k) * kProbeStep;
      if (std::abs(heading) <= kMaxHeading)
        headings.push_back(heading);
    }
  }
  return headings;
}

SteerChoice ChooseSteering(float target_angle, float target_distance,
                           const std::vector<SteerProbe>& probes) {
  const float aim = Aim(target_angle);
  const float need = std::clamp(target_distance, 0.0f, kLookAhead);
  std::vector<SteerProbe> fan = probes;
  std::sort(fan.begin(), fan.end(),
            [](const SteerProbe& a, const SteerProbe& b) { return a.angle < b.angle; });
  SteerProbe best{aim, need};
  float best_score = -INFINITY;
  for (std::size_t i = 0; i < fan.size(); ++i) {
    // A way counts as free as far as its neighbours are too: a margin either side of the car.
    float room = fan[i].room;
    for (const std::size_t j : {i - 1, i + 1}) {
      if (j < fan.size() && std::abs(fan[j].angle - fan[i].angle) < 1.5f * kProbeStep)
        room = std::min(room, fan[j].room);
    }
    const float off = std::abs(fan[i].angle - aim);
    const float score = std::min(room, need) * std::max(1.0f - kTurnCost * off, kLeastWorth);
    const bool better = score > best_score ||
                        (score == best_score && std::abs(fan[i].angle) < std::abs(best.angle));
    if (better) {
      best = SteerProbe{fan[i].angle, room};
      best_score = score;
    }
  }
  SteerChoice choice;
  choice.heading = best.angle;
  choice.steer = std::clamp(-kSteerGain * best.angle, -1.0f, 1.0f);
  const float turn = std::min(std::abs(best.angle), kWideHeading) / kWideHeading;
  choice.speed = kTopSpeed * (1.0f - kTurnSlowdown * turn);
  if (best.room < need)
    choice.speed = std::min(choice.speed, std::max(kCrawl, best.room - kStopMargin));
  return choice;
}

float RoadLookAhead(float speed) {
  return std::clamp(3.0f + 0.5f * std::abs(speed), 6.0f, 10.0f);
}

std::optional<RoadAim> AimAlongRoad(const vd::Road& road, glm::vec3 car, glm::vec3 finish,
                                    float speed, float from_side) {
  const vd::RoadCurve* curve = road.curve();
  if (curve == nullptr)
    return std::nullopt;
  const float length = road.length();
  const float finish_at = road.NearestDistance(finish);
  const vd::RoadFrame finish_frame = road.At(finish_at);
  if (Flat(finish, finish_frame.position) > 0.5f * finish_frame.width + kFinishMargin)
    return std::nullopt;
  const float car_at = road.NearestDistance(car);
  const vd::RoadFrame car_frame = road.At(car_at);
  if (Flat(car, car_frame.position) > 0.5f * car_frame.width + kJoinMargin)
    return std::nullopt;
  // Along the road toward the finish; round a closed road the shorter way.
  float way = finish_at - car_at;
  if (curve->closed() && std::abs(way) > 0.5f * length)
    way -= std::copysign(length, way);
  const float direction = way < 0.0f ? -1.0f : 1.0f;
  const float reach = std::abs(way);

  RoadAim aim;
  aim.finish_side = glm::dot(finish - finish_frame.position, finish_frame.left);
  // The way's side s metres on from the car: from_side, then eased over to the finish's.
  const auto side = [&](float s) {
    const float before = reach - s;  // m still to the finish
    if (before <= kLineUp)
      return aim.finish_side;
    const float t = std::clamp((kLineUp + kSideShift - before) / kSideShift, 0.0f, 1.0f);
    const float eased = 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * t);
    return from_side + (aim.finish_side - from_side) * eased;
  };
  const float ahead = RoadLookAhead(speed);
  aim.target = ahead >= reach ? finish
                              : road.At(car_at + direction * ahead).Offset(side(ahead));
  // The speed: every bend within braking reach, counted back to the car.
  aim.speed = kTopSpeed;
  const float brake_reach = kTopSpeed * kTopSpeed / (2.0f * kRoadBrake) + ahead;
  for (float s = 0.0f; s < std::min(reach, brake_reach); s += kCurveStep) {
    const glm::vec3 a = road.At(car_at + direction * s).forward;
    const glm::vec3 b = road.At(car_at + direction * (s + kCurveStep)).forward;
    const float turn = std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f));
    // The move to the side bends the way as well: its second difference along the road.
    const float across =
        std::abs(side(s + 2.0f * kCurveStep) - 2.0f * side(s + kCurveStep) + side(s)) /
        (kCurveStep * kCurveStep);
    const float curvature = turn / kCurveStep + across;
    if (curvature < 1e-4f)
      continue;
    const float bend = std::sqrt(kRoadGrip / curvature);
    aim.speed = std::min(aim.speed, std::sqrt(bend * bend + 2.0f * kRoadBrake * s));
  }
  return aim;
}

}  // namespace vorlan
