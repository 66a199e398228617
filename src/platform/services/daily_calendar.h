// The daily reward calendar: the reward of each day, counted from 1, comes from the build
// settings; a DailyCalendar component on a screen shows the days, lets the player claim them in
// turn, one a calendar day (the local date), and reports each claim to whoever listens. What a
// claim gives is the game's business; the calendar only decides when and reports.
//
// The timing (DailyClaimRule): day 1 may be claimed at once, each later day on a later date than
// the claim before it. Days missed in between are not lost: the next day in turn waits, however
// long the gap. A clock set back before the last claim counts from its new date: nothing is
// claimable on it, the next day opens on the date after it (so a clock that was wrong never locks
// the calendar for long). Once the last day is claimed, a new round starts from day 1 on a later
// date. The state (days claimed in the round, the date of the last claim) is kept by the engine's
// DailyClaimStore: in the settings store unless the game installs a keeper of its own.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/content/build_settings.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/event_hook.h"
#include "platform/core/listener_list.h"
#include "platform/core/ref.h"
#include "platform/core/reflection.h"
#include "platform/ui/ui.h"

namespace vd {

// The rewards of this build, day 1 first.
class DailyRewards : public EngineService {
 public:
  explicit DailyRewards(Engine& /*engine*/) {}

  void Configure(const BuildSettings& settings) { rewards_ = settings.dailyRewards; }
  void Set(std::vector<DailyReward> rewards) { rewards_ = std::move(rewards); }
  const std::vector<DailyReward>& all() const { return rewards_; }
  int day_count() const { return static_cast<int>(rewards_.size()); }
  // Nothing for a day before 1 or after the last.
  std::optional<DailyReward> Reward(int day) const;

 private:
  std::vector<DailyReward> rewards_;
};

// A date as days since 1970-01-01 (negative before it).
using CalendarDate = int;

// "YYYY-MM-DD" (years 1 to 9999, a real date), or nothing.
std::optional<CalendarDate> ParseDate(std::string_view text);
std::string FormatDate(CalendarDate date);

// The date the calendar goes by: the local date of the wall clock, unless a test has set one.
class DailyClock : public EngineService {
 public:
  explicit DailyClock(Engine& /*engine*/) {}

  CalendarDate Today() const;
  // From now on Today() is `date`, until Follow().
  void Set(CalendarDate date) { fixed_ = date; }
  void Follow() { fixed_.reset(); }

 private:
  std::optional<CalendarDate> fixed_;
};

// What is stored between runs.
struct DailyClaimState {
  int claimed = 0;            // days claimed in this round, 0 to the day count
  CalendarDate lastDate = 0;  // the date of the last claim; unused while claimed is 0
  friend bool operator==(const DailyClaimState&, const DailyClaimState&) = default;
};

// Keeps the calendar's state between runs.
class DailyClaimKeeper {
 public:
  virtual ~DailyClaimKeeper() = default;
  virtual DailyClaimState Read() = 0;
  // Keeps `state` together with what `report` (may be empty) changes, or neither: false when it
  // could not be kept, and then the state is as before and what `report` changed is not kept.
  virtual bool Keep(const DailyClaimState& state, const std::function<void()>& report) = 0;
};

class SettingsStore;

// The state in the settings store under "dailyRewardsClaimed" (days claimed in the round) and
// "dailyRewardsDate" (the date of the last claim, as days since 1970-01-01). Keep writes the
// state first and reports only once it is written.
class SettingsDailyClaims final : public DailyClaimKeeper {
 public:
  explicit SettingsDailyClaims(SettingsStore& store) : store_(&store) {}
  DailyClaimState Read() override;
  bool Keep(const DailyClaimState& state, const std::function<void()>& report) override;

 private:
  SettingsStore* store_;
};

// The engine's keeper of the calendar's state: the settings store's until another is installed.
class DailyClaimStore : public EngineService {
 public:
  explicit DailyClaimStore(Engine& engine) : engine_(&engine) {}

  // From now on `keeper` keeps the state; null puts the settings store's back.
  void Install(std::unique_ptr<DailyClaimKeeper> keeper) { installed_ = std::move(keeper); }
  // The installed keeper; null while the settings store keeps the state.
  const DailyClaimKeeper* installed() const { return installed_.get(); }
  DailyClaimKeeper& keeper();

