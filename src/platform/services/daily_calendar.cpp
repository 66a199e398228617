/*
 * Runs a calendar of rewards claimed one day at a time. DailyClaimRule works out from a count and
 * a date which day is open, a DailyClaimKeeper stores those two values, and DailyCalendar ties
 * both to objects on a screen. A press enters at ClaimDay, which asks the rule, hands the new
 * state to the keeper and has Claim report the day from inside that call; Refresh then redraws
 * from what is stored. State() passes the stored values through Seen, so a date in the future or a
 * finished round is settled before a day is judged.
 */
#include "platform/services/daily_calendar.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/services/settings_store.h"

namespace vd {
namespace {

constexpr std::string_view kClaimedKey = "dailyRewardsClaimed";
constexpr std::string_view kDateKey = "dailyRewardsDate";

// Does not check the date itself: ParseDate tests ok() before calling. 1970-01-02 gives 1 and
// 1969-12-31 gives -1.
CalendarDate DateOf(int year, unsigned month, unsigned day) {
  const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{month},
                                         std::chrono::day{day}};
  return static_cast<CalendarDate>(std::chrono::sys_days{date}.time_since_epoch().count());
}

std::string RewardText(const DailyReward& reward) {
  return std::to_string(reward.amount) + " " + reward.unit;
}

}  // namespace

std::optional<CalendarDate> ParseDate(std::string_view text) {
  // The length is tested first, so the fixed positions read below all exist; "2024-1-5" ends here.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-')
    return std::nullopt;
  // Takes digits alone, so a sign or a space is refused. For "12" the value goes from 0 to 1, then
  // 1 * 10 + 2 = 12.
  const auto digits = [&](std::size_t from, std::size_t count) -> std::optional<int> {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      if (text[i] < '0' || text[i] > '9')
        return std::nullopt;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  const auto year = digits(0, 4);
  const auto month = digits(5, 2);
  const auto day = digits(8, 2);
  // std::chrono accepts year 0 as valid, so it has to be refused separately.
  if (!year || !month || !day || *year < 1)
    return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{*year},
                                         std::chrono::month{static_cast<unsigned>(*month)},
                                         std::chrono::day{static_cast<unsigned>(*day)}};
  // Catches well-formed text that names no real day, such as "2023-02-29".
  if (!date.ok())
    return std::nullopt;
  return DateOf(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day));
}

std::string FormatDate(CalendarDate date) {
  const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{date}}};
  char text[32];
  // The zero padding gives the ten characters ParseDate asks for in years 1 to 9999; date 0
  // becomes "1970-01-01".
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  return text;
}

CalendarDate DailyClock::Today() const {
  if (fixed_)
    return *fixed_;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr)
    return static_cast<CalendarDate>(now / 86400);  // no local time: the date in UTC
  // tm_year counts from 1900 and tm_mon from 0, while tm_mday already starts at 1.
  return DateOf(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                static_cast<unsigned>(local.tm_mday));
}

// --- the timing ---

DailyClaimState DailyClaimRule::Seen(DailyClaimState state, CalendarDate today) const {
  // The build may have fewer days than when the state was stored: a count of 7 in a calendar of 5
  // becomes 5, which is then treated as a finished round.
  state.claimed = std::clamp(state.claimed, 0, day_count_);
  // Drops the date along with the count, so rounds not yet begun compare equal whatever date was
  // stored.
  if (state.claimed == 0)
    return {};
  if (state.lastDate > today)
    state.lastDate = today;  // the clock was set back: counted from its new date
  // Tested after the date has been brought back to today, so a finished round dated in the future
  // still counts as finished today instead of starting over at once.
  if (state.claimed == day_count_ && today > state.lastDate)
    return {};  // the round is over: a new one starts
  return state;
}

