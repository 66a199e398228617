/*
 * Sells inventory goods for coins or gems through the panel's buttons. InitializeStore fills each
 * button and ties it to a position in VirtualItems, and a click passes that position to
 * PurchaseVirtualItem. A purchase first goes through its checks, from the position and the price
 * to the inventory item and the balance, and changes nothing until they have passed. The goods are
 * raised in the inventory lookup's list and the price comes off the record; the list is then
 * assigned to the record and everything is saved together.
 */
#include "economy/Vorlan_StoreManager.h"

#include "platform/core/codec.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/saturating.h"
#include "platform/core/scene_object.h"
#include "progress/SaveData.h"
#include "progress/Vorlan_InventoryManager.h"
#include "progress/Vorlan_SaveLoad.h"
#include "session/MessageBox.h"

namespace vorlan {
namespace {

// The component of a kind on the button's direct child `name`; an error line naming the button
// when it is missing.
template <class T>
T* ButtonChild(const vd::SceneObject& button, const char* name, const char* kind) {
  // A missing child and a child without the wanted component are reported alike and both give
  // null; the caller then leaves that part of the button as it was.
  vd::SceneObject* child = button.FindChild(name);
  T* component = child != nullptr ? child->Get<T>() : nullptr;
  if (component == nullptr) {
    vd::Log::Error("Vorlan_StoreManager: the button " + button.path() + " has no child \"" + name +
                   "\" with " + kind);
  }
  return component;
}

}  // namespace

void VirtualItem::Describe(vd::Describer<VirtualItem>& d) {
  d.name("VirtualItem")
      .field("Name", &VirtualItem::Name)
      .field("CurrencyType", &VirtualItem::CurrencyType)
      .field("CurrencyAmount", &VirtualItem::CurrencyAmount)
      .field("AmountToGive", &VirtualItem::AmountToGive)
      .field("Icon", &VirtualItem::Icon)
      .field("ItemButton", &VirtualItem::ItemButton);
}

namespace {

// Passes every good's name to the unused-good check, with a label that leads to the entry: the
// third good's label ends in "[2].Name".
void CheckGoodsUsed(const Vorlan_StoreManager& store, vd::CheckReport& report) {
  for (std::size_t i = 0; i < store.VirtualItems.size(); ++i) {
    WarnUnusedGood(report, store.object(),
                   report.Label(&store.VirtualItems) + "[" + std::to_string(i) + "].Name",
                   store.VirtualItems[i].Name, "sells");
  }
}

}  // namespace

void Vorlan_StoreManager::Describe(vd::Describer<Vorlan_StoreManager>& d) {
  d.name("Vorlan_StoreManager")
      .check(&CheckGoodsUsed)
      .field("message", &Vorlan_StoreManager::message)
      .field("VirtualItems", &Vorlan_StoreManager::VirtualItems)
      .op("PurchaseVirtualItem", &Vorlan_StoreManager::PurchaseVirtualItem)
      .op("CloseStore", &Vorlan_StoreManager::CloseStore);
}

// Meant to run once per store, as OnStarted does: every call adds another listener to each button,
// so after a second call one click would buy twice.
void Vorlan_StoreManager::InitializeStore() {
  for (std::size_t i = 0; i < VirtualItems.size(); ++i) {
    const VirtualItem& item = VirtualItems[i];
    vd::Button* button = item.ItemButton.get();
    if (button == nullptr) {
      vd::Log::Error("Vorlan_StoreManager: VirtualItems[" + std::to_string(i) + "] (" + item.Name +
                     ") has no ItemButton");
      // Only this good is skipped; the others keep their positions, so their buttons still buy the
      // right item.
      continue;
    }
    const vd::SceneObject& object = button->object();
    if (auto* name = ButtonChild<vd::TextLabel>(object, "Name", "a text label"))
      name->SetText(item.Name);
    if (auto* price = ButtonChild<vd::TextLabel>(object, "Price", "a text label"))
      price->SetText(std::to_string(item.CurrencyAmount));
    if (auto* icon = ButtonChild<vd::Image>(object, "Icon", "an image"))
      icon->picture = item.Icon;
    // Each listener keeps its own position, and the store by handle: the button may outlive it.
    button->onClick.AddListener([store = RefAs<Vorlan_StoreManager>(), id = static_cast<int>(i)] {
      if (Vorlan_StoreManager* self = store.get())
        self->PurchaseVirtualItem(id);
    });
  }
}

void Vorlan_StoreManager::PurchaseVirtualItem(int id) {
  // The position can also come from a caller other than the buttons. With 3 goods, 0 to 2 pass,
  // while -1 and 3 are refused before the list is indexed.
  if (id < 0 || static_cast<std::size_t>(id) >= VirtualItems.size()) {
    vd::Log::Error("Vorlan_StoreManager: there is no item " + std::to_string(id) +
                   "; VirtualItems has " + std::to_string(VirtualItems.size()));
    return;
  }
  Vorlan_InventoryManager* lookup = Vorlan_InventoryManager::instance.get();
  if (lookup == nullptr || !SaveData::Instance) {
    vd::Log::Error("Vorlan_StoreManager: no inventory lookup or progress record to buy into");
    return;
  }
  // A copy: the hooks and saves below must not see the list change under them.
  const VirtualItem item = VirtualItems[static_cast<std::size_t>(id)];
  // A negative price would pay the player for buying, a negative amount take goods away.
  if (item.CurrencyAmount < 0 || item.AmountToGive < 0) {
    vd::Log::Error("Vorlan_StoreManager: " + object().path() + ": VirtualItems[" +
                   std::to_string(id) + "] (" + item.Name +
                   "): CurrencyAmount and AmountToGive must not be negative");
    return;
  }
  const int found = lookup->SearchItem(item.Name);
  // Must come before the indexing below, where -1 cast to an unsigned size would lie far outside
  // the list.
  if (found == -1) {
    vd::Log::Info("Inventory Item " + item.Name + " not found");
    return;
  }
  SaveData& record = *SaveData::Instance;
  // A reference into the lookup's own list, so raising the amount changes the lookup at once; the
  // record receives it further down.
  InventoryItem& owned = lookup->items[static_cast<std::size_t>(found)];
  switch (item.CurrencyType) {
    case currecytype::coins:
      // Checked before either side changes, so a refused purchase leaves goods and balance as they
      // were and saves nothing.
      if (!record.CoinsCheck(item.CurrencyAmount)) {
        ShowMessage("Not Enough Coins to buy " + item.Name);
        return;
      }
      // Owning 4 and buying 3 for 120 out of 500 coins leaves 7 owned and 380 coins. The
      // saturating add stops at the end of the int range where a plain sum would overflow.
      owned.Amount = vd::SaturatingAdd(owned.Amount, item.AmountToGive);
      record.Coins = vd::SaturatingSub(record.Coins, item.CurrencyAmount);
      break;
    case currecytype::gems:
      if (!record.GemsCheck(item.CurrencyAmount)) {
        ShowMessage("Not Enough Gems to buy " + item.Name);
        return;
      }
      owned.Amount = vd::SaturatingAdd(owned.Amount, item.AmountToGive);
      record.Gems = vd::SaturatingSub(record.Gems, item.CurrencyAmount);
      break;
    // A currency value outside the enum leaves here, before the save and the success message.
    default:
      return;
  }
  // Has to precede the save, so that the raised amount and the lowered balance are written
  // together; otherwise the save could hold the payment without the goods.
  record.items = lookup->items;
  Vorlan_SaveLoad::SaveProgress();
  ShowMessage(item.Name + " Added Successfully");
}

void Vorlan_StoreManager::CloseStore() {
  // Sets fixed values and does not restore earlier ones: whatever the time scale was before, it is
  // 1 after closing.
  engine().clock().SetTimeScale(1);
  engine().SetAudioPaused(false);
  object().SetShown(false);
}

void Vorlan_StoreManager::ShowMessage(const std::string& value) {
  ShowInMessageBox(message, "Vorlan_StoreManager", value);
}

}  // namespace vorlan
