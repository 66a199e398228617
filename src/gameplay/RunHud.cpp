/*
 * Fills three optional labels each frame with speed, gear and the run's coins. OnStarted comes
 * first: it finds the controller and notes the balance that OnFrame subtracts. Without a
 * controller OnFrame returns early, so the labels keep their text.
 */
#include "gameplay/RunHud.h"

#include <cmath>

#include "gameplay/Vorlan_GameController.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/vehicle.h"
#include "progress/SaveData.h"

namespace vorlan {
namespace {

int Balance() {
  const SaveData* record = SaveData::Instance.get();
  return record != nullptr ? record->Coins : 0;
}

}  // namespace

void RunHud::Describe(vd::Describer<RunHud>& d) {
  d.name("RunHud")
      .field("speedText", &RunHud::speedText)
      .field("coinsText", &RunHud::coinsText)
      .field("gearText", &RunHud::gearText);
}

int RunHud::Kmh(float metresPerSecond) {
  if (!std::isfinite(metresPerSecond))
    return 0;
  // The sign is dropped before rounding, so reversing at -10 m/s reads 36.
  return static_cast<int>(std::lround(std::fabs(metresPerSecond) * 3.6f));
}

std::string RunHud::SpeedText(float metresPerSecond) {
  return std::to_string(Kmh(metresPerSecond)) + " km/h";
}

std::string RunHud::GearText(int gear) {
  if (gear < 0)
    return "R";
  return gear == 0 ? "N" : std::to_string(gear);
}

void RunHud::OnStarted() {
  if (auto* found = engine().FindFirst<Vorlan_GameController>())
    controller = found->RefAs<Vorlan_GameController>();
  else
    vd::Log::Error("RunHud on " + object().path() + ": no gameplay controller in the screen");
  coinsAtStart = Balance();
}

void RunHud::OnFrame() {
  const Vorlan_GameController* game = controller.get();
  if (game == nullptr)
    return;
  const vd::VehicleController* vehicle = game->played_vehicle();
  if (vd::TextLabel* label = speedText.get())
    label->SetText(SpeedText(vehicle != nullptr ? vehicle->speed() : 0.0f));
  // With no vehicle the gear reads "1", not "N", beside a speed of 0.
  if (vd::TextLabel* label = gearText.get())
    label->SetText(GearText(vehicle != nullptr ? vehicle->gear() : 1));
  // Spending counts too: 200 coins earned and then a 500 coin repair show "Coins -300".
  if (vd::TextLabel* label = coinsText.get())
    label->SetText("Coins " + std::to_string(Balance() - coinsAtStart));
}

}  // namespace vorlan
