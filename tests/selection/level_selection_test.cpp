// The level selection screen: the list of a mode's levels with the watch-ad button and the
// rewarded unlock, the order of authored buttons, the single presentation, the load, and the
// layout presets of the watch-ad button.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/input.h"
#include "selection/LayoutPresets.h"
#include "selection/LoadBar.h"
#include "selection/Vorlan_LevelSelection.h"
#include "selection_fixture.h"

namespace vorlan {
namespace {

// Writes a level selection screen as JSON content, boots the engine on it and checks which buttons
// are open, labelled, locked or offered for a video. ScreenOptions holds the parts that vary,
// LevelScreen splices them into the screen text, and Start writes that text, boots, sets the mode
// and its progress, then opens the screen and keeps its component in levels_. The helpers read the
// buttons through levels_, so a test calls Start before them; tests that boot by themselves look
// at the engine instead. The loading bar's fill and the layout presets are plain functions, tested
// without a screen.
struct ScreenOptions {
  std::string type = "list";
  bool dynamic = true;
  bool show_watch_ad = true;
  bool direct_play = false;
  std::string list_entries;    // fixed entries of the list
  std::string single_buttons;  // buttons of the single presentation
};

// Splices the options into raw JSON unescaped, so list_entries and single_buttons must be button
// objects joined by commas. Left empty they give an empty "children" list, which is still valid
// JSON.
std::string LevelScreen(const ScreenOptions& o) {
  // Returns a std::string rather than a literal because + cannot join two string literals; one
  // side of each join has to be a string.
  auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
  return R"({"objects": [
    {"name": "Levels", "components": [{"type": "Vorlan_LevelSelection",
      "DirectPlay": )" +
         flag(o.direct_play) + R"(, "PreviousScene": "ModeSelection",
      "NextScene": "PlayerSelection", "LoadingScreen": "Canvas/Loading",
      "FillBar": "Canvas/Loading/Bar", "message": "Canvas/Message/Text",
      "selectedType": ")" +
         o.type + R"(", "SinglePanel": "Canvas/Single", "ListPanel": "Canvas/List",
      "showName": true,
      "watchAdSettings": {"watchAdPrefab": "Selection/Watch Ad", "showWatchAd": )" +
         flag(o.show_watch_ad) + R"(,
        "watchAdPivot": "TopRight", "watchAdAnchor": "BottonCenter"},
      "LevelsPanel": "Canvas/Single/Buttons", "levelName": "Canvas/Single/Title",
      "lockStatus": "Canvas/Single/Lock", "LevelsList": "Canvas/List/Entries",
      "LevelItem": "Selection/Level Item", "dynamicList": )" +
         flag(o.dynamic) + R"(, "ButtonClick": "Click"}]},
    {"name": "Click", "components": [{"type": "AudioSource", "clip": "sounds/click.wav"}]},
    {"name": "Canvas", "children": [
      {"name": "Loading", "children": [{"name": "Bar", "components": [{"type": "FillImage"}]}]},
      {"name": "Message", "shown": false, "children": [
        {"name": "Text", "components": [{"type": "TextLabel"}]}]},
      {"name": "List", "children": [{"name": "Entries", "children": [)" +
         o.list_entries + R"(]}]},
      {"name": "Single", "children": [
        {"name": "Title", "components": [{"type": "TextLabel"}]},
        {"name": "Lock"},
        {"name": "Buttons", "children": [)" +
         o.single_buttons + "]}]}]}]}";
}

// One shape serves both the authored entries and the prefab of the dynamic list. The child names
// matter: the tests read the label at "Number", and ExpectOpen looks for "lock status".
std::string ListEntry(const std::string& name) {
  return R"({"name": ")" + name + R"(", "components": [{"type": "Button"}], "children": [
    {"name": "Number", "components": [{"type": "TextLabel"}]}, {"name": "lock status"}]})";
}

// These buttons have no "lock status" child, because the single presentation shows one shared lock
// at Canvas/Single/Lock.
std::string SingleButtons(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) {
    // The comma goes before each button but the first, told by whether anything has been written
    // yet, so an empty list of names gives an empty string.
    out += std::string(out.empty() ? "" : ",") + R"({"name": ")" + name +
           R"(", "components": [{"type": "Button"}]})";
  }
  return out;
}

// Names the buttons by level number from 1: a count of 3 gives "1", "2", "3".
std::string SingleButtons(int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i)
    names.push_back(std::to_string(i));
  return SingleButtons(names);
}

// Shared setup for the screen tests. The mode registry and the two prefabs are written on
// construction, before any test boots the engine; the screen itself differs per test and is
// written later.
class LevelSelectionTest : public test::SelectionFixture {
 protected:
  LevelSelectionTest() {
    // Default: 15 levels; Endless: 5; Simulator: 1. All open as modes.
    WriteContent("resources/Runtime Prefabs/Vorlan_ModeManager.json", R"({"object": {
      "name": "Vorlan_ModeManager", "components": [{"type": "Vorlan_ModeManager", "gameModes": [
        {"modeType": "Default", "totalLevels": 15, "unlockConditions": []},
        {"modeType": "Endless", "totalLevels": 5, "unlockConditions": []},
        {"modeType": "Simulator", "totalLevels": 1, "unlockConditions": []}]}]}})");
    // The path under resources matches the "LevelItem" name in LevelScreen; the prefab is needed
    // when dynamicList is on and the screen makes its own entries.
    WriteContent("resources/Selection/Level Item.json",
                 R"({"object": )" + ListEntry("Level Item") + "}");
    // The LayoutRect is what the pivot and anchor from watchAdSettings are applied to, and the
    // first test reads it back.
    WriteContent("resources/Selection/Watch Ad.json", R"({"object": {"name": "Watch Ad",
      "components": [{"type": "Button"}, {"type": "LayoutRect"}]}})");
  }

  // The order matters: content before Boot, the mode and its progress after Boot, when the mode
  // manager is there to take them, and both before Open, so that the buttons are built from them.
  // A test may call this again; each call boots anew and looks levels_ up again.
  void Start(const ScreenOptions& options, const std::string& mode, int unlocked) {
    WriteContent("screens/LevelSelection.json", LevelScreen(options));
    Boot();
    GameManager::Instance().CurrentMode = mode;
    // A mode missing from the registry has no data to change, so unlocked is ignored for it. This
    // lets a test open the screen with an unknown mode.
    if (Vorlan_ModeManager::Instance->GetMode_Data(mode) != nullptr)
      Mode(mode).unlockedLevels = unlocked;
    Open("LevelSelection");
    levels_ = engine_->FindPath("/Levels")->Get<Vorlan_LevelSelection>();
  }

  // Follows the order of the component's own list, which decides level numbers, not the order of
  // the objects in the scene.
  std::vector<std::string> ButtonNames() {
    std::vector<std::string> names;
    for (const auto& button : levels_->level_buttons())
      names.push_back(button->object().name());
    return names;
  }
  // The entries that carry a watch-ad button, by name.
  std::vector<std::string> WatchAdEntries() {
    // Collects all matches instead of stopping at the first, so a button left behind on an earlier
    // level would show up as an extra name.
    std::vector<std::string> entries;
    for (const auto& button : levels_->level_buttons()) {
      if (button->object().FindChild("Watch Ad") != nullptr)
        entries.push_back(button->object().name());
    }
    return entries;
  }
  void CompleteRewardedVideo() {
    auto& ads = engine_->Service<vd::AdService>();
    // A video already started by the watch-ad button is completed as it is; otherwise one is shown
    // first. Tests can therefore call this with or without pressing the button.
    ASSERT_TRUE(ads.rewarded_showing() || ads.Show(vd::AdKind::Rewarded));
    ASSERT_TRUE(ads.CompleteRewarded());
  }
  // Per level button: interactable; for list entries also whether the lock mark shows.
  void ExpectOpen(int open, int total) {
    // The loop below indexes the list up to total, so a wrong size must end the helper here.
    // ASSERT leaves this helper only; the calling test goes on.
    ASSERT_EQ(levels_->level_buttons().size(), static_cast<std::size_t>(total));
    for (int i = 0; i < total; ++i) {
      SCOPED_TRACE(i + 1);
      const vd::Button& button = *levels_->level_buttons()[static_cast<std::size_t>(i)];
      // The index counts from 0, so with 3 open the indexes 0, 1 and 2 are interactable, which are
      // levels 1 to 3.
      EXPECT_EQ(button.interactable, i < open);
      if (const vd::SceneObject* lock = button.object().FindChild("lock status")) {
        EXPECT_EQ(lock->shown(), i >= open);
      }
    }
  }

  // Not owned here. Null until Start has run, and replaced by each further Start, so a pointer
  // kept from an earlier one must not be used.
  Vorlan_LevelSelection* levels_ = nullptr;
};

