// The inventory lookup: its list is the record's list.
#include <gtest/gtest.h>

#include "progress/SaveData.h"
#include "progress/Vorlan_InventoryManager.h"
#include "support/game_fixture.h"

namespace vorlan {
namespace {

// Gives each test an empty record in a session already marked as started, so a lookup works with
// SaveData::Instance as the test left it. Saved items must therefore be set before MakeLookup is
// called.
class InventoryManagerTest : public vd::test::GameFixture {
 protected:
  InventoryManagerTest() {
    GameManager::Instance().Initialized = true;
    SaveData::Instance = std::make_shared<SaveData>();
  }
  Vorlan_InventoryManager& MakeLookup(std::vector<InventoryItem> starting) {
    vd::SceneObject& object = engine_->CreateObject("Inventory");
    // The batch holds back the component's start until it goes out of scope at the return, so the
    // starting items are in place by then. Callers can check the adopted list at once, without
    // running a frame.
    auto batch = engine_->Batch();
    auto& lookup = object.Add<Vorlan_InventoryManager>();
    lookup.items = vd::List<InventoryItem>::FromVector(std::move(starting));
    return lookup;
  }
};

TEST_F(InventoryManagerTest, ANewRecordGetsTheStartingInventoryAsTheSameList) {
  auto& lookup = MakeLookup({{"Nitro", 2}, {"Shield", 1}});
  EXPECT_TRUE(SaveData::Instance->items.SameAs(lookup.items));
  // Both handles lead to one list, so a write through the lookup shows in the record with no
  // copying back.
  lookup.items[0].Amount = 7;
  EXPECT_EQ(SaveData::Instance->FindItem("Nitro")->Amount, 7);
}

TEST_F(InventoryManagerTest, ASavedInventoryWins) {
  SaveData::Instance->items = vd::List<InventoryItem>::Make({{"Nitro", 5}});
  // The starting items aren't merged into a saved list: Shield is configured here, yet the search
  // below returns -1 for it.
  auto& lookup = MakeLookup({{"Nitro", 2}, {"Shield", 1}, {"Magnet", 1}});
  EXPECT_TRUE(lookup.items.SameAs(SaveData::Instance->items));
  EXPECT_EQ(lookup.SearchItem("Nitro"), 0);
  EXPECT_EQ(lookup.SearchItem("Shield"), -1);
}

TEST_F(InventoryManagerTest, SearchFindsTheFirstExactMatch) {
  auto& lookup = MakeLookup({{"Nitro", 1}, {"Shield", 1}, {"Shield", 2}});
  EXPECT_EQ(lookup.SearchItem("Shield"), 1);
  EXPECT_EQ(lookup.SearchItem("shield"), -1);
}

TEST_F(InventoryManagerTest, ASecondLookupRemovesItselfAndAResetGetsTheStartAgain) {
  auto& first = MakeLookup({{"Nitro", 2}});
  auto& second = MakeLookup({{"Other", 9}});
  EXPECT_FALSE(second.alive());
  EXPECT_EQ(Vorlan_InventoryManager::instance.get(), &first);
  EXPECT_EQ(SaveData::Instance->items.size(), 1u);
  EXPECT_TRUE(SaveData::Instance->items.SameAs(first.items)) << "the second one's list stays out";
  EXPECT_EQ(SaveData::Instance->items[0].ItemIdentifier, "Nitro");

  // Spends the live amount first, so that the 2 expected below can only come from the configured
  // start and not from the list in play.
  first.items[0].Amount = 0;
  SaveData::Instance = std::make_shared<SaveData>();
  first.AdoptNewRecord();
  ASSERT_EQ(SaveData::Instance->items.size(), 1u);
  EXPECT_EQ(SaveData::Instance->items[0].Amount, 2) << "the configured starting amount";
  EXPECT_TRUE(SaveData::Instance->items.SameAs(first.items));
}

TEST_F(InventoryManagerTest, ALookupRemovedWithItsScreenWritesItsListBack) {
  auto& lookup = MakeLookup({{"Nitro", 2}});
  // Another handle to the same list, taken now because the lookup can't be used once its object is
  // destroyed.
  const vd::List<InventoryItem> kept = lookup.items;
  // The record's list replaced behind the lookup's back, as a merge of text would.
  SaveData::Instance->items = vd::List<InventoryItem>::Make({{"Other", 1}});
  engine_->DestroyNow(lookup.object());
  EXPECT_TRUE(SaveData::Instance->items.SameAs(kept));
}

// A screen whose first component is the lookup, in a new process: the lookup starts the session.
class InventoryFirstTest : public vd::test::GameFixture {};

TEST_F(InventoryFirstTest, TheLookupStartsTheSessionItself) {
  WriteContent("screens/shop.json", R"({"objects": [
    {"name": "Inventory", "components": [{"type": "Vorlan_InventoryManager",
      "items": [{"ItemIdentifier": "Nitro", "Amount": 3}]}]}]})");
  WriteContent("build.json", R"({"screens": [{"name": "Shop", "file": "screens/shop.json"}]})");
  StartEngine();
  // The precondition of this test: nothing but loading the screen may start the session.
  ASSERT_FALSE(GameManager::Instance().Initialized);
  ASSERT_TRUE(engine_->LoadFirstScreen());
  EXPECT_TRUE(GameManager::Instance().Initialized);
  ASSERT_NE(SaveData::Instance, nullptr);
  ASSERT_NE(Vorlan_InventoryManager::instance.get(), nullptr);
  EXPECT_TRUE(SaveData::Instance->items.SameAs(Vorlan_InventoryManager::instance->items));
  EXPECT_EQ(SaveData::Instance->items[0].Amount, 3);
  // Starting the session this way also leaves a save file on disk.
  EXPECT_TRUE(std::filesystem::exists(SavePath()));
}

}  // namespace
}  // namespace vorlan
