// The mode registry: reconciling configured modes with saved ones and the unlock rules.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/json.h"
#include "platform/services/storage.h"
#include "progress/SaveData.h"
#include "progress/Vorlan_ModeManager.h"
#include "support/game_fixture.h"

namespace vorlan {
namespace {

using vd::LogLevel;

// Without conditions a mode is free: the registry opens it at the next evaluation.
GameModeHandler Mode(ModeTypes type, int levels,
                     std::vector<ModeUnlockConditions> conditions = {}) {
  return GameModeHandler{type, levels, std::move(conditions)};
}

// Each test first sets up the record with StartWithSaved, then creates the registry with
// MakeRegistry, whose start reconciles and evaluates the modes before it returns. The results are
// read from the record's list, the log and the count of saves.
class ModeManagerTest : public vd::test::GameFixture {
 protected:
  // A session whose record holds `saved` as its mode list, as if loaded from a file.
  void StartWithSaved(std::vector<Modes_Data> saved) {
    // With the session marked as started, the registry takes the record set here instead of
    // loading one from the file.
    GameManager::Instance().Initialized = true;
    SaveData::Instance = std::make_shared<SaveData>();
    SaveData::Instance->modesData = vd::List<Modes_Data>::FromVector(std::move(saved));
    // The hook is used as a counter. It is told how much has been written so far, so counting only
    // at 0 counts a save once even if it is written in several pieces. Returning false lets the
    // write go on.
    engine_->Service<vd::Storage>().SetWriteFault([this](std::size_t written) {
      if (written == 0)
        ++saves_;
      return false;
    });
  }

  Vorlan_ModeManager& MakeRegistry(std::vector<GameModeHandler> modes, bool reset = false) {
    vd::SceneObject& object = engine_->CreateObject("Registry");
    auto batch = engine_->Batch();  // configured before it is created, as content would be
    auto& registry = object.Add<Vorlan_ModeManager>();
    registry.gameModes = std::move(modes);
    registry.resetData = reset;
    return registry;
  }

  // Gives one flag for each saved entry, in list order, not one for each configured mode; the two
  // numbers differ in some tests.
  std::vector<bool> Locks() const {
    std::vector<bool> locks;
    for (const Modes_Data& entry : SaveData::Instance->modesData)
      locks.push_back(entry.locked);
    return locks;
  }

