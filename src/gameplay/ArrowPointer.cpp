/*
 * Mounts an arrow on the current vehicle and turns it toward a target every frame. OnStarted finds
 * the gameplay controller, picks the vehicle by the game manager's player index and attaches the
 * arrow to that vehicle's first child. OnFrame follows changes of Target and keeps an aim object,
 * whose world position TurnToward converts into a rotation. If the mounting fails, an error is
 * logged, but the arrow still turns from where it stands.
 */
#include "gameplay/ArrowPointer.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "gameplay/Vorlan_GameController.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "session/GameManager.h"

namespace vorlan {

void ArrowPointer::Describe(vd::Describer<ArrowPointer>& d) {
  d.name("ArrowPointer")
      .field("arrowTargetSmooth", &ArrowPointer::arrowTargetSmooth)
      .field("Target", &ArrowPointer::Target);
}

void ArrowPointer::OnStarted() {
  if (auto* found = engine().FindFirst<Vorlan_GameController>())
    controller = found->RefAs<Vorlan_GameController>();
  object().SetShown(true);
  waypointArrow = object().ref();
  const Vorlan_GameController* game = controller.get();
  if (game == nullptr) {
    vd::Log::Error("ArrowPointer on " + object().path() + ": no gameplay controller in the screen");
    return;
  }
  const int player = GameManager::Instance().CurrentPlayer;
  // The negative test comes before the cast to an unsigned index; with 4 vehicles, 0 to 3 are
  // valid.
  if (player < 0 || static_cast<std::size_t>(player) >= game->Players.size()) {
    vd::Log::Error("ArrowPointer on " + object().path() + ": vehicle " + std::to_string(player) +
                   " does not exist: Players holds " + std::to_string(game->Players.size()) +
                   " vehicles");
    return;
  }
  vd::SceneObject* vehicle = game->Players[static_cast<std::size_t>(player)].get();
  vd::SceneObject* mount = vehicle != nullptr ? vehicle->child(0) : nullptr;
  if (mount == nullptr) {
    vd::Log::Error("ArrowPointer on " + object().path() + ": vehicle " + std::to_string(player) +
                   " has no child to carry the arrow");
    return;
  }
  object().SetParent(mount, true);
  // Set after the reparenting, so the arrow starts exactly at the mount wherever it was placed
  // before.
  object().SetWorldPosition(mount->world_position());
}

void ArrowPointer::OnFrame() {
  // A new target is only taken over in this frame; aiming at it begins in the next one.
  if (currentWaypoint != Target) {
    currentWaypoint = Target;
    return;
  }
  vd::SceneObject* aim = arrowTarget.get();
  vd::SceneObject* waypoint = currentWaypoint.get();
  if (aim != nullptr) {
    if (waypoint != nullptr && waypoint != aim) {
      // The share of the remaining way covered this frame: a smoothing of 5 at 0.02 s gives 0.1, a
      // tenth. A long frame of 0.5 s would give 2.5, which the clamp cuts to 1 so that the aim
      // does not overshoot. With the clock stopped the share is 0 and nothing moves.
      const float f =
          std::clamp(arrowTargetSmooth * static_cast<float>(engine().clock().delta()), 0.0f, 1.0f);
      if (f > 0.0f) {
        const vd::Placement& from = aim->local();
        const vd::Placement& to = waypoint->local();
        aim->SetLocalPosition(from.position + (to.position - from.position) * f);
        // A normalised linear blend (SetLocalRotation normalises); opposite rotations blended
        // half way have no direction, and keep the old one.
        const glm::quat blend = from.rotation * (1.0f - f) + to.rotation * f;
        if (glm::length(blend) > 1e-6f)
          aim->SetLocalRotation(blend);
      }
    }
  } else {
    // With no aim yet, the current waypoint becomes the aim directly, without blending. It may be
    // null too, and then the arrow keeps its rotation.
    arrowTarget = currentWaypoint;
    aim = waypoint;
  }
  if (aim != nullptr)
    TurnToward(aim->world_position());
}

void ArrowPointer::TurnToward(glm::vec3 point) {
  vd::SceneObject* arrow = waypointArrow.get();
  if (arrow == nullptr)
    return;
  const glm::vec3 offset = point - arrow->world_position();
  const float distance = glm::length(offset);
  // Written as a negation so that a NaN distance returns here as well, before the division below.
  if (!(distance > 1e-6f))
    return;  // at the point itself: no direction to face
  const glm::vec3 forward = offset / distance;
  // The look rotation needs an up that is not parallel to `forward`. Both have length 1, so the
  // length of their cross product is the sine of the angle between them: 1 for a level direction,
  // near 0 for a vertical one.
  glm::vec3 up(0.0f, 1.0f, 0.0f);
  // Straight up or down: any side will do, so keep the world's forward as up.
  if (glm::length(glm::cross(up, forward)) < 1e-6f)
    up = glm::vec3(0.0f, 0.0f, 1.0f);
  // Left-handed look: the arrow's +Z goes along `forward`.
  arrow->SetWorldRotation(glm::quatLookAtLH(forward, up));
}

}  // namespace vorlan
