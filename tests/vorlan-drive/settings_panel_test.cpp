// The shipped settings panel (template UI/Settings Panel) bound to the settings store: a slider
// writes its key and sets its audio channel at once, the buttons step it, shadows toggle, and the
// next run of the game shows what was set.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/services/audio_settings.h"
#include "platform/services/settings_store.h"
#include "platform/ui/touch.h"
#include "platform/ui/ui.h"
#include "platform/view/view.h"
#include "session/SettingsPanel.h"
#include "support/game_fixture.h"

namespace vorlan {
namespace {

// Runs the shipped panel template inside a small menu screen written for the test, with a camera
// and two touch controls for the settings to act on. The constructor writes that content and calls
// Open, which starts the game anew and presses the panel open; tests call Open again to see what
// was stored. A setting is checked at its stored key, in its label on the panel, and in its effect
// on the audio backend or a scene object. Objects belong to one run, so they are looked up again
// by path after each Open.
class SettingsPanelTest : public vd::test::GameFixture {
 protected:
  SettingsPanelTest() {
    // The real files are copied into the test's own content, so a renamed row or button in the
    // shipped template breaks the paths used by these tests.
    for (const char* shipped : {"resources/UI/Settings Panel.json", "sounds/click.wav"}) {
      std::ifstream in(std::filesystem::path(VD_CONTENT_DIR) / shipped, std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      WriteContent(shipped, bytes.str());
    }
    // Left has anchors and pivot at 0 and an offset of 40, so it spans x from 40 to 200. Once the
    // sides are swapped it must end at 1280 - 40 = 1240, which the touch layout row checks.
    WriteContent("screens/menu.json", R"({"objects": [{"name": "Canvas",
      "components": [{"type": "LayoutRect", "anchorMin": [0, 0], "anchorMax": [1, 1],
                      "size": [0, 0]}],
      "children": [{"template": "UI/Settings Panel"}]},
      {"name": "Camera", "components": [{"type": "Camera", "targetTag": "Player"}]},
      {"name": "Touch", "components": [{"type": "LayoutRect", "anchorMin": [0, 0],
        "anchorMax": [1, 1], "size": [0, 0]}, {"type": "TouchPanel"}],
       "children": [
        {"name": "Left", "components": [{"type": "LayoutRect", "anchorMin": [0, 0],
          "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [40, 40], "size": [160, 160]},
          {"type": "Image"}, {"type": "TouchControl", "role": "Left"}]},
        {"name": "Auto", "components": [{"type": "LayoutRect"}, {"type": "Image"},
          {"type": "TouchControl", "role": "AutoThrottle"}]}]}]})");
    WriteContent("build.json", R"({"screens": [{"name": "MainMenu", "file": "screens/menu.json"}]})");
    // ASSERT_ macros return from the function they stand in, so they can be used in Open, which
    // returns void, but not directly in a constructor. A fatal failure raised there makes
    // GoogleTest skip the test body.
    Open();
  }
  ~SettingsPanelTest() override {
    // Volumes and backend are set through free functions rather than the engine, so they would
    // outlast this fixture. Later tests in the same process start at full volume with the earlier
    // backend.
    vd::SetChannelVolume(vd::AudioChannel::Sound, 1.0f);
    vd::SetChannelVolume(vd::AudioChannel::Music, 1.0f);
    vd::SetAudioBackend(previous_);
  }

  // A new run of the game on the same data folder, the panel open.
  void Open() {
    Restart();
    ASSERT_TRUE(engine_->LoadFirstScreen());
    engine_->Frame();
    // The panel has to start hidden on each run; otherwise the check after the press would pass
    // without the button doing anything.
    ASSERT_FALSE(At("/Canvas/Settings/Panel").shown());
    ASSERT_TRUE(Get<vd::Button>("/Canvas/Settings/Open").Press());
    ASSERT_TRUE(At("/Canvas/Settings/Panel").shown());
  }
  vd::SceneObject& At(const std::string& path) {
    vd::SceneObject* found = engine_->FindPath(path);
    EXPECT_NE(found, nullptr) << path;
    return *found;
  }
  template <class T>
  T& Get(const std::string& path) {
    T* found = At(path).Get<T>();
    EXPECT_NE(found, nullptr) << path;
    return *found;
  }
  vd::SettingsStore& Store() { return engine_->Service<vd::SettingsStore>(); }
  std::string Text(const std::string& path) { return Get<vd::TextLabel>(path).text; }

