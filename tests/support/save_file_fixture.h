// Game tests of the save file beyond its format: a full record on disk, loads into a new record
// as a start-up does, and checks of the two outcomes a load may have.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/json.h"
#include "progress/SaveData.h"
#include "progress/Vorlan_SaveLoad.h"
#include "support/game_fixture.h"

namespace vd::test {

inline constexpr const char* kModifiedWarning =
    "Save file modification detected, Resetting your progress !";

class SaveFileFixture : public GameFixture {
 protected:
  using SaveData = vorlan::SaveData;

  // Something in every member; 10 coins.
  static void FillRecord(SaveData& record) {
    record.Coins = 10;
    record.Gems = 3;
    record.UnlockLevels = 2;
    record.modesData = List<vorlan::Modes_Data>::Make({{"Default", 5, 1, false}});
    record.UnlockedPlayers = List<int>::Make({0, 2});
    record.items = List<vorlan::InventoryItem>::Make({{"Nitro", 1}, {"Shield", 2}});
  }
  // Saves the full record and returns the file it wrote.
  std::string SaveFullRecord() {
    SaveData::Instance = std::make_shared<SaveData>();
    FillRecord(*SaveData::Instance);
    vorlan::Vorlan_SaveLoad::SaveProgress();
    return ReadSave();
  }
  void LoadIntoNewRecord() {
    SaveData::Instance = std::make_shared<SaveData>();
    vorlan::Vorlan_SaveLoad::LoadProgress();
  }
  std::string Path() const { return SavePath().string(); }

  // What a new game writes.
  static std::string NewGameText() {
    SaveData fresh;
    SaveData snapshot(fresh.UnlockLevels, fresh.Coins, fresh.UnlockedPlayers, fresh.items);
    fresh.hashOfSaveData = vorlan::Vorlan_SaveLoad::HashGenerator(RecordToText(snapshot));
    return RecordToText(fresh);
  }

  // Writes `text` as the save file and loads it: it must be taken as modified, with the warning
  // and then the success line, a new game in memory and a new game on disk.
  void ExpectLoadsAsModified(const std::string& text) {
    WriteSave(text);
    log_.Clear();
    LoadIntoNewRecord();
    EXPECT_EQ(log_.Count(LogLevel::Warning, kModifiedWarning), 1);
    ASSERT_FALSE(log_.lines().empty());
    EXPECT_EQ(log_.lines().back().text, "Game Load Successful --> " + Path());
    EXPECT_EQ(RecordToText(*SaveData::Instance), NewGameText()) << "a new game in memory";
    EXPECT_EQ(ReadSave(), NewGameText()) << "a new game on disk";
  }
  // Writes `text` as the save file and loads it: it must pass, leaving `coins` in the record.
  void ExpectLoadsIntact(const std::string& text, int coins) {
    WriteSave(text);
    log_.Clear();
    LoadIntoNewRecord();
    EXPECT_FALSE(log_.Contains(LogLevel::Warning, kModifiedWarning));
    EXPECT_TRUE(log_.Contains(LogLevel::Info, "Game Load Successful --> " + Path()));
    EXPECT_EQ(SaveData::Instance->Coins, coins);
  }
};

}  // namespace vd::test
