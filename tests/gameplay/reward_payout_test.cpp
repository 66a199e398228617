// The reward payout on its own: the score and which tiers pay what, in which order.
#include <cmath>
#include <limits>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "gameplay/RewardPayout.h"

namespace vorlan {
namespace {

using testing::ElementsAre;

// Builds a tier from its lowest and highest score; the tests below count both bounds as inside the
// tier.
Reward_Data Tier(int min, int max, std::vector<Reward_Info> rewards) {
  return Reward_Data{min, max, std::move(rewards)};
}
Reward_Info Coins(int amount) {
  return {RewardTypes::Coins, amount};
}
Reward_Info Other(int amount) {
  return {RewardTypes::Other, amount};
}

// The score is the time left as a whole percentage of the limit, cut toward zero: 77 of 200 is
// 38.5 and scores 38, while -0.5 of 100 scores 0, not -1. A zero limit scores 0, and a share too
// large for an int stops at the int's own limit.
TEST(RewardPayout, Score) {
  const int max = std::numeric_limits<int>::max();
  const int min = std::numeric_limits<int>::min();
  struct Case {
    float left;
    int limit;
    int score;
  };
  const std::vector<Case> cases = {
      {53.0f, 100, 53}, {57.0f, 100, 57},   {77.0f, 200, 38}, {29.9f, 100, 29},  {1.0f, 3, 33},
      {2.0f, 3, 66},    {100.9f, 100, 100}, {-0.5f, 100, 0},  {-1.0f, 100, -1},  {25.0f, 0, 0},
      {0.0f, 0, 0},     {1e30f, 1, max},    {-1e30f, 1, min}, {30.0f, -60, -50},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RewardPayout::Score(c.left, c.limit), c.score) << c.left << " of " << c.limit;
  // NaN has no int value, so it must be caught before the conversion; it scores 0.
  EXPECT_EQ(RewardPayout::Score(std::nanf(""), 100), 0);
}

TEST(RewardPayout, EveryTierWhoseInclusiveBoundsHoldTheScorePaysAllItsRewardsInOrder) {
  const std::vector<Reward_Data> tiers = {Tier(0, 100, {Coins(50), Other(1)}),
                                          Tier(30, 40, {Coins(7)}), Tier(40, 40, {Coins(3)}),
                                          Tier(41, 100, {Coins(9)})};
  RewardPayout payout;
  // A score of 40 lies in 0..100, on the upper bound of 30..40 and in 40..40, but misses 41..100.
  // The first number of each payment is the reward's place within its own tier, so it starts again
  // at 0 with each tier.
  EXPECT_THAT(payout.Pay(tiers, 40.0f, 100), ElementsAre(RewardPayment{0, RewardTypes::Coins, 50},
                                                         RewardPayment{1, RewardTypes::Other, 1},
                                                         RewardPayment{0, RewardTypes::Coins, 7},
                                                         RewardPayment{0, RewardTypes::Coins, 3}));
  EXPECT_FLOAT_EQ(payout.time_percent(), 40.0f);
  EXPECT_THAT(payout.Pay(tiers, 30.0f, 100), ElementsAre(RewardPayment{0, RewardTypes::Coins, 50},
                                                         RewardPayment{1, RewardTypes::Other, 1},
                                                         RewardPayment{0, RewardTypes::Coins, 7}));
  EXPECT_THAT(payout.Pay(tiers, 41.0f, 100), ElementsAre(RewardPayment{0, RewardTypes::Coins, 50},
                                                         RewardPayment{1, RewardTypes::Other, 1},
                                                         RewardPayment{0, RewardTypes::Coins, 9}));
  // A score of -1 is below every tier, so nothing is paid, yet the share is still stored.
  EXPECT_THAT(payout.Pay(tiers, -1.0f, 100), testing::IsEmpty());
  EXPECT_FLOAT_EQ(payout.time_percent(), -1.0f);
}

TEST(RewardPayout, TheShareLeftIsKeptOnlyWhenThereAreTiers) {
  RewardPayout payout;
  // The 0..0 tier pays only for a score of exactly 0, which tells the zero-limit call below from
  // the others.
  const std::vector<Reward_Data> tiers = {Tier(0, 0, {Coins(3)}), Tier(1, 100, {Coins(5)})};
  EXPECT_THAT(payout.Pay(tiers, 38.5f, 100), ElementsAre(RewardPayment{0, RewardTypes::Coins, 5}));
  // The stored share keeps the fraction that the score drops.
  EXPECT_FLOAT_EQ(payout.time_percent(), 38.5f);
  EXPECT_THAT(payout.Pay({}, 10.0f, 100), testing::IsEmpty());
  EXPECT_FLOAT_EQ(payout.time_percent(), 38.5f) << "no tiers: unchanged";
  // A limit of 0 scores 0 and leaves no share.
  EXPECT_THAT(payout.Pay(tiers, 25.0f, 0), ElementsAre(RewardPayment{0, RewardTypes::Coins, 3}));
  // NaN never equals itself, so an equality check could not pass here.
  EXPECT_TRUE(std::isnan(payout.time_percent()));
  // A share beyond float stops at its limit.
  payout.Pay(tiers, std::numeric_limits<float>::max(), 1);
  EXPECT_EQ(payout.time_percent(), std::numeric_limits<float>::max());
}

}  // namespace
}  // namespace vorlan
