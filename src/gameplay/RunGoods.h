// The goods the player brings into a run: N (or the pad's right shoulder) uses one Nitro for a
// timed boost of the played vehicle's pull, with its "Flame" child shown meanwhile; a Shield
// takes the next damaging hit instead of the health bar. Each use spends one from the inventory,
// saved as any spend; the HUD shows what is left and whether a boost runs.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/reflection.h"
#include "platform/ui/ui.h"

namespace vd {
class VehicleController;
}

namespace vorlan {

class Vorlan_GameController;

class RunGoods : public vd::Component {
 public:
  static constexpr const char* kNitro = "Nitro";
  static constexpr const char* kShield = "Shield";

  vd::Ref<vd::TextLabel> nitroText;   // "Nitro <n>", "Nitro!" while boosting
  vd::Ref<vd::TextLabel> shieldText;  // "Shield <n>"
  float nitroSeconds = 3.0f;          // how long one Nitro boosts
  float nitroBoost = 2.0f;            // the multiplier on the engine's pull meanwhile

  // Starts a boost of the played vehicle with one Nitro. False when none is owned, a boost runs
  // already, or there is no vehicle.
  bool UseNitro();
  bool boosting() const { return boostLeft > 0.0f; }
  // A damaging hit on the played vehicle: true when a Shield took it (one Shield spent).
  static bool ShieldTakes();

  void OnStarted() override;
  void OnFrame() override;
  void OnHidden() override;
  static void Describe(vd::Describer<RunGoods>& d);

 private:
  vd::VehicleController* Vehicle() const;
  void ShowFlame(bool shown);
  void StopBoost();
  void Refresh();

  vd::Ref<Vorlan_GameController> controller;
  vd::Ref<vd::VehicleController> boosted;
  float boostLeft = 0.0f;
};

}  // namespace vorlan
