// A world for the selection screens: the six screens of the build list, each a small file the test
// writes (a screen not written is an empty one), ads ready, and the platform to run as.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/services/ads.h"
#include "platform/services/storage.h"
#include "platform/ui/ui.h"
#include "progress/SaveData.h"
#include "progress/Vorlan_ModeManager.h"
#include "support/game_fixture.h"

namespace vorlan::test {

class SelectionFixture : public vd::test::GameFixture {
 protected:
  SelectionFixture() {
    for (const char* screen : {"SplashScreen", "MainMenu", "LevelSelection", "PlayerSelection",
                               "ModeSelection", "GamePlay"}) {
      WriteContent(std::string("screens/") + screen + ".json",
                   std::string(R"({"objects": [{"name": ")") + screen + R"("}]})");
    }
    WriteContent("build.json", R"({"screens": [
      {"name": "SplashScreen", "file": "screens/SplashScreen.json"},
      {"name": "MainMenu", "file": "screens/MainMenu.json"},
      {"name": "LevelSelection", "file": "screens/LevelSelection.json"},
      {"name": "PlayerSelection", "file": "screens/PlayerSelection.json"},
      {"name": "ModeSelection", "file": "screens/ModeSelection.json"},
      {"name": "GamePlay", "file": "screens/GamePlay.json"}]})");
    WriteContent("sounds/click.wav", "RIFF");
  }

  // A fresh process on the same folders, as the given platform, with the session started unless
  // asked not to; then `screen` loaded and started, unless none is given.
  void Boot(const std::string& screen = {}, vd::PlatformKind platform = vd::PlatformKind::Desktop,
            bool start_session = true) {
    engine_.reset();
    GameManager::ResetProcessState();
    vd::EngineOptions options;
    options.data_dir = data_dir_.path();
    options.platform = platform;
    engine_.emplace(options);
    vd::OpenDataFolder(*engine_);
    for (const auto& error : engine_->Service<vd::Content>().Open(content_dir_.path()))
      ADD_FAILURE() << error.Text();
    auto& ads = engine_->Service<vd::AdService>();
    ads.Initialize();
    ads.SetReady(vd::AdKind::Interstitial, vd::AdSource::Default, true);
    ads.SetReady(vd::AdKind::Rewarded, vd::AdSource::Default, true);
    if (start_session)
      GameManager::Instance().InitializeGame();
    engine_->Service<vd::Storage>().SetWriteFault([this](std::size_t written) {
      if (written == 0)
        ++saves_;
      return false;
    });
    if (!screen.empty())
      Open(screen);
  }

  // Loads a screen and runs the frame in which it starts.
  void Open(const std::string& screen) {
    ASSERT_TRUE(engine_->LoadScreen(screen));
    engine_->RunFrames(2);
    ASSERT_EQ(engine_->screen_name(), screen);
  }

  // `screen` opened after a paused game left the time scale at 0 and the audio paused: the screen
  // sets both back and hides its loading panel, which every test screen authors shown at
  // /Canvas/Loading.
  void ExpectAFreshStart(const std::string& screen) {
    Boot();
    engine_->clock().SetTimeScale(0);
    engine_->SetAudioPaused(true);
    Open(screen);
    EXPECT_DOUBLE_EQ(engine_->clock().time_scale(), 1.0);
    EXPECT_FALSE(engine_->audio_paused());
    EXPECT_FALSE(At("/Canvas/Loading").shown());
  }

  vd::SceneObject& At(const std::string& path) {
    vd::SceneObject* found = engine_->FindPath(path);
    if (found == nullptr)
      throw std::runtime_error("no object at " + path);
    return *found;
  }
  vd::Button& ButtonAt(const std::string& path) { return *At(path).Get<vd::Button>(); }
  const std::string& TextAt(const std::string& path) { return At(path).Get<vd::TextLabel>()->text; }

  // The loading bar at `bar` each frame, read by `read`, until `screen` is left or `limit` frames
  // have run.
  template <typename Read>
  std::vector<float> BarUntilLeft(const std::string& screen, const std::string& bar, Read read,
                                  int limit = 30) {
    std::vector<float> values;
    for (int i = 0; i < limit && engine_->screen_name() == screen; ++i) {
      engine_->Frame();
      if (vd::SceneObject* found = engine_->FindPath(bar))
        values.push_back(read(*found));
    }
    return values;
  }
  // A bar that follows a load: never falling, through several values between empty and full.
  // (It is full in the frame whose end starts the next screen, so no read between frames sees it;
  // LoadBarFill's own test covers that.)
  static void ExpectFollowsTheLoad(const std::vector<float>& values) {
    ASSERT_FALSE(values.empty());
    EXPECT_TRUE(std::ranges::is_sorted(values)) << testing::PrintToString(values);
    std::vector<float> between;
    for (float value : values) {
      if (value > 0.0f && value < 1.0f && std::ranges::find(between, value) == between.end())
        between.push_back(value);
    }
    EXPECT_GE(between.size(), 3u) << testing::PrintToString(values);
  }

  Modes_Data& Mode(const std::string& name) {
    return *Vorlan_ModeManager::Instance->GetMode_Data(name);
  }

  int saves_ = 0;
};

}  // namespace vorlan::test
