// The inventory lookup: brings the configured starting inventory into a new progress record and
// finds items by name. Its list and the record's `items` are one list object. The first lookup
// created survives every screen load; a later one removes itself at once.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/list.h"
#include "platform/core/reflection.h"
#include "progress/SaveData.h"

namespace vorlan {

// Goods are used in play by components whose fields name them and are described as using a good
// (`.uses(kGoodUse)`, as RunGoods does). A good offered (sold, given) that no such field names
// has no effect: the content check warns about it at the offer.
inline constexpr const char* kGoodUse = "good";
// Warns at `field` of `at` when nothing in the checked content uses `good`; `offer` says how it
// is offered ("the store sells").
void WarnUnusedGood(vd::CheckReport& report, const vd::SceneObject& at, const std::string& field,
                    const std::string& good, const std::string& offer);

class Vorlan_InventoryManager : public vd::Component {
 public:
  static vd::Ref<Vorlan_InventoryManager> instance;

  vd::List<InventoryItem> items = vd::List<InventoryItem>::Make();

  void Initialize();
  int SearchItem(const std::string& item_name) const;
  // How many of `item_name` the player owns; 0 for an item not in the inventory.
  int Owned(const std::string& item_name) const;
  // Uses one `item_name` in play: one fewer owned, saved as any spend is. False, and nothing
  // changes, when none is owned or there is no progress record.
  bool UseOne(const std::string& item_name);
  // After the record was replaced during the run (the main menu's reset): the new record gets the
  // configured starting inventory again, shared with this lookup.
  void AdoptNewRecord();

  void OnCreated() override;
  void OnDestroyed() override;
  static void Describe(vd::Describer<Vorlan_InventoryManager>& d);

 private:
  std::vector<InventoryItem> starting_items_;  // the configuration, kept for AdoptNewRecord
};

}  // namespace vorlan