// Both ends are included: Numbers(1, 3) gives "1", "2", "3". If from is greater than to, the
// result is empty.
std::vector<std::string> Numbers(int from, int to) {
  std::vector<std::string> names;
  for (int i = from; i <= to; ++i)
    names.push_back(std::to_string(i));
  return names;
}

TEST_F(LevelSelectionTest, FifteenLevelsThreeOpenAndTheRewardedUnlock) {
  Start({}, "Default", 3);
  EXPECT_FALSE(At("/Canvas/Loading").shown());
  EXPECT_FALSE(At("/Canvas/Single").shown());
  EXPECT_EQ(ButtonNames(), Numbers(1, 15));
  for (int i = 1; i <= 15; ++i) {
    // Labels have at least two digits: level 4 reads "04" and level 15 reads "15".
    EXPECT_EQ(TextAt("/Canvas/List/Entries/" + std::to_string(i) + "/Number"),
              (i < 10 ? "0" : "") + std::to_string(i));
  }
  ExpectOpen(3, 15);
  // Just the first closed level is offered: with 3 open that is level 4.
  EXPECT_EQ(WatchAdEntries(), std::vector<std::string>{"4"});
  EXPECT_EQ(levels_->level_to_unlock(), 4);
  const auto* rect = levels_->watch_ad()->Get<vd::LayoutRect>();
  EXPECT_EQ(rect->pivot, glm::vec2(1, 1));
  // Equal minimum and maximum anchors pin the button to one point, here the middle of the entry's
  // lower edge; the pivot of (1, 1) puts the button's own top right corner there.
  EXPECT_EQ(rect->anchorMin, glm::vec2(0.5f, 0));
  EXPECT_EQ(rect->anchorMax, glm::vec2(0.5f, 0));
  EXPECT_EQ(rect->anchoredPosition, glm::vec2(0, 0));

  // The watch-ad button asks for a video; its completion opens level 4.
  saves_ = 0;
  ASSERT_TRUE(ButtonAt("/Canvas/List/Entries/4/Watch Ad").Press());
  EXPECT_TRUE(log_.Contains(vd::LogLevel::Info, "Rewarded Ad:---- game rewards"));
  CompleteRewardedVideo();
  EXPECT_TRUE(log_.Contains(vd::LogLevel::Info, "Level Selection Call Back Give Rewards  4"));
  EXPECT_EQ(Mode("Default").unlockedLevels, 4);
  // The unlock has to reach the save file, and with a single write for one reward.
  EXPECT_EQ(saves_, 1);
  EXPECT_EQ(At("/Canvas/List/Entries").child_count(), 15u) << "rebuilt, not added to";
  ExpectOpen(4, 15);
  EXPECT_EQ(WatchAdEntries(), std::vector<std::string>{"5"});
  EXPECT_EQ(levels_->level_to_unlock(), 5);

  // One click on level 4 starts it once.
  ASSERT_TRUE(ButtonAt("/Canvas/List/Entries/4").Press());
  EXPECT_EQ(GameManager::Instance().CurrentLevel, 4);
  // A start listener left from before the rebuild would have run as well and started a second
  // routine.
  EXPECT_EQ(engine_->running_routines(*levels_), 1u);
}

