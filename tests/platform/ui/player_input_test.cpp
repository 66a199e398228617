#include "platform/ui/player_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/scene_object.h"
#include "support/fixture.h"

namespace vd {
namespace {

// Writes down each frame's start and each input taken, as "frame N" and "N: what".
class Notes final : public PlayerInputWatcher {
 public:
  void FrameStarts(Engine& engine) override {
    lines.push_back("frame " + std::to_string(engine.clock().frame()));
  }
  void Took(Engine& engine, const PlayerAction& action) override {
    std::string what;
    switch (action.kind) {
      case PlayerAction::Kind::Press:
        what = "press " + action.path;
        break;
      case PlayerAction::Kind::Key:
        what = std::string(action.down ? "down " : "up ") + std::string(EnumName(action.key));
        break;
      case PlayerAction::Kind::TouchSeen:
        what = "touch seen";
        break;
    }
    lines.push_back(std::to_string(engine.clock().frame()) + ": " + what);
  }
  std::vector<std::string> lines;
};

class PlayerInputTest : public test::EngineFixture {
 protected:
  PlayerInputTest() {
    RegisterUiTypes();
    input_.SetWatcher(&notes_);
  }
  ~PlayerInputTest() override { input_.SetWatcher(nullptr); }

  Button& ButtonAt(const std::string& name) {
    SceneObject& object = engine_.CreateObject(name);
    auto& button = object.Add<Button>();
    button.onClick.AddListener([this, name] { pressed_.push_back(name); });
    return button;
  }

  PlayerInput& input_ = engine_.Service<PlayerInput>();
  Notes notes_;
  std::vector<std::string> pressed_;
};

// Inputs given together are taken one a frame, in the order given, each at its frame's input
// step before the frame's components run; a press of a button gone by its turn is passed over
// and reported as doing nothing, and the next input takes that turn.
TEST_F(PlayerInputTest, InputsGivenTogetherAreTakenOneAFrameInOrder) {
  Button& first = ButtonAt("First");
  Button& gone = ButtonAt("Gone");
  engine_.RunFrames(1);
  bool first_did = false;
  bool gone_did = true;
  input_.Press(first, [&first_did](bool did) { first_did = did; });
  input_.SetKey(Key::P, true);
  input_.Press(gone, [&gone_did](bool did) { gone_did = did; });
  input_.SeeTouch();
  engine_.Destroy(gone.object());
  EXPECT_EQ(input_.waiting(), 4u);
  notes_.lines.clear();

  engine_.RunFrames(1);
  EXPECT_TRUE(first_did);
  EXPECT_EQ(pressed_, (std::vector<std::string>{"First"}));
  EXPECT_FALSE(engine_.Service<Input>().Held(Key::P));
  engine_.RunFrames(1);
  EXPECT_TRUE(engine_.Service<Input>().Held(Key::P));
  EXPECT_FALSE(engine_.Service<Input>().touch_seen());
  engine_.RunFrames(1);
  EXPECT_FALSE(gone_did);
  EXPECT_TRUE(engine_.Service<Input>().touch_seen());
  engine_.RunFrames(1);
  EXPECT_EQ(input_.waiting(), 0u);
  EXPECT_EQ(notes_.lines, (std::vector<std::string>{"frame 2", "2: press /First", "frame 3",
                                                    "3: down P", "frame 4", "4: touch seen",
                                                    "frame 5"}));
}

}  // namespace
}  // namespace vd
