/*
 * Checks the daily reward calendar in layers: rewards and claim reporting, the timing rule and
 * date text by themselves, the days on screen, then the script commands. Claim reports any day
 * that has a reward, whatever the date; ClaimDay puts the day and the date from DailyClock through
 * the timing rule and has the new state kept before the claim stands. The fixtures build on one
 * another and share three configured rewards and one calendar. Days on screen follow a changed
 * date at the next frame, so tests that look at them set the clock and then run a frame.
 */
#include "platform/services/daily_calendar.h"

#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/content/build_settings.h"
#include "platform/core/scene_object.h"
#include "platform/script/commands.h"
#include "platform/script/script_runner.h"
#include "platform/services/settings_store.h"
#include "platform/services/storage.h"
#include "platform/ui/ui.h"
#include "support/fixture.h"

namespace vd {
namespace {

// An authored hook's target: records the argument fixed in content.
class ClaimProbe : public Component {
 public:
  // Points at a list owned by the test; until it is set, Note records nothing.
  std::vector<std::string>* calls = nullptr;
  void Note(std::string text) {
    if (calls != nullptr)
      calls->push_back("hook " + text);
  }
  // Hook entries find their target by these strings, so they must match the names used in the
  // HookEntry below.
  static void Describe(Describer<ClaimProbe>& d) {
    d.name("DailyTestClaimProbe").op("Note", &ClaimProbe::Note);
  }
};

class DailyCalendarTest : public test::EngineFixture {
 protected:
  // Three rewards make days 1 to 3 valid. Coins appear twice with different amounts, so a lookup
  // that went by kind instead of by day would give a wrong answer.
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
  // Day 1 is the first entry in the configured list, so 0 and 4 are the nearest days outside it on
  // either side.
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
  // The hook carries its own fixed argument, so it receives "authored" and not the claimed day;
  // only the listeners are given the day.
  calendar_->onClaim.entries.push_back(
      HookEntry{probe.object().ref(), "DailyTestClaimProbe", "Note", std::string("authored")});
  calendar_->AddClaimListener([&](int day) { calls.push_back("day " + std::to_string(day)); });

  // Day 2 goes through although day 1 was never claimed, because Claim does not ask the timing
  // rule. ClaimDay(2) would be refused here.
  calendar_->Claim(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"hook authored", "day 2"}));
  EXPECT_EQ(calendar_->last_claimed_day(), 2);
  EXPECT_FALSE(log_.Contains(LogLevel::Error, ""));
}

