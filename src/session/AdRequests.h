// The main menu's ad requests. The ad wrapper sits above this folder, so the list of game types
// connects it here (ConnectAdRequests) when the game starts.
#pragma once

#include <functional>
#include <string>

#include "platform/services/ads.h"

namespace vorlan {

struct AdRequests {
  std::function<bool(const std::string& label)> ShowInterstitial;
  std::function<void(const std::string& label, vd::BannerPosition position)> ShowBanner;
};

void ConnectAdRequests(AdRequests requests);
// Error line, and nothing asked, when nothing has been connected.
void RequestInterstitial(const std::string& label);
void RequestBanner(const std::string& label, vd::BannerPosition position);

}  // namespace vorlan
