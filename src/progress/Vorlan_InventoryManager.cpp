#include "progress/Vorlan_InventoryManager.h"

#include "platform/core/codec.h"
#include "platform/core/engine.h"
#include "progress/SessionStart.h"

namespace vorlan {

vd::Ref<Vorlan_InventoryManager> Vorlan_InventoryManager::instance;

void Vorlan_InventoryManager::Describe(vd::Describer<Vorlan_InventoryManager>& d) {
  d.name("Vorlan_InventoryManager").field("items", &Vorlan_InventoryManager::items);
}

void Vorlan_InventoryManager::OnCreated() {
  if (instance && instance.get() != this) {
    engine().DestroyNow(object());
    return;
  }
  instance = RefAs<Vorlan_InventoryManager>();
  engine().SurviveScreenLoads(object());
  Initialize();
}

void Vorlan_InventoryManager::Initialize() {
  starting_items_.assign(items.begin(), items.end());
  StartSession();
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

void Vorlan_InventoryManager::AdoptNewRecord() {
  items = vd::List<InventoryItem>::FromVector(starting_items_);
  SaveData::Instance->items = items;
}

void Vorlan_InventoryManager::OnDestroyed() {
  if (instance.get() == this && SaveData::Instance)
    SaveData::Instance->items = items;
}

}  // namespace vorlan