DailyDayStatus DailyClaimRule::Status(const DailyClaimState& state, int day,
                                      CalendarDate today) const {
  // Days are claimed strictly in turn, so the count alone tells which are done. With 5 days, 2
  // claimed and the last claim on date 100, day 3 is Tomorrow on date 100 and Open on 101, while
  // day 4 is Later on both. The range of the day is not tested here: day 0 would read as Claimed,
  // which is why DaysUntilOpen and Claim test it first.
  const DailyClaimState seen = Seen(state, today);
  if (day <= seen.claimed)
    return DailyDayStatus::Claimed;
  if (day > seen.claimed + 1)
    return DailyDayStatus::Later;
  return seen.claimed == 0 || today > seen.lastDate ? DailyDayStatus::Open
                                                    : DailyDayStatus::Tomorrow;
}

std::optional<int> DailyClaimRule::DaysUntilOpen(const DailyClaimState& state, int day,
                                                 CalendarDate today) const {
  if (day < 1 || day > day_count_)
    return std::nullopt;
  const DailyClaimState seen = Seen(state, today);
  switch (Status(seen, day, today)) {
    case DailyDayStatus::Claimed:
      return std::nullopt;
    case DailyDayStatus::Open:
      return 0;
    case DailyDayStatus::Tomorrow:
      return 1;
    case DailyDayStatus::Later:
      break;
  }
  // A later day waits for the next one in turn, then one date for each day between. With 2
  // claimed, day 5 is 5 - 3 = 2 days away if day 3 is open today, and 3 if day 3 opens tomorrow.
  const bool next_opens_today = Status(seen, seen.claimed + 1, today) == DailyDayStatus::Open;
  return day - (seen.claimed + 1) + (next_opens_today ? 0 : 1);
}

DailyClaimVerdict DailyClaimRule::Claim(DailyClaimState& state, int day, CalendarDate today) const {
  state = Seen(state, today);
  if (day < 1 || day > day_count_)
    return DailyClaimVerdict::NoSuchDay;
  // Status applies Seen once more, which changes nothing in a state already seen on the same date.
  switch (Status(state, day, today)) {
    case DailyDayStatus::Claimed:
      return DailyClaimVerdict::AlreadyClaimed;
    case DailyDayStatus::Open:
      // Only the day after the claimed count can be Open, so storing the day as the new count
      // raises it by exactly one.
      state = {day, today};
      return DailyClaimVerdict::Granted;
    case DailyDayStatus::Tomorrow:
      return DailyClaimVerdict::OpensTomorrow;
    case DailyDayStatus::Later:
      break;
  }
  return DailyClaimVerdict::OpensLater;
}

// --- the rewards ---

std::optional<DailyReward> DailyRewards::Reward(int day) const {
  if (day < 1 || day > day_count())
    return std::nullopt;
  return rewards_[static_cast<std::size_t>(day - 1)];
}

// --- the calendar on a screen ---

std::optional<DailyReward> DailyCalendar::Reward(int day) const {
  return engine().Service<DailyRewards>().Reward(day);
}

// --- where the state is kept ---

DailyClaimState SettingsDailyClaims::Read() {
  return {store_->GetInt(kClaimedKey), store_->GetInt(kDateKey)};
}

bool SettingsDailyClaims::Keep(const DailyClaimState& state, const std::function<void()>& report) {
  const DailyClaimState before = Read();
  // Both keys go into one call, so a single file write carries the count and its date together.
  if (!store_->SetInts({{kClaimedKey, state.claimed}, {kDateKey, state.lastDate}}).ok) {
    // The store's memory took the state before the write failed: it goes back.
    store_->SetInts({{kClaimedKey, before.claimed}, {kDateKey, before.lastDate}});
    return false;
  }
  if (report)
    report();
  return true;
}

// An installed keeper comes first. The settings one is made when first needed, so SettingsStore is
// not asked for here while another keeper is in place. Do not hold the reference across Install,
// which destroys the keeper installed before.
DailyClaimKeeper& DailyClaimStore::keeper() {
  if (installed_)
    return *installed_;
  if (!settings_)
    settings_ = std::make_unique<SettingsDailyClaims>(engine_->Service<SettingsStore>());
  return *settings_;
}

