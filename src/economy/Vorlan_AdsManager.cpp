/*
 * Passes ad requests on to the ad service of the current engine, which is looked up again for each
 * request instead of being kept. The info line comes before the service is asked, so a request
 * that finds no ready ad is logged too.
 */
#include "economy/Vorlan_AdsManager.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace vorlan {
namespace {

vd::AdService& Ads() {
  return vd::Engine::Current().Service<vd::AdService>();
}

}  // namespace

bool Vorlan_AdsManager::ShowInterstitial(const std::string& SceneName) {
  vd::Log::Info("Init Ad:---- " + SceneName);
  return ShowFirstReady(Ads(), vd::AdKind::Interstitial);
}

bool Vorlan_AdsManager::ShowRewardedVideo(const std::string& SceneName) {
  vd::Log::Info("Rewarded Ad:---- " + SceneName);
  return ShowFirstReady(Ads(), vd::AdKind::Rewarded);
}

void Vorlan_AdsManager::ShowBanner(const std::string& SceneName, vd::BannerPosition position) {
  vd::Log::Info("Banner Ad:---- " + SceneName);
  Ads().ShowBanner(position);
}

void Vorlan_AdsManager::HideBanner() {
  vd::Log::Info("Hide Banner Called ---------->");
}

}  // namespace vorlan
