// The ad service wrapper: the chain of sources, the log lines and the banner calls.
#include "economy/Vorlan_AdsManager.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/content/build_settings.h"
#include "platform/core/log.h"
#include "platform/services/ads.h"
#include "support/fixture.h"

namespace vorlan {
namespace {

using vd::AdKind;
using vd::AdSource;

// Both the chain tests and the fixture's reset loop over this list, so a kind missing here is
// neither tried on every path nor cleared before a test.
constexpr AdKind kKinds[] = {AdKind::Interstitial, AdKind::Rewarded};

// Records every query and show request the chain makes, in order.
struct RecordingAds {
  // Equality is defaulted over all three fields, so comparing two vectors of calls checks the
  // number of calls, their order, their kind and their source in one step.
  struct Call {
    bool show = false;  // false: a readiness query
    AdKind kind = AdKind::Interstitial;
    AdSource source = AdSource::Default;
    friend bool operator==(const Call&, const Call&) = default;
  };

  // The query is recorded before the answer is given, so a source that is not ready still leaves
  // its trace. The source's numeric value picks the slot in ready, which ties Default, Second and
  // Third to 0, 1 and 2.
  bool IsReady(AdKind kind, AdSource source) {
    calls.push_back({false, kind, source});
    return ready[static_cast<int>(source)];
  }
  // Accepts whatever it is given without looking at ready. A false result from the chain can
  // therefore come only from finding no ready source, never from a refusal here.
  bool Show(AdKind kind, AdSource source) {
    calls.push_back({true, kind, source});
    return true;
  }

  // One slot for each source, indexed by the enum's value. A further source needs a further slot,
  // or IsReady would read past the end.
  bool ready[3] = {false, false, false};
  std::vector<Call> calls;
};

RecordingAds::Call Query(AdKind kind, AdSource source) {
  return {false, kind, source};
}
RecordingAds::Call Shown(AdKind kind, AdSource source) {
  return {true, kind, source};
}

// All three sources are ready, although one would do. The record of one query and one show proves
// that the chain stops at the first ready source instead of asking them all and then choosing.
TEST(AdChainTest, WithTheDefaultSourceReadyOnlyItIsQueriedAndShown) {
  for (AdKind kind : kKinds) {
    RecordingAds ads;
    ads.ready[0] = ads.ready[1] = ads.ready[2] = true;
    // The recorder shares no base class with the engine's ad service, so ShowFirstReady has to
    // work on anything with matching IsReady and Show calls. Changing those signatures means
    // changing the recorder as well.
    EXPECT_TRUE(Vorlan_AdsManager::ShowFirstReady(ads, kind));
    EXPECT_EQ(ads.calls,
              (std::vector{Query(kind, AdSource::Default), Shown(kind, AdSource::Default)}));
  }
}

// With ready at {false, false, true} the chain makes four calls: a query for Default, Second and
// Third in turn, then a show for Third.
TEST(AdChainTest, WithOnlyTheThirdReadyTheFirstTwoAreQueriedAndTheThirdShows) {
  for (AdKind kind : kKinds) {
    RecordingAds ads;
    ads.ready[2] = true;
    EXPECT_TRUE(Vorlan_AdsManager::ShowFirstReady(ads, kind));
    EXPECT_EQ(ads.calls, (std::vector{Query(kind, AdSource::Default), Query(kind, AdSource::Second),
                                      Query(kind, AdSource::Third), Shown(kind, AdSource::Third)}));
  }
}

// Third is ready as well, so its absence from the record comes from the chain stopping at Second
// and not from Third having nothing to offer.
TEST(AdChainTest, WithOnlyTheSecondReadyTheThirdIsNotQueried) {
  RecordingAds ads;
  ads.ready[1] = ads.ready[2] = true;
  EXPECT_TRUE(Vorlan_AdsManager::ShowFirstReady(ads, AdKind::Rewarded));
  EXPECT_EQ(ads.calls, (std::vector{Query(AdKind::Rewarded, AdSource::Default),
                                    Query(AdKind::Rewarded, AdSource::Second),
                                    Shown(AdKind::Rewarded, AdSource::Second)}));
}

TEST(AdChainTest, WithNothingReadyAllThreeAreQueriedAndNothingShown) {
  RecordingAds ads;
  EXPECT_FALSE(Vorlan_AdsManager::ShowFirstReady(ads, AdKind::Interstitial));
  EXPECT_EQ(ads.calls, (std::vector{Query(AdKind::Interstitial, AdSource::Default),
                                    Query(AdKind::Interstitial, AdSource::Second),
                                    Query(AdKind::Interstitial, AdSource::Third)}));
}

// The wrapper over the engine's ad service.
class AdsManagerTest : public vd::test::EngineFixture {
 protected:
  // The three networks get different names so that a request tells which source it came from.
  // Readiness is cleared for all six pairs of kind and source after Initialize, so each test
  // starts with nothing ready, whatever Initialize may have set.
  AdsManagerTest() {
    vd::BuildSettings settings;
    settings.defaultNetwork = "NetworkA";
    settings.secondNetwork = "NetworkB";
    settings.thirdNetwork = "NetworkC";
    ads_.Configure(settings);
    ads_.Initialize();
    for (AdKind kind : kKinds) {
      for (AdSource source : {AdSource::Default, AdSource::Second, AdSource::Third})
        ads_.SetReady(kind, source, false);
    }
  }