  // Includes the saves made while the registry starts; tests that only care about a later call set
  // it back to 0 after MakeRegistry.
  int saves_ = 0;
};

// A chain of unlocks. A condition's number is levels won, which is one less than an entry's
// unlockedLevels: Endless opens once Default stands at 3, and Simulator once Endless stands at 2.
const std::vector<GameModeHandler> kThreeModes = {
    Mode(ModeTypes::Default, 5),
    Mode(ModeTypes::Endless, 10, {{ModeTypes::Default, 2}}),
    Mode(ModeTypes::Simulator, 3, {{ModeTypes::Endless, 1}}),
};

TEST_F(ModeManagerTest, FirstStartBuildsLockedEntriesThenOpensTheFree) {
  StartWithSaved({});
  auto& registry = MakeRegistry(kThreeModes);
  const auto& list = SaveData::Instance->modesData;
  ASSERT_EQ(list.size(), 3u);
  // New entries start with one open level, so no level counts as won. Default has no conditions
  // and opens, while Endless needs two wins and stays locked.
  EXPECT_EQ(list[0], Modes_Data("Default", 5, 1, false));
  EXPECT_EQ(list[1], Modes_Data("Endless", 10, 1, true));
  EXPECT_EQ(list[2], Modes_Data("Simulator", 3, 1, true));
  EXPECT_EQ(log_.Count(LogLevel::Info, "mode"), 3);
  EXPECT_EQ(saves_, 1 + 1) << "one save for the new entries, then one for all the modes' unlocks";
  EXPECT_TRUE(registry.modesData.SameAs(list)) << "the registry works on the record's list";
  EXPECT_EQ(Vorlan_ModeManager::Instance.get(), &registry);
  EXPECT_TRUE(registry.object().survives_loads());
}

// The registry evaluates every mode at each start and saves once after: a start on a saved game
// where nothing changes writes nothing (no write, no sync), one where the configuration now opens
// a mode writes that, once.
TEST_F(ModeManagerTest, AStartWritesOnlyWhatChanged) {
  // This first start only produces the save text; each case below begins again from that same
  // text.
  StartWithSaved({});
  MakeRegistry(kThreeModes);
  const std::string saved = ReadSave();
  ASSERT_THAT(saved, testing::HasSubstr("\"ModeName\": \"Endless\""));
  struct Case {
    const char* what;
    std::vector<GameModeHandler> modes;
    int writes;
    bool endless_locked;  // in the file after the start
  };
  // A condition of 0 holds for an entry with one open level, since 1 - 1 = 0 wins are enough. The
  // last row opens two modes and still expects a single write.
  const Case cases[] = {
      {"the same modes", kThreeModes, 0, true},
      {"Endless opens with no level of Default won",
       {Mode(ModeTypes::Default, 5), Mode(ModeTypes::Endless, 10, {{ModeTypes::Default, 0}}),
        Mode(ModeTypes::Simulator, 3, {{ModeTypes::Endless, 1}})},
       1, false},
      {"Endless and Simulator open together",
       {Mode(ModeTypes::Default, 5), Mode(ModeTypes::Endless, 10, {{ModeTypes::Default, 0}}),
        Mode(ModeTypes::Simulator, 3, {{ModeTypes::Endless, 0}})},
       1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // StartWithSaved is left out after the restart, so the record has to come from the file
    // written here. The hooks go on the new engine's storage before the registry exists, so that
    // the writes of its start are counted.
    Restart();
    WriteSave(saved);
    int writes = 0;
    int syncs = 0;
    auto& storage = engine_->Service<vd::Storage>();
    storage.SetWriteFault([&](std::size_t written) {
      writes += written == 0 ? 1 : 0;
      return false;
    });
    storage.SetSyncFault([&](vd::Storage::SyncStep, const std::filesystem::path&) {
      ++syncs;
      return false;
    });
    std::vector<GameModeHandler> modes = c.modes;
    MakeRegistry(std::move(modes));
    EXPECT_TRUE(log_.Contains(LogLevel::Info, "Game Load Successful")) << "loaded from the file";
    EXPECT_EQ(writes, c.writes);
    // One save makes two sync steps, and a start that changes nothing makes none.
    EXPECT_EQ(syncs, 2 * c.writes);
    const vd::Json file = vd::Json::parse(ReadSave());
    EXPECT_EQ(file["modesData"][1]["ModeName"], "Endless");
    EXPECT_EQ(file["modesData"][1]["locked"], c.endless_locked);
  }
}

TEST_F(ModeManagerTest, TheLastConditionDecides) {
  struct Case {
    const char* what;
    std::vector<ModeUnlockConditions> conditions;
    int default_levels;  // unlockedLevels of the Default entry
    bool locked;
  };
  // Each condition's result replaces the one before it. With 4 levels open, 3 are won: needing 1
  // and then 9 ends locked, while needing 9 and then 1 ends open. A mode that has no entry fails
  // even a condition of 0.
  const std::vector<Case> cases = {
      {"three levels done", {{ModeTypes::Default, 3}}, 4, false},
      {"only two done", {{ModeTypes::Default, 3}}, 3, true},
      {"only the first of two holds", {{ModeTypes::Default, 1}, {ModeTypes::Default, 9}}, 4, true},
      {"only the second holds", {{ModeTypes::Default, 9}, {ModeTypes::Default, 1}}, 4, false},
      {"names a mode without an entry", {{ModeTypes::Simulator, 0}}, 4, true},
  };
  for (const Case& c : cases) {
    Restart();
    // An unlock message left from an earlier row would otherwise satisfy the log check of this
    // one.
    log_.Clear();
    StartWithSaved({{"Default", 5, c.default_levels, false}, {"Endless", 5, 1, true}});
    MakeRegistry({Mode(ModeTypes::Default, 5), Mode(ModeTypes::Endless, 5, c.conditions)});
    EXPECT_EQ(Locks(), (std::vector<bool>{false, c.locked})) << c.what;
    EXPECT_EQ(log_.Contains(LogLevel::Info, "New Mode Unlocked  Endless"), !c.locked) << c.what;
  }
}

TEST_F(ModeManagerTest, TheFirstEntryOfANameCounts) {
  // Endless needs two levels of Default won. The second Default entry, with 9 open, would satisfy
  // that, but the first has only 1 open and is the one read, so Endless stays locked.
  StartWithSaved({{"Default", 5, 1, false}, {"Endless", 5, 1, true}, {"Default", 5, 9, false}});
  MakeRegistry(
      {Mode(ModeTypes::Default, 5), Mode(ModeTypes::Endless, 5, {{ModeTypes::Default, 2}})});
  EXPECT_EQ(Locks(), (std::vector<bool>{false, true, false}));
}

// Writing differs from reading here: a condition looks at the first entry of a name, while an
// update changes every entry that has it.
TEST_F(ModeManagerTest, AnUnlockedCountGoesToEveryEntryOfTheName) {
  StartWithSaved({{"Default", 5, 1, false}, {"Endless", 5, 1, true}, {"Default", 5, 2, false}});
  auto& registry = MakeRegistry({Mode(ModeTypes::Default, 5), Mode(ModeTypes::Endless, 5)});
  // Endless has no conditions and opens during the start, so that save is dropped from the count.
  saves_ = 0;
  registry.UpdateUnlockLevels("Default", 4);
  const auto& list = SaveData::Instance->modesData;
  EXPECT_EQ(list[0].unlockedLevels, 4);
  EXPECT_EQ(list[1].unlockedLevels, 1);
  EXPECT_EQ(list[2].unlockedLevels, 4);
  EXPECT_EQ(saves_, 1);
}

// The record's unlocked-levels count follows the first configured mode's open levels: raised
// with its unlock, in the same save, never by another mode, never lowered.
TEST_F(ModeManagerTest, TheMainRoadsUnlockRaisesTheRecordsLevelCount) {
  struct Case {
    const char* what;
    std::vector<GameModeHandler> modes;
    int saved_count;  // UnlockLevels of the record before
    const char* mode;
    int unlocked;
    int count;  // UnlockLevels after
  };
  // The fourth row configures Endless first while the saved list still begins with Default, which
  // shows that the configured order picks the main road, not the saved one.
  const std::vector<Case> cases = {
      {"the main road's next level", kThreeModes, 1, "Default", 2, 2},
      {"a level opened by an ad", kThreeModes, 2, "Default", 5, 5},
      {"another mode", kThreeModes, 1, "Endless", 4, 1},
      {"the main road is the first configured mode",
       {Mode(ModeTypes::Endless, 5), Mode(ModeTypes::Default, 5)}, 1, "Endless", 3, 3},
      {"never lowered", kThreeModes, 5, "Default", 3, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    StartWithSaved({{"Default", 5, 1, false}, {"Endless", 5, 1, false}, {"Simulator", 5, 1, false}});
    std::vector<GameModeHandler> modes = c.modes;
    auto& registry = MakeRegistry(std::move(modes));
    // Set after the registry has started, so the count before the update is exactly the row's
    // value.
    SaveData::Instance->UnlockLevels = c.saved_count;
    saves_ = 0;
    registry.UpdateUnlockLevels(c.mode, c.unlocked);
    EXPECT_EQ(SaveData::Instance->UnlockLevels, c.count);
    EXPECT_EQ(saves_, 1) << "saved with the unlock";
    // The comma closes the number, so an expected 5 can't match a saved 50.
    EXPECT_THAT(ReadSave(),
                testing::HasSubstr("\"UnlockLevels\": " + std::to_string(c.count) + ","));
  }
}

TEST_F(ModeManagerTest, ASavedLevelCountLoadsAsItWas) {
  // Progress saved before the count followed the main road: it catches up with the next unlock.
  StartWithSaved({{"Default", 5, 4, false}, {"Endless", 5, 1, true}, {"Simulator", 5, 1, true}});
  // Default already has 4 open levels, but starting the registry leaves the record's count at its
  // initial 1. Only an update of the main road raises it.
  auto& registry = MakeRegistry(kThreeModes);
  EXPECT_EQ(SaveData::Instance->UnlockLevels, 1);
  registry.UpdateUnlockLevels("Default", 5);
  EXPECT_EQ(SaveData::Instance->UnlockLevels, 5);
}

TEST_F(ModeManagerTest, FewerSavedEntriesThanModesAreRefused) {
  StartWithSaved({{"Default", 5, 3, true}, {"Endless", 5, 1, true}});
  auto& registry = MakeRegistry(kThreeModes);
  EXPECT_TRUE(log_.Contains(LogLevel::Error,
                            "Modes Manager contains more modes than saved file (REMOVE EXTRA MODES "
                            "OR TURN ON RESET DATA)"));
  // Default is free and would have opened in any evaluation, so its lock shows that the start
  // stopped before that step.
  EXPECT_EQ(Locks(), (std::vector<bool>{true, true})) << "nothing evaluated";
  EXPECT_EQ(saves_, 0);
  // The mode selection screen may still ask for an evaluation; only existing positions count.
  registry.CheckConditions();
  // Default opens because it has no conditions, and Endless because Default's 3 open levels mean 2
  // won. Simulator has no entry at its position and is passed over.
  EXPECT_EQ(Locks(), (std::vector<bool>{false, false}));
}

TEST_F(ModeManagerTest, MoreSavedEntriesAreKept) {
  StartWithSaved({{"Default", 5, 1, true},
                  {"Endless", 5, 1, true},
                  {"Simulator", 5, 1, true},
                  {"Retired", 7, 2, true}});
  MakeRegistry(kThreeModes);
  ASSERT_EQ(SaveData::Instance->modesData.size(), 4u);
  // The extra entry matches no configured mode, so it keeps its lock and its progress.
  EXPECT_EQ(SaveData::Instance->modesData[3], Modes_Data("Retired", 7, 2, true));
  EXPECT_EQ(saves_, 1) << "one save after evaluating every mode";
}

TEST_F(ModeManagerTest, ResetDataRebuildsFromTheConfiguration) {
  StartWithSaved({{"Default", 5, 4, false}, {"Endless", 5, 3, false}, {"Simulator", 5, 2, false}});
  MakeRegistry(kThreeModes, /*reset=*/true);
  const auto& list = SaveData::Instance->modesData;
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].unlockedLevels, 1);
  EXPECT_EQ(list[1].TotalLevels, 10);
  // Default's saved 4 open levels would have been enough for Endless. The rebuilt entry is back at
  // 1, so Endless is locked again.
  EXPECT_EQ(Locks(), (std::vector<bool>{false, true, true}));
}

TEST_F(ModeManagerTest, NoModesDefined) {
  StartWithSaved({{"Default", 5, 1, true}});
  MakeRegistry({});
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "No Modes Defined"));
  // The saved entry keeps its lock, as there is no configured mode to evaluate it against.
  EXPECT_EQ(Locks(), (std::vector<bool>{true}));
}

