// LevelInstruction: the objective typed in one character (UTF-8 code point) per
// `delay` of scaled game time, then the OK button.
#include "tutorial/LevelInstruction.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/ui.h"
#include "support/game_fixture.h"

namespace vorlan {
namespace {

using vd::LogLevel;

class LevelInstructionTest : public vd::test::GameFixture {
 protected:
  LevelInstructionTest() { Load(R"("delay": 0.5, "okBtn": "/Panel/OK")"); }

  // The objective panel: the text with its LevelInstruction, and the OK button authored hidden.
  void Load(const std::string& fields, bool with_label = true) {
    const std::string label =
        with_label ? R"({"type": "TextLabel", "text": "authored"}, )" : std::string();
    WriteContent("screens/gameplay.json", R"({"objects": [
      {"name": "Panel", "components": [{"type": "Image", "color": {"r": 0, "g": 0, "b": 0, "a": 0.8}}],
       "children": [
        {"name": "Objective", "components": [)" +
                                              label + R"({"type": "LevelInstruction", )" + fields +
                                              R"(}]},
        {"name": "OK", "shown": false}]}]})");
    WriteContent("build.json",
                 R"({"screens": [{"name": "GamePlay", "file": "screens/gameplay.json"}]})");
    StartEngine();
    ASSERT_TRUE(engine_->LoadScreen("GamePlay"));
    engine_->Frame();
    ASSERT_NE(engine_->FindPath("/Panel/Objective"), nullptr);
  }

  LevelInstruction& Instruction() {
    return *engine_->FindPath("/Panel/Objective")->Get<LevelInstruction>();
  }
  std::string Text() { return engine_->FindPath("/Panel/Objective")->Get<vd::TextLabel>()->text; }
  bool OkShown() { return engine_->FindPath("/Panel/OK")->shown(); }