TEST_F(DailyCalendarTest, ADayWithoutARewardReportsNothing) {
  int told = 0;
  calendar_->AddClaimListener([&](int) { ++told; });
  // A valid claim comes first so that the refused days can be seen to leave last_claimed_day at 1
  // and the listener count unchanged.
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
  // Captured by reference and filled in after the first listener is added; that listener reads it
  // only when a claim runs.
  DailyCalendar::ListenerId victim = 0;
  calendar_->AddClaimListener([&](int day) {
    calls.push_back("first " + std::to_string(day));
    calendar_->RemoveClaimListener(victim);
    calendar_->AddClaimListener([&](int d) { calls.push_back("late " + std::to_string(d)); });
  });
  victim = calendar_->AddClaimListener([&](int) { calls.push_back("victim"); });
  const auto removed = calendar_->AddClaimListener([&](int) { calls.push_back("removed"); });
  calendar_->RemoveClaimListener(removed);

  // The first listener removes the victim before its turn, so the victim is not told. The listener
  // it adds during this claim has to wait for the next one.
  calendar_->Claim(1);
  EXPECT_EQ(calls, std::vector<std::string>{"first 1"});
  calls.clear();
  // The late listener from the first claim is told now, while the second one added during this
  // claim is not, which leaves a single "late 3". The victim's id is removed a second time here,
  // and that must do no harm.
  calendar_->Claim(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 3", "late 3"}));
}

TEST_F(DailyCalendarTest, IsRegisteredWithItsHookAndOperation) {
  RegisterServiceTypes();
  const TypeInfo* type = TypeRegistry::Global().Find("DailyCalendar");
  ASSERT_NE(type, nullptr);
  EXPECT_NE(type->FindField("onClaim"), nullptr);
  EXPECT_NE(type->FindField("days"), nullptr);
  EXPECT_NE(type->FindField("message"), nullptr);
  EXPECT_NE(type->FindField("dimmedAlpha"), nullptr);
  ASSERT_NE(type->FindOp("ClaimDay"), nullptr);
  EXPECT_EQ(type->FindOp("ClaimDay")->arg, ArgKind::Int);
  const OpInfo* claim = type->FindOp("Claim");
  ASSERT_NE(claim, nullptr);
  EXPECT_EQ(claim->arg, ArgKind::Int);
  // Calls the operation by name, as authored content does, and then checks that the argument 3
  // arrived as the day.
  EXPECT_TRUE(type->Call(*calendar_, "Claim", HookArg(3)));
  EXPECT_EQ(calendar_->last_claimed_day(), 3);
}

// --- the timing ---

struct ClaimStep {
  CalendarDate date;
  int day;
  DailyClaimVerdict want;
};

// The steps of a case run in order on one state, written as the number of days claimed and the
// date last seen. The end state therefore also shows what the refused steps did to it.
struct TimingCase {
  const char* name;
  DailyClaimState start;
  std::vector<ClaimStep> steps;
  DailyClaimState end;
};

TEST(DailyClaimRule, ClaimsOneDayAfterAnotherOnLaterDates) {
  using V = DailyClaimVerdict;
  // With the clock set back, the state {1, 100} meets date 95: day 2 is refused, but 95 becomes
  // the last date, so on 96 the day is granted and the state ends at {2, 96}. In the full round,
  // three claimed on 102 still blocks day 1 that day, and on 103 the count starts over at 1.
  const TimingCase cases[] = {
      {"first claim", {}, {{100, 1, V::Granted}}, {1, 100}},
      {"days in turn only",
       {},
       {{100, 2, V::OpensLater}, {100, 3, V::OpensLater}, {100, 1, V::Granted}},
       {1, 100}},
      {"same day twice",
       {},
       {{100, 1, V::Granted},
        {100, 1, V::AlreadyClaimed},
        {100, 2, V::OpensTomorrow},
        {100, 3, V::OpensLater}},
       {1, 100}},
      {"next day",
       {},
       {{100, 1, V::Granted},
        {101, 1, V::AlreadyClaimed},
        {101, 2, V::Granted},
        {101, 3, V::OpensTomorrow}},
       {2, 101}},
      {"a gap of days keeps the place",
       {},
       {{100, 1, V::Granted},
        {110, 3, V::OpensLater},
        {110, 2, V::Granted},
        {110, 3, V::OpensTomorrow}},
       {2, 110}},
      {"clock set back: nothing that day, the next day after it",
       {},
       {{100, 1, V::Granted},
        {95, 2, V::OpensTomorrow},
        {96, 2, V::Granted},
        {96, 3, V::OpensTomorrow}},
       {2, 96}},
      {"past the last day a new round starts on a later date",
       {},
       {{100, 1, V::Granted},
        {101, 2, V::Granted},
        {102, 3, V::Granted},
        {102, 1, V::AlreadyClaimed},
        {102, 3, V::AlreadyClaimed},
        {103, 1, V::Granted},
        {103, 2, V::OpensTomorrow}},
       {1, 103}},
      {"no such day", {}, {{100, 0, V::NoSuchDay}, {100, 4, V::NoSuchDay}}, {}},
      {"an edited count above the days is the whole round",
       {9, 100},
       {{100, 1, V::AlreadyClaimed}, {101, 1, V::Granted}},
       {1, 101}},
      {"an edited negative count is none", {-2, 50}, {{100, 1, V::Granted}}, {1, 100}},
  };
  // Three days, so an edited count of 9 is treated as 3 and day 4 does not exist.
  const DailyClaimRule rule(3);
  for (const TimingCase& c : cases) {
    SCOPED_TRACE(c.name);
    DailyClaimState state = c.start;
    for (const ClaimStep& step : c.steps) {
      SCOPED_TRACE("day " + std::to_string(step.day) + " on " + std::to_string(step.date));
      EXPECT_EQ(rule.Claim(state, step.day, step.date), step.want);
    }
    EXPECT_EQ(state, c.end);
  }
}

TEST(DailyClaimRule, StatusAndDaysUntilOpen) {
  using S = DailyDayStatus;
  struct Case {
    DailyClaimState state;
    CalendarDate today;
    // Starts at day 1, so the loop below reads it at day - 1, while wait has extra slots for days
    // 0 and 5 and is read at the day itself.
    std::vector<S> status;                 // days 1 to 4
    std::vector<std::optional<int>> wait;  // days 0 to 5
  };
  // A wait is empty for days outside 1 to 4 and for claimed days, and 0 for the open one. With {1,
  // 100} seen on 100, day 2 waits 1 and day 3 waits 2; a day later these are 0 and 1. A full round
  // has no waits until the date moves on, when day 1 is open again.
  const Case cases[] = {
      {{}, 100, {S::Open, S::Later, S::Later, S::Later}, {{}, 0, 1, 2, 3, {}}},
      {{1, 100}, 100, {S::Claimed, S::Tomorrow, S::Later, S::Later}, {{}, {}, 1, 2, 3, {}}},
      {{1, 100}, 101, {S::Claimed, S::Open, S::Later, S::Later}, {{}, {}, 0, 1, 2, {}}},
      {{1, 100}, 90, {S::Claimed, S::Tomorrow, S::Later, S::Later}, {{}, {}, 1, 2, 3, {}}},
      {{4, 100}, 100, {S::Claimed, S::Claimed, S::Claimed, S::Claimed}, {{}, {}, {}, {}, {}, {}}},
      {{4, 100}, 101, {S::Open, S::Later, S::Later, S::Later}, {{}, 0, 1, 2, 3, {}}},
  };
  const DailyClaimRule rule(4);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.state.claimed) + " claimed on " +
                 std::to_string(c.state.lastDate) + ", today " + std::to_string(c.today));
    for (int day = 1; day <= 4; ++day)
      EXPECT_EQ(rule.Status(c.state, day, c.today), c.status[static_cast<std::size_t>(day - 1)])
          << "day " << day;
    for (int day = 0; day <= 5; ++day)
      EXPECT_EQ(rule.DaysUntilOpen(c.state, day, c.today), c.wait[static_cast<std::size_t>(day)])
          << "day " << day;
  }
}

