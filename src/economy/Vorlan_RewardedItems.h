// Rewards for watched videos. A button asks for a reward by name; the component asks the ad
// wrapper for a rewarded video and, when the ad service reports a video watched to the end,
// credits the reward to the progress record, saves, fires the reward's hook and shows its
// message. It listens to every completion while it is shown, whoever asked for the video, and
// pays the reward last asked for.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event_hook.h"
#include "platform/core/named_enum.h"
#include "platform/core/reflection.h"
#include "platform/services/ads.h"
#include "platform/ui/ui.h"

namespace vorlan {

VD_NAMED_ENUM(RewardType, coins, gems, inventoryItem, other)

// One named reward. For `inventoryItem` the name is also the inventory identifier; `other`
// credits nothing and is carried out by AfterReward alone.
struct RewardItem {
  std::string name;
  RewardType type = RewardType::coins;
  std::string message;
  int amount = 0;
  vd::EventHook AfterReward;  // fired after the credit, before the message

  static void Describe(vd::Describer<RewardItem>& d);
};

class Vorlan_RewardedItems : public vd::Component {
 public:
  bool ShowAds = true;             // false: a reward is paid at once, without a video
  vd::Ref<vd::TextLabel> message;  // its parent object is the message box
  std::vector<RewardItem> rewards;

  // For the reward buttons: remembers `name`, then asks for a video (or pays at once).
  void ShowRewardedVideo(std::string name);
  // Credits every reward named `name` and saves, always; no video, hook or message.
  void AddReward(std::string name);
  // The completion handler; both arguments are ignored.
  void RewardedVideoCompleted(const std::string& network, const std::string& placement);

  const std::string& current_reward() const { return currentReward; }

  void OnShown() override;
  void OnHidden() override;
  static void Describe(vd::Describer<Vorlan_RewardedItems>& d);

 private:
  void GiveReward();
  void ShowMessage(const std::string& value);

  std::string currentReward;
  std::optional<vd::AdService::SubscriptionId> subscription_;
};

}  // namespace vorlan
