// The goods the player brings into a run: N (or the pad's right shoulder) uses one Nitro for a
// timed boost of the played vehicle's pull, with its "Flame" child shown meanwhile; a Shield
// takes the next damaging hit instead of the health bar; F (the pad's right stick pressed, or the
// touch controls' FIRE) fires one Bullet from the car's nose, which knocks away the loose body it
// meets (a barrel, a cone), with a tracer to where it went, a flash there and a shot's sound.
// Each use spends one from the inventory, saved as any spend; the HUD shows what is left. The
// goods are named by the component's fields (described as using a good, for the content check).
#pragma once

#include <optional>
#include <string>

#include <glm/vec3.hpp>

#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/reflection.h"
#include "platform/ui/ui.h"

namespace vd {
class Engine;
class VehicleController;
}

namespace vorlan {

class Vorlan_GameController;

class RunGoods : public vd::Component {
 public:
  static constexpr const char* kNitro = "Nitro";
  static constexpr const char* kShield = "Shield";
  static constexpr const char* kBullets = "Bullets";

  // The inventory names of the goods this spends.
  std::string nitroGood = kNitro;
  std::string shieldGood = kShield;
  std::string bulletGood = kBullets;
  vd::Ref<vd::TextLabel> nitroText;    // "Nitro <n>", "Nitro!" while boosting
  vd::Ref<vd::TextLabel> shieldText;   // "Shield <n>"
  vd::Ref<vd::TextLabel> bulletsText;  // "Bullets <n>"
  float nitroSeconds = 3.0f;           // how long one Nitro boosts
  float nitroBoost = 2.0f;             // the multiplier on the engine's pull meanwhile
  // A shot: from `muzzle` (in the car's frame, +Z its nose) straight ahead up to `shotRange` m; a
  // loose body it meets gains `shotKick` m/s along the shot (and a little up).
  glm::vec3 muzzle{0.0f, 0.6f, 2.4f};
  float shotRange = 80.0f;
  float shotKick = 15.0f;
  vd::AssetPath shotSound;       // played on this object's AudioSource
  vd::Ref<vd::SceneObject> tracer;  // its Mesh is stretched along the shot for tracerSeconds
  vd::Ref<vd::SceneObject> flash;   // shown where the shot ended, as long
  float tracerSeconds = 0.15f;

  // What the last shot did.
  struct Shot {
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f};                  // where it met something, or its range's end
    vd::Ref<vd::SceneObject> struck;     // the object of the collider it met, if any
    vd::Ref<vd::SceneObject> knocked;    // the loose body it pushed, if any
  };

  // Starts a boost of the played vehicle with one Nitro. False when none is owned, a boost runs
  // already, or there is no vehicle.
  bool UseNitro();
  bool boosting() const { return boostLeft > 0.0f; }
  // Fires one Bullet from the played vehicle. False (nothing spent, nothing shot) when none is
  // owned or there is no vehicle.
  bool Fire();
  // The same for a button's hook (the touch controls' FIRE).
  void FireButton() { Fire(); }
  const std::optional<Shot>& last_shot() const { return lastShot; }
  // A damaging hit on the played vehicle: true when a Shield took it (one Shield spent), by the
  // good the screen's RunGoods names; none without a RunGoods.
  static bool ShieldTakes(vd::Engine& engine);

  void OnStarted() override;
  void OnFrame() override;
  void OnHidden() override;
  static void Describe(vd::Describer<RunGoods>& d);

 private:
  vd::VehicleController* Vehicle() const;
  void ShowFlame(bool shown);
  void StopBoost();
  void ShowShot(const Shot& shot);
  void Refresh();

  vd::Ref<Vorlan_GameController> controller;
  vd::Ref<vd::VehicleController> boosted;
  float boostLeft = 0.0f;
  std::optional<Shot> lastShot;
  float shotShownLeft = 0.0f;
};

}  // namespace vorlan
