/*
 * Takes the ad service from its settings to the end of a rewarded video, first by direct calls,
 * then by script commands. Configure names the networks and sets what is ready at the start; a
 * show is accepted only after Initialize and when that kind is ready at the chosen source.
 * Accepted shows and banner changes go into a list of limited length, which the dump prints. A
 * rewarded video stays showing until it is completed, which calls the subscribers, or closed,
 * which calls none. The service belongs to the engine, so direct calls and scripts change the same
 * state.
 */
#include "platform/services/ads.h"

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/content/build_settings.h"
#include "platform/script/commands.h"
#include "platform/script/script_runner.h"
#include "support/fixture.h"

namespace vd {
namespace {

// The loops below take their combinations from these two arrays, so a new kind or source is not
// tested until it is added here.
constexpr AdKind kKinds[] = {AdKind::Interstitial, AdKind::Rewarded};
constexpr AdSource kSources[] = {AdSource::Default, AdSource::Second, AdSource::Third};

// Configures the three networks but leaves Initialize to the tests, since some of them check what
// happens before it.
class AdTest : public test::EngineFixture {
 protected:
  AdTest() {
    BuildSettings settings;
    settings.defaultNetwork = "NetworkA";
    settings.secondNetwork = "NetworkB";
    settings.thirdNetwork = "NetworkC";
    ads_.Configure(settings);
  }

  void ShowRewarded() {
    ads_.Initialize();
    ads_.SetReady(AdKind::Rewarded, AdSource::Default, true);
    // An ASSERT in a helper returns from the helper alone, so a test goes on after a failure here.
    // It also needs a void function. Rewarded stays ready at the default source afterwards, which
    // lets tests show another video.
    ASSERT_TRUE(ads_.Show(AdKind::Rewarded));
  }