  // Members are initialised in the order they are declared, so the backend exists before it is
  // installed on the next line, and both happen before the constructor body starts the first run.
  std::shared_ptr<vd::NullAudioBackend> heard_ = std::make_shared<vd::NullAudioBackend>();
  std::shared_ptr<vd::AudioBackend> previous_ = vd::SetAudioBackend(heard_);
};

TEST_F(SettingsPanelTest, AVolumeSliderWritesItsKeySetsItsChannelAndSurvivesARestart) {
  struct Row {
    const char* row;
    std::string_view key;
    vd::AudioChannel channel, other;
  };
  const Row rows[] = {
      {"Sound", vd::kSoundVolumeKey, vd::AudioChannel::Sound, vd::AudioChannel::Music},
      {"Music", vd::kMusicVolumeKey, vd::AudioChannel::Music, vd::AudioChannel::Sound},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.row);
    const std::string base = std::string("/Canvas/Settings/Panel/") + r.row;
    vd::Slider& slider = Get<vd::Slider>(base + "/Slider");
    // This holds for the second row too, because the first row touches only its own key and ends
    // by setting its volume back to 100.
    EXPECT_FLOAT_EQ(slider.value, 100.0f) << "nothing stored: full volume";
    EXPECT_EQ(Text(base + "/Value"), "100");

    slider.SetValue(35.0f);
    // The fallback of -1 is no valid volume, so a key that was never written cannot be mistaken
    // for a stored 0.
    EXPECT_EQ(Store().GetInt(r.key, -1), 35);
    EXPECT_FLOAT_EQ(heard_->channel_volume(r.channel), 0.35f);
    EXPECT_FLOAT_EQ(heard_->channel_volume(r.other), 1.0f) << "the other channel untouched";
    EXPECT_EQ(Text(base + "/Value"), "35");

    // A press moves the value by 10: 35 goes down to 25, and two presses up bring it to 45.
    ASSERT_TRUE(Get<vd::Button>(base + "/Down").Press());
    EXPECT_EQ(Store().GetInt(r.key, -1), 25);
    EXPECT_FLOAT_EQ(heard_->channel_volume(r.channel), 0.25f);
    ASSERT_TRUE(Get<vd::Button>(base + "/Up").Press());
    ASSERT_TRUE(Get<vd::Button>(base + "/Up").Press());
    EXPECT_EQ(Store().GetInt(r.key, -1), 45);
    slider.SetValue(-20.0f);
    EXPECT_EQ(Store().GetInt(r.key, -1), 0) << "clamped by the slider";
    EXPECT_FLOAT_EQ(heard_->channel_volume(r.channel), 0.0f);
    slider.SetValue(60.0f);

    // The slider reference above belongs to the run that ends here, so the slider is fetched again
    // below.
    Open();
    EXPECT_FLOAT_EQ(Get<vd::Slider>(base + "/Slider").value, 60.0f);
    EXPECT_EQ(Text(base + "/Value"), "60");
    EXPECT_FLOAT_EQ(heard_->channel_volume(r.channel), 0.6f) << "applied at start-up";
    // Back to full for the other row's run.
    Get<vd::Slider>(base + "/Slider").SetValue(100.0f);
  }
}

