// The splash screen: start-up, the consent panel on the first run and the waiting time.
#include <string>

#include <gtest/gtest.h>

#include "platform/services/ads.h"
#include "platform/services/app_services.h"
#include "platform/services/settings_store.h"
#include "platform/ui/ui.h"
#include "progress/SaveData.h"
#include "session/Vorlan_SplashScreen.h"
#include "support/game_fixture.h"

namespace vorlan {
namespace {

// Drives the splash screen frame by frame on a real engine and counts the frames until the main
// menu opens, which is how the waiting time is measured. The fixture writes a splash with a
// consent panel, a menu and the two buttons, then boots with no frame run, so a test can still
// change settings or the clock before the splash starts in its first frame. Consent lives in the
// settings store under "privacy" in the data folder, so it outlasts a restart within one test.
class SplashScreenTest : public vd::test::GameFixture {
 protected:
  SplashScreenTest() {
    WriteContent("settings.json", R"({"applicationId": "com.vorlan.test",
      "privacyPolicyAddress": "https://vorlan.example/privacy",
      "storeDetailsAddress": "https://store.example/details",
      "makerPageAddress": "https://store.example/maker"})");
    WriteContent("screens/splash.json", R"({"objects": [
      {"name": "Splash", "components": [{"type": "Vorlan_SplashScreen", "NextScene": "MainMenu",
        "WaitTime": 3, "privacyPanel": "Panel"}]},
      {"name": "Panel", "shown": false, "children": [
        {"name": "Accept", "components": [{"type": "Button", "onClick": [
          {"target": "Panel", "component": "SceneObject", "operation": "SetShown", "argument": false},
          {"target": "Splash", "component": "Vorlan_SplashScreen", "operation": "LoadLevel"}]}]}]},
      {"name": "Skip", "components": [{"type": "Button", "onClick": [
        {"target": "Splash", "component": "Vorlan_SplashScreen", "operation": "Skip"}]}]}]})");
    WriteContent("screens/menu.json", R"({"objects": [{"name": "Menu"}]})");
    // Replaces the empty screen list the base fixture wrote. The splash comes first because
    // LoadFirstScreen has to open it, and "MainMenu" must match the splash's NextScene.
    WriteContent("build.json", R"({"screens": [
      {"name": "SplashScreen", "file": "screens/splash.json"},
      {"name": "MainMenu", "file": "screens/menu.json"}]})");
    Boot();
  }

  // The base constructor started its engine before these files were written, so a fresh one is
  // needed to read them. The fatal assertion also needs a void function, as it cannot be used
  // directly in a constructor.
  void Boot() {
    StartEngine();
    ASSERT_TRUE(engine_->LoadFirstScreen());
  }

  // Frames until the main menu is the loaded screen; -1 when it never is within `limit`.
  int FramesUntilMenu(int limit = 1000) {
    // Counts from 1, so a menu opened by the very next frame gives 1. A failed search has still
    // run `limit` frames, which later counts must allow for.
    for (int frame = 1; frame <= limit; ++frame) {
      engine_->Frame();
      if (engine_->screen_name() == "MainMenu")
        return frame;
    }
    return -1;
  }
  // Press runs the button's onClick entries from the JSON: the panel is hidden and LoadLevel is
  // called. The splash screen must still be loaded, since the lookup is not checked for null.
  void Accept() { engine_->FindPath("/Panel/Accept")->Get<vd::Button>()->Press(); }
  void Click() { engine_->FindPath("/Skip")->Get<vd::Button>()->Press(); }
  bool PanelShown() {
    vd::SceneObject* panel = engine_->FindPath("/Panel");
    return panel != nullptr && panel->shown();
  }
};

TEST_F(SplashScreenTest, StartSequence) {
  engine_->clock().SetTimeScale(0.5);  // the splash sets both back
  engine_->SetAudioPaused(true);
  engine_->Frame();
  EXPECT_TRUE(engine_->Service<vd::AppServices>().screen_never_sleeps());
  EXPECT_DOUBLE_EQ(engine_->clock().time_scale(), 1.0);
  EXPECT_FALSE(engine_->audio_paused());
  EXPECT_TRUE(engine_->Service<vd::AdService>().IsInitialized());
  EXPECT_TRUE(GameManager::Instance().Initialized);
  ASSERT_NE(SaveData::Instance, nullptr);
  EXPECT_TRUE(engine_->Service<vd::SettingsStore>().HasKey("privacy"))
      << "stored before the player answers";
}

