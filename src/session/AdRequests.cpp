/*
 * Holds one process-wide set of ad callbacks and passes each request on to it. The two callbacks
 * are checked separately, so a request made before its own one is connected ends in an error line.
 */
#include "session/AdRequests.h"

#include <utility>

#include "platform/core/log.h"

namespace vorlan {
namespace {

AdRequests& Slot() {
  static AdRequests requests;
  return requests;
}

}  // namespace

void ConnectAdRequests(AdRequests requests) {
  // Replaces both callbacks together: one left empty in `requests` is disconnected.
  Slot() = std::move(requests);
}

void RequestInterstitial(const std::string& label) {
  if (!Slot().ShowInterstitial) {
    vd::Log::Error("No ad requests are connected to the session: no interstitial for " + label);
    return;
  }
  Slot().ShowInterstitial(label);
}

void RequestBanner(const std::string& label, vd::BannerPosition position) {
  if (!Slot().ShowBanner) {
    vd::Log::Error("No ad requests are connected to the session: no banner for " + label);
    return;
  }
  Slot().ShowBanner(label, position);
}

}  // namespace vorlan
