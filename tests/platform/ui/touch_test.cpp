#include "platform/ui/touch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/ui/input.h"
#include "support/fixture.h"

namespace vd {
namespace {

class TouchTest : public test::EngineFixture {
 protected:
  TouchTest() {
    RegisterUiTypes();
    panel_ = &engine_.CreateObject("Touch Controls", nullptr);
    panel_->Add<TouchPanel>();
    left_ = &Control("Left", TouchRole::Left, {40, 70});
    right_ = &Control("Right", TouchRole::Right, {230, 70});
    throttle_ = &Control("Throttle", TouchRole::Throttle, {1080, 70});
    brake_ = &Control("Brake", TouchRole::Brake, {890, 70});
    auto_ = &Control("Auto", TouchRole::AutoThrottle, {1080, 300});
    fire_ = &Control("Fire", TouchRole::Key, {890, 260});
    fire_->key = Key::F;
  }

  // A 160 px square control with an Image whose colour shows whether it is held.
  TouchControl& Control(const std::string& name, TouchRole role, glm::vec2 min) {
    SceneObject& object = engine_.CreateObject(name, panel_);
    auto& rect = object.Add<LayoutRect>();
    rect.anchorMin = rect.anchorMax = rect.pivot = {0.0f, 0.0f};
    rect.anchoredPosition = min;
    rect.size = {160, 160};
    object.Add<Image>().color = kRest;
    auto& control = object.Add<TouchControl>();
    control.role = role;
    control.heldColor = kHeld;
    return control;
  }
  static glm::vec2 On(const TouchControl& control) {
    return control.object().Get<LayoutRect>()->Rect().center();
  }
  static bool LooksHeld(const TouchControl& control) {
    return control.object().Get<Image>()->color == kHeld;
  }

