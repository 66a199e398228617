/*
 * Holds the progress values and the operations that change them in memory; writing the file is
 * left to the caller. A vd::List is a shared handle, so assigning one record to another leaves
 * both with the same lists. Copy and Restore exist for that reason: a caller takes a Copy, changes
 * the record, tries to save, and puts the values back if the save fails, as DailyClaimRecord does.
 */
#include "progress/SaveData.h"

#include "platform/core/saturating.h"

namespace vorlan {

// Null until the session start-up makes a record, so code that may run earlier calls StartSession
// first.
std::shared_ptr<SaveData> SaveData::Instance;

void Modes_Data::Describe(vd::Describer<Modes_Data>& d) {
  d.name("Modes_Data")
      .field("ModeName", &Modes_Data::ModeName)
      .field("TotalLevels", &Modes_Data::TotalLevels)
      .field("unlockedLevels", &Modes_Data::unlockedLevels)
      .field("locked", &Modes_Data::locked);
}

void InventoryItem::Describe(vd::Describer<InventoryItem>& d) {
  d.name("InventoryItem")
      .field("ItemIdentifier", &InventoryItem::ItemIdentifier)
      .field("Amount", &InventoryItem::Amount);
}

void LevelRecord::Describe(vd::Describer<LevelRecord>& d) {
  d.name("LevelRecord")
      .field("ModeName", &LevelRecord::ModeName)
      .field("Level", &LevelRecord::Level)
      .field("BestSeconds", &LevelRecord::BestSeconds)
      .field("Stars", &LevelRecord::Stars);
}

void SaveData::Describe(vd::Describer<SaveData>& d) {
  d.name("SaveData")
      .field("UnlockLevels", &SaveData::UnlockLevels)
      .field("Coins", &SaveData::Coins)
      .field("Gems", &SaveData::Gems)
      .field("modesData", &SaveData::modesData)
      .field("UnlockedPlayers", &SaveData::UnlockedPlayers)
      .field("items", &SaveData::items)
      .field("dailyRewardsClaimed", &SaveData::dailyRewardsClaimed)
      .field("dailyRewardsDate", &SaveData::dailyRewardsDate)
      .field("levelRecords", &SaveData::levelRecords)
      .field("hashOfSaveData", &SaveData::hashOfSaveData);
}

SaveData::SaveData(int levels, int coins, vd::List<int> unlockedPlayers,
                   vd::List<InventoryItem> inventoryItems)
    : UnlockLevels(levels),
      Coins(coins),
      UnlockedPlayers(std::move(unlockedPlayers)),
      items(std::move(inventoryItems)) {}

namespace {

template <class T>
vd::List<T> CopyOf(const vd::List<T>& list) {
  // An absent list stays absent in the copy instead of turning into an empty one.
  return list.absent() ? vd::List<T>() : vd::List<T>::FromVector({list.begin(), list.end()});
}

template <class T>
void RestoreInto(vd::List<T>& list, const vd::List<T>& copy) {
  if (list.absent() && copy.absent())
    return;
  // Assigning the contents keeps the list object itself, which others share. Pointers to its
  // elements do not survive this.
  list.vector().assign(copy.begin(), copy.end());
}

}  // namespace

SaveData SaveData::Copy() const {
  // This takes the plain values but still shares the lists, so each one is replaced below. A list
  // member added to the record needs its own line here.
  SaveData copy = *this;
  copy.modesData = CopyOf(modesData);
  copy.UnlockedPlayers = CopyOf(UnlockedPlayers);
  copy.items = CopyOf(items);
  copy.levelRecords = CopyOf(levelRecords);
  return copy;
}

void SaveData::Restore(const SaveData& copy) {
  // Members are put back one by one: a new member missing here would keep its changed value after
  // a failed save.
  UnlockLevels = copy.UnlockLevels;
  Coins = copy.Coins;
  Gems = copy.Gems;
  RestoreInto(modesData, copy.modesData);
  RestoreInto(UnlockedPlayers, copy.UnlockedPlayers);
  RestoreInto(items, copy.items);
  dailyRewardsClaimed = copy.dailyRewardsClaimed;
  dailyRewardsDate = copy.dailyRewardsDate;
  RestoreInto(levelRecords, copy.levelRecords);
  hashOfSaveData = copy.hashOfSaveData;
}

// The pointer leads into the list's own storage, so it is good only until the list grows or is
// restored.
InventoryItem* SaveData::FindItem(const std::string& itemName) {
  for (InventoryItem& item : items) {
    if (item.ItemIdentifier == itemName)
      return &item;
  }
  return nullptr;
}

// A negative amount takes away. An unknown name changes nothing, as no entry is made for it.
void SaveData::UpdateItem(const std::string& itemName, int amount) {
  for (InventoryItem& item : items) {
    if (item.ItemIdentifier == itemName)
      item.Amount = vd::SaturatingAdd(item.Amount, amount);
  }
}

void SaveData::AddCoins(int amount) {
  // A sum beyond the range of int stops at the limit instead of overflowing. The balance is not
  // checked here; CoinsCheck answers that separately.
  Coins = vd::SaturatingAdd(Coins, amount);
}

void SaveData::AddGems(int amount) {
  Gems = vd::SaturatingAdd(Gems, amount);
}

const LevelRecord* SaveData::FindLevelRecord(const std::string& mode, int level) const {
  for (const LevelRecord& record : levelRecords) {
    if (record.ModeName == mode && record.Level == level)
      return &record;
  }
  return nullptr;
}

bool SaveData::RecordWin(const std::string& mode, int level, int seconds, int stars) {
  LevelRecord* entry = nullptr;
  for (LevelRecord& record : levelRecords) {
    if (record.ModeName == mode && record.Level == level)
      entry = &record;
  }
  if (entry == nullptr) {
    levelRecords.push_back(LevelRecord{mode, level, 0, 0});
    // Fetched after the push, which may move the elements.
    entry = &levelRecords.vector().back();
  }
  bool improved = false;
  // A stored 0 means no time yet, so any timed win beats it; an untimed win never touches the
  // time.
  if (seconds > 0 && (entry->BestSeconds <= 0 || seconds < entry->BestSeconds)) {
    entry->BestSeconds = seconds;
    improved = true;
  }
  // Judged apart from the time: a win in 60 seconds with 3 stars against a record of 50 and 2
  // leaves 50 and 3, and returns true.
  if (stars > entry->Stars) {
    entry->Stars = stars;
    improved = true;
  }
  return improved;
}

void SaveData::UnlockPlayer(int player) {
  // Keeps each player in the list once, however often it is unlocked.
  if (!UnlockedPlayers.contains(player))
    UnlockedPlayers.push_back(player);
}

}  // namespace vorlan
