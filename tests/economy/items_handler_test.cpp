// The wallet panel: totals and one entry per inventory item, entries made once, refreshed every
// second of real time while shown (also paused), inactive before the session starts.
#include "economy/ItemsHandler.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "economy_fixture.h"
#include "progress/Vorlan_InventoryManager.h"
#include "session/GameManager.h"

namespace vorlan {
namespace {

constexpr const char* kWallet = R"({"name": "Wallet", "components": [{"type": "ItemsHandler",
    "totalCoins": "Wallet/Coins", "totalGems": "Wallet/Gems", "itemPrefab": "UI/ItemEntry",
    "content": "Wallet/List"}], "children": [
  {"name": "Coins", "components": [{"type": "TextLabel", "text": "-"}]},
  {"name": "Gems", "components": [{"type": "TextLabel", "text": "-"}]},
  {"name": "List"}]})";

class ItemsHandlerTest : public EconomyFixture {
 protected:
  ItemsHandlerTest() {
    WriteContent("resources/UI/ItemEntry.json", R"({"object": {"name": "Entry", "children": [
      {"name": "Name", "components": [{"type": "TextLabel"}]},
      {"name": "Amount", "components": [{"type": "TextLabel"}]}]}})");
  }

  vd::SceneObject& List() { return Object("/Wallet/List"); }
  ItemsHandler& Wallet() { return *Object("/Wallet").Get<ItemsHandler>(); }
  // "Name=Amount" of entry `k` under the list.
  std::string Entry(std::size_t k) {
    vd::SceneObject* entry = List().child(k);
    if (entry == nullptr)
      return "none";
    return entry->FindChild("Name")->Get<vd::TextLabel>()->text + "=" +
           entry->FindChild("Amount")->Get<vd::TextLabel>()->text;
  }
  void Reshow() {
    Object("/Wallet").SetShown(false);
    Object("/Wallet").SetShown(true);
  }
};

TEST_F(ItemsHandlerTest, TotalsAndEntriesFromTheFirstFrame) {
  LoadScreen(kWallet);
  EXPECT_EQ(Text("/Wallet/Coins"), "0");
  EXPECT_EQ(Text("/Wallet/Gems"), "0");
  ASSERT_EQ(List().child_count(), 2u);
  EXPECT_EQ(Entry(0), "Nitro=0");
  EXPECT_EQ(Entry(1), "Shield=2");
}

TEST_F(ItemsHandlerTest, RefreshedWithinASecondAlsoWhilePaused) {
  LoadScreen(kWallet);
  engine_->clock().SetTimeScale(0);
  Record().Coins = 340;
  Record().Gems = 12;
  Record().FindItem("Nitro")->Amount = 3;
  Frames(60);
  EXPECT_EQ(Text("/Wallet/Coins"), "340");
  EXPECT_EQ(Text("/Wallet/Gems"), "12");
  EXPECT_EQ(Entry(0), "Nitro=3");
  Record().Coins = 1;
  Frames(60);
  EXPECT_EQ(Text("/Wallet/Coins"), "1");

  // Hidden: the texts stay as they were.
  Object("/Wallet").SetShown(false);
  Record().Coins = 2;
  Frames(120);
  EXPECT_EQ(Text("/Wallet/Coins"), "1");
}

TEST_F(ItemsHandlerTest, HidingAndShowingMakesTheEntriesOnce) {
  LoadScreen(kWallet);
  for (int i = 0; i < 3; ++i) {
    Reshow();
    Frames(61);
  }
  EXPECT_EQ(List().child_count(), 2u);
  EXPECT_EQ(Wallet().generated_items()->size(), 2u);
  EXPECT_EQ(Entry(1), "Shield=2");
}

TEST_F(ItemsHandlerTest, BeforeTheSessionStartsThePanelStaysStatic) {
  LoadRaw(kWallet);
  ASSERT_FALSE(GameManager::Instance().Initialized);
  Frames(10);
  GameManager::Instance().InitializeGame();
  Frames(120);
  EXPECT_EQ(Text("/Wallet/Coins"), "-");
  Reshow();
  EXPECT_EQ(Text("/Wallet/Coins"), "0");
}

TEST_F(ItemsHandlerTest, AnEmptyInventoryShowsTotalsOnly) {
  LoadScreen(kWallet, "[]");
  EXPECT_EQ(Text("/Wallet/Coins"), "0");
  EXPECT_EQ(List().child_count(), 0u);
  EXPECT_FALSE(Wallet().generated_items().has_value());

  // The inventory fills later: the entries come with the next show.
  Vorlan_InventoryManager::instance->items.push_back({"Horn", 4});
  Frames(120);
  EXPECT_EQ(List().child_count(), 0u);
  Reshow();
  ASSERT_EQ(List().child_count(), 1u);
  EXPECT_EQ(Entry(0), "Horn=4");
}

// A record replaced during the run with more items than there are entries: the missing entries
// are made rather than reading past the end.
TEST_F(ItemsHandlerTest, ARecordWithMoreItemsGetsTheMissingEntries) {
  LoadScreen(kWallet);
  auto record = std::make_shared<SaveData>();
  record->items = vd::List<InventoryItem>::Make({{"Nitro", 1}, {"Shield", 1}, {"Horn", 5}});
  record->Coins = 9;
  SaveData::Instance = record;
  Frames(60);
  EXPECT_EQ(Text("/Wallet/Coins"), "9");
  ASSERT_EQ(List().child_count(), 3u);
  EXPECT_EQ(Entry(2), "Horn=5");
  Frames(120);
  EXPECT_EQ(List().child_count(), 3u);
}

}  // namespace
}  // namespace vorlan