// Dates are counted in days from 1970-01-01, which is 0, so earlier dates are negative.
TEST(DailyDates, ReadAndWritten) {
  EXPECT_EQ(ParseDate("1970-01-01"), 0);
  EXPECT_EQ(ParseDate("2026-03-01"), 20513);
  EXPECT_EQ(FormatDate(20513), "2026-03-01");
  EXPECT_EQ(FormatDate(-1), "1969-12-31");
  // Refused are days and months the calendar lacks (2026 is no leap year), missing zeros or
  // dashes, trailing text, year 0, letters and empty text.
  for (const char* bad : {"2026-02-29", "2026-13-01", "2026-3-1", "20260301", "2026-03-01x",
                          "0000-01-01", "2026-0a-01", ""}) {
    EXPECT_EQ(ParseDate(bad), std::nullopt) << bad;
  }
}

// --- the days on screen ---

class DailyDaysTest : public DailyCalendarTest {
 protected:
  DailyDaysTest() {
    // The clock is fixed before the first frame, so the days are first drawn for kToday and not
    // for the date of the machine.
    engine_.Service<DailyClock>().Set(kToday);
    SceneObject& panel = calendar_->object();
    for (int day = 1; day <= 3; ++day) {
      // The calendar finds the parts of a day by child name, so "Reward", "Claimed" and "Ready"
      // matter. Both markers start hidden: one that is shown later was shown by the calendar.
      SceneObject& object = engine_.CreateObject("Day " + std::to_string(day), &panel);
      engine_.CreateObject("Reward", &object).Add<TextLabel>();
      engine_.CreateObject("Claimed", &object).SetShown(false);
      engine_.CreateObject("Ready", &object).SetShown(false);
      calendar_->days.push_back(object.ref());
    }
    SceneObject& box = engine_.CreateObject("Message Box", &panel);
    box.SetShown(false);
    calendar_->message = engine_.CreateObject("Message", &box).Add<TextLabel>().RefAs<TextLabel>();
    calendar_->AddClaimListener([this](int day) { told_.push_back(day); });
    // Lets the calendar fill in the days, so each test starts from a drawn screen.
    engine_.RunFrames(1);
  }

