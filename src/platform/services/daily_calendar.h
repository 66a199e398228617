// The daily reward calendar: the reward of each day, counted from 1, comes from the build
// settings; a DailyCalendar component on a screen reports claims to whoever listens. Which day a
// player may claim, and what a claim gives, is the game's business; the calendar only reports.
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/content/build_settings.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/event_hook.h"
#include "platform/core/listener_list.h"
#include "platform/core/reflection.h"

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

class DailyCalendar : public Component {
 public:
  using ListenerId = ListenerList<int>::Id;

  // Authored hooks, run on each claim before the listeners below; their arguments are fixed in
  // content, so code that needs the day listens below.
  EventHook onClaim;

  // The engine's DailyRewards.
  std::optional<DailyReward> Reward(int day) const;

  // Reports the claim of `day`: remembers it, runs onClaim, then tells the listeners the day. A
  // day without a reward is refused with an error line and reports nothing.
  void Claim(int day);
  // 0 until a claim is reported.
  int last_claimed_day() const { return last_claimed_day_; }

  // Listeners of a claim, told the day. Those added when the claim is reported are told, in the
  // order they were added; one removed meanwhile is skipped, one added meanwhile waits for the
  // next claim.
  ListenerId AddClaimListener(std::function<void(int day)> listener);
  void RemoveClaimListener(ListenerId id);
  std::size_t claim_listener_count() const { return listeners_.size(); }

  static void Describe(Describer<DailyCalendar>& d);

 private:
  int last_claimed_day_ = 0;
  ListenerList<int> listeners_;
};

// Adds DailyCalendar to TypeRegistry::Global(), for content to name.
void RegisterServiceTypes();

}  // namespace vd