TEST_F(LevelSelectionTest, ACompletionWithoutAWatchAdButtonUnlocksNothing) {
  struct Case {
    const char* what;
    bool show_watch_ad;
    int unlocked;
  };
  // Two ways to have no button: the setting is off while levels 4 to 15 are still closed, or all
  // 15 levels are open and nothing is left to offer.
  for (const Case c : {Case{"showWatchAd off", false, 3}, Case{"all levels open", true, 15}}) {
    SCOPED_TRACE(c.what);
    ScreenOptions options;
    options.show_watch_ad = c.show_watch_ad;
    Start(options, "Default", c.unlocked);
    EXPECT_TRUE(WatchAdEntries().empty());
    // 0 stands for no level on offer, as levels count from 1. The reward must check this, or the
    // completion below would still change the progress.
    EXPECT_EQ(levels_->level_to_unlock(), 0);
    log_.Clear();
    CompleteRewardedVideo();
    EXPECT_EQ(Mode("Default").unlockedLevels, c.unlocked);
    EXPECT_FALSE(log_.Contains("Level Selection Call Back Give Rewards"));
  }
}

TEST_F(LevelSelectionTest, AuthoredButtonsAreOrderedByTheNumberInTheirName) {
  ScreenOptions options;
  options.dynamic = false;
  // Written out of order, and with 10 beside 2 on purpose: sorted as text, "10" would come before
  // "2".
  options.list_entries =
      ListEntry("10") + "," + ListEntry("2") + "," + ListEntry("1") + "," + ListEntry("Bonus");
  Start(options, "Default", 2);
  EXPECT_TRUE(
      log_.Contains(vd::LogLevel::Error,
                    "Level button /Canvas/List/Entries/Bonus: its name is not a level number"));
  // "Bonus" is reported and left out, so three buttons remain and level 3 is the one named "10".
  EXPECT_EQ(ButtonNames(), (std::vector<std::string>{"1", "2", "10"}));
  EXPECT_EQ(TextAt("/Canvas/List/Entries/10/Number"), "03") << "labelled by position";
  EXPECT_EQ(WatchAdEntries(), std::vector<std::string>{"10"});

  // The unlock rebuilds the same buttons: their listeners are replaced, not stacked.
  CompleteRewardedVideo();
  ExpectOpen(3, 3);
  EXPECT_TRUE(WatchAdEntries().empty());
  vd::Button& third = ButtonAt("/Canvas/List/Entries/10");
  // Counted after two builds of the same button. Together with the single routine started below,
  // this shows that the second build did not add to the first one's listeners.
  EXPECT_EQ(third.onClick.listener_count(), 2u);
  ASSERT_TRUE(third.Press());
  EXPECT_EQ(GameManager::Instance().CurrentLevel, 3) << "its position, whatever its name";
  EXPECT_EQ(engine_->running_routines(*levels_), 1u);
}

