/*
 * Keeps a simulated ad state: three sources with readiness flags, at most one rewarded video
 * showing, the current banner and a bounded log of requests. Calls that name a network are first
 * resolved to a source, then take the same path as calls that give the source directly. Accepted
 * requests change the state and go through Record, which Dump later reads. A rewarded video
 * accepted by Show blocks further ones until CompleteRewarded or CloseRewarded clears it.
 */
#include "platform/services/ads.h"

#include <utility>

#include "platform/content/build_settings.h"
#include "platform/core/codec.h"
#include "platform/core/log.h"

namespace vd {
namespace {

// The slot in Source::ready. Configure fills that array in the same order, interstitial then
// rewarded, so the two must change together.
std::size_t KindIndex(AdKind kind) {
  return kind == AdKind::Interstitial ? 0 : 1;
}

std::size_t SourceIndex(AdSource source) {
  switch (source) {
    case AdSource::Default:
      return 0;
    case AdSource::Second:
      return 1;
    case AdSource::Third:
      return 2;
  }
  // Reached only by a value outside the enumerators, which then counts as the default source.
  return 0;
}

}  // namespace

// Gives each source a name and flags from the start, but leaves the service uninitialised, so
// requests are still refused.
AdService::AdService(Engine& /*engine*/) {
  Configure(BuildSettings{});
}

void AdService::Configure(const BuildSettings& settings) {
  const auto set = [this](AdSource which, const std::string& network, const AdReadiness& ready) {
    Source& s = source(which);
    s.network = network;
    s.ready = {ready.interstitial, ready.rewarded};
  };
  set(AdSource::Default, settings.defaultNetwork, settings.defaultReady);
  set(AdSource::Second, settings.secondNetwork, settings.secondReady);
  set(AdSource::Third, settings.thirdNetwork, settings.thirdReady);
}

const std::string& AdService::NetworkName(AdSource which) const {
  return source(which).network;
}

const AdService::Source& AdService::source(AdSource which) const {
  return sources_[SourceIndex(which)];
}

AdService::Source& AdService::source(AdSource which) {
  return sources_[SourceIndex(which)];
}

std::optional<AdSource> AdService::FindNetwork(std::string_view network) const {
  // In source order, so a name shared by two sources means the earlier one.
  for (AdSource which : {AdSource::Default, AdSource::Second, AdSource::Third}) {
    // The match is exact, including case.
    if (source(which).network == network)
      return which;
  }
  return std::nullopt;
}

bool AdService::IsReady(AdKind kind, std::string_view network) const {
  const auto which = FindNetwork(network);
  return which && IsReady(kind, *which);
}

bool AdService::IsReady(AdKind kind, AdSource which) const {
  // SetReady and Configure store flags at any time; this test is what holds them back until
  // initialisation.
  return initialized_ && source(which).ready[KindIndex(kind)];
}

void AdService::SetReady(AdKind kind, AdSource which, bool ready) {
  source(which).ready[KindIndex(kind)] = ready;
}

bool AdService::Show(AdKind kind, std::string_view network) {
  const auto which = FindNetwork(network);
  if (!which) {
    Log::Error("Ad service: there is no ad network named \"" + std::string(network) + "\"");
    return false;
  }
  return Show(kind, *which);
}

bool AdService::Show(AdKind kind, AdSource which) {
  if (!IsReady(kind, which))
    return false;
  // One video at a time, as a player could not start a second one over the first.
  if (kind == AdKind::Rewarded && rewarded_showing_)
    return false;
  AdShowRequest request{kind, source(which).network, std::string(kDefaultAdPlacement)};
  if (kind == AdKind::Rewarded)
    rewarded_showing_ = request;
  // The rewarded copy is taken above, before this move; in the other order rewarded_showing_ would
  // hold a moved-from request.
  Record(std::move(request));
  return true;
}

bool AdService::ShowBanner(BannerPosition position) {
  if (!initialized_)
    return false;
  banner_ = position;
  Record(AdBannerRequest{position});
  return true;
}

bool AdService::HideBanner() {
  if (!initialized_)
    return false;
  banner_.reset();
  // A request without a position is the record of a hide, which Dump writes as "hidden".
  Record(AdBannerRequest{});
  return true;
}

void AdService::Record(AdRequest request) {
  // Makes room before adding: with 100 kept, the next request pushes out the oldest and the size
  // stays at 100.
  if (requests_.size() == kRequestWindow)
    requests_.erase(requests_.begin());
  requests_.push_back(std::move(request));
}

AdService::SubscriptionId AdService::SubscribeRewarded(RewardedHandler handler) {
  return rewarded_.Add(std::move(handler));
}

void AdService::UnsubscribeRewarded(SubscriptionId id) {
  rewarded_.Remove(id);
}

bool AdService::CompleteRewarded() {
  if (!rewarded_showing_)
    return false;
  // Closed before anyone hears of it, so a handler may show the next video.
  const AdShowRequest shown = std::move(*rewarded_showing_);
  // Moving out of the optional leaves it engaged, so the reset is what ends the showing; without
  // it a Show from a handler would be refused.
  rewarded_showing_.reset();
  rewarded_.Invoke(shown.network, shown.placement);
  return true;
}

bool AdService::CloseRewarded() {
  if (!rewarded_showing_)
    return false;
  rewarded_showing_.reset();
  return true;
}

Json AdService::Dump() const {
  Json out = Json::array();
  for (const AdRequest& request : requests_) {
    if (const auto* show = std::get_if<AdShowRequest>(&request)) {
      out.push_back(Json{{"kind", EnumName(show->kind)},
                         {"network", show->network},
                         {"placement", show->placement}});
    } else {
      const auto& banner = std::get<AdBannerRequest>(request);
      out.push_back(
          Json{{"banner", banner.position ? std::string(EnumName(*banner.position)) : "hidden"}});
    }
  }
  return out;
}

}  // namespace vd
