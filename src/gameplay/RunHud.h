// The driving read-outs of the gameplay screen: the played vehicle's speed and the coins earned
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

  // Whole km/h of a speed in m/s, either direction.
  static int Kmh(float metresPerSecond);
  static std::string SpeedText(float metresPerSecond);
  int coins_at_start() const { return coinsAtStart; }

  void OnStarted() override;
  void OnFrame() override;
  static void Describe(vd::Describer<RunHud>& d);

 private:
  vd::Ref<Vorlan_GameController> controller;
  int coinsAtStart = 0;
};

}  // namespace vorlan