// Each toggle switches its key between 0 and its default (the window's shadow map; ghosts on),
// and the label follows, also after a restart.
TEST_F(SettingsPanelTest, TogglesSwitchBetweenOffAndTheirDefault) {
  struct Row {
    const char* row;
    std::string_view key;
    // The number stored for "On", which differs between the rows; off is 0 for both.
    int on;
  };
  for (const Row& r : {Row{"Shadows", kShadowsKey, kShadowsOn}, Row{"Ghosts", kGhostsKey, 1}}) {
    const std::string toggle = std::string("/Canvas/Settings/Panel/") + r.row + "/Toggle";
    EXPECT_EQ(Text(toggle + "/Label"), "On") << r.row << " is on by default";
    ASSERT_TRUE(Get<vd::Button>(toggle).Press());
    EXPECT_EQ(Store().GetInt(r.key, -1), 0) << r.row;
    EXPECT_EQ(Text(toggle + "/Label"), "Off") << r.row;
    Open();
    EXPECT_EQ(Text(toggle + "/Label"), "Off") << r.row;
    // This press comes in a run that loaded 0 from the store, so the toggle has to know its on
    // value without having seen it in this run.
    ASSERT_TRUE(Get<vd::Button>(toggle).Press());
    EXPECT_EQ(Store().GetInt(r.key, -1), r.on) << r.row;
    EXPECT_EQ(Text(toggle + "/Label"), "On") << r.row;
  }
}

// The camera view, the touch layout and auto-throttle: each toggle writes its key and applies it
// at once; the next run shows what was set, and its play starts with it.
TEST_F(SettingsPanelTest, EachPlaySettingIsAppliedAtOnceAndAsPlayStarts) {
  struct Row {
    const char* row;
    std::string_view key;
    const char* off;
    const char* on;
    // Looks its object up on each call, so the same function still works after Open has replaced
    // the scene.
    std::function<bool()> applied;
  };
  const Row rows[] = {
      {"Camera", kCameraViewKey, "Near", "Far",
       [this] { return Get<vd::Camera>("/Camera").far_view(); }},
      {"Touch", kTouchLayoutKey, "Left", "Right",
       [this] {
         // Steering trades sides: its left edge 40 px from the right.
         return Get<vd::LayoutRect>("/Touch/Left").Rect().max().x == 1280.0f - 40.0f;
       }},
      {"Auto Throttle", kAutoThrottleKey, "Off", "On",
       [this] { return Get<vd::TouchControl>("/Touch/Auto").held(); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.row);
    const std::string toggle = std::string("/Canvas/Settings/Panel/") + r.row + "/Toggle";
    EXPECT_EQ(Text(toggle + "/Label"), r.off);
    EXPECT_FALSE(r.applied());
    ASSERT_TRUE(Get<vd::Button>(toggle).Press());
    EXPECT_EQ(Store().GetInt(r.key, -1), 1);
    EXPECT_EQ(Text(toggle + "/Label"), r.on);
    EXPECT_TRUE(r.applied()) << "applied at once";
    Open();
    EXPECT_EQ(Text(toggle + "/Label"), r.on);
    // Opening the menu shows the stored choice but does not apply it; that is left to
    // ApplyPlaySettings.
    EXPECT_FALSE(r.applied());
    ApplyPlaySettings(*engine_);  // as the gameplay screen does when it starts
    EXPECT_TRUE(r.applied());
    // A layout that merely mirrored the controls on each call would put Left back on its old side
    // here.
    ApplyPlaySettings(*engine_);
    EXPECT_TRUE(r.applied()) << "applying twice changes nothing";
    // Switching off must undo what ApplyPlaySettings did, not only what an earlier press did.
    ASSERT_TRUE(Get<vd::Button>(toggle).Press());
    EXPECT_EQ(Store().GetInt(r.key, -1), 0);
    EXPECT_FALSE(r.applied());
  }
}

// The constructor leaves the panel open, so Close can be pressed at once. Sound/Up is not hidden
// itself; Press returns false because the panel above it is.
TEST_F(SettingsPanelTest, CloseHidesThePanel) {
  ASSERT_TRUE(Get<vd::Button>("/Canvas/Settings/Panel/Close").Press());
  EXPECT_FALSE(At("/Canvas/Settings/Panel").shown());
  EXPECT_FALSE(Get<vd::Button>("/Canvas/Settings/Panel/Sound/Up").Press())
      << "a hidden panel's buttons do nothing";
}

}  // namespace
}  // namespace vorlan