TEST_F(LevelSelectionTest, TheSinglePresentationGoesRoundTheModesLevels) {
  ScreenOptions options;
  options.type = "single";
  options.single_buttons = SingleButtons(5);
  Start(options, "Endless", 2);
  EXPECT_FALSE(At("/Canvas/List").shown());
  EXPECT_EQ(WatchAdEntries(), std::vector<std::string>{"3"});
  struct Step {
    char move;  // 'n' Next, 'p' Previous, 0 none
    const char* title;
    bool locked;
  };
  // Each move starts from where the last one ended: the index goes 0, 4, 0, 1, 2. With two levels
  // open, indexes from 2 up are locked. The last step stops on level 3, the one the video then
  // opens.
  const Step steps[] = {{0, "LEVEL 1", false},
                        {'p', "LEVEL 5", true},
                        {'n', "LEVEL 1", false},
                        {'n', "LEVEL 2", false},
                        {'n', "LEVEL 3", true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.title);
    if (step.move == 'n')
      levels_->Next();
    if (step.move == 'p')
      levels_->Previous();
    EXPECT_EQ(TextAt("/Canvas/Single/Title"), step.title);
    EXPECT_EQ(At("/Canvas/Single/Lock").shown(), step.locked);
    int shown = 0;
    for (const auto& button : levels_->level_buttons())
      shown += button->object().shown() ? 1 : 0;
    EXPECT_EQ(shown, 1) << "one level at a time";
  }
  // The unlock keeps the level shown.
  CompleteRewardedVideo();
  EXPECT_EQ(Mode("Endless").unlockedLevels, 3);
  // The index counts from 0, so 2 is level 3. A rebuild that went back to the start would give 0
  // and "LEVEL 1".
  EXPECT_EQ(levels_->current_index(), 2);
  EXPECT_EQ(TextAt("/Canvas/Single/Title"), "LEVEL 3");
  EXPECT_FALSE(At("/Canvas/Single/Lock").shown());
  EXPECT_EQ(WatchAdEntries(), std::vector<std::string>{"4"});
}

