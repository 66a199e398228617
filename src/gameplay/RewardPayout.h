// The reward tiers of a won level: every tier whose bounds hold the score pays all of its rewards.
// The score is the share of the time limit still left at the win, in whole percent.
#pragma once

#include <cstddef>
#include <vector>

#include "gameplay/LevelCatalogue.h"

namespace vorlan {

// One reward paid: entry `entry` of its tier's RewardInfo.
struct RewardPayment {
  std::size_t entry = 0;
  RewardTypes type = RewardTypes::Coins;
  int amount = 0;

  bool operator==(const RewardPayment&) const = default;
};

class RewardPayout {
 public:
  static constexpr double kPercentOfLimit = 100.0;

  // The share of `limit` seconds that `left` is, as a whole percentage truncated toward zero and
  // held within the int range; 0 for a limit of 0.
  static int Score(float left, int limit);

  // The payments of every tier of `tiers` whose bounds (both inclusive) hold the score, in tier
  // and entry order. With any tier at all, remembers the share of the limit left (NaN for a
  // limit of 0).
  std::vector<RewardPayment> Pay(const std::vector<Reward_Data>& tiers, float left, int limit);

  float time_percent() const { return timePercent_; }

 private:
  float timePercent_ = 0.0f;
};

}  // namespace vorlan