 private:
  Engine* engine_;
  std::unique_ptr<DailyClaimKeeper> installed_;
  std::unique_ptr<DailyClaimKeeper> settings_;
};

enum class DailyDayStatus {
  Claimed,   // claimed in this round
  Open,      // the next day in turn, claimable today
  Tomorrow,  // the next day in turn, claimable from tomorrow
  Later,     // after the next day in turn
};

enum class DailyClaimVerdict { Granted, AlreadyClaimed, OpensTomorrow, OpensLater, NoSuchDay };

// The calendar's timing, on its own: no engine, no store.
class DailyClaimRule {
 public:
  explicit DailyClaimRule(int day_count) : day_count_(day_count < 0 ? 0 : day_count) {}

  // `state` as it stands on `today`: the count kept within 0..day count, a date after today
  // brought back to today, a finished round that ended before today started over.
  DailyClaimState Seen(DailyClaimState state, CalendarDate today) const;
  DailyDayStatus Status(const DailyClaimState& state, int day, CalendarDate today) const;
  // Days from today until `day` may be claimed: 0 when it is open; nothing for a claimed day or a
  // day outside the calendar.
  std::optional<int> DaysUntilOpen(const DailyClaimState& state, int day, CalendarDate today) const;
  // A claim of `day` on `today`; when granted, `state` becomes the state after it, otherwise it
  // is only Seen() on today.
  DailyClaimVerdict Claim(DailyClaimState& state, int day, CalendarDate today) const;

 private:
  int day_count_;
};

class DailyCalendar : public Component {
 public:
  using ListenerId = ListenerList<int>::Id;

  // Authored hooks, run on each claim before the listeners below; their arguments are fixed in
  // content, so code that needs the day listens below.
  EventHook onClaim;
  // Each day's button, day 1 first; each press calls ClaimDay with its day. A day's object may
  // have the children "Reward" (a text label, filled with the day's reward), "Claimed" (shown once
  // the day is claimed) and "Ready" (shown while the day may be claimed); days not yet open are
  // drawn at `dimmedAlpha` through the object's UIGroup (added when there is none).
  std::vector<Ref<SceneObject>> days;
  // Where a claim's outcome is told to the player; its parent is shown with it.
  Ref<TextLabel> message;
  float dimmedAlpha = 0.35f;

  // The engine's DailyRewards.
  std::optional<DailyReward> Reward(int day) const;

  // The player claims `day`: granted when the timing allows (the new state and the report of
  // Claim(day) kept together by the DailyClaimStore, then the message saying so), otherwise
  // refused with the reason in `message`. A claim whose state cannot be kept is refused.
  void ClaimDay(int day);
  // Reports the claim of `day` whatever the timing: remembers it, runs onClaim, then tells the
  // listeners the day. A day without a reward is refused with an error line and reports nothing.
  void Claim(int day);
  // 0 until a claim is reported.
  int last_claimed_day() const { return last_claimed_day_; }

  // Listeners of a claim, told the day. Those added when the claim is reported are told, in the
  // order they were added; one removed meanwhile is skipped, one added meanwhile waits for the
  // next claim.
  ListenerId AddClaimListener(std::function<void(int day)> listener);
  void RemoveClaimListener(ListenerId id);
  std::size_t claim_listener_count() const { return listeners_.size(); }

  // The stored state as it stands today.
  DailyClaimState State() const;
  // Puts the days' marks, rewards and dimming in line with the stored state.
  void Refresh();

  void OnStarted() override;
  void OnFrame() override;
  static void Describe(Describer<DailyCalendar>& d);

 private:
  // Keeps `state` unless it is kept already; false when it could not be.
  bool Store(const DailyClaimState& state);
  DailyClaimKeeper& Keeper() const;
  void Tell(const std::string& text);

  int last_claimed_day_ = 0;
  std::optional<CalendarDate> shown_date_;  // the date the days were last drawn for
  ListenerList<int> listeners_;
};

// Adds DailyCalendar to TypeRegistry::Global(), for content to name.
void RegisterServiceTypes();

}  // namespace vd