  static constexpr Color kRest{0.1f, 0.1f, 0.1f, 0.5f};
  static constexpr Color kHeld{1.0f, 0.8f, 0.2f, 0.7f};
  SceneObject* panel_ = nullptr;
  TouchControl* left_ = nullptr;
  TouchControl* right_ = nullptr;
  TouchControl* throttle_ = nullptr;
  TouchControl* brake_ = nullptr;
  TouchControl* auto_ = nullptr;
  TouchControl* fire_ = nullptr;
};

TEST_F(TouchTest, SeveralFingersHoldTheirControlsTogether) {
  TouchRouter router;
  EXPECT_TRUE(router.FingerDown(engine_, 1, On(*throttle_)));
  EXPECT_TRUE(router.FingerDown(engine_, 2, On(*left_)));
  EXPECT_EQ(router.Drive(engine_), (TouchDrive{1.0f, -1.0f, 0.0f, {}}));
  EXPECT_TRUE(LooksHeld(*throttle_));
  EXPECT_TRUE(LooksHeld(*left_));

  // Both steering buttons cancel; lifting one finger keeps the others.
  EXPECT_TRUE(router.FingerDown(engine_, 3, On(*right_)));
  EXPECT_EQ(router.Drive(engine_).steer, 0.0f);
  EXPECT_TRUE(router.FingerUp(2));
  EXPECT_FALSE(LooksHeld(*left_));
  EXPECT_EQ(router.Drive(engine_), (TouchDrive{1.0f, 1.0f, 0.0f, {}}));

  // A key control holds its key beside the driving, for as long as its finger rests.
  EXPECT_TRUE(router.FingerDown(engine_, 5, On(*fire_)));
  EXPECT_EQ(router.Drive(engine_), (TouchDrive{1.0f, 1.0f, 0.0f, {Key::F}}));
  EXPECT_TRUE(router.FingerUp(5));
  EXPECT_TRUE(router.Drive(engine_).keys.empty());

  // The brake wins over the throttle: it slows, then reverses.
  EXPECT_TRUE(router.FingerDown(engine_, 4, On(*brake_)));
  EXPECT_EQ(router.Drive(engine_).throttle, -1.0f);
  for (int finger : {1, 3, 4})
    EXPECT_TRUE(router.FingerUp(finger));
  EXPECT_EQ(router.Drive(engine_), TouchDrive{});
  EXPECT_FALSE(router.FingerUp(1)) << "a finger lifts once";
}

TEST_F(TouchTest, AFingerSlidesFromOneControlToTheNextAndOffThemAll) {
  TouchRouter router;
  ASSERT_TRUE(router.FingerDown(engine_, 7, On(*left_)));
  EXPECT_TRUE(router.FingerMoved(engine_, 7, On(*right_)));
  EXPECT_EQ(router.Drive(engine_).steer, 1.0f);
  EXPECT_FALSE(LooksHeld(*left_));
  EXPECT_TRUE(LooksHeld(*right_));
  // Off every control: holds nothing, but stays this router's finger until it lifts.
  EXPECT_TRUE(router.FingerMoved(engine_, 7, {640, 360}));
  EXPECT_EQ(router.Drive(engine_), TouchDrive{});
  EXPECT_FALSE(LooksHeld(*right_));
  EXPECT_TRUE(router.FingerUp(7));
  // A finger that lands off the controls is not taken.
  EXPECT_FALSE(router.FingerDown(engine_, 8, {640, 360}));
  EXPECT_FALSE(router.FingerMoved(engine_, 8, On(*left_)));
  EXPECT_EQ(router.Drive(engine_), TouchDrive{});
}

TEST_F(TouchTest, ATapTogglesAutoThrottleAndTheBrakeOverridesIt) {
  TouchRouter router;
  ASSERT_TRUE(router.FingerDown(engine_, 1, On(*auto_)));
  router.FingerUp(1);
  EXPECT_TRUE(TouchRouter::AutoThrottle(engine_));
  EXPECT_TRUE(LooksHeld(*auto_)) << "switched on, it keeps the held look";
  EXPECT_EQ(router.Drive(engine_).throttle, 1.0f);
  router.FingerDown(engine_, 2, On(*brake_));
  EXPECT_EQ(router.Drive(engine_).throttle, -1.0f);
  router.FingerUp(2);
  EXPECT_EQ(router.Drive(engine_).throttle, 1.0f);
  router.FingerDown(engine_, 1, On(*auto_));
  router.FingerUp(1);
  EXPECT_FALSE(TouchRouter::AutoThrottle(engine_));
  EXPECT_FALSE(LooksHeld(*auto_));
  EXPECT_EQ(router.Drive(engine_), TouchDrive{});
}

// Auto-throttle is the control's own state: switched on by a setting, it drives with no tap.
TEST_F(TouchTest, AutoThrottleSwitchedOnWithoutATapDrives) {
  TouchRouter router;
  auto_->SetHeld(true);
  EXPECT_EQ(router.Drive(engine_).throttle, 1.0f);
  auto_->object().SetShown(false);
  EXPECT_EQ(router.Drive(engine_), TouchDrive{}) << "a hidden control drives nothing";
  auto_->object().SetShown(true);
  ASSERT_TRUE(router.FingerDown(engine_, 1, On(*auto_)));
  router.FingerUp(1);
  EXPECT_EQ(router.Drive(engine_), TouchDrive{}) << "a tap switches it off";
}

// Mirrored for a left-handed player, each half's controls move to the other half together:
// steering under the right thumb, still Left before Right; mirrored back they are as made.
TEST_F(TouchTest, AMirroredPanelTradesTheHalvesKeepingEachHalfsOrder) {
  TouchPanel& panel = *panel_->Get<TouchPanel>();
  TouchControl* all[] = {left_, right_, throttle_, brake_, auto_};
  std::vector<glm::vec2> made;
  for (TouchControl* c : all)
    made.push_back(On(*c));
  panel.SetMirrored(true);
  EXPECT_TRUE(panel.mirrored());
  // Steering spanned 40..390: now 890..1240; the pedals 890..1240 now 40..390.
  EXPECT_FLOAT_EQ(On(*left_).x, made[0].x + 850.0f);
  EXPECT_FLOAT_EQ(On(*right_).x, made[1].x + 850.0f);
  EXPECT_FLOAT_EQ(On(*throttle_).x, made[2].x - 850.0f);
  EXPECT_FLOAT_EQ(On(*brake_).x, made[3].x - 850.0f);
  EXPECT_FLOAT_EQ(On(*auto_).x, made[4].x - 850.0f);
  EXPECT_FLOAT_EQ(On(*left_).y, made[0].y);
  TouchRouter router;
  ASSERT_TRUE(router.FingerDown(engine_, 1, {made[0].x + 850.0f, made[0].y}));
  EXPECT_EQ(router.Drive(engine_).steer, -1.0f) << "Left, now under the right thumb";
  router.FingerUp(1);
  panel.SetMirrored(true);  // no change
  EXPECT_FLOAT_EQ(On(*left_).x, made[0].x + 850.0f);
  panel.SetMirrored(false);
  for (std::size_t i = 0; i < made.size(); ++i)
    EXPECT_EQ(On(*all[i]), made[i]) << i;
}

TEST_F(TouchTest, HiddenControlsTakeNothingAndWhatIsDrawnOnTopTakesThePoint) {
  TouchRouter router;
  ASSERT_TRUE(router.FingerDown(engine_, 1, On(*throttle_)));
  // A control hidden while held stops driving (a panel opened, the level ended).
  throttle_->object().SetShown(false);
  EXPECT_EQ(router.Drive(engine_), TouchDrive{});
  EXPECT_FALSE(router.FingerDown(engine_, 2, On(*throttle_)));
  throttle_->object().SetShown(true);

  // A button drawn above a control takes the touch.
  SceneObject& over = engine_.CreateObject("Over", nullptr);
  auto& rect = over.Add<LayoutRect>();
  rect.anchorMin = rect.anchorMax = rect.pivot = {0.0f, 0.0f};
  rect.anchoredPosition = {0, 0};
  rect.size = {400, 400};
  over.Add<Button>();
  EXPECT_EQ(TouchControlAt(engine_, On(*left_)), nullptr);
  EXPECT_EQ(TouchControlAt(engine_, On(*brake_)), brake_);

  // So does a panel's picture drawn above it, but not a picture inside the control, nor one that
  // cannot be seen.
  over.SetShown(false);
  SceneObject& panel = engine_.CreateObject("Panel", nullptr);
  auto& panel_rect = panel.Add<LayoutRect>();
  panel_rect.anchorMin = panel_rect.anchorMax = panel_rect.pivot = {0.0f, 0.0f};
  panel_rect.anchoredPosition = {800, 0};
  panel_rect.size = {200, 300};
  Image& picture = panel.Add<Image>();
  EXPECT_EQ(TouchControlAt(engine_, On(*brake_)), nullptr);
  picture.color.a = 0.0f;
  EXPECT_EQ(TouchControlAt(engine_, On(*brake_)), brake_);
  SceneObject& icon = engine_.CreateObject("Icon", &throttle_->object());
  auto& icon_rect = icon.Add<LayoutRect>();
  icon_rect.size = {60, 60};
  icon.Add<Image>();
  EXPECT_EQ(TouchControlAt(engine_, On(*throttle_)), throttle_);
}

TEST_F(TouchTest, ThePanelShowsOnPhonesAndOnceATouchIsSeen) {
  engine_.Frame();
  EXPECT_FALSE(left_->object().shown()) << "a desktop run without touches hides them";
  engine_.Service<Input>().SetTouchSeen();
  engine_.Frame();
  EXPECT_TRUE(left_->object().shown());
  EXPECT_TRUE(auto_->object().shown());
}

// On a phone they show from the start, before any touch (an engine of its own: one at a time).
TEST(PhoneTouch, ThePanelShowsOnAPhoneBeforeAnyTouch) {
  test::ScratchDir dir;
  Log::SetEcho(false);
  EngineOptions options;
  options.data_dir = dir.path();
  options.seed = 7;
  options.platform = PlatformKind::Android;
  Engine phone(options);
  SceneObject& panel = phone.CreateObject("Touch Controls", nullptr);
  panel.Add<TouchPanel>();
  SceneObject& control = phone.CreateObject("Left", &panel);
  control.SetShown(false);
  phone.Frame();
  EXPECT_TRUE(control.shown());
}

}  // namespace
}  // namespace vd