TEST_F(ModeManagerTest, QueriesAndUpdates) {
  StartWithSaved({});
  auto& registry = MakeRegistry(kThreeModes);
  saves_ = 0;
  registry.UpdateUnlockLevels("Endless", 99);
  EXPECT_EQ(registry.GetMode_Data("Endless")->unlockedLevels, 99) << "not bounded by the total";
  EXPECT_EQ(saves_, 1);
  // Opening levels doesn't open the mode itself: Endless has 99 levels open and is still locked
  // until UnlockMode.
  EXPECT_TRUE(registry.ChecklockMode("Endless"));
  registry.UnlockMode("Endless");
  EXPECT_FALSE(registry.ChecklockMode("Endless"));
  registry.UnlockMode("Arcade");
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "Mode not found"));
  EXPECT_EQ(saves_, 2) << "an unknown name changes nothing, so nothing is written";
  EXPECT_EQ(registry.GetMode_Index("Simulator"), 2);
  EXPECT_EQ(registry.GetMode_Index("simulator"), -1);
  EXPECT_EQ(registry.GetMode_Data("Arcade"), nullptr);
  // An unknown name gives the same answer as an open mode. Callers that must tell them apart can
  // use GetMode_Index, which gives -1, or GetMode_Data, which gives null.
  EXPECT_FALSE(registry.ChecklockMode("Arcade"));

  // A replaced record: the queries read the new record's list.
  SaveData::Instance = std::make_shared<SaveData>();
  // The new record's list is empty until AdoptNewRecord builds it from the configured modes. The
  // earlier unlock of Endless isn't carried over.
  EXPECT_EQ(registry.GetMode_Index("Default"), -1);
  registry.AdoptNewRecord();
  EXPECT_EQ(registry.GetMode_Index("Default"), 0);
  EXPECT_EQ(Locks(), (std::vector<bool>{false, true, true}));
}

TEST_F(ModeManagerTest, ASecondRegistryRemovesItself) {
  StartWithSaved({});
  auto& first = MakeRegistry(kThreeModes);
  // Taken after the first registry's own saves, so any difference later would come from the second
  // one.
  const int saves_before = saves_;
  auto& second = MakeRegistry({Mode(ModeTypes::Default, 1)});
  EXPECT_FALSE(second.alive());
  EXPECT_EQ(Vorlan_ModeManager::Instance.get(), &first);
  EXPECT_EQ(saves_, saves_before);
  EXPECT_EQ(SaveData::Instance->modesData.size(), 3u);
}

}  // namespace
}  // namespace vorlan