  AdService& ads_ = engine_.Service<AdService>();
};

// --- readiness ---

TEST_F(AdTest, ReadinessIsKeptPerKindAndSource) {
  ads_.Initialize();
  for (AdKind kind : kKinds) {
    for (AdSource source : kSources) {
      SCOPED_TRACE(std::string(EnumName(kind)) + " at " + ads_.NetworkName(source));
      // Clears what the round before has set, so that exactly one of the six pairs is on.
      for (AdKind k : kKinds) {
        for (AdSource s : kSources)
          ads_.SetReady(k, s, false);
      }
      ads_.SetReady(kind, source, true);
      for (AdKind k : kKinds) {
        for (AdSource s : kSources) {
          const bool want = k == kind && s == source;
          EXPECT_EQ(ads_.IsReady(k, s), want);
          // The name of a network must lead to the same readiness as its source.
          EXPECT_EQ(ads_.IsReady(k, ads_.NetworkName(s)), want);
        }
        // Without a source the question is about the default one, so a video ready elsewhere does
        // not count.
        EXPECT_EQ(ads_.IsReady(k), k == kind && source == AdSource::Default);
      }
    }
  }
  EXPECT_FALSE(ads_.IsReady(AdKind::Interstitial, "NoSuchNetwork"));
}

TEST_F(AdTest, NothingIsReadyOrShownBeforeInitialize) {
  // Kept but not reported yet: the same setting counts once Initialize has run, without being set
  // again.
  ads_.SetReady(AdKind::Interstitial, AdSource::Default, true);
  EXPECT_FALSE(ads_.IsInitialized());
  EXPECT_FALSE(ads_.IsReady(AdKind::Interstitial));
  EXPECT_FALSE(ads_.Show(AdKind::Interstitial));
  EXPECT_FALSE(ads_.ShowBanner(BannerPosition::Top));
  // Refused requests leave no record.
  EXPECT_TRUE(ads_.requests().empty());

  ads_.Initialize();
  // A second call changes nothing, and the readiness set earlier survives both.
  ads_.Initialize();
  EXPECT_TRUE(ads_.IsInitialized());
  EXPECT_TRUE(ads_.IsReady(AdKind::Interstitial));
  EXPECT_TRUE(ads_.Show(AdKind::Interstitial));
  EXPECT_EQ(ads_.requests().size(), 1u);
}

TEST_F(AdTest, ConfigureSetsNetworksAndStartingReadiness) {
  BuildSettings settings;
  settings.defaultNetwork = "NetworkX";
  settings.secondNetwork = "NetworkY";
  settings.thirdNetwork = "NetworkZ";
  // secondReady is left out on purpose of the table below, where NetworkY starts with neither kind
  // ready.
  settings.defaultReady = {.interstitial = true, .rewarded = false};
  settings.thirdReady = {.interstitial = false, .rewarded = true};
  ads_.SetReady(AdKind::Rewarded, AdSource::Second, true);  // replaced by the settings
  ads_.Configure(settings);
  ads_.Initialize();

  EXPECT_EQ(ads_.NetworkName(AdSource::Second), "NetworkY");
  const std::vector<std::tuple<std::string, bool, bool>> want = {
      {"NetworkX", true, false}, {"NetworkY", false, false}, {"NetworkZ", false, true}};
  for (const auto& [network, interstitial, rewarded] : want) {
    SCOPED_TRACE(network);
    EXPECT_EQ(ads_.IsReady(AdKind::Interstitial, network), interstitial);
    EXPECT_EQ(ads_.IsReady(AdKind::Rewarded, network), rewarded);
  }
  // The names from the fixture's settings are gone, not kept beside the new ones.
  EXPECT_FALSE(ads_.IsReady(AdKind::Interstitial, "NetworkA"));
}

// --- requests ---

TEST_F(AdTest, OnlyTheLatestRequestsAreKept) {
  ads_.Initialize();
  // Far more than the window holds, so old requests are dropped many times over. The last index is
  // 3 * kRequestWindow + 6, and the check for a shown banner at the end needs it to be even, so
  // the window must be an even number.
  const std::size_t made = 3 * AdService::kRequestWindow + 7;
  for (std::size_t i = 0; i < made; ++i) {
    ASSERT_TRUE(i % 2 == 0 ? ads_.ShowBanner(BannerPosition::Top) : ads_.HideBanner());
  }
  ASSERT_EQ(ads_.requests().size(), AdService::kRequestWindow);
  // The oldest kept is the request made kRequestWindow before the end, the newest the last one.
  const auto at = [&](std::size_t made_index) {
    return made_index % 2 == 0 ? AdBannerRequest{BannerPosition::Top} : AdBannerRequest{};
  };
  EXPECT_EQ(ads_.requests().front(), AdRequest(at(made - AdService::kRequestWindow)));
  EXPECT_EQ(ads_.requests().back(), AdRequest(at(made - 1)));
  EXPECT_EQ(ads_.Dump().size(), AdService::kRequestWindow);
  EXPECT_EQ(ads_.Dump().back(), Json::parse(R"({"banner": "Top"})"));
}

TEST_F(AdTest, AcceptedRequestsAndBannersAreRecordedInOrder) {
  ads_.Initialize();
  ads_.SetReady(AdKind::Interstitial, AdSource::Default, true);
  ads_.SetReady(AdKind::Rewarded, AdSource::Third, true);

  EXPECT_TRUE(ads_.Show(AdKind::Interstitial));
  EXPECT_TRUE(ads_.ShowBanner(BannerPosition::BottomLeft));
  EXPECT_FALSE(ads_.Show(AdKind::Rewarded));                  // not ready at the default
  EXPECT_FALSE(ads_.Show(AdKind::Interstitial, "NetworkB"));  // not ready there
  EXPECT_TRUE(ads_.Show(AdKind::Rewarded, "NetworkC"));       //
  EXPECT_FALSE(ads_.Show(AdKind::Rewarded, "NetworkC"));      // one video at a time
  EXPECT_TRUE(ads_.Show(AdKind::Interstitial));               // readiness stays
  EXPECT_TRUE(ads_.HideBanner());
  EXPECT_TRUE(ads_.ShowBanner(BannerPosition::TopRight));
  EXPECT_EQ(ads_.banner(), BannerPosition::TopRight);
  // Three shows have been refused by now, two not ready and one during a video, and none of them
  // is an error. An unknown network is one, as the next lines show.
  EXPECT_FALSE(log_.Contains(LogLevel::Error, ""));
  EXPECT_FALSE(ads_.Show(AdKind::Interstitial, "Unheard"));
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "Unheard"));