  SceneObject& Day(int day) { return *calendar_->days[static_cast<std::size_t>(day - 1)].get(); }
  bool Shown(int day, const char* child) { return Day(day).FindChild(child)->shown_self(); }
  // The fixture adds no UIGroup itself, so a day must have been given one by the time this
  // dereferences it.
  float Alpha(int day) { return Day(day).Get<UIGroup>()->alpha; }
  std::string Message() { return calendar_->message.get()->text; }
  // What the next run would read.
  std::pair<int, int> Stored() {
    // A separate store loaded afresh shows what was written out, not what the engine's own store
    // holds in memory. A missing key reads as -1, which is how the tests tell that nothing was
    // stored.
    SettingsStore store(engine_.Service<Storage>());
    store.Load();
    return {store.GetInt("dailyRewardsClaimed", -1), store.GetInt("dailyRewardsDate", -1)};
  }

  // The day count of 2026-03-01.
  static constexpr CalendarDate kToday = 20513;
  std::vector<int> told_;
};

TEST_F(DailyDaysTest, DaysShowTheirRewardsAndWhichOneIsOpen) {
  EXPECT_EQ(Day(1).FindChild("Reward")->Get<TextLabel>()->text, "100 coins");
  EXPECT_EQ(Day(2).FindChild("Reward")->Get<TextLabel>()->text, "5 gems");
  EXPECT_TRUE(Shown(1, "Ready"));
  EXPECT_EQ(Alpha(1), 1.0f);
  for (int day : {2, 3}) {
    EXPECT_FALSE(Shown(day, "Ready"));
    EXPECT_FALSE(Shown(day, "Claimed"));
    EXPECT_EQ(Alpha(day), calendar_->dimmedAlpha);
  }
  EXPECT_FALSE(calendar_->message.get()->object().parent()->shown_self());
  EXPECT_FALSE(Stored().first >= 0) << "nothing is stored before a claim";
}

TEST_F(DailyDaysTest, AClaimIsMarkedKeptAndReportedOnceADay) {
  calendar_->ClaimDay(1);
  EXPECT_EQ(told_, std::vector<int>{1});
  EXPECT_EQ(Message(), "Day 1: 100 coins claimed");
  EXPECT_TRUE(calendar_->message.get()->object().parent()->shown_self());
  // No frame has run since the claim, so ClaimDay has to redraw the days itself.
  EXPECT_TRUE(Shown(1, "Claimed"));
  EXPECT_FALSE(Shown(1, "Ready"));
  EXPECT_FALSE(Shown(2, "Ready"));
  EXPECT_EQ(Alpha(1), 1.0f);
  EXPECT_EQ(Alpha(2), calendar_->dimmedAlpha);
  EXPECT_EQ(Stored(), std::make_pair(1, kToday));

  // The same day: refused, with the reason, and nothing reported.
  const std::pair<int, const char*> refused[] = {
      {1, "Day 1 is already claimed"}, {2, "Day 2 opens tomorrow"}, {3, "Day 3 opens in 2 days"}};
  // The count of claimed days is 1 and the date has not moved, so day 2 is one day away and day 3
  // two.
  for (const auto& [day, text] : refused) {
    calendar_->ClaimDay(day);
    EXPECT_EQ(Message(), text);
  }
  EXPECT_EQ(told_, std::vector<int>{1});

  // The date turns while the calendar is shown: day 2 opens at the next frame.
  engine_.Service<DailyClock>().Set(kToday + 1);
  engine_.RunFrames(1);
  EXPECT_TRUE(Shown(2, "Ready"));
  EXPECT_EQ(Alpha(2), 1.0f);
  calendar_->ClaimDay(2);
  EXPECT_EQ(told_, (std::vector<int>{1, 2}));
  EXPECT_EQ(Stored(), std::make_pair(2, kToday + 1));
}

TEST_F(DailyDaysTest, AClaimThatCannotBeKeptIsNotPaid) {
  // Makes every write fail until the fault is cleared below.
  engine_.Service<Storage>().SetWriteFault([](std::size_t) { return true; });
  calendar_->ClaimDay(1);
  // With the settings store the state is saved before the listeners are told, so a failed save
  // pays nothing and day 1 stays open.
  EXPECT_TRUE(told_.empty()) << "paid, though the next run would offer the day again";
  EXPECT_EQ(Message(), "Day 1 could not be claimed: the calendar could not be saved");
  EXPECT_TRUE(Shown(1, "Ready"));
  EXPECT_FALSE(Shown(1, "Claimed"));
  EXPECT_FALSE(Stored().first >= 0);
  // Once the disk takes writes again, the day is there to claim.
  engine_.Service<Storage>().SetWriteFault({});
  calendar_->ClaimDay(1);
  EXPECT_EQ(told_, std::vector<int>{1});
  EXPECT_EQ(Stored(), std::make_pair(1, kToday));
}

