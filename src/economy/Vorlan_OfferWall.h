// The offer panel: shown two seconds after its screen starts when the default rewarded source
// has a video ready, it lets the player watch one. A video watched to the end while the panel's
// component is shown (whoever asked for it) marks the session, so the offer is not made again
// until the game is restarted. It credits nothing itself.
#pragma once

#include <optional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"
#include "platform/services/ads.h"

namespace vorlan {

class Vorlan_OfferWall : public vd::Component {
 public:
  bool EnabeOfferWall = false;  // authored with the panel; nothing depends on it
  vd::Ref<vd::SceneObject> OfferWall;

  // For the panel's watch button; the answer is ignored.
  void ShowRewardedVideo();
  void RewardedVideoCompleted(const std::string& network, const std::string& placement);

  void OnShown() override;
  void OnHidden() override;
  void OnStarted() override;
  static void Describe(vd::Describer<Vorlan_OfferWall>& d);

 private:
  // One check, 2 s of game time after the start, of the default rewarded source only.
  vd::Routine CheckRewardedVideo();

  std::optional<vd::AdService::SubscriptionId> subscription_;
};

}  // namespace vorlan
