/*
 * Keeps the placements and camera of one moment and mixes them with the engine's live values when
 * asked. Capture has to run before the step whose motion is to be drawn; whatever it did not
 * record is drawn at its live state.
 */
#include "platform/desktop/draw_blend.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/view/view.h"

namespace vd {

void DrawBlend::Capture(const Engine& engine) {
  before_.clear();
  for (const auto& root : engine.roots()) {
    root->VisitSelfAndDescendants(false, [this](const SceneObject& o) {
      before_[&o] = Placement{o.weak_from_this(), o.world_position(), o.world_rotation()};
      return true;
    });
  }
  // Without this, an engine that no longer has a camera would keep the old spot.
  camera_.reset();
  if (const Camera* camera = engine.FindFirst<Camera>())
    camera_ = CameraSpot{camera, camera->object().weak_from_this(), camera->eye(), camera->look_at()};
}

void DrawBlend::SetAmount(float amount) {
  amount_ = std::clamp(amount, 0.0f, 1.0f);
}

glm::mat4 DrawBlend::World(const SceneObject& object) const {
  // Returns the exact matrix instead of one rebuilt from its parts.
  if (amount_ >= 1.0f)
    return object.world_matrix();
  const auto found = before_.find(&object);
  if (found == before_.end() || found->second.object.lock().get() != &object)
    return object.world_matrix();
  // From x = 2 to x = 6, an amount of 0.25 gives 3.
  const glm::vec3 position = glm::mix(found->second.position, object.world_position(), amount_);
  const glm::quat rotation = glm::slerp(found->second.rotation, object.world_rotation(), amount_);
  // Scale is not captured, so the current one applies at once.
  return glm::scale(glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation),
                    object.world_scale());
}

bool DrawBlend::Blends(const Camera& camera) const {
  // A camera other than the captured one is not blended, so a switch shows as a cut.
  return amount_ < 1.0f && camera_ && camera_->camera == &camera &&
         camera_->object.lock().get() == &camera.object();
}

glm::vec3 DrawBlend::Eye(const Camera& camera) const {
  if (!Blends(camera))
    return camera.eye();
  return glm::mix(camera_->eye, camera.eye(), amount_);
}

glm::vec3 DrawBlend::LookAt(const Camera& camera) const {
  if (!Blends(camera))
    return camera.look_at();
  return glm::mix(camera_->look_at, camera.look_at(), amount_);
}

}  // namespace vd
