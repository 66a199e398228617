/*
 * Keeps the inventory list and the progress record on one shared list, and answers what is owned.
 * Creation claims the single instance, starts the session and then joins the lists; each use of an
 * item is saved at once.
 */
#include "progress/Vorlan_InventoryManager.h"

#include <algorithm>

#include "platform/core/codec.h"
#include "platform/core/engine.h"
#include "progress/SessionStart.h"
#include "progress/Vorlan_SaveLoad.h"

namespace vorlan {

vd::Ref<Vorlan_InventoryManager> Vorlan_InventoryManager::instance;

void Vorlan_InventoryManager::Describe(vd::Describer<Vorlan_InventoryManager>& d) {
  d.name("Vorlan_InventoryManager").field("items", &Vorlan_InventoryManager::items);
}

void Vorlan_InventoryManager::OnCreated() {
  // A later lookup leaves before Initialize, so its configured items never reach the record.
  if (instance && instance.get() != this) {
    engine().DestroyNow(object());
    return;
  }
  instance = RefAs<Vorlan_InventoryManager>();
  engine().SurviveScreenLoads(object());
  Initialize();
}

void Vorlan_InventoryManager::Initialize() {
  // Copied by value before `items` may be swapped for the saved list; otherwise a reset would hand
  // out the saved amounts.
  starting_items_.assign(items.begin(), items.end());
  StartSession();
  // Saved items win over the configuration, which only fills an empty record.
  if (!SaveData::Instance->items.empty()) {
    items = SaveData::Instance->items;
  } else {
    SaveData::Instance->items = items;
  }
}

int Vorlan_InventoryManager::SearchItem(const std::string& item_name) const {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].ItemIdentifier == item_name)
      return static_cast<int>(i);
  }
  return -1;
}

int Vorlan_InventoryManager::Owned(const std::string& item_name) const {
  const int found = SearchItem(item_name);
  // A negative stored amount counts as none owned.
  return found == -1 ? 0 : std::max(items[static_cast<std::size_t>(found)].Amount, 0);
}

bool Vorlan_InventoryManager::UseOne(const std::string& item_name) {
  if (!SaveData::Instance || Owned(item_name) <= 0)
    return false;
  items[static_cast<std::size_t>(SearchItem(item_name))].Amount -= 1;
  SaveData::Instance->items = items;
  Vorlan_SaveLoad::SaveProgress();
  return true;
}

void Vorlan_InventoryManager::AdoptNewRecord() {
  // A fresh list, so the replaced record's list is left as it was. The new record must already be
  // live.
  items = vd::List<InventoryItem>::FromVector(starting_items_);
  SaveData::Instance->items = items;
}

void Vorlan_InventoryManager::OnDestroyed() {
  // A duplicate being removed fails the instance test and leaves the record's list alone.
  if (instance.get() == this && SaveData::Instance)
    SaveData::Instance->items = items;
}

void WarnUnusedGood(vd::CheckReport& report, const vd::SceneObject& at, const std::string& field,
                    const std::string& good, const std::string& offer) {
  if (report.Used(kGoodUse).contains(good))
    return;
  report.Warning(at, field,
                 offer + " the good \"" + good +
                     "\", but nothing in play uses it (no component's field that uses a good "
                     "names it): it has no effect");
}

}  // namespace vorlan