TEST_F(LevelSelectionTest, FaultsOfTheAuthoredScreenAreNamed) {
  // Three buttons for five levels: named, and browsing stays on the buttons there are.
  ScreenOptions options;
  options.type = "single";
  options.single_buttons = SingleButtons(3);
  Start(options, "Endless", 5);
  EXPECT_TRUE(log_.Contains(vd::LogLevel::Error,
                            "LevelsPanel /Canvas/Single/Buttons holds 3 level buttons for 5"));
  // From the first button back to the last: with three buttons for five levels, the wrap lands on
  // index 2, not 4.
  levels_->Previous();
  EXPECT_EQ(TextAt("/Canvas/Single/Title"), "LEVEL 3");
  levels_->Next();
  EXPECT_EQ(TextAt("/Canvas/Single/Title"), "LEVEL 1");

  // A mode the registry does not know: named, nothing built, the way back still works.
  log_.Clear();
  Start({}, "Arcade", 1);
  EXPECT_TRUE(log_.Contains(vd::LogLevel::Error, "no mode \"Arcade\" in the mode registry"));
  EXPECT_EQ(At("/Canvas/List/Entries").child_count(), 0u);
  // With no mode there is no level to open; the completion must pass without stopping the screen
  // from working, which going back then proves.
  CompleteRewardedVideo();
  levels_->BackBtn();
  engine_->Frame();
  EXPECT_EQ(engine_->screen_name(), "ModeSelection");
}

// Browsing goes round the mode's five levels, not the seven buttons, and the title is the shown
// button's name, whatever its position.
TEST_F(LevelSelectionTest, TheSingleTitleIsTheButtonsNameAndBrowsingWrapsAtTheLevelCount) {
  ScreenOptions options;
  options.type = "single";
  // The fifth button is named "9", so its title tells name and position apart: by position it
  // would read "LEVEL 5". "10" and "11" lie past the mode's five levels and must never come up.
  options.single_buttons = SingleButtons({"1", "2", "3", "4", "9", "10", "11"});
  Start(options, "Endless", 2);
  struct Step {
    char move;  // 'n' Next, 'p' Previous, 0 none
    const char* title;
  };
  // The index goes 0, 4, 0, 4, 3, 4, crossing the wrap in both directions.
  const Step steps[] = {{0, "LEVEL 1"},   {'p', "LEVEL 9"}, {'n', "LEVEL 1"},
                        {'p', "LEVEL 9"}, {'p', "LEVEL 4"}, {'n', "LEVEL 9"}};
  for (const Step& step : steps) {
    if (step.move == 'n')
      levels_->Next();
    if (step.move == 'p')
      levels_->Previous();
    SCOPED_TRACE(step.title);
    EXPECT_EQ(TextAt("/Canvas/Single/Title"), step.title);
    EXPECT_LT(levels_->current_index(), 5);
  }
}

