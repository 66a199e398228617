/*
 * Adds a small turn to the object's local rotation each frame, its size taken from the speed and
 * the frame's time.
 */
#include "selection/Turntable.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"

namespace vorlan {

void Turntable::OnFrame() {
  const double turn = static_cast<double>(degreesPerSecond) * engine().clock().delta();
  if (!std::isfinite(turn) || turn == 0.0)
    return;
  const glm::quat step =
      glm::angleAxis(glm::radians(static_cast<float>(turn)), glm::vec3(0.0f, 1.0f, 0.0f));
  // Multiplied on the right, the step turns about the object's own Y axis, however the object is
  // tilted.
  object().SetLocalRotation(object().local().rotation * step);
}

void Turntable::Describe(vd::Describer<Turntable>& d) {
  d.name("Turntable").field("degreesPerSecond", &Turntable::degreesPerSecond).range(-720, 720);
}

}  // namespace vorlan