DailyClaimKeeper& DailyCalendar::Keeper() const {
  return engine().Service<DailyClaimStore>().keeper();
}

DailyClaimState DailyCalendar::State() const {
  // The rule is built anew on each call, so a reward list replaced through DailyRewards takes
  // effect at the next reading.
  return DailyClaimRule(engine().Service<DailyRewards>().day_count())
      .Seen(Keeper().Read(), engine().Service<DailyClock>().Today());
}

bool DailyCalendar::Store(const DailyClaimState& state) {
  DailyClaimKeeper& keeper = Keeper();
  // The comparison spares a write when nothing changed, which matters because Refresh calls this
  // each time.
  return keeper.Read() == state || keeper.Keep(state, {});
}

void DailyCalendar::Tell(const std::string& text) {
  Log::Info("Daily reward: " + text);
  // Without a label the outcome is still in the log.
  TextLabel* label = message.get();
  if (label == nullptr)
    return;
  label->SetText(text);
  if (SceneObject* box = label->object().parent())
    box->SetShown(true);
}

void DailyCalendar::ClaimDay(int day) {
  const std::optional<DailyReward> reward = Reward(day);
  if (!reward) {
    Claim(day);  // names the day that has no reward
    return;
  }
  const DailyClaimRule rule(engine().Service<DailyRewards>().day_count());
  const CalendarDate today = engine().Service<DailyClock>().Today();
  DailyClaimState state = State();
  const std::optional<int> wait = rule.DaysUntilOpen(state, day, today);
  const std::string name = "Day " + std::to_string(day);
  switch (rule.Claim(state, day, today)) {
    case DailyClaimVerdict::Granted: {
      // The state is kept with the report, so the claim and what its listeners pay for it land
      // together or not at all: never paid twice, and one that cannot be kept is not paid, or the
      // next run would offer the day again. A listener may destroy the calendar meanwhile.
      const std::shared_ptr<const Component> keep = weak_from_this().lock();
      if (!Keeper().Keep(state, [this, day] { Claim(day); })) {
        Tell(name + " could not be claimed: the calendar could not be saved");
        // Draws from the keeper's state, not from the local one, which already counts the refused
        // claim.
        Refresh();
        return;
      }
      Tell(name + ": " + RewardText(*reward) + " claimed");
      Refresh();
      return;
    }
    case DailyClaimVerdict::AlreadyClaimed:
      Tell(name + " is already claimed");
      break;
    case DailyClaimVerdict::OpensTomorrow:
      Tell(name + " opens tomorrow");
      break;
    case DailyClaimVerdict::OpensLater:
      Tell(name + " opens in " + std::to_string(wait.value_or(0)) + " days");
      break;
    case DailyClaimVerdict::NoSuchDay:
      break;
  }
  Refresh();
}

