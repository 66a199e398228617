// The store panel: inventory goods bought with coins or gems. Each good is bound to a ready-made
// button of the panel, filled once when the panel first starts. A purchase checks the balance in
// the progress record, raises the inventory item found through the inventory lookup, takes the
// price off, saves the whole record and then tells the player in the panel's message box.
#pragma once

#include <string>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/named_enum.h"
#include "platform/core/reflection.h"
#include "platform/ui/ui.h"

namespace vorlan {

// The currency a good is priced in.
VD_NAMED_ENUM(currecytype, coins, gems)

// One good on sale. `Name` is shown on the button and names the inventory item it raises
// (exact, case-sensitive).
struct VirtualItem {
  std::string Name;
  currecytype CurrencyType = currecytype::coins;
  int CurrencyAmount = 0;
  int AmountToGive = 0;
  vd::AssetPath Icon;
  // Must have the direct children "Name" and "Price" (text labels) and "Icon" (an image).
  vd::Ref<vd::Button> ItemButton;

  static void Describe(vd::Describer<VirtualItem>& d);
};

class Vorlan_StoreManager : public vd::Component {
 public:
  vd::Ref<vd::TextLabel> message;  // its parent object is the message box
  std::vector<VirtualItem> VirtualItems;

  // Fills every button and wires it to PurchaseVirtualItem with its item's position.
  void InitializeStore();
  // Buys one unit of the item at position `id` of VirtualItems.
  void PurchaseVirtualItem(int id);
  // For the close button: time scale 1, audio on, the panel hidden.
  void CloseStore();

  void OnStarted() override { InitializeStore(); }
  static void Describe(vd::Describer<Vorlan_StoreManager>& d);

 private:
  void ShowMessage(const std::string& value);
};

}  // namespace vorlan
