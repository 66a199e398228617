// The first screen: starts the ad service and the saved progress, asks for privacy consent on the
// very first run, and opens the next screen after the waiting time, or at once on a click once
// the consent is given (Skip, from a button over the whole screen under the consent panel).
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
  // With the consent panel away: the next screen now, without the rest of the wait.
  void Skip();

  void OnCreated() override;
  void OnStarted() override;
  static void Describe(vd::Describer<Vorlan_SplashScreen>& d);

 private:
  void Leave();
  bool left_ = false;
};

}  // namespace vorlan
