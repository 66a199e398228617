#include "gameplay/RewardPayout.h"

#include <algorithm>
#include <limits>

#include "platform/core/saturating.h"

namespace vorlan {
namespace {

// In double and multiplied before dividing: a whole number of seconds left gives the exact
// percentage (53 of 100 is 53, not 52.99...).
double PercentLeft(float left, int limit) {
  return static_cast<double>(left) * RewardPayout::kPercentOfLimit / static_cast<double>(limit);
}

}  // namespace

int RewardPayout::Score(float left, int limit) {
  // No time can have been left of a limit of 0.
  if (limit == 0)
    return 0;
  return vd::SaturatingTruncate(PercentLeft(left, limit));
}

std::vector<RewardPayment> RewardPayout::Pay(const std::vector<Reward_Data>& tiers, float left,
                                             int limit) {
  std::vector<RewardPayment> payments;
  if (tiers.empty())
    return payments;
  constexpr double kFloatMax = std::numeric_limits<float>::max();
  timePercent_ =
      limit == 0 ? std::numeric_limits<float>::quiet_NaN()
                 : static_cast<float>(std::clamp(PercentLeft(left, limit), -kFloatMax, kFloatMax));
  const int score = Score(left, limit);
  for (const Reward_Data& tier : tiers) {
    if (score < tier.MinTime || score > tier.MaxTime)
      continue;
    for (std::size_t entry = 0; entry < tier.RewardInfo.size(); ++entry) {
      const Reward_Info& info = tier.RewardInfo[entry];
      payments.push_back({entry, info.RewardType, info.RewardAmount});
    }
  }
  return payments;
}

}  // namespace vorlan