  const std::string p(kDefaultAdPlacement);
  // Six of the ten calls were accepted. The second interstitial is among them although a rewarded
  // video was showing: the limit of one at a time is for rewarded videos.
  const std::vector<AdRequest> want = {
      AdShowRequest{AdKind::Interstitial, "NetworkA", p},
      AdBannerRequest{BannerPosition::BottomLeft},
      AdShowRequest{AdKind::Rewarded, "NetworkC", p},
      AdShowRequest{AdKind::Interstitial, "NetworkA", p},
      AdBannerRequest{},
      AdBannerRequest{BannerPosition::TopRight},
  };
  EXPECT_EQ(ads_.requests(), want);
  EXPECT_EQ(ads_.Dump(), Json::parse(R"([
    {"kind": "interstitial", "network": "NetworkA", "placement": "default"},
    {"banner": "BottomLeft"},
    {"kind": "rewarded", "network": "NetworkC", "placement": "default"},
    {"kind": "interstitial", "network": "NetworkA", "placement": "default"},
    {"banner": "hidden"},
    {"banner": "TopRight"}
  ])"));
}

TEST(AdBannerPosition, MemberNamesRoundTrip) {
  for (const std::string_view name : EnumMemberNames(BannerPosition{})) {
    const auto position = EnumFromName<BannerPosition>(name);
    ASSERT_TRUE(position.has_value()) << name;
    EXPECT_EQ(EnumName(*position), name);
  }
  // The round trip would also pass with wrong names that agree with each other, so one name is
  // pinned as text.
  EXPECT_EQ(EnumName(BannerPosition::BottomRight), "BottomRight");
}

// --- rewarded completion ---

TEST_F(AdTest, CompletionReachesOnlyTheSubscribersOfThatMoment) {
  std::vector<std::string> calls;
  // Declared up front and captured by reference, because the first handler needs the id of a
  // subscription made after its own.
  AdService::SubscriptionId victim = 0;
  AdService::SubscriptionId self = 0;

  ads_.SubscribeRewarded([&](const std::string& network, const std::string& placement) {
    calls.push_back("first " + network + "/" + placement);
    // Takes effect during the delivery: victim was subscribed when the video completed, but its
    // turn had not come yet, so it is not called.
    ads_.UnsubscribeRewarded(victim);
    // A subscriber added during a delivery waits for the next one. Each completion adds another,
    // so by the end there are two, of which the second completion has called one.
    ads_.SubscribeRewarded(
        [&](const std::string&, const std::string&) { calls.push_back("late"); });
  });
  const auto gone = ads_.SubscribeRewarded(
      [&](const std::string&, const std::string&) { calls.push_back("unsubscribed"); });
  victim = ads_.SubscribeRewarded(
      [&](const std::string&, const std::string&) { calls.push_back("victim"); });
  self = ads_.SubscribeRewarded([&](const std::string&, const std::string&) {
    ads_.UnsubscribeRewarded(self);  // its own function must outlive this call
    calls.push_back("self");
  });
  ads_.UnsubscribeRewarded(gone);

  ShowRewarded();
  EXPECT_TRUE(ads_.CompleteRewarded());
  EXPECT_EQ(calls, (std::vector<std::string>{"first NetworkA/default", "self"}));
  EXPECT_FALSE(ads_.rewarded_showing());

  calls.clear();
  EXPECT_FALSE(ads_.CompleteRewarded());  // nothing showing any more
  EXPECT_TRUE(calls.empty());
  // No new SetReady is needed, since showing a video does not use up its readiness.
  ASSERT_TRUE(ads_.Show(AdKind::Rewarded));
  EXPECT_TRUE(ads_.CompleteRewarded());
  // self removed itself in the first round, and victim and gone are out as well.
  EXPECT_EQ(calls, (std::vector<std::string>{"first NetworkA/default", "late"}));
}

TEST_F(AdTest, AHandlerMayShowTheNextVideo) {
  int completions = 0;
  ads_.SubscribeRewarded([&](const std::string&, const std::string&) {
    ++completions;
    // Succeeds only if the finished video is marked as over before the handlers are called;
    // otherwise the rule of one video at a time would refuse this one.
    EXPECT_TRUE(ads_.Show(AdKind::Rewarded));
  });
  ShowRewarded();
  EXPECT_TRUE(ads_.CompleteRewarded());
  // The video shown by the handler is not completed by the same call, so the handler runs once and
  // does not call itself without end.
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(ads_.rewarded_showing());
}

TEST_F(AdTest, ClosingEarlyRaisesNothing) {
  int completions = 0;
  ads_.SubscribeRewarded([&](const std::string&, const std::string&) { ++completions; });
  EXPECT_FALSE(ads_.CloseRewarded());
  ShowRewarded();
  EXPECT_TRUE(ads_.CloseRewarded());
  EXPECT_FALSE(ads_.rewarded_showing());
  // Closing ended the video, so there is nothing left to complete and the subscriber stays
  // uncalled.
  EXPECT_FALSE(ads_.CompleteRewarded());
  EXPECT_EQ(completions, 0);
}

