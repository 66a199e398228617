#include "platform/services/daily_calendar.h"

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/content/build_settings.h"
#include "platform/core/scene_object.h"
#include "platform/script/commands.h"
#include "platform/script/script_runner.h"
#include "support/fixture.h"

namespace vd {
namespace {

// An authored hook's target: records the argument fixed in content.
class ClaimProbe : public Component {
 public:
  std::vector<std::string>* calls = nullptr;
  void Note(std::string text) {
    if (calls != nullptr)
      calls->push_back("hook " + text);
  }
  static void Describe(Describer<ClaimProbe>& d) {
    d.name("DailyTestClaimProbe").op("Note", &ClaimProbe::Note);
  }
};

class DailyCalendarTest : public test::EngineFixture {
 protected:
  DailyCalendarTest() {
    BuildSettings settings;
    settings.dailyRewards = {{"coins", 100}, {"gems", 5}, {"coins", 300}};
    engine_.Service<DailyRewards>().Configure(settings);
    calendar_ = &engine_.CreateObject("Calendar").Add<DailyCalendar>();
  }

  DailyCalendar* calendar_ = nullptr;
};

TEST_F(DailyCalendarTest, RewardsAreCountedFromDayOne) {
  struct Case {
    int day;
    std::optional<DailyReward> want;
  };
  const Case cases[] = {
      {-1, std::nullopt},
      {0, std::nullopt},
      {1, DailyReward{"coins", 100}},
      {2, DailyReward{"gems", 5}},
      {3, DailyReward{"coins", 300}},
      {4, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    EXPECT_EQ(calendar_->Reward(c.day), c.want);
    EXPECT_EQ(engine_.Service<DailyRewards>().Reward(c.day), c.want);
  }
}

TEST_F(DailyCalendarTest, ClaimRunsTheHookThenTellsListenersTheDay) {
  std::vector<std::string> calls;
  ClaimProbe& probe = engine_.CreateObject("Probe").Add<ClaimProbe>();
  probe.calls = &calls;
  calendar_->onClaim.entries.push_back(
      HookEntry{probe.object().ref(), "DailyTestClaimProbe", "Note", std::string("authored")});
  calendar_->AddClaimListener([&](int day) { calls.push_back("day " + std::to_string(day)); });

  calendar_->Claim(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"hook authored", "day 2"}));
  EXPECT_EQ(calendar_->last_claimed_day(), 2);
  EXPECT_FALSE(log_.Contains(LogLevel::Error, ""));
}

TEST_F(DailyCalendarTest, ADayWithoutARewardReportsNothing) {
  int told = 0;
  calendar_->AddClaimListener([&](int) { ++told; });
  calendar_->Claim(1);
  for (int day : {0, 4}) {
    calendar_->Claim(day);
    EXPECT_TRUE(log_.Contains(LogLevel::Error, "day " + std::to_string(day) + " has no reward"));
  }
  EXPECT_EQ(told, 1);
  EXPECT_EQ(calendar_->last_claimed_day(), 1);
}

TEST_F(DailyCalendarTest, ListenersOfThatMomentAreTold) {
  std::vector<std::string> calls;
  DailyCalendar::ListenerId victim = 0;
  calendar_->AddClaimListener([&](int day) {
    calls.push_back("first " + std::to_string(day));
    calendar_->RemoveClaimListener(victim);
    calendar_->AddClaimListener([&](int d) { calls.push_back("late " + std::to_string(d)); });
  });
  victim = calendar_->AddClaimListener([&](int) { calls.push_back("victim"); });
  const auto removed = calendar_->AddClaimListener([&](int) { calls.push_back("removed"); });
  calendar_->RemoveClaimListener(removed);

  calendar_->Claim(1);
  EXPECT_EQ(calls, std::vector<std::string>{"first 1"});
  calls.clear();
  calendar_->Claim(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 3", "late 3"}));
}

TEST_F(DailyCalendarTest, IsRegisteredWithItsHookAndOperation) {
  RegisterServiceTypes();
  const TypeInfo* type = TypeRegistry::Global().Find("DailyCalendar");
  ASSERT_NE(type, nullptr);
  EXPECT_NE(type->FindField("onClaim"), nullptr);
  const OpInfo* claim = type->FindOp("Claim");
  ASSERT_NE(claim, nullptr);
  EXPECT_EQ(claim->arg, ArgKind::Int);
  EXPECT_TRUE(type->Call(*calendar_, "Claim", HookArg(3)));
  EXPECT_EQ(calendar_->last_claimed_day(), 3);
}

// --- playtest script ---

class DailyScriptTest : public DailyCalendarTest {
 protected:
  DailyScriptTest() { RegisterDailyScriptCommands(runner_); }

  std::ostringstream out_;
  ScriptRunner runner_{engine_, out_};
};

TEST_F(DailyScriptTest, ClaimReachesTheFirstShownCalendarInTheNextFrame) {
  // The fixture's calendar comes first in the walk; hidden, it is passed over.
  calendar_->object().SetShown(false);
  SceneObject& screen = engine_.CreateObject("Screen");
  DailyCalendar& shown = engine_.CreateObject("Inner", &screen).Add<DailyCalendar>();
  int hidden_told = 0;
  calendar_->AddClaimListener([&](int) { ++hidden_told; });

  std::vector<std::pair<int, std::int64_t>> told;
  shown.AddClaimListener([&](int day) { told.emplace_back(day, engine_.clock().frame()); });
  const std::int64_t before = engine_.clock().frame();
  ASSERT_EQ(runner_.RunText("daily claim 2"), 0) << out_.str();
  EXPECT_EQ(told, (std::vector<std::pair<int, std::int64_t>>{{2, before + 1}}));
  EXPECT_EQ(shown.last_claimed_day(), 2);
  EXPECT_EQ(hidden_told, 0);
}

TEST_F(DailyScriptTest, FailsWithoutACalendarOrAReward) {
  struct Case {
    const char* line;
    bool hide_calendar;
    const char* out;
  };
  const Case cases[] = {
      {"daily claim 4", false, "FAIL: 1: a daily reward for day 4 / rewards for days 1 to 3\n"},
      {"daily claim 0", false, "FAIL: 1: a daily reward for day 0 / rewards for days 1 to 3\n"},
      {"daily claim 1", true, "FAIL: 1: a shown DailyCalendar / none\n"},
  };
  int told = 0;
  calendar_->AddClaimListener([&](int) { ++told; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    out_.str("");
    calendar_->object().SetShown(!c.hide_calendar);
    EXPECT_EQ(runner_.RunText(c.line), 1);
    EXPECT_EQ(out_.str(), c.out);
  }
  EXPECT_EQ(told, 0);
}

TEST_F(DailyScriptTest, NoRewardsAtAllIsNamed) {
  engine_.Service<DailyRewards>().Set({});
  EXPECT_EQ(runner_.RunText("daily claim 1"), 1);
  EXPECT_EQ(out_.str(), "FAIL: 1: a daily reward for day 1 / no daily rewards\n");
}

}  // namespace
}  // namespace vd
