// The tutorial sequencer: the completed-run count in the settings store, steps in list order,
// button and timed steps, the end of a run, and reports after it.
#include "tutorial/TutorialManager.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/services/settings_store.h"
#include "platform/ui/ui.h"
#include "support/game_fixture.h"

namespace vorlan {
namespace {

using vd::LogLevel;

constexpr const char* kDoneLine = "You Have Completed All Tutorials";

// A manager "Guide" with its steps as children, all authored hidden. The authored orders are
// the wrong way round on purpose: the list order decides.
std::string Guide(const std::string& name, const std::string& key, int frequency,
                  const std::string& tutorials, bool shown = true) {
  return R"({"name": ")" + name + R"(", "shown": )" + (shown ? "true" : "false") +
         R"(, "components": [{"type": "TutorialManager",
      "tutorialName": ")" +
         key + R"(", "frequency": )" + std::to_string(frequency) + R"(, "tutorials": )" +
         tutorials + R"(, "afterEvent": [
        {"target": "Done", "component": "SceneObject", "operation": "SetShown", "argument": true}]}],
    "children": [
      {"name": "Press", "shown": false, "components": [{"type": "ButtonTutorial", "order": 1,
        "btn": "Next"}]},
      {"name": "Read", "shown": false, "components": [{"type": "InstructionTutorial",
        "order": 0, "showTime": 3}]}]})";
}

class TutorialManagerTest : public vd::test::GameFixture {
 protected:
  // Loads a screen of `objects` with the count stored under "intro" first (none: absent).
  void Load(const std::string& objects, std::optional<int> count) {
    WriteContent("screens/menu.json", R"({"objects": [
      {"name": "Next", "components": [{"type": "Button"}]},
      {"name": "Done", "shown": false}, )" +
                                          objects + "]}");
    WriteContent("build.json",
                 R"({"screens": [{"name": "MainMenu", "file": "screens/menu.json"}]})");
    StartEngine();
    if (count)
      Settings().SetInt("intro", *count);
    ASSERT_TRUE(engine_->LoadScreen("MainMenu"));
    engine_->Frame();  // loaded at the end of this frame
    engine_->Frame();  // started in this one
  }
  void LoadGuide(std::optional<int> count, int frequency = 1) {
    Load(Guide("Guide", "intro", frequency, R"(["Guide/Press", "Guide/Read"])"), count);
  }

  vd::SettingsStore& Settings() { return engine_->Service<vd::SettingsStore>(); }
  vd::SceneObject& Object(const std::string& path) { return *engine_->FindPath(path); }
  TutorialManager& Manager(const std::string& name = "Guide") {
    return *Object("/" + name).Get<TutorialManager>();
  }
  bool Shown(const std::string& path) { return Object(path).shown_self(); }
  void Press() { Object("/Next").Get<vd::Button>()->Press(); }
  void Frames(int count) {
    for (int i = 0; i < count; ++i)
      engine_->Frame();
  }
  // Presses through the button step and waits out the timed one.
  void RunThrough() {
    Press();
    Frames(200);
  }
};

