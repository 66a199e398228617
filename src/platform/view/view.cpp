/*
 * Keeps each camera's eye and look-at point up to date, and describes the view's components to
 * reflection. A camera is placed once on start and then moved every frame: the target's motion is
 * measured and eased, a wanted spot is worked out from it, the eye eases towards that spot, and a
 * sphere cast pulls it in front of whatever blocks the sight line. The eased speed and turning
 * feed the next wanted spot and the field of view. Afterwards the first shown camera also carries
 * the audio listener.
 */
#include "platform/view/view.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/physics/physics.h"
#include "platform/view/shortcut.h"

namespace vd {

float Camera::near_plane() const {
  // NaN, infinite, zero and negative values all fall back to 0.1, since a perspective projection
  // needs a positive near distance.
  return std::isfinite(nearClip) && nearClip > 1e-4f ? nearClip : 0.1f;
}

float Camera::far_plane() const {
  const float near_value = near_plane();
  // The small margin keeps the depth range from collapsing: near 0.1 with far 0.05 gives a far
  // plane of 100.
  return std::isfinite(farClip) && farClip > near_value * 1.001f ? farClip : near_value * 1000.0f;
}

float Camera::vertical_fov_degrees() const {
  if (!std::isfinite(fieldOfView))
    return 60.0f;
  float wide = 0.0f;
  // Widening grows linearly with the eased speed and stops at the full amount: 10 degrees at a
  // wideningSpeed of 40 adds 5 at speed 20. A wideningSpeed of zero would divide by zero, so it
  // turns widening off.
  if (std::isfinite(wideningDegrees) && std::isfinite(wideningSpeed) && wideningSpeed > 0.0f)
    wide = wideningDegrees * std::min(speed_ / wideningSpeed, 1.0f);
  return std::clamp(fieldOfView + wide, 1.0f, 179.0f);
}

const SceneObject* Camera::Followed() const {
  // A live `target` wins over `targetTag`; the tag is looked up only when the reference gives
  // nothing.
  if (const SceneObject* followed = target.get())
    return followed;
  return targetTag.empty() ? nullptr : engine().FindByTag(targetTag);
}

glm::vec3 Camera::Wanted(glm::vec3& look) const {
  if (const SceneObject* followed = Followed()) {
    const glm::vec3 at = followed->world_position();
    glm::vec3 forward = followed->world_rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
    // Trail along the ground: a car on its nose or roof must not swing the camera under the road.
    forward.y = 0.0f;
    // A target pointing straight up or down has no heading on the ground, and normalizing a
    // near-zero vector would give NaN, so +Z stands in.
    if (glm::length(forward) < 1e-3f)
      forward = glm::vec3(0.0f, 0.0f, 1.0f);
    forward = glm::normalize(forward);
    // Turning left (positive about +Y), the camera swings out to the right and looks into the turn.
    const float ahead = std::isfinite(lookAhead) ? std::clamp(turning_ * lookAhead, -0.52f, 0.52f)
                                                 : 0.0f;
    // With lookAhead 0.5 and a turning of 0.4 rad/s the trailing direction is rotated by 0.2 rad;
    // the clamp at 0.52 rad is about 30 degrees.
    forward = glm::angleAxis(ahead, glm::vec3(0.0f, 1.0f, 0.0f)) * forward;
    look = at + glm::vec3(0.0f, 1.0f, 0.0f);
    const float distance = far_view_ ? farDistance : followDistance;
    const float height = far_view_ ? farHeight : followHeight;
    // For a target at the origin facing +Z, with distance 8 and height 3, this gives (0, 3, -8).
    return at - forward * distance + glm::vec3(0.0f, height, 0.0f);
  }
  const glm::vec3 position = object().world_position();
  look = position + object().world_rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
  return position;
}

glm::vec3 Camera::Unblocked(glm::vec3 eye, glm::vec3 look) const {
  const SceneObject* followed = Followed();
  const PhysicsWorld* world = engine().FindService<PhysicsWorld>();
  const glm::vec3 way = eye - look;
  const float length = glm::length(way);
  // The length test also guards the division by `length` at the end.
  if (followed == nullptr || world == nullptr || length < 1e-3f)
    return eye;
  const float radius = std::isfinite(clearance) ? std::max(clearance, 0.01f) : 0.3f;
  // Cast outwards from the look point, so the front hit is taken as the body nearest the target.
  const std::vector<CastHit> hits = world->SphereCast(look, eye, radius, followed);
  if (hits.empty())
    return eye;
  // A little short of the touch, so that the next frame's cast does not start in the body.
  const float reach = std::max(hits.front().distance - 0.05f, 0.0f);
  // With 10 between the two points and a touch at 4, reach is 3.95 and the eye lands 0.395 of the
  // way out.
  return look + way * (reach / length);
}

void Camera::SnapToTarget() {
  // Forgetting the last sighting makes the next Follow take a fresh baseline instead of reading
  // the move as speed.
  seen_ = false;
  speed_ = 0.0f;
  turning_ = 0.0f;
  eye_ = Unblocked(Wanted(look_at_), look_at_);
  placed_ = true;
}

void Camera::Follow(double seconds) {
  if (const SceneObject* followed = Followed(); followed != nullptr && seconds > 0.0) {
    const glm::vec3 position = followed->world_position();
    const glm::vec3 forward = followed->world_rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
    const float heading = std::atan2(forward.x, forward.z);
    const float dt = static_cast<float>(seconds);
    const float speed = glm::length(position - seen_position_) / dt;
    // A jump (a respawn, another target) is no motion to go by.
    if (seen_ && speed < 150.0f) {
      // The remainder takes the short way round: a heading going from 3.1 to -3.1 is a turn of
      // about +0.08 rad, not -6.2.
      const float turn = std::remainder(heading - seen_heading_, 2.0f * glm::pi<float>()) / dt;
      // The exponential makes easing independent of frame rate: two half-length steps close the
      // same share of the gap as one whole step.
      const float blend = 1.0f - std::exp(-3.0f * dt);
      speed_ += (speed - speed_) * blend;
      turning_ += (turn - turning_) * blend;
    }
    // Stored after a jump as well, so the next frame measures from the new place; the eased values
    // just carry over.
    seen_ = true;
    seen_position_ = position;
    seen_heading_ = heading;
  }
  glm::vec3 look{0.0f};
  const glm::vec3 wanted = Wanted(look);
  // Written as a negated comparison so that NaN also snaps.
  if (!placed_ || Followed() == nullptr || !(followSharpness > 0.0f) ||
      !std::isfinite(followSharpness)) {
    eye_ = wanted;
  } else {
    const double blend = 1.0 - std::exp(-static_cast<double>(followSharpness) * seconds);
    eye_ += (wanted - eye_) * static_cast<float>(blend);
  }
  // The eased eye too: easing from behind a wall must not pass through it.
  eye_ = Unblocked(eye_, look);
  // Only the eye is eased; the look point takes its new value at once, which keeps the aim on the
  // target.
  look_at_ = look;
  placed_ = true;
}

void Camera::OnFrame() {
  // Switched before Follow, so this frame already heads for the other distance and height.
  if (Followed() != nullptr && engine().Service<Input>().Pressed(viewKey))
    far_view_ = !far_view_;
  Follow(engine().clock().delta());
  // The ears are where the drawn view is: at the first shown camera.
  if (engine().FindFirstFramed<Camera>() != this)
    return;
  AudioListener listener;
  listener.position = eye_;
  const glm::vec3 look = look_at_ - eye_;
  // With eye and look point together there is no direction to normalize, and the listener keeps
  // its default forward.
  if (glm::length(look) > 1e-4f)
    listener.forward = glm::normalize(look);
  CurrentAudioBackend().SetListener(listener);
}

void Camera::Describe(Describer<Camera>& d) {
  d.name("Camera")
      .field("fieldOfView", &Camera::fieldOfView)
      .field("nearClip", &Camera::nearClip)
      .field("farClip", &Camera::farClip)
      .field("skyColor", &Camera::skyColor)
      .field("target", &Camera::target)
      .field("targetTag", &Camera::targetTag)
      .field("followDistance", &Camera::followDistance)
      .field("followHeight", &Camera::followHeight)
      .field("followSharpness", &Camera::followSharpness)
      .field("clearance", &Camera::clearance)
      .field("lookAhead", &Camera::lookAhead)
      .field("wideningDegrees", &Camera::wideningDegrees)
      .field("wideningSpeed", &Camera::wideningSpeed)
      .field("viewKey", &Camera::viewKey)
      .field("farDistance", &Camera::farDistance)
      .field("farHeight", &Camera::farHeight);
}

void Mesh::Describe(Describer<Mesh>& d) {
  d.name("Mesh")
      .field("shape", &Mesh::shape)
      .field("size", &Mesh::size)
      .field("color", &Mesh::color);
}

void DirectionalLight::Describe(Describer<DirectionalLight>& d) {
  d.name("DirectionalLight")
      .field("direction", &DirectionalLight::direction)
      .field("color", &DirectionalLight::color)
      .field("intensity", &DirectionalLight::intensity)
      .field("ambient", &DirectionalLight::ambient);
}

void RegisterViewTypes() {
  TypeRegistry& registry = TypeRegistry::Global();
  registry.Register<Camera>();
  registry.Register<Mesh>();
  registry.Register<DirectionalLight>();
  registry.Register<ButtonShortcut>();
}

}  // namespace vd
