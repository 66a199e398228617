// A screen for the economy tests: the inventory lookup (which starts the session) with two goods,
// and whatever panels the test adds. Frames are stepped by hand.
#pragma once

#include <string>

#include "platform/core/json.h"
#include "progress/SaveData.h"
#include "support/game_fixture.h"

namespace vorlan {

class EconomyFixture : public vd::test::GameFixture {
 protected:
  static constexpr const char* kTwoGoods =
      R"([{"ItemIdentifier": "Nitro", "Amount": 0}, {"ItemIdentifier": "Shield", "Amount": 2}])";

  // Loads a screen of the inventory lookup with `inventory` (which starts the session) and
  // `objects` (screen-file objects, comma-separated), and runs the frame in which its components
  // start.
  void LoadScreen(const std::string& objects, const std::string& inventory = kTwoGoods) {
    LoadRaw(R"({"name": "Inventory", "components": [{"type": "Vorlan_InventoryManager",
        "items": )" +
            inventory + "}]}" + (objects.empty() ? "" : ", " + objects));
    ASSERT_NE(SaveData::Instance, nullptr);
    log_.Clear();  // the start-up's lines
  }
  // A screen of `objects` alone.
  void LoadRaw(const std::string& objects) {
    WriteContent("screens/menu.json", R"({"objects": [)" + objects + "]}");
    WriteContent("build.json",
                 R"({"screens": [{"name": "MainMenu", "file": "screens/menu.json"}]})");
    StartEngine();
    ASSERT_TRUE(engine_->LoadScreen("MainMenu"));
    engine_->Frame();  // loaded at the end of this frame
    engine_->Frame();  // started in this one
  }

  SaveData& Record() { return *SaveData::Instance; }
  // The record as the save file holds it.
  vd::Json Saved() const { return vd::Json::parse(ReadSave()); }
  int SavedAmount(const std::string& item) const {
    const vd::Json saved = Saved();
    for (const auto& entry : saved["items"]) {
      if (entry["ItemIdentifier"] == item)
        return entry["Amount"].get<int>();
    }
    return -1;
  }
  int Amount(const std::string& item) {
    InventoryItem* found = Record().FindItem(item);
    return found != nullptr ? found->Amount : -1;
  }
  vd::SceneObject& Object(const std::string& path) {
    vd::SceneObject* object = engine_->FindPath(path);
    EXPECT_NE(object, nullptr) << path;
    return *object;
  }
  std::string Text(const std::string& path) { return Object(path).Get<vd::TextLabel>()->text; }
  void Frames(int count) {
    for (int i = 0; i < count; ++i)
      engine_->Frame();
  }
};

}  // namespace vorlan
