/*
 * Steps time frame by frame; only game time follows the time scale.
 */
#include "platform/core/clock.h"

#include <cmath>

namespace vd {

bool Clock::SetTimeScale(double scale) {
  if (!std::isfinite(scale) || scale < 0.0)
    return false;
  time_scale_ = scale;
  return true;
}

void Clock::Advance() {
  ++frame_;
  ++real_frames_;
  last_real_delta_ = frame_duration_;
  // Multiplied from the count, not summed, so rounding errors do not build up.
  real_time_ = static_cast<double>(real_frames_) * frame_duration_ + real_extra_;
  last_game_delta_ = frame_duration_ * time_scale_;
  game_time_ += last_game_delta_;
}

void Clock::Advance(double real_delta) {
  // A bad duration still counts as a frame, with no time passing.
  if (!std::isfinite(real_delta) || real_delta < 0.0)
    real_delta = 0.0;
  ++frame_;
  real_extra_ += real_delta;
  last_real_delta_ = real_delta;
  real_time_ = static_cast<double>(real_frames_) * frame_duration_ + real_extra_;
  last_game_delta_ = real_delta * time_scale_;
  game_time_ += last_game_delta_;
}

}  // namespace vd
