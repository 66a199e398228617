/*
 * Pays named rewards, either at once or when a rewarded video completes. ShowRewardedVideo stores
 * the wanted name, and both routes end in GiveReward, which reads that name back and finds the
 * matching entry. AddReward does the crediting and saving, and can also be called on its own. The
 * completion subscription lasts from OnShown to OnHidden, so a video that ends while the component
 * is hidden pays nothing here.
 */
#include "economy/Vorlan_RewardedItems.h"

#include "economy/Vorlan_AdsManager.h"
#include "platform/core/codec.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "progress/SaveData.h"
#include "progress/Vorlan_SaveLoad.h"
#include "session/MessageBox.h"

namespace vorlan {

void RewardItem::Describe(vd::Describer<RewardItem>& d) {
  d.name("RewardItem")
      .field("name", &RewardItem::name)
      .field("type", &RewardItem::type)
      .field("message", &RewardItem::message)
      .field("amount", &RewardItem::amount)
      .min(0)
      .field("AfterReward", &RewardItem::AfterReward);
}

void Vorlan_RewardedItems::Describe(vd::Describer<Vorlan_RewardedItems>& d) {
  d.name("Vorlan_RewardedItems")
      .field("ShowAds", &Vorlan_RewardedItems::ShowAds)
      .field("message", &Vorlan_RewardedItems::message)
      .field("rewards", &Vorlan_RewardedItems::rewards)
      .op("ShowRewardedVideo", &Vorlan_RewardedItems::ShowRewardedVideo)
      .op("AddReward", &Vorlan_RewardedItems::AddReward);
}

void Vorlan_RewardedItems::OnShown() {
  // A second subscription would replace the stored id and leave the first one active, so that one
  // completion would be handled twice.
  if (subscription_)
    return;
  subscription_ = engine().Service<vd::AdService>().SubscribeRewarded(
      [self = RefAs<Vorlan_RewardedItems>()](const std::string& network,
                                             const std::string& placement) {
        if (Vorlan_RewardedItems* items = self.get())
          items->RewardedVideoCompleted(network, placement);
      });
}

void Vorlan_RewardedItems::OnHidden() {
  if (!subscription_)
    return;
  engine().Service<vd::AdService>().UnsubscribeRewarded(*subscription_);
  subscription_.reset();
}

void Vorlan_RewardedItems::ShowRewardedVideo(std::string name) {
  // Stored before either route is taken, since GiveReward takes no argument and reads the name
  // from here.
  currentReward = std::move(name);
  if (!ShowAds) {
    GiveReward();
    return;
  }
  // False means that no source took the request, so no completion is expected and the player is
  // told now. On true nothing is paid yet; RewardedVideoCompleted does that.
  if (!Vorlan_AdsManager::ShowRewardedVideo("game rewards"))
    ShowMessage("Ad Not Available !");
}

void Vorlan_RewardedItems::RewardedVideoCompleted(const std::string& /*network*/,
                                                  const std::string& /*placement*/) {
  GiveReward();
}

void Vorlan_RewardedItems::GiveReward() {
  vd::Log::Info("Rewarded Video Completed !");
  // A copy, because a hook may call ShowRewardedVideo and change currentReward while the loop is
  // still comparing names.
  const std::string name = currentReward;
  // By position, re-checked each time: a reward's hook may change what this component holds.
  for (std::size_t i = 0; i < rewards.size(); ++i) {
    if (rewards[i].name != name)
      continue;
    // The credit is saved before the hook runs, so whatever the hook does, such as leaving the
    // screen, comes after the payment.
    AddReward(name);
    if (i >= rewards.size())
      break;
    // Hook and text are copied out first: the hook may change the list, and with it the entry that
    // holds both.
    const vd::EventHook hook = rewards[i].AfterReward;
    const std::string text = rewards[i].message;
    hook.Invoke();
    ShowMessage(text);
  }
}

void Vorlan_RewardedItems::AddReward(std::string name) {
  if (!SaveData::Instance) {
    vd::Log::Error("Vorlan_RewardedItems: there is no progress record to credit " + name + " to");
    return;
  }
  SaveData& record = *SaveData::Instance;
  for (const RewardItem& reward : rewards) {
    if (reward.name != name)
      continue;
    // The checker refuses a negative amount; one set another way is never taken from the player.
    if (reward.amount < 0) {
      vd::Log::Warning("Vorlan_RewardedItems: reward " + name + " has a negative amount, " +
                       std::to_string(reward.amount) + "; nothing paid");
      continue;
    }
    switch (reward.type) {
      case RewardType::coins:
        record.AddCoins(reward.amount);
        break;
      case RewardType::gems:
        record.AddGems(reward.amount);
        break;
      case RewardType::inventoryItem:
        record.UpdateItem(name, reward.amount);
        break;
      // Nothing to credit, yet the save after the loop still takes place.
      case RewardType::other:
        break;
    }
  }
  Vorlan_SaveLoad::SaveProgress();
}

void Vorlan_RewardedItems::ShowMessage(const std::string& value) {
  ShowInMessageBox(message, "Vorlan_RewardedItems", value);
}

}  // namespace vorlan
