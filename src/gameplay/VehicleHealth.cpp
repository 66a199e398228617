/*
 * Ties a vehicle's damage and repair events to the gameplay controller's health bar. Attach adds
 * two listeners that share one controller reference, and both reach the bar through HealthBar,
 * which refreshes that reference when it is gone. A hit passes the Shield, then the bar, and a low
 * bar goes on to TaskManager::GameLoose.
 */
#include "gameplay/VehicleHealth.h"

#include <memory>

#include "gameplay/RunGoods.h"
#include "gameplay/TaskManager.h"
#include "gameplay/Vorlan_GameController.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/saturating.h"
#include "platform/physics/vehicle.h"
#include "platform/ui/ui.h"

namespace vorlan {
namespace {

constexpr float kLossBelow = 10.0f;

vd::Slider* HealthBar(vd::VehicleController& vehicle,
                      vd::Ref<Vorlan_GameController>& gamecontroller) {
  if (gamecontroller.gone()) {
    if (auto* found = vehicle.engine().FindFirst<Vorlan_GameController>())
      gamecontroller = found->RefAs<Vorlan_GameController>();
  }
  Vorlan_GameController* game = gamecontroller.get();
  if (game == nullptr)
    return nullptr;  // a vehicle outside the gameplay screen has no health
  vd::Slider* bar = game->healthbar.get();
  if (bar == nullptr) {
    vd::Log::Error("The vehicle " + vehicle.object().path() +
                   " has no health bar: the gameplay controller's healthbar is not set");
  }
  return bar;
}

}  // namespace

void VehicleHealth::Attach(vd::VehicleController& vehicle) {
  // Shared by the two listeners, as one field of the vehicle would be.
  auto gamecontroller = std::make_shared<vd::Ref<Vorlan_GameController>>();
  // The listeners hold a reference rather than the vehicle itself, and do nothing once it no
  // longer resolves.
  const vd::Ref<vd::VehicleController> self = vehicle.RefAs<vd::VehicleController>();
  vehicle.onDamaged.Add([self, gamecontroller](const vd::CollisionInfo&) {
    if (vd::VehicleController* v = self.get())
      OnDamaged(*v, *gamecontroller);
  });
  vehicle.onRepaired.Add([self, gamecontroller] {
    if (vd::VehicleController* v = self.get())
      OnRepaired(*v, *gamecontroller);
  });
}

void VehicleHealth::OnDamaged(vd::VehicleController& vehicle,
                              vd::Ref<Vorlan_GameController>& gamecontroller) {
  // A bar returned here also means the controller reference resolves, which the uses of
  // gamecontroller below rely on. Asking for it before the Shield means a hit without a bar spends
  // none.
  vd::Slider* bar = HealthBar(vehicle, gamecontroller);
  if (bar == nullptr)
    return;
  if (RunGoods::ShieldTakes(vehicle.engine()))
    return;
  const int loss =
      vd::SaturatingAdd(gamecontroller->HealthReductionOutOF100, vehicle.DamagePercent());
  bar->SetValue(bar->value - static_cast<float>(loss));
  // From 50, a reduction of 10 with 35 percent damage leaves 5, a loss; exactly 10 is not.
  if (!(bar->value < kLossBelow))
    return;
  if (auto* manager = vehicle.engine().FindFirst<TaskManager>()) {
    manager->GameLoose(gamecontroller->WreckReason);
  } else {
    vd::Log::Error("The vehicle " + vehicle.object().path() +
                   " is wrecked but no TaskManager is shown to report the loss to");
  }
  vd::Log::Info("faild");
}

void VehicleHealth::OnRepaired(vd::VehicleController& vehicle,
                               vd::Ref<Vorlan_GameController>& gamecontroller) {
  if (vd::Slider* bar = HealthBar(vehicle, gamecontroller)) {
    // The maximum is set first so that 100 lies within the bar's range.
    bar->max = 100;
    bar->SetValue(100);
  }
}

}  // namespace vorlan
