// Drawing between logic steps: the game runs in fixed steps of the engine's frame, and the window
// draws whenever it can, so a drawn frame shows the moment between the last two steps that the
// wall clock has reached (placements and the camera blended from the step before to the last).
// Only the picture is blended; the game never sees it.
#pragma once

#include <memory>
#include <optional>
#include <unordered_map>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>


namespace vd {

class Camera;
class Engine;
class SceneObject;

class DrawBlend {
 public:
  // Before the last step of a batch: where every object and the first camera are now.
  void Capture(const Engine& engine);
  // How far from the captured step to the last one to draw: 0 the captured, 1 (the default, and
  // always for screenshots) the last step exactly.
  void SetAmount(float amount);
  float amount() const { return amount_; }

  // The object's placement to draw: its world matrix, blended when it was captured.
  glm::mat4 World(const SceneObject& object) const;
  glm::vec3 Eye(const Camera& camera) const;
  glm::vec3 LookAt(const Camera& camera) const;

 private:
  bool Blends(const Camera& camera) const;

  struct Placement {
    std::weak_ptr<const SceneObject> object;  // a new object at its address is not it
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  };
  struct CameraSpot {
    const Camera* camera = nullptr;
    std::weak_ptr<const SceneObject> object;  // the camera's
    glm::vec3 eye{0.0f};
    glm::vec3 look_at{0.0f};
  };

  std::unordered_map<const SceneObject*, Placement> before_;
  std::optional<CameraSpot> camera_;
  float amount_ = 1.0f;
};

}  // namespace vd
