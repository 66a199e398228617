// The daily calendar's state kept in the progress record (its members dailyRewardsClaimed and
// dailyRewardsDate, under the record's digest) instead of the settings: a claim and the reward
// its listeners pay into the record reach the file in one save, or neither does.
#pragma once

#include <functional>

#include "platform/core/engine.h"
#include "platform/services/daily_calendar.h"

namespace vorlan {

class DailyClaimRecord final : public vd::DailyClaimKeeper {
 public:
  vd::DailyClaimState Read() override;
  // The state goes into the record, `report` runs with its saves put off, then the record is
  // saved once; when that save fails the record is put back as it was before, payment and all.
  bool Keep(const vd::DailyClaimState& state, const std::function<void()>& report) override;

  // Makes it `engine`'s keeper of the calendar's state, unless it is already.
  static void Install(vd::Engine& engine);
};

}  // namespace vorlan
