// What the selection screens' loading bars show of a screen load: its progress, and full once
// the load is nearly done (its last step, the new screen's start, is never seen on this screen).
#pragma once

namespace vorlan {

inline constexpr float kLoadNearlyDone = 0.9f;

inline float LoadBarFill(float progress) {
  return progress >= kLoadNearlyDone ? 1.0f : progress;
}

}  // namespace vorlan
