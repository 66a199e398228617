// The wallet panel: the coin and gem totals of the progress record and, when the game has
// inventory goods, one entry per inventory item with its name and amount. While shown it
// rewrites every text once a second of real time, so changes show within a second, also while
// the game is paused. It never changes the record.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui.h"

namespace vorlan {

class ItemsHandler : public vd::Component {
 public:
  vd::Ref<vd::TextLabel> totalCoins;
  vd::Ref<vd::TextLabel> totalGems;
  // One inventory entry; it must have the direct children "Name" and "Amount" with text labels.
  vd::TemplateRef itemPrefab;
  vd::Ref<vd::SceneObject> content;  // the entries are made under it

  // The entries made so far, in inventory order; absent until first made.
  const std::optional<std::vector<vd::Ref<vd::SceneObject>>>& generated_items() const {
    return generatedItems;
  }

  void OnShown() override;
  void OnHidden() override;
  static void Describe(vd::Describer<ItemsHandler>& d);

 private:
  vd::Routine UpdateItems();
  void UpdateInventory();
  // Makes entries until there is one per item of the record's list (a record replaced during the
  // run may hold more items than there are entries).
  void MakeEntries(std::size_t count);

  std::optional<std::vector<vd::Ref<vd::SceneObject>>> generatedItems;
  bool showing = false;
  bool isInventory = false;
};

}  // namespace vorlan