  // Every line written, as level and text.
  std::vector<std::pair<vd::LogLevel, std::string>> Lines() const {
    std::vector<std::pair<vd::LogLevel, std::string>> lines;
    for (const auto& line : log_.lines())
      lines.emplace_back(line.level, line.text);
    return lines;
  }
  static std::pair<vd::LogLevel, std::string> Info(std::string text) {
    return {vd::LogLevel::Info, std::move(text)};
  }
  // The expected request carries the default placement, so comparing whole requests also checks
  // that the wrapper adds no placement of its own. The label given to the wrapper appears in the
  // log line only.
  static vd::AdRequest Request(AdKind kind, std::string network) {
    return vd::AdShowRequest{kind, std::move(network), std::string(vd::kDefaultAdPlacement)};
  }
  // Returns the same AdRequest type as Request does, so show and banner requests can be compared
  // against the one list the service keeps.
  static vd::AdRequest Banner(std::optional<vd::BannerPosition> position) {
    return vd::AdBannerRequest{position};
  }

  // Bound from the base class's engine_ before this class's constructor body runs, which is why
  // that body can already configure the service through it.
  vd::AdService& ads_ = engine_.Service<vd::AdService>();
};

// Second is ready too, so the single request for NetworkA shows that Default is preferred.
// Comparing all the lines also rules out a second line for the show itself.
TEST_F(AdsManagerTest, AnInterstitialFromTheDefaultSource) {
  ads_.SetReady(AdKind::Interstitial, AdSource::Default, true);
  ads_.SetReady(AdKind::Interstitial, AdSource::Second, true);
  EXPECT_TRUE(Vorlan_AdsManager::ShowInterstitial("Main Menu"));
  EXPECT_EQ(ads_.requests(), (std::vector{Request(AdKind::Interstitial, "NetworkA")}));
  EXPECT_EQ(Lines(), (std::vector{Info("Init Ad:---- Main Menu")}));
}

// The first two interstitial sources stay not ready, so the chain falls through to NetworkC. The
// log line names the label only and reads the same whichever network serves the ad.
TEST_F(AdsManagerTest, AnInterstitialFromTheThirdNetwork) {
  ads_.SetReady(AdKind::Interstitial, AdSource::Third, true);
  ads_.SetReady(AdKind::Rewarded, AdSource::Default, true);  // the other kind does not count
  EXPECT_TRUE(Vorlan_AdsManager::ShowInterstitial("Game Play - Level : 3"));
  EXPECT_EQ(ads_.requests(), (std::vector{Request(AdKind::Interstitial, "NetworkC")}));
  EXPECT_EQ(Lines(), (std::vector{Info("Init Ad:---- Game Play - Level : 3")}));
}

// Default is skipped as not ready and Second wins over Third, which gives NetworkB. The service
// also has to report a rewarded video as showing, a state that later requests depend on.
TEST_F(AdsManagerTest, ARewardedVideoFromTheSecondNetwork) {
  ads_.SetReady(AdKind::Rewarded, AdSource::Second, true);
  ads_.SetReady(AdKind::Rewarded, AdSource::Third, true);
  EXPECT_TRUE(Vorlan_AdsManager::ShowRewardedVideo("game rewards"));
  EXPECT_EQ(ads_.requests(), (std::vector{Request(AdKind::Rewarded, "NetworkB")}));
  EXPECT_TRUE(ads_.rewarded_showing());
  EXPECT_EQ(Lines(), (std::vector{Info("Rewarded Ad:---- game rewards")}));
}

TEST_F(AdsManagerTest, WithNothingReadyTheOnlyEffectIsTheLogLine) {
  ads_.SetReady(AdKind::Rewarded, AdSource::Default, true);  // the other kind does not count
  EXPECT_FALSE(Vorlan_AdsManager::ShowInterstitial("Loading Screen"));
  EXPECT_TRUE(ads_.requests().empty());
  EXPECT_EQ(Lines(), (std::vector{Info("Init Ad:---- Loading Screen")}));

  // Without this the second half would also find the interstitial's line and the exact comparison
  // below would fail.
  log_.Clear();
  // Readiness is turned round for the second half: now only an interstitial is ready while a
  // rewarded video is asked for, so neither kind can borrow the other's source.
  ads_.SetReady(AdKind::Rewarded, AdSource::Default, false);
  ads_.SetReady(AdKind::Interstitial, AdSource::Second, true);
  EXPECT_FALSE(Vorlan_AdsManager::ShowRewardedVideo("Rewarded Video"));
  EXPECT_TRUE(ads_.requests().empty());
  EXPECT_FALSE(ads_.rewarded_showing());
  EXPECT_EQ(Lines(), (std::vector{Info("Rewarded Ad:---- Rewarded Video")}));
}

// Nothing is ready, so both show calls return false, yet each still writes its line. The prefix
// keeps its trailing space, and the three lines come in the order of the calls.
TEST_F(AdsManagerTest, AnEmptyLabelGivesThePrefixAlone) {
  EXPECT_FALSE(Vorlan_AdsManager::ShowInterstitial(""));
  EXPECT_FALSE(Vorlan_AdsManager::ShowRewardedVideo(""));
  Vorlan_AdsManager::ShowBanner("", vd::BannerPosition::Bottom);
  EXPECT_EQ(Lines(), (std::vector{Info("Init Ad:---- "), Info("Rewarded Ad:---- "),
                                  Info("Banner Ad:---- ")}));
}

TEST_F(AdsManagerTest, EachTrueResultIsOneShowRequest) {
  ads_.SetReady(AdKind::Interstitial, AdSource::Default, true);
  EXPECT_TRUE(Vorlan_AdsManager::ShowInterstitial("Main Menu"));
  EXPECT_TRUE(Vorlan_AdsManager::ShowInterstitial("Main Menu"));  // showing keeps it ready
  EXPECT_EQ(ads_.requests(), (std::vector{Request(AdKind::Interstitial, "NetworkA"),
                                          Request(AdKind::Interstitial, "NetworkA")}));
}

// A ready source that the service then refuses (a rewarded video is already showing): the
// answer is the service's, and the chain does not go on to a later source.
TEST_F(AdsManagerTest, ARefusedRequestIsFalseAndGoesNoFurther) {
  ads_.SetReady(AdKind::Rewarded, AdSource::Default, true);
  ads_.SetReady(AdKind::Rewarded, AdSource::Second, true);
  // This has to succeed for the test to mean anything, because the video it leaves showing is the
  // reason the next call is refused.
  ASSERT_TRUE(Vorlan_AdsManager::ShowRewardedVideo("game rewards"));
  EXPECT_FALSE(Vorlan_AdsManager::ShowRewardedVideo("game rewards"));
  // Still one request: the refused one is not recorded, and NetworkB was not tried although Second
  // is ready.
  EXPECT_EQ(ads_.requests(), (std::vector{Request(AdKind::Rewarded, "NetworkA")}));
}

// A repeated call for the same position is not merged with the first. Each one reaches the service
// and writes its own line, while the service's current banner simply stays at Top.
TEST_F(AdsManagerTest, ABannerTwiceIsTwoRequests) {
  Vorlan_AdsManager::ShowBanner("Main Menu", vd::BannerPosition::Top);
  Vorlan_AdsManager::ShowBanner("Main Menu", vd::BannerPosition::Top);
  EXPECT_EQ(ads_.requests(),
            (std::vector{Banner(vd::BannerPosition::Top), Banner(vd::BannerPosition::Top)}));
  EXPECT_EQ(ads_.banner(), vd::BannerPosition::Top);
  EXPECT_EQ(Lines(),
            (std::vector{Info("Banner Ad:---- Main Menu"), Info("Banner Ad:---- Main Menu")}));
}

// BottomRight is used by no other test here, so a position fixed inside the wrapper could not pass
// them all.
TEST_F(AdsManagerTest, TheBannerPositionIsPassedThrough) {
  Vorlan_AdsManager::ShowBanner("x", vd::BannerPosition::BottomRight);
  EXPECT_EQ(ads_.requests(), (std::vector{Banner(vd::BannerPosition::BottomRight)}));
}

TEST_F(AdsManagerTest, HideBannerLeavesTheBanner) {
  Vorlan_AdsManager::ShowBanner("Main Menu", vd::BannerPosition::Top);
  // Drops the line written by ShowBanner, leaving only what HideBanner writes for the comparison
  // below.
  log_.Clear();
  Vorlan_AdsManager::HideBanner();
  EXPECT_EQ(ads_.banner(), vd::BannerPosition::Top);
  EXPECT_EQ(ads_.requests(), (std::vector{Banner(vd::BannerPosition::Top)}));
  EXPECT_EQ(Lines(), (std::vector{Info("Hide Banner Called ---------->")}));
}

}  // namespace
}  // namespace vorlan
