/*
 * Keeps a panel's total labels and item entries in step with the progress record. Showing the
 * panel starts one routine, which waits until the record and its item list exist, makes the
 * entries and then rewrites the texts in a loop until the panel is hidden. Entries and items are
 * matched by position alone, so the entry list grows at its end and a slot is not taken out when
 * its object is gone.
 */
#include "economy/ItemsHandler.h"

#include <algorithm>
#include <string>

#include "platform/content/content.h"
#include "platform/core/codec.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "progress/SaveData.h"
#include "progress/Vorlan_InventoryManager.h"
#include "session/GameManager.h"

namespace vorlan {
namespace {

constexpr double kRefreshInterval = 1.0;  // seconds of real time

void SetEntryText(const vd::SceneObject& entry, const char* child, std::string text) {
  vd::SceneObject* holder = entry.FindChild(child);
  vd::TextLabel* label = holder != nullptr ? holder->Get<vd::TextLabel>() : nullptr;
  if (label == nullptr) {
    vd::Log::Error("ItemsHandler: the entry " + entry.path() + " has no child \"" + child +
                   "\" with a text label");
    return;
  }
  label->SetText(std::move(text));
}

// An unset or vanished label is skipped without a log line, unlike a missing child in
// SetEntryText.
void SetTotal(const vd::Ref<vd::TextLabel>& label, int value) {
  if (vd::TextLabel* text = label.get())
    text->SetText(std::to_string(value));
}

}  // namespace

void ItemsHandler::Describe(vd::Describer<ItemsHandler>& d) {
  d.name("ItemsHandler")
      .field("totalCoins", &ItemsHandler::totalCoins)
      .field("totalGems", &ItemsHandler::totalGems)
      .field("itemPrefab", &ItemsHandler::itemPrefab)
      .field("content", &ItemsHandler::content);
}

void ItemsHandler::OnShown() {
  // Before the game manager is initialized nothing starts, and the panel stays unfilled until it
  // is shown again.
  if (!GameManager::Instance().Initialized)
    return;
  showing = true;
  const Vorlan_InventoryManager* lookup = Vorlan_InventoryManager::instance.get();
  // Decided once per showing: goods that reach the lookup later get no entries until the panel is
  // hidden and shown again.
  isInventory = lookup != nullptr && !lookup->items.empty();
  StartRoutine(UpdateItems());
}

void ItemsHandler::OnHidden() {
  StopAllRoutines();
  showing = false;
}

vd::Routine ItemsHandler::UpdateItems() {
  // The panel may be shown before the record is loaded, and the size read below needs both the
  // record and its list.
  while (!SaveData::Instance || SaveData::Instance->items.absent())
    co_await vd::NextFrame();
  if (!generatedItems && isInventory) {
    generatedItems.emplace();
    MakeEntries(SaveData::Instance->items.size());
  }
  while (showing) {
    if (isInventory)
      UpdateInventory();
    if (const SaveData* record = SaveData::Instance.get()) {
      SetTotal(totalCoins, record->Coins);
      SetTotal(totalGems, record->Gems);
    }
    co_await vd::RealSeconds(kRefreshInterval);
  }
}

void ItemsHandler::MakeEntries(std::size_t count) {
  if (!generatedItems)
    generatedItems.emplace();
  vd::SceneObject* parent = content.get();
  if (parent == nullptr) {
    vd::Log::Error("ItemsHandler: content is not set; there is nowhere to put the entries");
    return;
  }
  auto* loaded = engine().FindService<vd::Content>();
  if (loaded == nullptr || !loaded->is_open()) {
    vd::Log::Error("ItemsHandler: no content is open to make " + itemPrefab.resource + " from");
    return;
  }
  // Counts from the entries already made: with 3 entries and a count of 5, two are added. A failed
  // one ends the loop, and UpdateInventory tries again at its next refresh because the list is
  // still too short.
  while (generatedItems->size() < count) {
    vd::SceneObject* entry = loaded->Instantiate(itemPrefab, parent);
    if (entry == nullptr)
      return;  // the template's errors are in the log
    generatedItems->push_back(entry->ref());
  }
}

void ItemsHandler::UpdateInventory() {
  if (!SaveData::Instance || !generatedItems)
    return;
  const vd::List<InventoryItem>& items = SaveData::Instance->items;
  if (generatedItems->size() < items.size())
    MakeEntries(items.size());
  // MakeEntries may have stopped early, so the smaller size bounds the loop: 5 items with 3
  // entries write three.
  const std::size_t count = std::min(items.size(), generatedItems->size());
  for (std::size_t k = 0; k < count; ++k) {
    const vd::SceneObject* entry = (*generatedItems)[k].get();
    if (entry == nullptr)
      continue;  // removed by something else
    SetEntryText(*entry, "Name", items[k].ItemIdentifier);
    SetEntryText(*entry, "Amount", std::to_string(items[k].Amount));
  }
}

}  // namespace vorlan
