// The game's two additions to the platform's vehicle controller, on its listener lists: each
// damaging collision that no Shield takes (RunGoods) lowers the gameplay controller's health bar
// by HealthReductionOutOF100 plus the vehicle's damage percentage, and below 10 reports a loss with the controller's WreckReason
// through the first shown TaskManager; a repair refills the bar to 100.
#pragma once

#include "platform/core/ref.h"

namespace vd {
class VehicleController;
}

namespace vorlan {

class Vorlan_GameController;

class VehicleHealth {
 public:
  // Adds the rules to `vehicle`'s lists for as long as it lives. `gamecontroller` is looked up
  // (the first shown gameplay controller) when first needed and again when it is gone.
  static void Attach(vd::VehicleController& vehicle);

  // The rules themselves, for the listeners and for tests.
  static void OnDamaged(vd::VehicleController& vehicle,
                        vd::Ref<Vorlan_GameController>& gamecontroller);
  static void OnRepaired(vd::VehicleController& vehicle,
                         vd::Ref<Vorlan_GameController>& gamecontroller);
};

}  // namespace vorlan
