// GameTutorial: the first message at start, acknowledgements by number, the 3-second
// gap and the task reported 3 s after the last.
#include "tutorial/GameTutorial.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "session/GameManager.h"
#include "support/game_fixture.h"

namespace vorlan {
namespace {

using vd::LogLevel;

constexpr int kGapFrames = 180;  // 3 s of game time at 60 frames a second

// Stands in for the gameplay controller, which TaskComplete asks to check the level.
class TutorialTestController : public vd::Component, public LevelController {
 public:
  static void Describe(vd::Describer<TutorialTestController>& d) {
    d.name("TutorialTestController");
  }
  // Keeps each reason in call order, so a test can tell a single report, {0}, from none or from a
  // repeated one.
  void OnLevelCheck(int reasonIndex) override { checks.push_back(reasonIndex); }
  void SetTimerPaused(bool) override {}
  std::vector<int> checks;
};

class GameTutorialTest : public vd::test::GameFixture {
 protected:
  GameTutorialTest() { Load(3); }

  // A message panel with `messages` messages as its children, all authored hidden.
  void Load(int messages, bool with_panel = true) {
    // The two lists grow in step: for two messages, refs becomes "/MsgPanel/Msg1",
    // "/MsgPanel/Msg2" and children holds the objects of those names. With no messages both stay
    // empty and the JSON arrays around them are still well formed.
    std::string children;
    std::string refs;
    for (int i = 1; i <= messages; ++i) {
      const std::string name = "Msg" + std::to_string(i);
      children +=
          (i > 1 ? ", " : "") + std::string(R"({"name": ")") + name + R"(", "shown": false})";
      refs += (i > 1 ? ", " : "") + std::string(R"("/MsgPanel/)") + name + "\"";
    }
    // The leading comma belongs to the field, so leaving it out keeps the JSON valid. The panel
    // object itself is still written, which lets PanelShown and MessageShown find their paths.
    const std::string panel_field = with_panel ? R"(, "MsgPanel": "/MsgPanel")" : "";
    WriteContent("screens/gameplay.json", R"({"objects": [
      {"name": "Tutorial", "components": [{"type": "GameTutorial", "Instruction": [)" +
                                              refs + "]" + panel_field + R"(}]},
      {"name": "MsgPanel", "shown": false, "children": [)" +
                                              children + R"(]}]})");
    WriteContent("build.json",
                 R"({"screens": [{"name": "GamePlay", "file": "screens/gameplay.json"}]})");
    StartEngine();
    ASSERT_TRUE(engine_->LoadScreen("GamePlay"));
    engine_->Frame();  // the screen is loaded at the end of this frame
    // Added between the two frames, so the controller already exists when the tutorial starts.
    vd::SceneObject& holder = engine_->CreateObject("Controller");
    holder.SetTag("GameController");
    holder.Add<TutorialTestController>();
    controller_ = holder.ref();
    // One open objective, which finishing the tutorial must bring down to 0.
    GameManager::Instance().Objectives = 1;
    engine_->Frame();  // and the tutorial starts in this one
  }

  GameTutorial& Tutorial() { return *engine_->FindPath("/Tutorial")->Get<GameTutorial>(); }
  bool PanelShown() { return engine_->FindPath("/MsgPanel")->shown_self(); }
  // Reads the message's own flag, not its parent's: with no MsgPanel field, message 1 counts as
  // shown although the panel stays hidden.
  bool MessageShown(int number) {
    return engine_->FindPath("/MsgPanel/Msg" + std::to_string(number))->shown_self();
  }
  // The numbers of the messages shown, from 1.
  std::vector<int> ShownMessages() {
    std::vector<int> shown;
    // Goes by the current length of Instruction, so once a test shortens the list, messages beyond
    // its end are no longer looked at.
    for (int i = 1; i <= static_cast<int>(Tutorial().Instruction.size()); ++i) {
      if (MessageShown(i))
        shown.push_back(i);
    }
    return shown;
  }
  std::vector<int> Checks() { return controller_.get()->Get<TutorialTestController>()->checks; }
  void Frames(int count) {
    for (int i = 0; i < count; ++i)
      engine_->Frame();
  }

  vd::Ref<vd::SceneObject> controller_;
};

TEST_F(GameTutorialTest, TheFieldsAreDescribedInOrder) {
  // Load writes these field names in its JSON, and CallableFromAHook calls the operation by this
  // name, so renaming one breaks content that uses it.
  const vd::TypeInfo& type = vd::TypeOf<GameTutorial>();
  EXPECT_EQ(type.name, "GameTutorial");
  ASSERT_EQ(type.fields.size(), 2u);
  EXPECT_EQ(type.fields[0].name, "Instruction");
  EXPECT_EQ(type.fields[1].name, "MsgPanel");
  EXPECT_NE(type.FindOp("ShowInstruction"), nullptr);
}

TEST_F(GameTutorialTest, TheFirstMessageIsShownAtStart) {
  EXPECT_TRUE(PanelShown());
  EXPECT_EQ(ShownMessages(), (std::vector<int>{1}));
  EXPECT_TRUE(Tutorial().waiting());
  EXPECT_EQ(Tutorial().expected(), 1);
}

TEST_F(GameTutorialTest, AWrongNumberIsIgnored) {
  // One above the expected number, then zero and a negative: each must leave the panel, the
  // message and the expected number as they were.
  Tutorial().ShowInstruction(2);
  Tutorial().ShowInstruction(0);
  Tutorial().ShowInstruction(-1);
  EXPECT_TRUE(PanelShown());
  EXPECT_EQ(ShownMessages(), (std::vector<int>{1}));
  EXPECT_TRUE(Tutorial().waiting());
  EXPECT_EQ(Tutorial().expected(), 1);
  EXPECT_FALSE(log_.Contains(LogLevel::Error, "")) << "ignored without a message";
}

TEST_F(GameTutorialTest, AnAcknowledgementClosesThePanelForThreeSeconds) {
  Tutorial().ShowInstruction(1);
  EXPECT_FALSE(PanelShown());
  EXPECT_TRUE(ShownMessages().empty());
  EXPECT_FALSE(Tutorial().waiting());
  // The expected number moves on at once, while message 2 itself appears only after the gap.
  EXPECT_EQ(Tutorial().expected(), 2);

  // After 179 frames the gap is still open and the 180th ends it, which pins the exact frame.
  Frames(kGapFrames - 1);
  EXPECT_FALSE(PanelShown());
  EXPECT_TRUE(ShownMessages().empty());
  Frames(1);
  EXPECT_TRUE(PanelShown());
  EXPECT_EQ(ShownMessages(), (std::vector<int>{2}));
  EXPECT_TRUE(Tutorial().waiting());
}

TEST_F(GameTutorialTest, AcknowledgementsOnlyWhileAMessageWaits) {
  Tutorial().ShowInstruction(1);
  Tutorial().ShowInstruction(1);  // x is 2 and nothing waits
  Frames(10);
  // The expected number is already 2 here, so only the lack of a waiting message rejects the call.
  Tutorial().ShowInstruction(2);  // the right number, but during the gap
  // 10 + 170 frames make 180 from the first acknowledgement: the ignored calls must not restart
  // the gap.
  Frames(kGapFrames - 10);
  EXPECT_EQ(ShownMessages(), (std::vector<int>{2}));
  EXPECT_TRUE(Tutorial().waiting()) << "the early acknowledgement of 2 did not count";
  EXPECT_TRUE(Checks().empty());
}

TEST_F(GameTutorialTest, AcknowledgingSetsTheTimeScaleToOne) {
  engine_->clock().SetTimeScale(0);
  Frames(50);  // a paused game: the message stays
  EXPECT_EQ(ShownMessages(), (std::vector<int>{1}));
  Tutorial().ShowInstruction(2);  // ignored: the time scale stays
  EXPECT_DOUBLE_EQ(engine_->clock().time_scale(), 0.0);
  Tutorial().ShowInstruction(1);
  EXPECT_DOUBLE_EQ(engine_->clock().time_scale(), 1.0);
  Frames(kGapFrames);
  EXPECT_EQ(ShownMessages(), (std::vector<int>{2}));
}

TEST_F(GameTutorialTest, TheGapIsScaledGameTime) {
  Tutorial().ShowInstruction(1);
  // Set after the acknowledgement, which would put the scale back to 1. Each frame now adds 1/120
  // s, so 3 s take 360 frames and the text is still absent after 359.
  engine_->clock().SetTimeScale(0.5);
  Frames(2 * kGapFrames - 1);
  EXPECT_TRUE(ShownMessages().empty());
  Frames(1);
  EXPECT_EQ(ShownMessages(), (std::vector<int>{2}));
}

TEST_F(GameTutorialTest, TheTaskIsReportedThreeSecondsAfterTheLast) {
  for (int number = 1; number <= 3; ++number) {
    SCOPED_TRACE(number);
    ASSERT_EQ(ShownMessages(), (std::vector<int>{number}));
    Tutorial().ShowInstruction(number);
    Frames(kGapFrames - 1);
    EXPECT_TRUE(Checks().empty());
    // In rounds 1 and 2 this frame shows the next message, which the next round asserts first; in
    // round 3 it makes the report.
    Frames(1);
  }
  EXPECT_EQ(Checks(), (std::vector<int>{0}));
  EXPECT_EQ(GameManager::Instance().Objectives, 0);
  EXPECT_FALSE(PanelShown());
  EXPECT_TRUE(ShownMessages().empty());
  EXPECT_FALSE(Tutorial().waiting());

  // Finished: later acknowledgements are ignored and nothing more is reported.
  for (int number = 0; number <= 4; ++number)
    Tutorial().ShowInstruction(number);
  // Twice the gap, long enough for a second report to show up if one had been started.
  Frames(2 * kGapFrames);
  EXPECT_EQ(Checks(), (std::vector<int>{0}));
  EXPECT_FALSE(log_.Contains(LogLevel::Error, ""));
}

TEST_F(GameTutorialTest, OneMessage) {
  Load(1);
  EXPECT_EQ(ShownMessages(), (std::vector<int>{1}));
  Tutorial().ShowInstruction(1);
  EXPECT_TRUE(ShownMessages().empty());
  // A repeat during the final gap must neither add a report nor delay the first, which still comes
  // on frame 180.
  Tutorial().ShowInstruction(1);  // reports nothing extra
  Frames(kGapFrames - 1);
  EXPECT_TRUE(Checks().empty());
  Frames(1);
  EXPECT_EQ(Checks(), (std::vector<int>{0}));
  Tutorial().ShowInstruction(1);
  Tutorial().ShowInstruction(2);
  Frames(2 * kGapFrames);
  EXPECT_EQ(Checks(), (std::vector<int>{0}));
}

TEST_F(GameTutorialTest, CallableFromAHook) {
  const vd::TypeInfo& type = vd::TypeOf<GameTutorial>();
  ASSERT_TRUE(type.Call(Tutorial(), "ShowInstruction", vd::HookArg{1}));
  // Moving on to 2 proves the argument arrived as 1, since a wrong number would have been ignored.
  EXPECT_EQ(Tutorial().expected(), 2);
}

TEST_F(GameTutorialTest, HidingTheTutorialDuringTheGapEndsIt) {
  Tutorial().ShowInstruction(1);
  // Hidden while the gap runs: neither message 2 nor a report may follow, even after twice the
  // gap.
  engine_->FindPath("/Tutorial")->SetShown(false);
  Frames(2 * kGapFrames);
  EXPECT_TRUE(ShownMessages().empty());
  EXPECT_FALSE(PanelShown());
  EXPECT_TRUE(Checks().empty());
}

TEST_F(GameTutorialTest, AnEmptyInstructionListIsAnErrorLine) {
  // The start finds no entry 0 and stops before opening the panel or waiting, so the later
  // acknowledgements have nothing to answer.
  Load(0);
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "Instruction entry 0"));
  EXPECT_FALSE(PanelShown()) << "the operation stops";
  EXPECT_FALSE(Tutorial().waiting());
  Tutorial().ShowInstruction(1);
  Tutorial().ShowInstruction(0);
  Frames(2 * kGapFrames);
  EXPECT_TRUE(Checks().empty());
}

// The list made shorter while message 2 waits: its acknowledgement names an index outside it.
TEST_F(GameTutorialTest, AnAcknowledgedNumberOutsideTheListIsAnErrorLine) {
  Tutorial().ShowInstruction(1);
  Frames(kGapFrames);
  ASSERT_EQ(ShownMessages(), (std::vector<int>{2}));
  // Leaves only index 0. The bounds check must come before any change of state, as the panel stays
  // open and message 2 still waits.
  Tutorial().Instruction.resize(1);
  Tutorial().ShowInstruction(2);
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "message 2 (index 1) is outside Instruction"));
  EXPECT_TRUE(PanelShown()) << "the operation stops";
  EXPECT_TRUE(Tutorial().waiting());
  Frames(2 * kGapFrames);
  EXPECT_TRUE(Checks().empty());
}

// The list made shorter during the gap: the next message is outside it.
TEST_F(GameTutorialTest, ANextMessageOutsideTheListIsAnErrorLine) {
  Load(3);
  Tutorial().ShowInstruction(1);
  // The gap is already running towards index 1, so the error appears only when it ends, and it
  // must not pass for a finished tutorial.
  Tutorial().Instruction.resize(0);
  Frames(kGapFrames);
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "Instruction entry 1"));
  EXPECT_FALSE(Tutorial().waiting());
  EXPECT_TRUE(Checks().empty());
}

TEST_F(GameTutorialTest, AMissingPanelIsAnErrorLine) {
  Load(2, /*with_panel=*/false);
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "MsgPanel"));
  EXPECT_EQ(ShownMessages(), (std::vector<int>{1})) << "the message is still shown";
  // Drops the error from the start, so the next check can only match one logged by the
  // acknowledgement.
  log_.Clear();
  Tutorial().ShowInstruction(1);
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "MsgPanel"));
  EXPECT_TRUE(ShownMessages().empty());
  Frames(kGapFrames);
  EXPECT_EQ(ShownMessages(), (std::vector<int>{2}));
  // Unlike a missing entry, a missing panel does not stop the sequence: message 2 can be
  // acknowledged and the task is still reported.
  Tutorial().ShowInstruction(2);
  Frames(kGapFrames);
  EXPECT_EQ(Checks(), (std::vector<int>{0}));
}

}  // namespace
}  // namespace vorlan
