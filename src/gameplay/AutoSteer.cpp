#include "gameplay/AutoSteer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace vorlan {
namespace {

constexpr float kTurnCost = 0.3f;      // the share of a way's worth lost per radian off the target
constexpr float kLeastWorth = 0.05f;   // what is left of it however far off
constexpr float kSteerGain = 2.0f;     // steering input per radian of heading
constexpr float kWideHeading = 1.2f;   // from here on, the slowest turning speed
constexpr float kTurnSlowdown = 0.7f;  // the share of the top speed given up at a wide heading
constexpr float kCrawl = 3.0f;         // m/s, the least speed kept toward a short way
constexpr float kStopMargin = 3.0f;    // m of a short way kept free ahead of the car's centre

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

}  // namespace vorlan