void DailyCalendar::Refresh() {
  const CalendarDate today = engine().Service<DailyClock>().Today();
  const DailyClaimState state = State();
  // Keeping the corrected date is what lets the next day open. With 110 stored and the clock set
  // back to 100, an unsaved correction would give 100 today and 101 tomorrow, so the last claim
  // would seem to be today's until the clock passed 110.
  Store(state);  // a clock set back or a finished round is kept as seen
  const DailyClaimRule rule(engine().Service<DailyRewards>().day_count());
  for (std::size_t i = 0; i < days.size(); ++i) {
    // An empty entry is skipped but keeps its number, so the days after it do not move up.
    SceneObject* object = days[i].get();
    if (object == nullptr)
      continue;
    const int day = static_cast<int>(i) + 1;
    const DailyDayStatus status = rule.Status(state, day, today);
    if (SceneObject* reward = object->FindChild("Reward")) {
      if (TextLabel* label = reward->Get<TextLabel>()) {
        const std::optional<DailyReward> value = Reward(day);
        label->SetText(value ? RewardText(*value) : std::string("-"));
      }
    }
    if (SceneObject* claimed = object->FindChild("Claimed"))
      claimed->SetShown(status == DailyDayStatus::Claimed);
    if (SceneObject* ready = object->FindChild("Ready"))
      ready->SetShown(status == DailyDayStatus::Open);
    // A group added by one refresh is found again by the next, so each object gets at most one
    // from here.
    UIGroup* group = object->Get<UIGroup>();
    if (group == nullptr)
      group = &object->Add<UIGroup>();
    const bool open_or_claimed =
        status == DailyDayStatus::Open || status == DailyDayStatus::Claimed;
    group->alpha = open_or_claimed ? 1.0f : dimmedAlpha;
  }
  // This is the date read at the start, so if the date turns during the refresh, OnFrame sees a
  // difference and redraws.
  shown_date_ = today;
}

void DailyCalendar::OnStarted() {
  const int rewarded = engine().Service<DailyRewards>().day_count();
  if (static_cast<int>(days.size()) > rewarded) {
    Log::Error("DailyCalendar on " + object().path() + ": days has " + std::to_string(days.size()) +
               " entries, the build settings reward " + std::to_string(rewarded) + " days");
  }
  Refresh();
}

// The date may turn while the calendar is on screen.
void DailyCalendar::OnFrame() {
  // Tests for a different date, not a later one, so a clock set back redraws too.
  if (shown_date_ != engine().Service<DailyClock>().Today())
    Refresh();
}

// ClaimDay runs this as the report inside Keep. Called directly, it does not itself touch the
// stored state, so the day's mark stays as it was.
void DailyCalendar::Claim(int day) {
  if (!Reward(day)) {
    Log::Error("DailyCalendar: day " + std::to_string(day) + " has no reward");
    return;
  }
  // A hook or listener may destroy this calendar; it stays in memory until the claim is told.
  const std::shared_ptr<const Component> keep = weak_from_this().lock();
  // Set before the hook runs, because onClaim is not given the day and code it calls can read it
  // from last_claimed_day().
  last_claimed_day_ = day;
  onClaim.Invoke();
  listeners_.Invoke(day);
}

DailyCalendar::ListenerId DailyCalendar::AddClaimListener(std::function<void(int day)> listener) {
  return listeners_.Add(std::move(listener));
}

void DailyCalendar::RemoveClaimListener(ListenerId id) {
  listeners_.Remove(id);
}

namespace {

// Day buttons, when the calendar has them, match the build's daily rewards one to one: a button
// without a reward cannot be claimed, and a reward without a button stops the round.
void CheckDays(const DailyCalendar& calendar, CheckReport& report) {
  const std::size_t rewards = calendar.engine().Service<DailyRewards>().all().size();
  if (calendar.days.empty() || calendar.days.size() == rewards)
    return;
  report.Error(calendar.object(), report.Label(&calendar.days),
               "holds " + std::to_string(calendar.days.size()) + " days, but settings.json gives " +
                   std::to_string(rewards) + " daily rewards");
}

}  // namespace

// The two ops differ: ClaimDay goes through the timing and the keeper, while Claim only reports.
void DailyCalendar::Describe(Describer<DailyCalendar>& d) {
  d.name("DailyCalendar")
      .check(&CheckDays)
      .field("onClaim", &DailyCalendar::onClaim)
      .field("days", &DailyCalendar::days)
      .field("message", &DailyCalendar::message)
      .field("dimmedAlpha", &DailyCalendar::dimmedAlpha)
      .range(0, 1)
      .op("ClaimDay", &DailyCalendar::ClaimDay)
      .op("Claim", &DailyCalendar::Claim);
}

void RegisterServiceTypes() {
  TypeRegistry::Global().Register<DailyCalendar>();
}

}  // namespace vd
