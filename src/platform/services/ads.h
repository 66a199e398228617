// The ad service, simulated: nothing is fetched or drawn. It keeps per-source readiness of
// interstitials and rewarded videos, records the latest accepted show requests and banner changes
// in order (what playtests and the dump line read), and raises the rewarded-completion event when
// the shown video is reported watched to the end.
//
// Sources: the default source is the build's default network at the default placement; the
// second and third networks of the build are reached by name, also at the default placement.
//
// The model, kept simple on purpose:
//   - Nothing is ready and nothing is shown until Initialize(); readiness set before then is kept
//     and counts from Initialize() on.
//   - Showing does not use readiness up: a source stays ready until set otherwise.
//   - A refused request (not initialised, source not ready, unknown network, a rewarded video
//     already showing) returns false and is not recorded.
//   - Interstitials close at once; a rewarded video stays showing until it is completed or closed.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/listener_list.h"
#include "platform/core/named_enum.h"
#include "platform/core/reflection.h"

namespace vd {

struct BuildSettings;

// Named as scripts and the dump line write them.
VD_NAMED_ENUM(AdKind, VD_AUTHORED_AS(Interstitial, "interstitial"),
              VD_AUTHORED_AS(Rewarded, "rewarded"))

VD_NAMED_ENUM(AdSource, VD_AUTHORED_AS(Default, "default"), VD_AUTHORED_AS(Second, "second"),
              VD_AUTHORED_AS(Third, "third"))

VD_NAMED_ENUM(BannerPosition, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight)

// The placement every source shows at.
inline constexpr std::string_view kDefaultAdPlacement = "default";

struct AdShowRequest {
  AdKind kind = AdKind::Interstitial;
  std::string network;
  std::string placement;

  friend bool operator==(const AdShowRequest&, const AdShowRequest&) = default;
};

// A banner shown at `position`, or hidden when it has none.
struct AdBannerRequest {
  std::optional<BannerPosition> position;

  friend bool operator==(const AdBannerRequest&, const AdBannerRequest&) = default;
};

using AdRequest = std::variant<AdShowRequest, AdBannerRequest>;

class AdService : public EngineService {
 public:
  using RewardedHandler =
      std::function<void(const std::string& network, const std::string& placement)>;
  using SubscriptionId = ListenerList<const std::string&, const std::string&>::Id;

  // Starts with the networks and readiness of default build settings.
  explicit AdService(Engine& engine);

  // Harmless to call again.
  void Initialize() { initialized_ = true; }
  bool IsInitialized() const { return initialized_; }

  // The networks and their starting readiness; readiness set earlier is replaced.
  void Configure(const BuildSettings& settings);
  const std::string& NetworkName(AdSource source) const;

  // Readiness counts only once initialised. An unknown network is never ready.
  bool IsReady(AdKind kind) const { return IsReady(kind, AdSource::Default); }
  bool IsReady(AdKind kind, std::string_view network) const;
  bool IsReady(AdKind kind, AdSource source) const;
  void SetReady(AdKind kind, AdSource source, bool ready);

  // True when accepted (and recorded); see the model above for refusals. An unknown network is
  // also an error line, since it is a fault of the caller.
  bool Show(AdKind kind) { return Show(kind, AdSource::Default); }
  bool Show(AdKind kind, std::string_view network);
  bool Show(AdKind kind, AdSource source);

  // Recorded every time, even when nothing changes, so tests see what the game asked for.
  // Refused (false, not recorded) before Initialize().
  bool ShowBanner(BannerPosition position);
  bool HideBanner();
  std::optional<BannerPosition> banner() const { return banner_; }

  // The rewarded video being shown: its network and placement.
  bool rewarded_showing() const { return rewarded_showing_.has_value(); }
  const std::optional<AdShowRequest>& shown_rewarded() const { return rewarded_showing_; }

  // Handlers are told, on the caller's (main) thread, when the shown rewarded video was watched
  // to the end. Those subscribed when the completion is reported are told, in subscription
  // order; one unsubscribed meanwhile (by an earlier handler) is skipped, and one subscribed
  // meanwhile waits for the next completion.
  SubscriptionId SubscribeRewarded(RewardedHandler handler);
  void UnsubscribeRewarded(SubscriptionId id);
  std::size_t rewarded_subscribers() const { return rewarded_.size(); }

  // The shown rewarded video was watched to the end: it closes, then the handlers are told.
  // False (nothing raised) when none is showing.
  bool CompleteRewarded();
  // Closed early: no event. False when none is showing.
  bool CloseRewarded();

  // The latest kRequestWindow requests, oldest first: a game that runs for days keeps no more.
  static constexpr std::size_t kRequestWindow = 100;
  const std::vector<AdRequest>& requests() const { return requests_; }
  // The requests kept, in order: {"kind": "rewarded", "network": "...", "placement": "..."} for
  // shows, {"banner": "TopLeft"} or {"banner": "hidden"} for banners.
  Json Dump() const;

 private:
  struct Source {
    std::string network;
    std::array<bool, 2> ready{};  // by AdKind
  };

  void Record(AdRequest request);
  const Source& source(AdSource which) const;
  Source& source(AdSource which);
  std::optional<AdSource> FindNetwork(std::string_view network) const;

  std::array<Source, 3> sources_;
  bool initialized_ = false;
  std::optional<BannerPosition> banner_;
  std::optional<AdShowRequest> rewarded_showing_;
  std::vector<AdRequest> requests_;
  ListenerList<const std::string&, const std::string&> rewarded_;
};

}  // namespace vd