// A keeper installed in place of the settings store: the calendar reads and keeps through it
// alone, and the claim is reported inside Keep, so a keeper can write both in one.
class MemoryKeeper final : public DailyClaimKeeper {
 public:
  explicit MemoryKeeper(const std::vector<int>& told) : told_(&told) {}
  DailyClaimState Read() override { return state; }
  // Runs the report first and takes over the state last, so a failure leaves the state as it was
  // even though the listeners have been told. The growth of the list around the report shows how
  // many were told inside this call.
  bool Keep(const DailyClaimState& kept, const std::function<void()>& report) override {
    const std::size_t before = told_->size();
    // Calling an empty std::function throws, so a state kept without a report has to be let
    // through.
    if (report)
      report();
    reported_inside.push_back(told_->size() - before);
    if (fail)
      return false;
    state = kept;
    return true;
  }

  DailyClaimState state;
  bool fail = false;
  std::vector<std::size_t> reported_inside;

 private:
  const std::vector<int>* told_;
};

TEST_F(DailyDaysTest, AnInstalledKeeperKeepsTheStateWithTheReport) {
  auto owned = std::make_unique<MemoryKeeper>(told_);
  // Taken before ownership moves to the store; not to be used once another keeper is installed.
  MemoryKeeper& keeper = *owned;
  engine_.Service<DailyClaimStore>().Install(std::move(owned));
  calendar_->ClaimDay(1);
  EXPECT_EQ(keeper.state, (DailyClaimState{1, kToday}));
  EXPECT_EQ(told_, std::vector<int>{1});
  EXPECT_EQ(keeper.reported_inside, std::vector<std::size_t>{1});
  EXPECT_EQ(Message(), "Day 1: 100 coins claimed");
  EXPECT_FALSE(Stored().first >= 0) << "the settings keep nothing";

  // A claim the keeper cannot keep is refused, though its listeners were told inside Keep.
  keeper.fail = true;
  // Day 2 must be open by the rule, so that the refusal below can come only from the keeper.
  engine_.Service<DailyClock>().Set(kToday + 1);
  engine_.RunFrames(1);
  calendar_->ClaimDay(2);
  EXPECT_EQ(keeper.state, (DailyClaimState{1, kToday}));
  EXPECT_EQ(Message(), "Day 2 could not be claimed: the calendar could not be saved");
  EXPECT_TRUE(Shown(2, "Ready"));
  EXPECT_FALSE(Shown(2, "Claimed"));

  // Without it the settings store keeps the state again.
  engine_.Service<DailyClaimStore>().Install(nullptr);
  // The settings were never written while the keeper was installed, so reading through them gives
  // the empty state and not day 1.
  EXPECT_EQ(calendar_->State(), DailyClaimState{});
}

TEST_F(DailyDaysTest, TheStateOutlivesTheRun) {
  calendar_->ClaimDay(1);
  // The next run, on the next day: the store holds only what its file says, and a new calendar
  // goes by it.
  engine_.Service<SettingsStore>().Load();
  engine_.Service<DailyClock>().Set(kToday + 1);
  calendar_->object().Destroy();
  // This calendar has neither days nor a message set, so claiming must work without anything to
  // draw on.
  DailyCalendar& calendar = engine_.CreateObject("Next Run").Add<DailyCalendar>();
  std::vector<int> told;
  calendar.AddClaimListener([&](int day) { told.push_back(day); });
  calendar.ClaimDay(1);
  calendar.ClaimDay(2);
  calendar.ClaimDay(3);
  // Day 1 is already claimed and day 3 opens only tomorrow, so day 2 is the one claim of the three
  // that is reported.
  EXPECT_EQ(told, std::vector<int>{2});
}

