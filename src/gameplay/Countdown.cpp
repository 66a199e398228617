/*
 * Counts a level's time limit down while the caller holds the seconds left. Step lowers them and
 * remembers running out, which decides whether Revive grants time. Stop must come before Revive,
 * which continues from the remainder Stop recorded.
 */
#include "gameplay/Countdown.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/saturating.h"

namespace vorlan {
namespace {

constexpr std::size_t kClockDigits = 2;

std::string PaddedDigits(int value) {
  // Widened first, because the magnitude of the lowest int does not fit an int.
  const long long magnitude = std::llabs(static_cast<long long>(value));
  std::string digits = std::to_string(magnitude);
  if (digits.size() < kClockDigits)
    digits.insert(0, kClockDigits - digits.size(), '0');
  return value < 0 ? "-" + digits : digits;
}

}  // namespace

void Countdown::Start(int limitSeconds, bool enabled) {
  total_ = static_cast<float>(limitSeconds);
  enabled_ = enabled;
  ranOut_ = false;
  leftAtStop_ = total_;
  added_ = 0.0f;
}

float Countdown::Stop(float left) {
  leftAtStop_ = left;
  return Spent(left);
}

Countdown::Revival Countdown::Revive(float extraSeconds) {
  Revival revival{leftAtStop_, false};
  if (ranOut_) {
    // Never more than the level's limit: a win scores by the share of the limit left.
    const float extra = std::min(extraSeconds, total_);
    revival.left += extra;
    // Keeps Spent continuous: with a limit of 60 run out at 0, reviving with 30 gives 60 + 30 -
    // 30, still 60.
    added_ += extra;
    revival.runs = true;
    ranOut_ = false;
  }
  return revival;
}

Countdown::Tick Countdown::Step(float& left, bool lost, int objectivesOpen) {
  const bool running = !lost && objectivesOpen >= 1;
  if (left >= 0 && running)
    left -= kSecondsPerTick;
  shown_ = ClockText(left);
  Tick tick;
  if (left > 0 && left <= kWarningSeconds) {
    tick.warning = true;
  } else if (left == 0 && running) {
    // Reported on the tick that lands exactly on 0, as from 1; another running tick goes to -1.
    tick.ranOut = true;
    ranOut_ = true;
  }
  return tick;
}

std::string Countdown::ClockText(float seconds) {
  const int whole = vd::SaturatingTruncate(seconds);
  // 75 gives "01:15".
  return PaddedDigits(whole / kSecondsPerMinute) + ":" + PaddedDigits(whole % kSecondsPerMinute);
}

}  // namespace vorlan
