// The driving read-outs of the gameplay screen: the played vehicle's speed and gear, the coins earned
// in this run (the balance now less the balance when the level started), refreshed every frame.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/reflection.h"
#include "platform/ui/ui.h"

namespace vorlan {

class Vorlan_GameController;

class RunHud : public vd::Component {
 public:
  vd::Ref<vd::TextLabel> speedText;  // "<n> km/h"
  vd::Ref<vd::TextLabel> coinsText;  // the coins of the run
  vd::Ref<vd::TextLabel> gearText;   // "R", or the gear engaged from 1

  // Whole km/h of a speed in m/s, either direction.
  static int Kmh(float metresPerSecond);
  static std::string SpeedText(float metresPerSecond);
  // A gear as the controller counts them (1 first, -1 reverse): "R", "1", "2"...; "N" for 0.
  static std::string GearText(int gear);
  int coins_at_start() const { return coinsAtStart; }

  void OnStarted() override;
  void OnFrame() override;
  static void Describe(vd::Describer<RunHud>& d);

 private:
  vd::Ref<Vorlan_GameController> controller;
  int coinsAtStart = 0;
};

}  // namespace vorlan
