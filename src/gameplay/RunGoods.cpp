#include "gameplay/RunGoods.h"

#include "gameplay/Vorlan_GameController.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/vehicle.h"
#include "platform/ui/input.h"
#include "progress/Vorlan_InventoryManager.h"

namespace vorlan {
namespace {

int Owned(const char* item) {
  const Vorlan_InventoryManager* lookup = Vorlan_InventoryManager::instance.get();
  return lookup != nullptr ? lookup->Owned(item) : 0;
}

bool UseOne(const char* item) {
  Vorlan_InventoryManager* lookup = Vorlan_InventoryManager::instance.get();
  return lookup != nullptr && lookup->UseOne(item);
}

}  // namespace

void RunGoods::Describe(vd::Describer<RunGoods>& d) {
  d.name("RunGoods")
      .field("nitroText", &RunGoods::nitroText)
      .field("shieldText", &RunGoods::shieldText)
      .field("nitroSeconds", &RunGoods::nitroSeconds)
      .field("nitroBoost", &RunGoods::nitroBoost);
}

vd::VehicleController* RunGoods::Vehicle() const {
  const Vorlan_GameController* game = controller.get();
  return game != nullptr ? game->played_vehicle() : nullptr;
}

void RunGoods::ShowFlame(bool shown) {
  vd::VehicleController* vehicle = boosted.get();
  if (vehicle == nullptr)
    return;
  if (vd::SceneObject* flame = vehicle->object().FindChild("Flame"))
    flame->SetShown(shown);
}

bool RunGoods::UseNitro() {
  vd::VehicleController* vehicle = Vehicle();
  if (vehicle == nullptr || boosting() || !UseOne(kNitro))
    return false;
  boosted = vehicle->RefAs<vd::VehicleController>();
  vehicle->SetBoost(nitroBoost);
  boostLeft = nitroSeconds > 0.0f ? nitroSeconds : 0.0f;
  ShowFlame(true);
  vd::Log::Info("Nitro");
  Refresh();
  return true;
}

void RunGoods::StopBoost() {
  if (vd::VehicleController* vehicle = boosted.get())
    vehicle->SetBoost(1.0f);
  ShowFlame(false);
  boosted = {};
  boostLeft = 0.0f;
}

bool RunGoods::ShieldTakes() {
  if (!UseOne(kShield))
    return false;
  vd::Log::Info("Shield took the hit");
  return true;
}

void RunGoods::OnStarted() {
  if (auto* found = engine().FindFirst<Vorlan_GameController>())
    controller = found->RefAs<Vorlan_GameController>();
  else
    vd::Log::Error("RunGoods on " + object().path() + ": no gameplay controller in the screen");
  Refresh();
}

void RunGoods::OnFrame() {
  if (engine().Service<vd::Input>().Pressed(vd::Key::N))
    UseNitro();
  if (boosting()) {
    boostLeft -= static_cast<float>(engine().clock().delta());
    if (!boosting() || boosted.gone())
      StopBoost();
  }
  Refresh();
}

void RunGoods::OnHidden() {
  StopBoost();
}

void RunGoods::Refresh() {
  if (vd::TextLabel* label = nitroText.get())
    label->SetText(boosting() ? "Nitro!" : "Nitro " + std::to_string(Owned(kNitro)));
  if (vd::TextLabel* label = shieldText.get())
    label->SetText("Shield " + std::to_string(Owned(kShield)));
}

}  // namespace vorlan
