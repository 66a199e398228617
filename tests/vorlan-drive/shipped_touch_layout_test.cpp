// On a phone the shipped gameplay screen's touch controls and its read-outs (speed, gear, coins,
// the goods' counts, clock, health, minimap, pause) never cover one another: in both touch
// layouts, on a 16:9, a 19.5:9 and a 20:9 phone, as the game lays them out.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/services/settings_store.h"
#include "platform/ui/input_routing.h"
#include "platform/ui/touch.h"
#include "platform/ui/ui.h"
#include "session/GameManager.h"
#include "support/scratch_dir.h"
#include "vorlan-drive/game_types.h"

namespace vorlan {
namespace {

// The read-outs that may show while a level is played, besides every child of the HUD.
const char* const kReadouts[] = {"/Canvas/Timer", "/Canvas/Countdown Warning", "/Canvas/Health",
                                 "/Canvas/Pause Button"};

struct Phone {
  const char* name;
  int width, height;  // px, held sideways
};
const Phone kPhones[] = {{"16:9", 1920, 1080}, {"19.5:9", 2340, 1080}, {"20:9", 2400, 1080}};

struct Placed {
  std::string path;
  vd::CanvasRect rect;  // in the phone's pixels
};

bool Overlap(const vd::CanvasRect& a, const vd::CanvasRect& b) {
  return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y &&
         b.min.y < a.max().y;
}

class ShippedTouchLayoutTest : public ::testing::Test {
 protected:
  ShippedTouchLayoutTest() {
    vd::Log::SetEcho(false);
    RegisterGameTypes();
    GameManager::ResetProcessState();
    vd::EngineOptions options;
    options.data_dir = data_dir_.path();
    options.platform = vd::PlatformKind::Android;
    options.seed = 1;
    engine_.emplace(options);
    vd::OpenDataFolder(*engine_);
    for (const auto& error : engine_->Service<vd::Content>().Open(VD_CONTENT_DIR))
      ADD_FAILURE() << error.Text();
  }
  ~ShippedTouchLayoutTest() override {
    engine_.reset();
    GameManager::ResetProcessState();
  }

  void Play(int level) {
    GameManager& session = GameManager::Instance();
    session.CurrentMode = "Default";
    session.CurrentLevel = level;
    engine_->LoadScreen("GamePlay");
    for (int frame = 0; frame < 5; ++frame)
      engine_->Frame();
  }

  // Each rectangle of `paths` (shown or not: each may show during play) on the phone.
  std::vector<Placed> Rects(const std::vector<vd::SceneObject*>& objects, const Phone& phone) {
    const vd::CanvasView view = vd::CanvasView::Fit(phone.width, phone.height);
    std::vector<Placed> placed;
    for (const vd::SceneObject* object : objects) {
      const vd::LayoutRect* layout = object->Get<vd::LayoutRect>();
      EXPECT_NE(layout, nullptr) << object->path();
      if (layout == nullptr)
        continue;
      const vd::CanvasRect on_canvas = layout->Rect();
      vd::CanvasRect on_phone;
      on_phone.min = on_canvas.min * view.scale +
                     glm::vec2(static_cast<float>(view.x), static_cast<float>(view.y));
      on_phone.size = on_canvas.size * view.scale;
      placed.push_back({object->path(), on_phone});
    }
    return placed;
  }

  std::vector<vd::SceneObject*> TouchControls() {
    std::vector<vd::SceneObject*> found;
    for (vd::TouchControl* control : engine_->FindPath("/Canvas/Touch Controls")
                                         ->GetAllInChildren<vd::TouchControl>(true))
      found.push_back(&control->object());
    return found;
  }

  std::vector<vd::SceneObject*> Readouts() {
    std::vector<vd::SceneObject*> found;
    for (const auto& child : engine_->FindPath("/Canvas/HUD")->children())
      found.push_back(child.get());
    for (const char* path : kReadouts) {
      vd::SceneObject* object = engine_->FindPath(path);
      EXPECT_NE(object, nullptr) << path;
      if (object != nullptr)
        found.push_back(object);
    }
    return found;
  }

  vd::test::ScratchDir data_dir_;
  std::optional<vd::Engine> engine_;
};

TEST_F(ShippedTouchLayoutTest, TouchControlsCoverNoReadoutOnAPhone) {
  // A timed level shows its clock too.
  for (const int level : {1, 2}) {
    SCOPED_TRACE("Default " + std::to_string(level));
    Play(level);
    ASSERT_NE(engine_->FindPath("/Canvas/Touch Controls/Throttle"), nullptr);
    ASSERT_TRUE(engine_->FindPath("/Canvas/Touch Controls/Throttle")->shown())
        << "the touch controls show on a phone";
    auto* panel = engine_->FindPath("/Canvas/Touch Controls")->Get<vd::TouchPanel>();
    ASSERT_NE(panel, nullptr);
    const std::vector<vd::SceneObject*> controls = TouchControls();
    ASSERT_GE(controls.size(), 6u) << "steering, throttle, brake, auto-throttle, fire";
    const std::vector<vd::SceneObject*> readouts = Readouts();
    for (const bool mirrored : {false, true}) {
      SCOPED_TRACE(mirrored ? "mirrored" : "steering on the left");
      panel->SetMirrored(mirrored);
      for (const Phone& phone : kPhones) {
        SCOPED_TRACE(phone.name);
        const vd::CanvasView view = vd::CanvasView::Fit(phone.width, phone.height);
        const vd::CanvasRect screen{{0.0f, 0.0f},
                                    {static_cast<float>(phone.width),
                                     static_cast<float>(phone.height)}};
        const std::vector<Placed> touch = Rects(controls, phone);
        const std::vector<Placed> shown = Rects(readouts, phone);
        for (const Placed& control : touch) {
          EXPECT_GE(control.rect.min.x, screen.min.x) << control.path;
          EXPECT_LE(control.rect.max().x, screen.max().x) << control.path;
          EXPECT_GE(control.rect.min.y, 0.0f) << control.path;
          EXPECT_LE(control.rect.max().y, screen.max().y) << control.path;
          for (const Placed& readout : shown) {
            EXPECT_FALSE(Overlap(control.rect, readout.rect))
                << control.path << " covers " << readout.path << " (" << readout.rect.min.x
                << "," << readout.rect.min.y << " " << readout.rect.size.x << "x"
                << readout.rect.size.y << " px of " << view.width << "x" << view.height << ")";
          }
          for (const Placed& other : touch) {
            if (&other != &control) {
              EXPECT_FALSE(Overlap(control.rect, other.rect)) << control.path << " / " << other.path;
            }
          }
        }
      }
    }
    panel->SetMirrored(false);
  }
}

}  // namespace
}  // namespace vorlan