TEST_F(TutorialManagerTest, TheStoredCountDecidesWhetherItRuns) {
  struct Case {
    std::optional<int> stored;
    int frequency;
    bool runs;
    int after;  // the count once the run is through
  };
  const Case cases[] = {
      {std::nullopt, 1, true, 1}, {0, 1, true, 1}, {-4, 1, true, 1},
      {1, 1, false, 1},           {1, 2, true, 2}, {5, 2, false, 5},
      {0, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("stored " + (c.stored ? std::to_string(*c.stored) : std::string("none")) +
                 ", frequency " + std::to_string(c.frequency));
    LoadGuide(c.stored, c.frequency);
    EXPECT_EQ(Shown("/Guide"), c.runs);
    EXPECT_EQ(Shown("/Guide/Press"), c.runs);
    EXPECT_FALSE(Shown("/Guide/Read"));
    RunThrough();
    EXPECT_EQ(Settings().GetInt("intro", -100), c.after);
    EXPECT_EQ(Shown("/Done"), c.runs);
    EXPECT_EQ(log_.Count(LogLevel::Info, kDoneLine), c.runs ? 1 : 0);
    log_.Clear();
  }
}

TEST_F(TutorialManagerTest, AfterOneCompletedRunTheNextShowingHidesIt) {
  LoadGuide(std::nullopt);
  RunThrough();
  ASSERT_EQ(Settings().GetInt("intro"), 1);
  EXPECT_TRUE(Shown("/Guide")) << "the manager stays shown after its run";
  Object("/Guide").SetShown(false);
  Object("/Guide").SetShown(true);
  EXPECT_FALSE(Shown("/Guide"));
  EXPECT_FALSE(Shown("/Guide/Press"));
  EXPECT_EQ(Settings().GetInt("intro"), 1);
}

TEST_F(TutorialManagerTest, AButtonStepThenATimedStep) {
  LoadGuide(std::nullopt);
  TutorialManager& manager = Manager();
  EXPECT_EQ(manager.current_tutorial(), Object("/Guide/Press").Get<Tutorial>());
  EXPECT_EQ(Object("/Guide/Press").Get<Tutorial>()->order, 0) << "the list order decides";
  EXPECT_EQ(Object("/Guide/Read").Get<Tutorial>()->order, 1);
  EXPECT_EQ(Object("/Guide/Read").Get<Tutorial>()->manager.get(), &manager);

  Frames(300);  // a button step waits for its button
  EXPECT_TRUE(Shown("/Guide/Press"));
  Press();
  EXPECT_FALSE(Shown("/Guide/Press"));
  EXPECT_TRUE(Shown("/Guide/Read"));

  // Paused: the timed step waits.
  engine_->clock().SetTimeScale(0);
  Frames(400);
  EXPECT_TRUE(Shown("/Guide/Read"));
  engine_->clock().SetTimeScale(1);
  // Scheduled in the first (paused) frame it was current: done once 3 s of game time have passed.
  Frames(179);
  EXPECT_TRUE(Shown("/Guide/Read"));
  EXPECT_FALSE(manager.completed());
  Frames(1);
  EXPECT_FALSE(Shown("/Guide/Read"));
  EXPECT_TRUE(manager.completed());
  EXPECT_EQ(manager.current_tutorial(), nullptr);
  EXPECT_TRUE(Shown("/Done"));
  EXPECT_EQ(Settings().GetInt("intro"), 1);
  EXPECT_EQ(log_.Count(LogLevel::Info, kDoneLine), 1);
}

TEST_F(TutorialManagerTest, ThePressOfAnEarlierStepsButtonAdvancesTheCurrentStep) {
  LoadGuide(std::nullopt);
  Press();
  ASSERT_TRUE(Shown("/Guide/Read"));
  Press();
  EXPECT_FALSE(Shown("/Guide/Read"));
  EXPECT_TRUE(Manager().completed());
  Frames(300);  // the timed step's completion was never scheduled
  EXPECT_EQ(log_.Count(LogLevel::Info, kDoneLine), 1);
}

TEST_F(TutorialManagerTest, AReportAfterCompletionIsIgnored) {
  LoadGuide(std::nullopt);
  RunThrough();
  Object("/Done").SetShown(false);
  Manager().CompletedTutorial();
  Press();
  ASSERT_TRUE(vd::TypeOf<TutorialManager>().Call(Manager(), "CompletedTutorial"));
  Frames(300);
  EXPECT_EQ(log_.Count(LogLevel::Info, kDoneLine), 1);
  EXPECT_EQ(Settings().GetInt("intro"), 1);
  EXPECT_FALSE(Shown("/Done"));
  EXPECT_FALSE(Shown("/Guide/Press"));
}

// The run ended by a hook while a step is up: the step's later report changes nothing.
TEST_F(TutorialManagerTest, AReportAfterAnEndByHookIsIgnored) {
  LoadGuide(std::nullopt);
  ASSERT_TRUE(vd::TypeOf<TutorialManager>().Call(Manager(), "CompletedAllTutorials"));
  Press();
  Frames(300);
  EXPECT_TRUE(Shown("/Guide/Press"));
  EXPECT_FALSE(Shown("/Guide/Read"));
  EXPECT_EQ(Settings().GetInt("intro"), 1);
  EXPECT_EQ(log_.Count(LogLevel::Info, kDoneLine), 1);
  EXPECT_FALSE(log_.Contains(LogLevel::Error, ""));
}

TEST_F(TutorialManagerTest, AnEmptyListCompletesWhenShown) {
  Load(Guide("Guide", "intro", 1, "[]"), std::nullopt);
  EXPECT_EQ(log_.Count(LogLevel::Info, kDoneLine), 1);
  EXPECT_EQ(Settings().GetInt("intro"), 1);
  EXPECT_TRUE(Shown("/Done"));
  EXPECT_TRUE(Manager().completed());
}

TEST_F(TutorialManagerTest, TwoManagersOfOneNameShareTheCount) {
  Load(Guide("First", "intro", 2, R"(["First/Read"])") + ", " +
           Guide("Second", "intro", 2, R"(["Second/Read"])", false),
       std::nullopt);
  Frames(200);
  ASSERT_TRUE(Manager("First").completed());
  EXPECT_EQ(Settings().GetInt("intro"), 1);
  Object("/Second").SetShown(true);
  EXPECT_TRUE(Shown("/Second/Read")) << "one run of two";
  Frames(200);
  EXPECT_TRUE(Manager("Second").completed());
  EXPECT_EQ(Settings().GetInt("intro"), 2);
  Object("/First").SetShown(false);
  Object("/First").SetShown(true);
  EXPECT_FALSE(Shown("/First"));
}

// A run restarted in the same screen: the timed step schedules its completion again.
TEST_F(TutorialManagerTest, ATimedStepCurrentAgainCompletesAgain) {
  Load(Guide("Guide", "intro", 3, R"(["Guide/Read"])"), std::nullopt);
  Frames(200);
  ASSERT_EQ(Settings().GetInt("intro"), 1);
  Object("/Guide").SetShown(false);
  Object("/Guide").SetShown(true);
  ASSERT_TRUE(Shown("/Guide/Read"));
  Frames(200);
  EXPECT_FALSE(Shown("/Guide/Read"));
  EXPECT_EQ(Settings().GetInt("intro"), 2);

  // Left half-way (the manager hidden with the step): the dropped completion does not fire
  // into the next run, which starts from the first step and takes its full time.
  Object("/Guide").SetShown(false);
  Object("/Guide").SetShown(true);
  Frames(100);
  Object("/Guide").SetShown(false);
  Object("/Guide").SetShown(true);
  Frames(150);
  EXPECT_TRUE(Shown("/Guide/Read"));
  EXPECT_EQ(Settings().GetInt("intro"), 2);
  Frames(50);
  EXPECT_EQ(Settings().GetInt("intro"), 3);
}

}  // namespace
}  // namespace vorlan