// More buttons than the mode has levels, or a record that counts more open levels than there
// are: the buttons past the last level are neither open nor offered for a video.
TEST_F(LevelSelectionTest, ButtonsPastTheModesLevelsStayClosed) {
  struct Case {
    const char* what;
    const char* type;
    int unlocked;
    int open;
    std::vector<std::string> watch_ad;
  };
  const Case cases[] = {
      {"list, four open", "list", 4, 4, {"5"}},
      {"list, all five open", "list", 5, 5, {}},
      {"list, the record counts seven", "list", 7, 5, {}},
      {"single, four open", "single", 4, 4, {"5"}},
      {"single, all five open", "single", 5, 5, {}},
  };
  // Both presentations get seven buttons for the five levels of Endless, so the same loop body
  // serves either type.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenOptions options;
    options.type = c.type;
    options.dynamic = false;
    for (int i = 1; i <= 7; ++i)
      options.list_entries += (i > 1 ? "," : "") + ListEntry(std::to_string(i));
    options.single_buttons = SingleButtons(7);
    Start(options, "Endless", c.unlocked);
    // All seven buttons stay in the list; those past the fifth level are there but closed. A
    // record that counts seven still opens five.
    ExpectOpen(c.open, 7);
    EXPECT_EQ(WatchAdEntries(), c.watch_ad);
    if (std::string(c.type) == "list") {
      // Press returns false on a closed button, and the checks after it show that no level was
      // chosen and no load begun.
      EXPECT_FALSE(ButtonAt("/Canvas/List/Entries/6").Press());
      EXPECT_FALSE(ButtonAt("/Canvas/List/Entries/7").Press());
      EXPECT_EQ(GameManager::Instance().CurrentLevel, 1);
      EXPECT_EQ(engine_->running_routines(*levels_), 0u);
    }
  }
}

// The screen hears rewarded videos while it is shown only: one completed while it is hidden
// opens nothing, then or later.
TEST_F(LevelSelectionTest, ARewardedVideoCompletedWhileTheScreenIsHiddenOpensNothing) {
  Start({}, "Default", 3);
  At("/Levels").SetShown(false);
  CompleteRewardedVideo();
  EXPECT_EQ(Mode("Default").unlockedLevels, 3);
  EXPECT_FALSE(log_.Contains("Level Selection Call Back Give Rewards"));
  // Showing the screen again must not deliver the completion it missed, so the count is checked
  // before the next video.
  At("/Levels").SetShown(true);
  EXPECT_EQ(Mode("Default").unlockedLevels, 3);
  CompleteRewardedVideo();
  EXPECT_EQ(Mode("Default").unlockedLevels, 4) << "heard again once shown";
  // One line for two videos: the hidden one was not heard, and the screen listens once after being
  // shown again. Listening twice would log a second line.
  EXPECT_EQ(log_.Count(vd::LogLevel::Info, "Level Selection Call Back Give Rewards"), 1);
}

TEST_F(LevelSelectionTest, AStartAfterAPausedGameSetsTimeAndAudioGoingAndHidesTheLoadingPanel) {
  WriteContent("screens/LevelSelection.json", LevelScreen({}));
  ExpectAFreshStart("LevelSelection");
}

