#include "platform/services/daily_calendar.h"

#include <memory>
#include <string>
#include <utility>

#include "platform/core/log.h"

namespace vd {

std::optional<DailyReward> DailyRewards::Reward(int day) const {
  if (day < 1 || day > day_count())
    return std::nullopt;
  return rewards_[static_cast<std::size_t>(day - 1)];
}

std::optional<DailyReward> DailyCalendar::Reward(int day) const {
  return engine().Service<DailyRewards>().Reward(day);
}

void DailyCalendar::Claim(int day) {
  if (!Reward(day)) {
    Log::Error("DailyCalendar: day " + std::to_string(day) + " has no reward");
    return;
  }
  // A hook or listener may destroy this calendar; it stays in memory until the claim is told.
  const std::shared_ptr<const Component> keep = weak_from_this().lock();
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

void DailyCalendar::Describe(Describer<DailyCalendar>& d) {
  d.name("DailyCalendar")
      .field("onClaim", &DailyCalendar::onClaim)
      .op("Claim", &DailyCalendar::Claim);
}

void RegisterServiceTypes() {
  TypeRegistry::Global().Register<DailyCalendar>();
}

}  // namespace vd
