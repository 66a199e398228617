// The progress record's own operations.
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/json.h"
#include "progress/SaveData.h"

namespace vorlan {
namespace {

// Checks the progress record by itself, with no save file and no engine: the tests build SaveData
// objects on the stack, change them through their own operations and read the members back. Its
// lists are handles that can share one list, so some tests ask SameAs, which tells whether two
// handles reach the same list and not whether the contents are equal. The tests share no state and
// can run in any order.
TEST(SaveData, ANewRecord) {
  SaveData record;
  EXPECT_EQ(record.UnlockLevels, 1);
  EXPECT_EQ(record.Coins, 0);
  EXPECT_EQ(record.Gems, 0);
  EXPECT_TRUE(record.modesData.empty());
  EXPECT_TRUE(record.UnlockedPlayers.empty());
  EXPECT_TRUE(record.items.empty());
  EXPECT_TRUE(record.hashOfSaveData.empty());
  SaveData other;
  EXPECT_FALSE(record.items.SameAs(other.items)) << "each record has lists of its own";
}

TEST(SaveData, UpdateItemRaisesEveryExactMatchAndAddsNone) {
  struct Case {
    const char* name;
    int amount;
    std::vector<int> after;  // amounts of "Nitro", "Nitro", "nitro"
  };
  // The amount is added, not set: 5 turns the Nitro entries 1 and 2 into 6 and 7, and -4 takes
  // nitro from 3 to -1. INT_MAX added to 1 or 2 stops at INT_MAX.
  const std::vector<Case> cases = {
      {"Nitro", 5, {6, 7, 3}},
      {"nitro", -4, {1, 2, -1}},
      {"Shield", 9, {1, 2, 3}},
      {"Nitro", INT_MAX, {INT_MAX, INT_MAX, 3}},
  };
  for (const Case& c : cases) {
    SaveData record;
    record.items = vd::List<InventoryItem>::Make({{"Nitro", 1}, {"Nitro", 2}, {"nitro", 3}});
    record.UpdateItem(c.name, c.amount);
    ASSERT_EQ(record.items.size(), 3u) << c.name;
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_EQ(record.items[i].Amount, c.after[i]) << c.name;
    // With two entries of one name the lookup gives the first, as a pointer into the list and not
    // to a copy.
    EXPECT_EQ(record.FindItem("Nitro"), &record.items[0]);
    EXPECT_EQ(record.FindItem("Shield"), nullptr);
  }
}

TEST(SaveData, BalancesAddWithoutBoundsButNeverWrap) {
  SaveData record;
  record.Coins = 20;
  record.AddCoins(-50);
  EXPECT_EQ(record.Coins, -30);
  record.AddCoins(INT_MAX);
  // The call before gives INT_MAX - 30, still in range; this one passes the limit and is held
  // there.
  record.AddCoins(INT_MAX);
  EXPECT_EQ(record.Coins, INT_MAX);
  record.AddGems(INT_MIN);
  record.AddGems(-1);
  EXPECT_EQ(record.Gems, INT_MIN);
  record.Coins = 20;
  EXPECT_TRUE(record.CoinsCheck(20));
  EXPECT_FALSE(record.CoinsCheck(21));
}

TEST(SaveData, UnlockPlayerOnce) {
  SaveData record;
  record.UnlockPlayer(2);
  record.UnlockPlayer(2);
  ASSERT_EQ(record.UnlockedPlayers.size(), 1u);
  EXPECT_EQ(record.UnlockedPlayers[0], 2);
}

TEST(SaveData, SnapshotCarriesLevelsCoinsVehiclesAndItemsOnly) {
  SaveData live;
  live.Gems = 7;
  live.Coins = 40;
  live.UnlockLevels = 3;
  live.modesData = vd::List<Modes_Data>::Make({{"Default", 5, 1, false}, {"Endless", 5, 1, true}});
  // The snapshot takes the list handles and copies no entries, so a change to an entry through one
  // record shows in the other.
  SaveData snapshot(live.UnlockLevels, live.Coins, live.UnlockedPlayers, live.items);
  EXPECT_EQ(snapshot.Gems, 0);
  EXPECT_TRUE(snapshot.modesData.empty());
  EXPECT_EQ(snapshot.Coins, 40);
  EXPECT_EQ(snapshot.UnlockLevels, 3);
  EXPECT_TRUE(snapshot.UnlockedPlayers.SameAs(live.UnlockedPlayers));
  EXPECT_TRUE(snapshot.items.SameAs(live.items));
}

// A claim that cannot be saved puts the record back: every member, into the lists the mode
// registry and the inventory lookup share.
TEST(SaveData, RestoreTakesBackEveryMemberIntoTheSameLists) {
  SaveData record;
  record.modesData.push_back({"Default", 5, 2, false});
  record.UnlockedPlayers.push_back(1);
  record.items.push_back({"Bullets", 10});
  record.Coins = 7;
  record.dailyRewardsClaimed = 2;
  record.dailyRewardsDate = 20513;
  record.hashOfSaveData = "digest";
  const std::string before = vd::RecordToText(record);
  // Second handles to the same lists, not copies: after Restore they tell a list filled again from
  // a list replaced.
  const vd::List<Modes_Data> modes = record.modesData;
  const vd::List<InventoryItem> items = record.items;
  const SaveData copy = record.Copy();

  record.UnlockLevels = 4;
  record.Coins = 107;
  record.Gems = 5;
  record.modesData[0].unlockedLevels = 3;
  record.modesData.push_back({"Endless", 3, 1, true});
  record.UnlockedPlayers.push_back(2);
  record.items[0].Amount = 20;
  record.dailyRewardsClaimed = 3;
  record.dailyRewardsDate = 20514;
  record.hashOfSaveData = "other";
  EXPECT_EQ(vd::RecordToText(copy), before) << "the copy shares no list with the record";

  record.Restore(copy);
  EXPECT_EQ(vd::RecordToText(record), before);
  EXPECT_TRUE(record.modesData.SameAs(modes));
  EXPECT_TRUE(record.items.SameAs(items));
}

}  // namespace
}  // namespace vorlan