TEST_F(LevelSelectionTest, AChosenLevelLoadsTheNextScreenAfterThreeSecondsOfRealTime) {
  Start({}, "Default", 15);
  ASSERT_TRUE(ButtonAt("/Canvas/List/Entries/7").Press());
  EXPECT_EQ(GameManager::Instance().CurrentLevel, 7);
  EXPECT_TRUE(At("/Canvas/Loading").shown());
  engine_->clock().SetTimeScale(0);  // real time goes on
  // 179 frames are one short of 180, which is three seconds at 60 frames a second, so the wait
  // must not be over yet. With the time scale at 0, a wait on game time would never end.
  engine_->RunFrames(179);
  EXPECT_EQ(engine_->screen_name(), "LevelSelection");
  // The load may take some frames after the wait. The cap of 30 makes a load that never finishes
  // fail the check below instead of looping forever.
  for (int i = 0; i < 30 && engine_->screen_name() == "LevelSelection"; ++i)
    engine_->Frame();
  EXPECT_EQ(engine_->screen_name(), "PlayerSelection");
}

TEST_F(LevelSelectionTest, TheLoadingBarFillsAsTheLoadProgresses) {
  Start({}, "Default", 15);
  ASSERT_TRUE(ButtonAt("/Canvas/List/Entries/2").Press());
  // Runs through the wait while the screen is still up, so that the values gathered next cover the
  // load itself.
  engine_->RunFrames(179);
  ASSERT_EQ(engine_->screen_name(), "LevelSelection");
  const std::vector<float> bar =
      BarUntilLeft("LevelSelection", "/Canvas/Loading/Bar",
                   [](vd::SceneObject& found) { return found.Get<vd::FillImage>()->fill; });
  EXPECT_EQ(engine_->screen_name(), "PlayerSelection");
  ExpectFollowsTheLoad(bar);
}

// Below 0.9 the fill equals the progress; from 0.9 on it is 1. The pair 0.89 and 0.9 marks the
// edge, where the fill jumps from 0.89 to 1.
TEST(LoadBar, ShowsTheProgressAndIsFullOnceTheLoadIsNearlyDone) {
  for (const auto& [progress, fill] : std::vector<std::pair<float, float>>{
           {0.0f, 0.0f}, {0.45f, 0.45f}, {0.89f, 0.89f}, {0.9f, 1.0f}, {0.95f, 1.0f}, {1.0f, 1.0f}})
    EXPECT_FLOAT_EQ(LoadBarFill(progress), fill) << progress;
}

TEST_F(LevelSelectionTest, DirectPlayStartsTheOnlyLevel) {
  ScreenOptions options;
  options.direct_play = true;
  Start(options, "Simulator", 1);
  EXPECT_EQ(GameManager::Instance().CurrentLevel, 1);
  EXPECT_TRUE(At("/Canvas/Loading").shown());
  // The routine was started by opening the screen; no button has been pressed.
  EXPECT_EQ(engine_->running_routines(*levels_), 1u);
  // Not with more than one level.
  Start(options, "Endless", 1);
  // direct_play is still on here: with five levels the player has to choose, so nothing may start.
  EXPECT_FALSE(At("/Canvas/Loading").shown());
  EXPECT_EQ(engine_->running_routines(*levels_), 0u);
}

TEST_F(LevelSelectionTest, NoRewardedVideoReadyShowsAMessage) {
  Start({}, "Default", 3);
  engine_->Service<vd::AdService>().SetReady(vd::AdKind::Rewarded, vd::AdSource::Default, false);
  ASSERT_TRUE(ButtonAt("/Canvas/List/Entries/4/Watch Ad").Press());
  EXPECT_EQ(TextAt("/Canvas/Message/Text"), "Ad Not Available !");
  EXPECT_TRUE(At("/Canvas/Message").shown());
  // The level stays on offer after the failed request, so a later video can still open it.
  EXPECT_EQ(levels_->level_to_unlock(), 4);
}

