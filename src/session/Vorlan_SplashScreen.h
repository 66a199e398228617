// The first screen: starts the ad service and the saved progress, asks for privacy consent on the
// very first run, and opens the next screen after the waiting time.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/core/routine.h"
#include "session/GameManager.h"

namespace vorlan {

class Vorlan_SplashScreen : public vd::Component {
 public:
  Scenes NextScene = Scenes::MainMenu;
  float WaitTime = 3.0f;
  vd::Ref<vd::SceneObject> privacyPanel;

  vd::Routine StartGame();
  vd::Routine WaitForPrivacy();
  void ShowPrivacyPolicy();
  void LoadLevel();

  void OnCreated() override;
  void OnStarted() override;
  static void Describe(vd::Describer<Vorlan_SplashScreen>& d);
};

}  // namespace vorlan
