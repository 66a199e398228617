// The one entry point through which the game asks the ad service for an interstitial, a rewarded
// video or a banner. Stateless: every operation is static, writes one info line naming
// the requester, and for interstitials and rewarded videos walks the chain of sources (the
// default source, then the build's second and third networks at the default placement), asking
// the first ready one to show. A later source is queried only when every earlier one was not
// ready; exactly one show request goes out per true result.
#pragma once

#include <string>

#include "platform/services/ads.h"

namespace vorlan {

class Vorlan_AdsManager {
 public:
  Vorlan_AdsManager() = delete;

  // "Init Ad:---- " + SceneName; true when one source was asked to show an interstitial.
  static bool ShowInterstitial(const std::string& SceneName);
  // "Rewarded Ad:---- " + SceneName; true when one source was asked to show a rewarded video.
  // A true result says nothing about the video being watched: pay on the completion event.
  static bool ShowRewardedVideo(const std::string& SceneName);
  // "Banner Ad:---- " + SceneName, then the default banner at `position`; no readiness query.
  static void ShowBanner(const std::string& SceneName, vd::BannerPosition position);
  // "Hide Banner Called ---------->" and nothing else: a shown banner stays.
  static void HideBanner();

  // The chain itself, over anything with IsReady(kind, source) and Show(kind, source) (the ad
  // service, or a recording stand-in in tests). The first ready source is asked to show and its
  // answer returned; later sources are not queried. False, with nothing asked, when none is
  // ready.
  template <class Ads>
  static bool ShowFirstReady(Ads& ads, vd::AdKind kind) {
    for (vd::AdSource source : {vd::AdSource::Default, vd::AdSource::Second, vd::AdSource::Third}) {
      if (ads.IsReady(kind, source))
        return ads.Show(kind, source);
    }
    return false;
  }
};

}  // namespace vorlan
