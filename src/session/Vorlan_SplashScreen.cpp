/*
 * Starts the ad service on creation, then takes one of two routes on start, depending on whether
 * the privacy key is stored. With the key, StartGame waits out WaitTime and leaves. Without it,
 * the consent panel is shown, WaitForPrivacy runs WaitTime down while the panel is up, and a call
 * to LoadLevel starts the wait that remains. StartGame and Skip both end in Leave, which loads the
 * next scene once.
 */
#include "session/Vorlan_SplashScreen.h"

#include "platform/content/content.h"
#include "platform/core/codec.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/services/ads.h"
#include "platform/services/app_services.h"
#include "platform/services/settings_store.h"
#include "session/ScreenStart.h"

namespace vorlan {
namespace {

constexpr const char* kPrivacyKey = "privacy";

}  // namespace

void Vorlan_SplashScreen::Describe(vd::Describer<Vorlan_SplashScreen>& d) {
  d.name("Vorlan_SplashScreen")
      .field("NextScene", &Vorlan_SplashScreen::NextScene)
      .field("WaitTime", &Vorlan_SplashScreen::WaitTime)
      .min(0)
      .field("privacyPanel", &Vorlan_SplashScreen::privacyPanel)
      .op("ShowPrivacyPolicy", &Vorlan_SplashScreen::ShowPrivacyPolicy)
      .op("LoadLevel", &Vorlan_SplashScreen::LoadLevel)
      .op("Skip", &Vorlan_SplashScreen::Skip);
}

void Vorlan_SplashScreen::OnCreated() {
  auto& ads = engine().Service<vd::AdService>();
  if (!ads.IsInitialized())
    ads.Initialize();
}

void Vorlan_SplashScreen::OnStarted() {
  engine().Service<vd::AppServices>().SetScreenNeverSleeps(true);
  PrepareScreen(engine());
  // Only the key's presence is tested; the value stored under it is not read here.
  if (engine().Service<vd::SettingsStore>().HasKey(kPrivacyKey)) {
    StartRoutine(StartGame());
    return;
  }
  if (vd::SceneObject* panel = privacyPanel.get())
    panel->SetShown(true);
  StartRoutine(WaitForPrivacy());
  // Stored before the player answers: the panel is offered once per installation.
  engine().Service<vd::SettingsStore>().SetInt(kPrivacyKey, 1);
}

vd::Routine Vorlan_SplashScreen::StartGame() {
  co_await vd::Seconds(WaitTime);
  Leave();
}

void Vorlan_SplashScreen::Leave() {
  // The timed wait and Skip can both get here, and LoadLevel can start more than one wait; the
  // flag lets only the first arrival load the scene.
  if (left_)
    return;
  left_ = true;
  LoadScene(NextScene);
}

void Vorlan_SplashScreen::Skip() {
  const vd::SceneObject* panel = privacyPanel.get();
  if (panel != nullptr && panel->shown())
    return;  // the consent comes first
  Leave();
}

vd::Routine Vorlan_SplashScreen::WaitForPrivacy() {
  while (true) {
    // Looked up again each frame, because the panel may be destroyed while the routine is
    // suspended.
    vd::SceneObject* panel = privacyPanel.get();
    if (panel == nullptr || !panel->shown())
      co_return;
    // Time spent on the panel counts toward the wait: with WaitTime at 3.0 and the panel up for 2
    // s, a StartGame begun afterwards waits about 1 s.
    WaitTime -= static_cast<float>(engine().clock().delta());
    co_await vd::NextFrame();
  }
}

void Vorlan_SplashScreen::ShowPrivacyPolicy() {
  const auto* content = engine().FindService<vd::Content>();
  if (content == nullptr || content->settings().privacyPolicyAddress.empty()) {
    vd::Log::Error("No privacy policy address in the build settings");
    return;
  }
  engine().Service<vd::AppServices>().OpenAddress(content->settings().privacyPolicyAddress);
}

void Vorlan_SplashScreen::LoadLevel() {
  StartRoutine(StartGame());
}

}  // namespace vorlan
