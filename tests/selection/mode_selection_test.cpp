// The mode selection screen: entries and lock marks in both presentations, choosing a mode,
// rebuilds, and the faults of an authored screen.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/ui/input.h"
#include "selection/Vorlan_ModeSelection.h"
#include "selection_fixture.h"

namespace vorlan {
namespace {

// A screen in the given presentation; the single panel holds `single_entries` (JSON objects).
std::string ModeScreen(const std::string& type, bool show_name, bool dynamic,
                       const std::string& single_entries) {
  // The arguments are pasted in as raw JSON: the flags become bare booleans and an empty
  // `single_entries` leaves an empty child array. The starting visibility matters to the tests.
  // Loading and Single begin shown and List begins hidden, so a check that finds them the other
  // way round proves that the component switched them.
  return R"({"objects": [
    {"name": "Modes", "components": [{"type": "Vorlan_ModeSelection", "PreviousScene": "MainMenu",
      "NextScene": "LevelSelection", "LoadingScreen": "Canvas/Loading",
      "FillBar": "Canvas/Loading/Bar", "selectedType": ")" +
         type + R"(", "SinglePanel": "Canvas/Single", "ListPanel": "Canvas/List",
      "showName": )" +
         (show_name ? "true" : "false") + R"(, "ModesList": "Canvas/List/Entries",
      "ModeItemPrefab": "Selection/Mode Item", "dynamicList": )" +
         (dynamic ? "true" : "false") + R"(, "ButtonClick": "Click"}]},
    {"name": "Click", "components": [{"type": "AudioSource", "clip": "sounds/click.wav"}]},
    {"name": "Canvas", "children": [
      {"name": "Loading", "children": [{"name": "Bar", "components": [{"type": "FillImage"}]}]},
      {"name": "List", "shown": false, "children": [{"name": "Entries"}]},
      {"name": "Single", "children": [)" +
         single_entries + "]}]}]}";
}

// The label always comes first, so each optional child can be appended with its own leading comma
// and the array stays valid. The flags leave out one child at a time for the tests of incomplete
// entries.
std::string Entry(const std::string& name, bool watch_ad = true, bool lock = true) {
  std::string children = R"({"name": "Label", "components": [{"type": "TextLabel"}]})";
  if (lock)
    children += R"(, {"name": "lock status"})";
  if (watch_ad)
    children += R"(, {"name": "watch Ad", "components": [{"type": "Button"}]})";
  return R"({"name": ")" + name + R"(", "components": [{"type": "Button"}], "children": [)" +
         children + "]}";
}

class ModeSelectionTest : public test::SelectionFixture {
 protected:
  ModeSelectionTest() {
    // Written in the constructor, so the prefab is on disk before any test boots; a dynamic list
    // builds its entries from it.
    WriteContent("resources/Selection/Mode Item.json", R"({"object": )" + Entry("Mode Item") + "}");
  }
  // The screen has to be written before the boot that opens it. The component is looked up afresh
  // after each boot, because a test may call this more than once and `selection_` owns nothing.
  void Start(const std::string& screen) {
    WriteContent("screens/ModeSelection.json", screen);
    Boot("ModeSelection");
    selection_ = engine_->FindPath("/Modes")->Get<Vorlan_ModeSelection>();
  }
  // Per entry: interactable, lock mark shown, watch-ad shown (false when it has none).
  std::vector<std::vector<bool>> Marks() {
    std::vector<std::vector<bool>> marks;
    for (const ModeItem& item : selection_->items()) {
      // `lockStatus` is dereferenced unchecked, so call this only when every entry has its lock
      // mark. The watch-ad button may be absent.
      marks.push_back({item.ModeButton->interactable, item.lockStatus->shown(),
                       item.watchAdBtn ? item.watchAdBtn->shown() : false});
    }
    return marks;
  }

  Vorlan_ModeSelection* selection_ = nullptr;
};

// The marks under fresh progress, in registry order: Default open, Endless and Simulator locked
// with their ad buttons offered.
const std::vector<std::vector<bool>> kOnlyDefaultOpen = {
    {true, false, false}, {false, true, true}, {false, true, true}};

TEST_F(ModeSelectionTest, ADynamicListMakesOneEntryPerModeInTheOrderOfTheRegistry) {
  // The one entry in the single panel must play no part here: the list still gets three of its
  // own.
  Start(ModeScreen("list", true, true, Entry("Fixed")));
  EXPECT_TRUE(At("/Canvas/List").shown());
  EXPECT_FALSE(At("/Canvas/Single").shown());
  EXPECT_FALSE(At("/Canvas/Loading").shown());
  EXPECT_EQ(At("/Canvas/Loading/Bar").Get<vd::FillImage>()->fill, 0.0f);
  const vd::SceneObject& entries = At("/Canvas/List/Entries");
  // Asserted rather than expected, because the loop below indexes children up to 2.
  ASSERT_EQ(entries.child_count(), 3u);
  const std::vector<std::string> names = {"Default", "Endless", "Simulator"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(entries.child(i)->name(), names[i]);
    EXPECT_EQ(TextAt("/Canvas/List/Entries/" + names[i] + "/Label"), names[i]);
  }
  EXPECT_EQ(Marks(), kOnlyDefaultOpen);
}

TEST_F(ModeSelectionTest, TheSinglePanelsFirstChildrenAreTheEntries) {
  // The second entry has no watch-ad child; the fourth child is no mode's and stays as it is.
  Start(ModeScreen("single", false, true,
                   Entry("A") + "," + Entry("B", false) + "," + Entry("C") + "," + Entry("Extra")));
  EXPECT_FALSE(At("/Canvas/List").shown());
  EXPECT_TRUE(At("/Canvas/Single").shown());
  const vd::SceneObject& panel = At("/Canvas/Single");
  // Entries are bound by position and take the name of their mode, so A, B and C can now only be
  // found as Default, Endless and Simulator.
  EXPECT_EQ(panel.child(0)->name(), "Default");
  EXPECT_EQ(panel.child(1)->name(), "Endless");
  EXPECT_EQ(panel.child(2)->name(), "Simulator");
  EXPECT_EQ(panel.child(3)->name(), "Extra");
  EXPECT_FALSE(At("/Canvas/Single/Default/Label").shown_self()) << "showName off";
  EXPECT_EQ(TextAt("/Canvas/Single/Default/Label"), "");
  // Endless is locked like Simulator, but its third mark is false because entry B was built
  // without the ad child.
  EXPECT_EQ(Marks(), (std::vector<std::vector<bool>>{
                         {true, false, false}, {false, true, false}, {false, true, true}}));
  EXPECT_TRUE(ButtonAt("/Canvas/Single/Extra").onClick.listener_count() == 0);
}

TEST_F(ModeSelectionTest, AClickOnAnOpenModeChoosesItOnceEvenAfterRebuilds) {
  for (const bool dynamic : {true, false}) {
    SCOPED_TRACE(dynamic ? "dynamic list" : "fixed entries");
    // Fixed entries of a list sit in the list's own container.
    std::string screen = ModeScreen("list", true, dynamic, "");
    if (!dynamic) {
      const std::string fixed = R"({"name": "Entries", "children": [)" + Entry("1") + "," +
                                Entry("2") + "," + Entry("3") + "]}";
      // The 19 characters are the whole text of the empty Entries object. If its spelling in
      // ModeScreen changes, `find` returns npos and `replace` throws, so the two must be kept
      // alike.
      screen.replace(screen.find(R"({"name": "Entries"})"), 19, fixed);
    }
    WriteContent("screens/ModeSelection.json", screen);
    // Start is not used here, because the progress has to be changed after the boot and before the
    // screen opens and evaluates it.
    Boot();
    Mode("Default").unlockedLevels = 3;  // Endless opens after two levels of Default
    Open("ModeSelection");
    selection_ = engine_->FindPath("/Modes")->Get<Vorlan_ModeSelection>();
    EXPECT_EQ(Marks()[1], (std::vector<bool>{true, false, false})) << "evaluated on start";
    // With the build on start this makes three builds, enough to expose anything that piles up.
    selection_->ReloadUI();
    selection_->ReloadUI();
    const vd::SceneObject& entries = At("/Canvas/List/Entries");
    EXPECT_EQ(entries.child_count(), 3u) << "a rebuild replaces the earlier entries";
    vd::Button& endless = ButtonAt("/Canvas/List/Entries/Endless");
    // Two listeners belong to one build. If rebuilds added theirs to the old ones, three builds
    // would leave 6.
    EXPECT_EQ(endless.onClick.listener_count(), 2u);
    ASSERT_TRUE(endless.Press());
    EXPECT_EQ(GameManager::Instance().CurrentMode, "Endless");
    // Checked before the next frame, while the load is still pending; that one frame then
    // completes it.
    EXPECT_EQ(engine_->running_routines(*selection_), 1u) << "one load, not one per build";
    EXPECT_TRUE(At("/Click").Get<vd::AudioSource>()->playing());
    engine_->Frame();
    EXPECT_EQ(engine_->screen_name(), "LevelSelection");
  }
}

TEST_F(ModeSelectionTest, ALockedModeCannotBeClickedAndUnlockingShowsAfterAReload) {
  Start(ModeScreen("list", true, true, ""));
  // A press on a button that is not interactable returns false and runs no listener, so the
  // current mode stays as it was.
  EXPECT_FALSE(ButtonAt("/Canvas/List/Entries/Simulator").Press());
  EXPECT_EQ(GameManager::Instance().CurrentMode, "Default");
  // The first call changes the registry at once. The second names a mode that is not registered:
  // it logs an error and changes nothing else.
  selection_->UnlockMode("Simulator");
  selection_->UnlockMode("Arcade");
  EXPECT_TRUE(log_.Contains(vd::LogLevel::Error, "Mode not found"));
  EXPECT_EQ(Marks(), kOnlyDefaultOpen) << "the display waits for ReloadUI";
  EXPECT_FALSE(Mode("Simulator").locked);
  selection_->ReloadUI();
  EXPECT_EQ(Marks()[2], (std::vector<bool>{true, false, false}));
}

TEST_F(ModeSelectionTest, FaultsOfTheAuthoredScreen) {
  // Two entries for three modes: nothing is bound, the two that exist show their locks.
  Start(ModeScreen("single", true, true, Entry("A") + "," + Entry("B")));
  EXPECT_TRUE(
      log_.Contains(vd::LogLevel::Error, "Modes items are less than Defined Modes in Gameplay"));
  EXPECT_EQ(ButtonAt("/Canvas/Single/A").onClick.listener_count(), 0u);
  // The marks are still evaluated by position although nothing is bound: A shows the state of
  // Default, B that of Endless. Both keep their authored names.
  EXPECT_EQ(Marks(), (std::vector<std::vector<bool>>{{true, false, false}, {false, true, true}}));

  // An entry without its lock mark: named in an error line, the rest works.
  log_.Clear();
  // Marks is not called in this case, since B has no lock mark to read.
  Start(ModeScreen("single", true, true,
                   Entry("A") + "," + Entry("B", true, false) + "," + Entry("C")));
  EXPECT_TRUE(log_.Contains(vd::LogLevel::Error,
                            "Mode entry /Canvas/Single/B has no \"lock status\" child"));
  EXPECT_TRUE(ButtonAt("/Canvas/Single/Default").Press());
  EXPECT_EQ(GameManager::Instance().CurrentMode, "Default");

  // No modes at all, in a new installation.
  log_.Clear();
  std::filesystem::remove(SavePath());
  // This replaces the registry prefab with one that lists no modes, and must be written before
  // Start boots.
  WriteContent("resources/Runtime Prefabs/Vorlan_ModeManager.json", R"({"object": {
    "name": "Vorlan_ModeManager", "components": [{"type": "Vorlan_ModeManager"}]}})");
  Start(ModeScreen("list", true, true, ""));
  EXPECT_TRUE(log_.Contains(vd::LogLevel::Error, "Modes Data not defined"));
  EXPECT_EQ(At("/Canvas/List/Entries").child_count(), 0u);
  // Leaving must work even with no entries to choose from.
  selection_->BackBtn();
  engine_->Frame();
  EXPECT_EQ(engine_->screen_name(), "MainMenu");
}

TEST_F(ModeSelectionTest, AStartAfterAPausedGameSetsTimeAndAudioGoingAndHidesTheLoadingPanel) {
  WriteContent("screens/ModeSelection.json", ModeScreen("list", true, true, ""));
  // The shared check is given only a name, so the screen is written first.
  ExpectAFreshStart("ModeSelection");
}

TEST_F(ModeSelectionTest, TheBackKeyLeavesOnAndroidOnly) {
  WriteContent("screens/ModeSelection.json", ModeScreen("list", true, true, ""));
  for (const auto platform : {vd::PlatformKind::Desktop, vd::PlatformKind::Android}) {
    Boot("ModeSelection", platform);
    // The same key goes down in both runs, which leaves the platform as the only difference.
    engine_->Service<vd::Input>().SetKey(vd::Key::Escape, true);
    engine_->RunFrames(2);
    // On Desktop the unchanged screen name shows that the key was ignored.
    EXPECT_EQ(engine_->screen_name(),
              platform == vd::PlatformKind::Android ? "MainMenu" : "ModeSelection");
  }
}

}  // namespace
}  // namespace vorlan
