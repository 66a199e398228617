// The progress record: everything the game keeps from one run to the next. Exactly one record is
// live, reached through SaveData::Instance each time (a reset replaces it with a new object).
#pragma once

#include <memory>
#include <string>

#include "platform/core/list.h"
#include "platform/core/reflection.h"

namespace vorlan {

// The progress of one game mode.
struct Modes_Data {
  std::string ModeName;
  int TotalLevels = 0;
  int unlockedLevels = 0;
  bool locked = false;

  Modes_Data() = default;
  Modes_Data(std::string name, int levels, int unlckLevels, bool unlckStatus)
      : ModeName(std::move(name)),
        TotalLevels(levels),
        unlockedLevels(unlckLevels),
        locked(unlckStatus) {}

  static void Describe(vd::Describer<Modes_Data>& d);
  friend bool operator==(const Modes_Data&, const Modes_Data&) = default;
};

// One inventory entry.
struct InventoryItem {
  std::string ItemIdentifier;
  int Amount = 0;

  static void Describe(vd::Describer<InventoryItem>& d);
  friend bool operator==(const InventoryItem&, const InventoryItem&) = default;
};

// The best result of one level of one mode: its fastest won time and most stars.
struct LevelRecord {
  std::string ModeName;
  int Level = 0;
  int BestSeconds = 0;  // the fewest whole seconds of a win; 0: none timed yet
  int Stars = 0;        // 1 to 3 once won

  static void Describe(vd::Describer<LevelRecord>& d);
  friend bool operator==(const LevelRecord&, const LevelRecord&) = default;
};

class SaveData {
 public:
  // The live record; not part of the file.
  static std::shared_ptr<SaveData> Instance;

  int UnlockLevels = 1;
  int Coins = 0;
  int Gems = 0;
  vd::List<Modes_Data> modesData = vd::List<Modes_Data>::Make();
  vd::List<int> UnlockedPlayers = vd::List<int>::Make();
  vd::List<InventoryItem> items = vd::List<InventoryItem>::Make();
  // The daily calendar's state (DailyClaimRecord): days claimed in the round, the date of the
  // last claim as days since 1970-01-01.
  int dailyRewardsClaimed = 0;
  int dailyRewardsDate = 0;
  vd::List<LevelRecord> levelRecords = vd::List<LevelRecord>::Make();
  std::string hashOfSaveData;  // empty: absent

  SaveData() = default;
  // The snapshot whose text is digested: shares the two lists it is given, not copies.
  SaveData(int levels, int coins, vd::List<int> unlockedPlayers,
           vd::List<InventoryItem> inventoryItems);

  InventoryItem* FindItem(const std::string& itemName);
  void UpdateItem(const std::string& itemName, int amount);
  void AddCoins(int amount);
  void AddGems(int amount);
  void UnlockPlayer(int player);
  bool CoinsCheck(int amount) const { return Coins >= amount; }
  bool GemsCheck(int amount) const { return Gems >= amount; }
  // The level's entry, or null before its first win.
  const LevelRecord* FindLevelRecord(const std::string& mode, int level) const;
  // A win of `level` in `seconds` (0: not timed) with `stars`: keeps the fewer seconds and the
  // more stars, making the entry at the first win. True when either improved.
  bool RecordWin(const std::string& mode, int level, int seconds, int stars);

  // Every member's value, the lists' contents copied rather than shared.
  SaveData Copy() const;
  // Takes the values of `copy` (a Copy()), the lists' contents into this record's own lists, so
  // whoever shares them (the mode registry, the inventory lookup) still does.
  void Restore(const SaveData& copy);

  static void Describe(vd::Describer<SaveData>& d);
};

}  // namespace vorlan