TEST_F(SplashScreenTest, WithConsentGivenTheMenuOpensAfterTheWaitingTime) {
  // Must come before the first frame, in which the splash decides whether to show the panel.
  engine_->Service<vd::SettingsStore>().SetInt("privacy", 1);
  engine_->Frame();
  EXPECT_FALSE(PanelShown()) << "consent already given";
  // Started in the first frame; 3 s later at 60 frames a second is frame 181.
  EXPECT_EQ(FramesUntilMenu(), 180);
}

TEST_F(SplashScreenTest, TheTimeOnThePanelCountsTowardTheWait) {
  struct Case {
    int frames_on_panel;
    int frames_after_accept;
  };
  // 1 s on the panel leaves about 2 s; 5 s uses it all up, so the menu opens at the next frame.
  for (const Case c : {Case{60, 120}, Case{300, 1}}) {
    Restart();
    // Restart keeps the data folder, so the "privacy" key stored by the previous case would
    // otherwise keep the panel hidden.
    engine_->Service<vd::SettingsStore>().DeleteAll();  // a first run each time
    Boot();
    for (int i = 0; i < c.frames_on_panel; ++i)
      engine_->Frame();
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(engine_->screen_name(), "SplashScreen") << "waits for the player";
    Accept();
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(FramesUntilMenu(), c.frames_after_accept) << c.frames_on_panel;
  }
}

TEST_F(SplashScreenTest, ARunEndedOnThePanelDoesNotAskAgain) {
  engine_->RunFrames(10);
  EXPECT_TRUE(PanelShown());
  Restart();
  Boot();
  engine_->Frame();
  EXPECT_EQ(engine_->screen_name(), "SplashScreen");
  EXPECT_FALSE(PanelShown());
  EXPECT_EQ(FramesUntilMenu(), 180);
}

TEST_F(SplashScreenTest, PrivacyPolicyOpensTheAddressAndLeavesThePanelUp) {
  engine_->Frame();
  auto* splash = engine_->FindPath("/Splash")->Get<Vorlan_SplashScreen>();
  splash->ShowPrivacyPolicy();
  EXPECT_TRUE(log_.Contains(vd::LogLevel::Info, "https://vorlan.example/privacy"));
  EXPECT_TRUE(PanelShown());
  EXPECT_TRUE(engine_->Service<vd::SettingsStore>().HasKey("privacy"));
}

TEST_F(SplashScreenTest, TwoQuickLoadLevelCallsRunTwoRoutines) {
  engine_->Service<vd::SettingsStore>().SetInt("privacy", 1);
  engine_->Frame();
  auto* splash = engine_->FindPath("/Splash")->Get<Vorlan_SplashScreen>();
  splash->LoadLevel();
  splash->LoadLevel();
  // One routine from the first frame and one from each call. The wait below is still 180 frames,
  // so the extra calls do not lengthen it.
  EXPECT_EQ(engine_->running_routines(*splash), 3u);
  EXPECT_EQ(FramesUntilMenu(), 180) << "the first routine to finish opens the menu";
}

// A click skips the rest of the wait once the consent is given, never before.
TEST_F(SplashScreenTest, AClickSkipsTheWaitOnceTheConsentIsGiven) {
  engine_->Frame();
  ASSERT_TRUE(PanelShown());
  Click();
  EXPECT_EQ(FramesUntilMenu(30), -1) << "the consent comes first";
  Accept();
  engine_->Frame();
  Click();
  // Only 32 frames have run by now (1 + 30 + 1) of the roughly 180 the wait takes, so a menu in
  // the next frame can only come from the click.
  EXPECT_EQ(FramesUntilMenu(5), 1) << "at once, not 3 s later";
}

}  // namespace
}  // namespace vorlan
