// view/: what the 3D view shows: cameras, mesh primitives and the light, data that the window's
// renderer draws (headless runs keep it for the game and the scripts); and the keys that press
// buttons (shortcut.h).
#pragma once

#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/reflection.h"
#include "platform/ui/input.h"
#include "platform/ui/ui.h"

namespace vd {

class SceneObject;

// The eye of the 3D view: the first shown Camera is the one the window draws from. It looks along
// its object's +Z with +Y up. With a `target`, it trails it instead: `followDistance` behind the
// target along the target's forward axis, `followHeight` above it, looking at the target, and
// eases towards that spot by `followSharpness` per second (0: snaps to it). Without a `target`, a
// `targetTag` names what it trails: the first shown object with that tag, looked up every frame, so
// a gameplay camera tagged for "Player" follows whichever vehicle is being played. A following
// camera never stands inside a solid body: a sphere of `clearance` radius is cast from the point
// it looks at to where it would stand, and the eye stops short of the first body met (the target's
// own body and triggers are never met). It goes by how its target moves: it looks ahead into a
// turn by `lookAhead` seconds of the target's turning (up to 30 degrees), and widens the view by up
// to `wideningDegrees` as the target's speed nears `wideningSpeed` (m/s), both eased alike.
// `viewKey` switches a following camera to its far view (`farDistance` behind, `farHeight` above)
// and back.
class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees, kept within 1..179
  float nearClip = 0.1f;
  float farClip = 1000.0f;
  Color skyColor{0.53f, 0.73f, 0.92f, 1.0f};
  Ref<SceneObject> target;
  std::string targetTag;
  float followDistance = 8.0f;
  float followHeight = 3.0f;
  float followSharpness = 5.0f;
  float clearance = 0.3f;  // m, kept from solid bodies
  float lookAhead = 0.0f;
  float wideningDegrees = 0.0f;
  float wideningSpeed = 40.0f;
  Key viewKey = Key::C;
  float farDistance = 14.0f;
  float farHeight = 6.0f;

  bool far_view() const { return far_view_; }
  // The far view (true) or the near one, as `viewKey` switches it.
  void SetFarView(bool far) { far_view_ = far; }

  // Where the camera stands and what it looks at this frame, in world space.
  glm::vec3 eye() const { return eye_; }
  glm::vec3 look_at() const { return look_at_; }
  // Clip planes made usable: near > 0, far > near.
  float near_plane() const;
  float far_plane() const;
  float vertical_fov_degrees() const;

  // Puts the camera where it follows its target from, at once (also on the first frame).
  void SnapToTarget();
  // Moves the eye for a frame of `seconds`; without a target the eye is the object's placement.
  void Follow(double seconds);

  void OnStarted() override { SnapToTarget(); }
  void OnFrame() override;

  static void Describe(Describer<Camera>& d);

 private:
  const SceneObject* Followed() const;
  glm::vec3 Wanted(glm::vec3& look) const;
  // `eye` pulled toward `look` until the clearance sphere reaches it from `look` unhindered.
  glm::vec3 Unblocked(glm::vec3 eye, glm::vec3 look) const;

  glm::vec3 eye_{0.0f};
  glm::vec3 look_at_{0.0f, 0.0f, 1.0f};
  bool placed_ = false;
  bool far_view_ = false;
  // The target as last seen, and its eased speed (m/s) and turning (rad/s about +Y).
  bool seen_ = false;
  glm::vec3 seen_position_{0.0f};
  float seen_heading_ = 0.0f;
  float speed_ = 0.0f;
  float turning_ = 0.0f;
};

enum class MeshShape { Box, Sphere, Cylinder, Capsule, Plane };

constexpr std::array<std::string_view, 5> EnumMemberNames(MeshShape) {
  return {"Box", "Sphere", "Cylinder", "Capsule", "Plane"};
}

// A primitive drawn at its object's world placement, centred on it. `size` is the box's edges, the
// sphere's, cylinder's and capsule's diameter (x, z) and height (y), the plane's width (x) and
// depth (z). Hidden objects are not drawn.
class Mesh : public Component {
 public:
  MeshShape shape = MeshShape::Box;
  glm::vec3 size{1.0f, 1.0f, 1.0f};
  Color color;

  static void Describe(Describer<Mesh>& d);
};

// The one directional light of the view: the first shown one; without one a default from above.
// `direction` is where the light travels to, in world space.
class DirectionalLight : public Component {
 public:
  glm::vec3 direction{-0.4f, -1.0f, 0.3f};
  Color color;
  float intensity = 1.0f;
  float ambient = 0.25f;

  static void Describe(Describer<DirectionalLight>& d);
};

// Adds the view types (and ButtonShortcut) to TypeRegistry::Global(), for content to name; calling
// it again changes nothing.
void RegisterViewTypes();

}  // namespace vd