  // The text after each frame, until the OK button is shown (or `limit` frames pass), with the
  // frame count at which it was shown.
  struct Reveal {
    std::vector<std::string> texts;  // a new entry each time the text changes
    std::vector<int> changed_at;     // frames after the call
    int ok_at = -1;
  };
  Reveal Watch(int limit) {
    Reveal reveal;
    reveal.texts.push_back(Text());
    reveal.changed_at.push_back(0);
    for (int frame = 1; frame <= limit && reveal.ok_at < 0; ++frame) {
      engine_->Frame();
      if (Text() != reveal.texts.back()) {
        reveal.texts.push_back(Text());
        reveal.changed_at.push_back(frame);
      }
      if (OkShown())
        reveal.ok_at = frame;
    }
    return reveal;
  }
};

TEST_F(LevelInstructionTest, TheFieldsAreDescribedInOrder) {
  const vd::TypeInfo& type = vd::TypeOf<LevelInstruction>();
  EXPECT_EQ(type.name, "LevelInstruction");
  ASSERT_EQ(type.fields.size(), 3u);
  EXPECT_EQ(type.fields[0].name, "delay");
  EXPECT_EQ(type.fields[1].name, "okBtn");
  EXPECT_EQ(type.fields[2].name, "fadeAfter");
  EXPECT_NE(type.FindOp("ShowObjective"), nullptr);
  EXPECT_FLOAT_EQ(LevelInstruction().delay, 0.01f);
  EXPECT_FLOAT_EQ(LevelInstruction().fadeAfter, 0.0f) << "by default the panel waits for OK";
}

// With fadeAfter the OK button never comes: the whole text stays fadeAfter seconds, then the
// panel's image and text fade over half a second and the panel hides, its alphas given back.
TEST_F(LevelInstructionTest, WithFadeAfterThePanelFadesAwayWithoutAnOkButton) {
  Load(R"("delay": 0.5, "okBtn": "/Panel/OK", "fadeAfter": 1)");
  vd::SceneObject& panel = *engine_->FindPath("/Panel");
  const vd::Image& image = *panel.Get<vd::Image>();
  const vd::TextLabel& label = *engine_->FindPath("/Panel/Objective")->Get<vd::TextLabel>();
  const float textAlpha = label.color.a;
  Instruction().ShowObjective("ab");
  // "ab" is whole after 30 frames; the wait after it ends at 60, the fade starts a second later.
  for (int frame = 1; frame <= 118; ++frame)
    engine_->Frame();
  EXPECT_EQ(Text(), "ab");
  EXPECT_TRUE(panel.shown());
  EXPECT_FLOAT_EQ(image.color.a, 0.8f) << "not fading yet";
  for (int frame = 0; frame < 17; ++frame)
    engine_->Frame();
  EXPECT_TRUE(panel.shown()) << "half way through the fade";
  EXPECT_GT(image.color.a, 0.1f);
  EXPECT_LT(image.color.a, 0.7f);
  EXPECT_LT(label.color.a, textAlpha * 0.9f);
  for (int frame = 0; frame < 30; ++frame)
    engine_->Frame();
  EXPECT_FALSE(panel.shown_self());
  EXPECT_FLOAT_EQ(image.color.a, 0.8f);
  EXPECT_FLOAT_EQ(label.color.a, textAlpha);
  EXPECT_FALSE(OkShown());
  EXPECT_FALSE(log_.Contains(LogLevel::Error, ""));
}

TEST_F(LevelInstructionTest, APausedGameHoldsTheFadingPanel) {
  Load(R"("delay": 0.5, "okBtn": "/Panel/OK", "fadeAfter": 1)");
  Instruction().ShowObjective("a");
  engine_->clock().SetTimeScale(0);
  for (int frame = 0; frame < 300; ++frame)
    engine_->Frame();
  EXPECT_TRUE(engine_->FindPath("/Panel")->shown());
  engine_->clock().SetTimeScale(1);
  for (int frame = 0; frame < 150; ++frame)
    engine_->Frame();
  EXPECT_FALSE(engine_->FindPath("/Panel")->shown_self());
}

// n characters are n waits of `delay` (30 frames of 1/60 s); the OK button comes after the last.
TEST_F(LevelInstructionTest, OneCharacterPerDelayThenTheOkButton) {
  Instruction().ShowObjective("Go!");
  EXPECT_EQ(Text(), "G") << "the first character at once";
  EXPECT_FALSE(OkShown());
  const Reveal reveal = Watch(1000);
  EXPECT_EQ(reveal.texts, (std::vector<std::string>{"G", "Go", "Go!"}));
  EXPECT_EQ(reveal.changed_at, (std::vector<int>{0, 30, 60}));
  EXPECT_EQ(reveal.ok_at, 90);
  EXPECT_FALSE(log_.Contains(LogLevel::Error, ""));
}

TEST_F(LevelInstructionTest, AMultiByteCharacterIsRevealedWhole) {
  // 'A' (1 byte), 'é' (2), '€' (3), an emoji (4): four characters, four waits.
  const std::string objective = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x9A\x97";
  Instruction().ShowObjective(objective);
  const Reveal reveal = Watch(1000);
  EXPECT_EQ(reveal.texts,
            (std::vector<std::string>{"A", "A\xC3\xA9", "A\xC3\xA9\xE2\x82\xAC", objective}));
  EXPECT_EQ(reveal.changed_at, (std::vector<int>{0, 30, 60, 90}));
  EXPECT_EQ(reveal.ok_at, 120);
}

// Bytes that are not well-formed UTF-8 still advance: a lone continuation byte or a cut-off
// sequence is one character, and nothing valid after it is split.
TEST_F(LevelInstructionTest, MalformedBytesStillAdvance) {
  const std::string objective =
      "\x80\xE2\x82"
      "a";
  Instruction().ShowObjective(objective);
  const Reveal reveal = Watch(1000);
  EXPECT_EQ(reveal.texts, (std::vector<std::string>{"\x80", "\x80\xE2\x82", objective}));
  EXPECT_EQ(reveal.ok_at, 90);
}

TEST_F(LevelInstructionTest, AnEmptyObjectiveShowsTheOkButtonAtOnce) {
  Instruction().ShowObjective("");
  EXPECT_EQ(Text(), "");
  EXPECT_TRUE(OkShown());
}

TEST_F(LevelInstructionTest, TwentyCharactersAtTheDefaultDelay) {
  Load(R"("okBtn": "/Panel/OK")");  // delay 0.01: each wait ends in the next 1/60 s frame
  Instruction().ShowObjective("Reach the checkpoint");
  ASSERT_EQ(std::string("Reach the checkpoint").size(), 20u);
  const Reveal reveal = Watch(1000);
  EXPECT_EQ(reveal.texts.back(), "Reach the checkpoint");
  EXPECT_EQ(reveal.changed_at.back(), 19);
  EXPECT_EQ(reveal.ok_at, 20);
}

TEST_F(LevelInstructionTest, TheTextIsTakenAndClearedAtEveryCall) {
  EXPECT_EQ(Text(), "authored");
  Instruction().ShowObjective("ab");
  EXPECT_EQ(Text(), "a");
}

TEST_F(LevelInstructionTest, ATimeScaleOfZeroHaltsTheReveal) {
  Instruction().ShowObjective("ab");
  engine_->clock().SetTimeScale(0);
  for (int i = 0; i < 100; ++i)
    engine_->Frame();
  EXPECT_EQ(Text(), "a");
  engine_->clock().SetTimeScale(1);
  const Reveal reveal = Watch(1000);
  EXPECT_EQ(reveal.changed_at.back(), 30);
  EXPECT_EQ(reveal.ok_at, 60);
}

TEST_F(LevelInstructionTest, CallableFromAHook) {
  const vd::TypeInfo& type = vd::TypeOf<LevelInstruction>();
  ASSERT_TRUE(type.Call(Instruction(), "ShowObjective", vd::HookArg{std::string("Drive")}));
  EXPECT_EQ(Text(), "D");
}

// A second call while a reveal runs starts over with the new text rather than interleaving.
TEST_F(LevelInstructionTest, ASecondCallReplacesTheRunningReveal) {
  Instruction().ShowObjective("abc");
  for (int i = 0; i < 30; ++i)
    engine_->Frame();
  EXPECT_EQ(Text(), "ab");
  Instruction().ShowObjective("xy");
  EXPECT_EQ(Text(), "x");
  const Reveal reveal = Watch(1000);
  EXPECT_EQ(reveal.texts, (std::vector<std::string>{"x", "xy"}));
  EXPECT_EQ(reveal.ok_at, 60);
}

TEST_F(LevelInstructionTest, HidingThePanelEndsTheReveal) {
  Instruction().ShowObjective("abc");
  engine_->FindPath("/Panel")->SetShown(false);
  for (int i = 0; i < 200; ++i)
    engine_->Frame();
  EXPECT_EQ(Text(), "a");
  EXPECT_FALSE(engine_->FindPath("/Panel/OK")->shown_self());
}

TEST_F(LevelInstructionTest, AMissingOkButtonIsAnErrorLine) {
  Load(R"("delay": 0.5)");
  Instruction().ShowObjective("ab");
  for (int i = 0; i < 60; ++i)
    engine_->Frame();
  EXPECT_EQ(Text(), "ab");
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "okBtn"));
  EXPECT_FALSE(engine_->FindPath("/Panel/OK")->shown_self());
}

TEST_F(LevelInstructionTest, AMissingTextLabelIsAnErrorLine) {
  Load(R"("delay": 0.5, "okBtn": "/Panel/OK")", /*with_label=*/false);
  Instruction().ShowObjective("ab");
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "no text label"));
  for (int i = 0; i < 100; ++i)
    engine_->Frame();
  EXPECT_FALSE(OkShown());
}

TEST_F(LevelInstructionTest, ALabelDestroyedDuringTheRevealIsAnErrorLine) {
  Instruction().ShowObjective("abc");
  vd::SceneObject& objective = *engine_->FindPath("/Panel/Objective");
  engine_->Destroy(*objective.Get<vd::TextLabel>());
  for (int i = 0; i < 100; ++i)
    engine_->Frame();
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "text label is gone"));
  EXPECT_FALSE(OkShown());
}

}  // namespace
}  // namespace vorlan