TEST_F(DailyDaysTest, AClockSetBackIsKeptAsSeen) {
  calendar_->ClaimDay(1);
  engine_.Service<DailyClock>().Set(kToday - 30);
  engine_.RunFrames(1);
  // The frame alone stores the earlier date; no claim is needed. From then on one later day is
  // enough, so day 2 opens at kToday - 29 instead of waiting for kToday + 1.
  EXPECT_EQ(Stored(), std::make_pair(1, kToday - 30));
  EXPECT_FALSE(Shown(2, "Ready"));
  engine_.Service<DailyClock>().Set(kToday - 29);
  engine_.RunFrames(1);
  EXPECT_TRUE(Shown(2, "Ready"));
}

TEST_F(DailyDaysTest, ADayWithoutARewardIsNamed) {
  EXPECT_FALSE(log_.Contains(LogLevel::Error, ""));
  SceneObject& extra = engine_.CreateObject("Longer");
  // Hidden until its list of days is filled, so the frame that checks it sees four entries against
  // three rewards.
  extra.SetShown(false);
  DailyCalendar& longer = extra.Add<DailyCalendar>();
  SceneObject& fourth = engine_.CreateObject("Day 4", &extra);
  TextLabel& fourth_reward = engine_.CreateObject("Reward", &fourth).Add<TextLabel>();
  // The first three days are those of the fixture's calendar; only the fourth is new, and its
  // label shows a dash for want of a reward.
  longer.days = calendar_->days;
  longer.days.push_back(fourth.ref());
  extra.SetShown(true);
  engine_.RunFrames(1);
  EXPECT_TRUE(log_.Contains(LogLevel::Error,
                            "DailyCalendar on /Longer: days has 4 entries, the build settings "
                            "reward 3 days"));
  EXPECT_EQ(fourth_reward.text, "-");

  calendar_->ClaimDay(7);
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "day 7 has no reward"));
  EXPECT_TRUE(told_.empty());
}

// --- playtest script ---

class DailyScriptTest : public DailyCalendarTest {
 protected:
  DailyScriptTest() { RegisterDailyScriptCommands(runner_.commands()); }

  std::ostringstream out_;
  // Has to stay declared after out_, which it is built with and writes to.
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
  // Notes the frame along with the day, since the test is also about when the claim arrives.
  shown.AddClaimListener([&](int day) { told.emplace_back(day, engine_.clock().frame()); });
  const std::int64_t before = engine_.clock().frame();
  ASSERT_EQ(runner_.RunText("daily claim 2"), 0) << out_.str();
  // The command takes one frame to carry out. It goes by Claim and not by the timing rule, as day
  // 2 is accepted with nothing claimed before it.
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
  // Days 4 and 0 fail for want of a reward while a calendar is shown. Day 1 has a reward, so the
  // last case can fail only because the calendar is hidden.
  const Case cases[] = {
      {"daily claim 4", false, "FAIL: 1: a daily reward for day 4 / rewards for days 1 to 3\n"},
      {"daily claim 0", false, "FAIL: 1: a daily reward for day 0 / rewards for days 1 to 3\n"},
      {"daily claim 1", true, "FAIL: 1: a shown DailyCalendar / none\n"},
  };
  int told = 0;
  calendar_->AddClaimListener([&](int) { ++told; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The output is compared as a whole, so the text of the case before has to go first.
    out_.str("");
    calendar_->object().SetShown(!c.hide_calendar);
    EXPECT_EQ(runner_.RunText(c.line), 1);
    EXPECT_EQ(out_.str(), c.out);
  }
  EXPECT_EQ(told, 0);
}

TEST_F(DailyScriptTest, DateSetsTheCalendarsClock) {
  ASSERT_EQ(runner_.RunText("daily date 2026-03-01"), 0) << out_.str();
  EXPECT_EQ(engine_.Service<DailyClock>().Today(), 20513);
  engine_.Service<DailyClock>().Follow();
  // After Follow the clock no longer returns the date that was set; the check needs the date it
  // follows to be later than 2026-03-01.
  EXPECT_GT(engine_.Service<DailyClock>().Today(), 20513);
}

TEST_F(DailyScriptTest, NoRewardsAtAllIsNamed) {
  // With an empty list there is no range of days to name, so the message ends differently from the
  // one for a day out of range.
  engine_.Service<DailyRewards>().Set({});
  EXPECT_EQ(runner_.RunText("daily claim 1"), 1);
  EXPECT_EQ(out_.str(), "FAIL: 1: a daily reward for day 1 / no daily rewards\n");
}

}  // namespace
}  // namespace vd