// --- playtest script ---

class AdScriptTest : public AdTest {
 protected:
  // Runs after runner_ has been built, so the commands go into the registry that this very runner
  // reads.
  AdScriptTest() { RegisterAdScriptCommands(runner_.commands()); }

  std::ostringstream out_;
  ScriptRunner runner_{engine_, out_};
};

TEST_F(AdScriptTest, AdReadySetsThatKindAtThatSource) {
  // Needed for the checks, as IsReady answers false until then whatever the script sets.
  ads_.Initialize();
  struct Case {
    const char* line;
    AdKind kind;
    AdSource source;
  };
  const Case cases[] = {
      {"ad ready interstitial default yes", AdKind::Interstitial, AdSource::Default},
      {"ad ready rewarded second yes", AdKind::Rewarded, AdSource::Second},
      {"ad ready interstitial third yes", AdKind::Interstitial, AdSource::Third},
      {"ad ready rewarded default yes", AdKind::Rewarded, AdSource::Default},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    for (AdKind k : kKinds) {
      for (AdSource s : kSources)
        ads_.SetReady(k, s, false);
    }
    ASSERT_EQ(runner_.RunText(c.line), 0) << out_.str();
    for (AdKind k : kKinds) {
      for (AdSource s : kSources)
        EXPECT_EQ(ads_.IsReady(k, s), k == c.kind && s == c.source);
    }
    std::string no = c.line;
    // The lines in the table end in `yes`, so replacing the last three characters gives the same
    // command with `no`.
    no.replace(no.size() - 3, 3, "no");
    ASSERT_EQ(runner_.RunText(no), 0) << out_.str();
    EXPECT_FALSE(ads_.IsReady(c.kind, c.source));
  }
}

TEST_F(AdScriptTest, CompleteAndCloseWithoutAVideoFail) {
  for (const char* line : {"ad complete", "ad close"}) {
    SCOPED_TRACE(line);
    out_.str("");
    EXPECT_EQ(runner_.RunText(std::string("frames 1\n") + line), 1);
    EXPECT_EQ(out_.str(), "FAIL: 2: a rewarded video showing / none\n");
  }
}

TEST_F(AdScriptTest, CompleteIsDeliveredInTheNextFrame) {
  std::vector<std::int64_t> frames;
  // Notes the frame in which the completion arrives, not just that it does.
  ads_.SubscribeRewarded(
      [&](const std::string&, const std::string&) { frames.push_back(engine_.clock().frame()); });
  ads_.Initialize();
  ASSERT_EQ(runner_.RunText("ad ready rewarded second yes"), 0) << out_.str();
  ASSERT_TRUE(ads_.Show(AdKind::Rewarded, "NetworkB"));
  const std::int64_t before = engine_.clock().frame();

  ASSERT_EQ(runner_.RunText("ad complete"), 0) << out_.str();
  // `ad complete` runs one frame and the subscriber is called within it, so the clock there
  // already reads one more than before.
  EXPECT_EQ(frames, std::vector<std::int64_t>{before + 1});
  EXPECT_EQ(engine_.clock().frame(), before + 1);

  ASSERT_TRUE(ads_.Show(AdKind::Rewarded, "NetworkB"));
  ASSERT_EQ(runner_.RunText("ad close"), 0) << out_.str();
  // Still the one entry from the completion: the close told the subscriber nothing.
  EXPECT_EQ(frames.size(), 1u);
  EXPECT_FALSE(ads_.rewarded_showing());
}

TEST_F(AdScriptTest, DumpCarriesTheRequests) {
  ads_.Initialize();
  ads_.ShowBanner(BannerPosition::Bottom);
  ASSERT_EQ(runner_.RunText("ad ready interstitial third yes"), 0);
  ASSERT_TRUE(ads_.Show(AdKind::Interstitial, AdSource::Third));
  const Json dump = runner_.Dump();
  ASSERT_TRUE(dump.contains("ads"));
  // The ads key comes from registering the commands. `ad ready` changes what is ready but is not a
  // request, so it is not listed between the banner and the show.
  EXPECT_EQ(dump["ads"], Json::parse(R"([{"banner": "Bottom"},
    {"kind": "interstitial", "network": "NetworkC", "placement": "default"}])"));
}

}  // namespace
}  // namespace vd
