// Frames, frame duration, time scale, game time and real time. Headless runs use a fixed frame
// duration and a simulated real clock, so every run is deterministic.
#pragma once

#include <cstdint>

namespace vd {

class Clock {
 public:
  // Waits and timers compare times with this tolerance, so that a wait of 0.5 s at 60 frames a
  // second resumes after exactly 30 frames although 1/60 is not exact in binary, also when the
  // duration was counted down in a float field. Far below a frame, so never a frame early.
  static constexpr double kEpsilon = 1e-4;

  explicit Clock(double frame_duration) : frame_duration_(frame_duration) {}

  std::int64_t frame() const { return frame_; }
  double game_time() const { return game_time_; }
  double real_time() const { return real_time_; }
  double time_scale() const { return time_scale_; }
  // The duration of the last frame: the game time it advanced, and its real time.
  double delta() const { return last_game_delta_; }
  double real_delta() const { return last_real_delta_; }
  double frame_duration() const { return frame_duration_; }

  // Negative and non-finite scales are refused and leave the scale as it was.
  bool SetTimeScale(double scale);

  // One frame of `real_delta` seconds (the fixed frame duration when not given).
  void Advance();
  void Advance(double real_delta);

 private:
  double frame_duration_;
  std::int64_t frame_ = 0;
  std::int64_t real_frames_ = 0;  // fixed-duration frames, counted so real time never drifts
  double real_extra_ = 0.0;       // real time of frames of other durations
  double game_time_ = 0.0;
  double real_time_ = 0.0;
  double time_scale_ = 1.0;
  double last_real_delta_ = 0.0;
  double last_game_delta_ = 0.0;
};

}  // namespace vd