TEST_F(LevelSelectionTest, TheBackKeyLeavesOnAndroidOnly) {
  WriteContent("screens/LevelSelection.json", LevelScreen({}));
  // The same content and key on both platforms, each with its own boot, so the platform is the
  // only difference.
  for (const auto platform : {vd::PlatformKind::Desktop, vd::PlatformKind::Android}) {
    Boot("LevelSelection", platform);
    engine_->Service<vd::Input>().SetKey(vd::Key::Escape, true);
    engine_->RunFrames(2);
    EXPECT_EQ(engine_->screen_name(),
              platform == vd::PlatformKind::Android ? "ModeSelection" : "LevelSelection");
  }
}

TEST(LayoutPresetsTest, AnchorsAndPivotsByPreset) {
  using V = glm::vec2;
  // No preset in the tables uses these values, so a rect that still holds them was left alone.
  const V unchanged(0.25f, 0.75f);
  struct AnchorCase {
    int preset;
    V min, max;
  };
  // Presets 0 to 8 pin to a point, with equal minimum and maximum; 10 to 12 stretch vertically, 13
  // to 15 horizontally and 16 both ways. 9, 17 and -1 leave the anchors as they were.
  const AnchorCase anchors[] = {
      {0, {0, 1}, {0, 1}},
      {1, {0.5f, 1}, {0.5f, 1}},
      {2, {1, 1}, {1, 1}},
      {3, {0, 0.5f}, {0, 0.5f}},
      {4, {0.5f, 0.5f}, {0.5f, 0.5f}},
      {5, {1, 0.5f}, {1, 0.5f}},
      {6, {0, 0}, {0, 0}},
      {7, {0.5f, 0}, {0.5f, 0}},
      {8, {1, 0}, {1, 0}},
      {9, unchanged, unchanged},
      {10, {0, 0}, {0, 1}},
      {11, {1, 0}, {1, 1}},
      {12, {0.5f, 0}, {0.5f, 1}},
      {13, {0, 1}, {1, 1}},
      {14, {0, 0.5f}, {1, 0.5f}},
      {15, {0, 0}, {1, 0}},
      {16, {0, 0}, {1, 1}},
      {17, unchanged, unchanged},
      {-1, unchanged, unchanged},
  };
  for (const AnchorCase& c : anchors) {
    SCOPED_TRACE(c.preset);
    vd::LayoutRect rect;
    rect.anchorMin = rect.anchorMax = unchanged;
    SetAnchor(rect, static_cast<AnchorPresets>(c.preset), 12, -3);
    EXPECT_EQ(rect.anchorMin, c.min);
    EXPECT_EQ(rect.anchorMax, c.max);
    EXPECT_EQ(rect.anchoredPosition, V(12, -3)) << "set in every case";
  }
  vd::LayoutRect defaults;
  // Starts away from zero, so the check shows that leaving out the offsets sets the position to
  // (0, 0) rather than keeping the old one.
  defaults.anchoredPosition = V(5, 5);
  SetAnchor(defaults, AnchorPresets::BottomCenter);
  EXPECT_EQ(defaults.anchoredPosition, V(0, 0));

  // Indexed by preset number, row by row from the top left: 0 is (0, 1), 4 the centre and 8 the
  // bottom right.
  const V pivots[] = {{0, 1},    {0.5f, 1}, {1, 1},    {0, 0.5f}, {0.5f, 0.5f},
                      {1, 0.5f}, {0, 0},    {0.5f, 0}, {1, 0}};
  // Goes one past each end of the table: -1 and 9 must leave the pivot alone, and the range check
  // below keeps them from indexing the array.
  for (int preset = -1; preset <= 9; ++preset) {
    SCOPED_TRACE(preset);
    vd::LayoutRect rect;
    rect.pivot = unchanged;
    SetPivot(rect, static_cast<PivotPresets>(preset));
    EXPECT_EQ(rect.pivot, preset >= 0 && preset < 9 ? pivots[preset] : unchanged);
  }
}

}  // namespace
}  // namespace vorlan
