/*
 * Offers a rewarded video through a panel that starts hidden and is shown by a delayed check.
 * While the component is shown it is subscribed to completed videos; a completion sets the session
 * flag in GameManager and hides the panel. OnStarted reads that flag, so a later start in the same
 * session skips the check.
 */
#include "economy/Vorlan_OfferWall.h"

#include "economy/Vorlan_AdsManager.h"
#include "platform/core/codec.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "session/GameManager.h"

namespace vorlan {
namespace {

constexpr double kCheckDelay = 2.0;  // seconds of game time after the start

}  // namespace

void Vorlan_OfferWall::Describe(vd::Describer<Vorlan_OfferWall>& d) {
  d.name("Vorlan_OfferWall")
      .field("EnabeOfferWall", &Vorlan_OfferWall::EnabeOfferWall)
      .field("OfferWall", &Vorlan_OfferWall::OfferWall)
      .op("ShowRewardedVideo", &Vorlan_OfferWall::ShowRewardedVideo);
}

void Vorlan_OfferWall::OnShown() {
  // Keeps one subscription at a time: a second would overwrite the stored id, and the first could
  // no longer be removed.
  if (subscription_)
    return;
  subscription_ = engine().Service<vd::AdService>().SubscribeRewarded(
      [self = RefAs<Vorlan_OfferWall>()](const std::string& network, const std::string& placement) {
        if (Vorlan_OfferWall* wall = self.get())
          wall->RewardedVideoCompleted(network, placement);
      });
}

void Vorlan_OfferWall::OnHidden() {
  if (!subscription_)
    return;
  engine().Service<vd::AdService>().UnsubscribeRewarded(*subscription_);
  subscription_.reset();
}

void Vorlan_OfferWall::OnStarted() {
  vd::SceneObject* panel = OfferWall.get();
  if (panel == nullptr)
    return;
  panel->SetShown(false);
  if (GameManager::Instance().SessionAd)
    return;
  if (shown())  // the panel may carry this component itself
    StartRoutine(CheckRewardedVideo());
}

vd::Routine Vorlan_OfferWall::CheckRewardedVideo() {
  co_await vd::Seconds(kCheckDelay);
  if (engine().Service<vd::AdService>().IsReady(vd::AdKind::Rewarded)) {
    // The handle is resolved again because the panel may have been removed during the wait.
    if (vd::SceneObject* panel = OfferWall.get())
      panel->SetShown(true);
  } else {
    vd::Log::Info("Rewarded Video Not Available !");
  }
}

void Vorlan_OfferWall::ShowRewardedVideo() {
  Vorlan_AdsManager::ShowRewardedVideo("Rewarded Video");
}

void Vorlan_OfferWall::RewardedVideoCompleted(const std::string& /*network*/,
                                              const std::string& /*placement*/) {
  GameManager::Instance().SessionAd = true;
  Vorlan_AdsManager::HideBanner();
  if (vd::SceneObject* panel = OfferWall.get())
    panel->SetShown(false);
}

}  // namespace vorlan
