#include "platform/core/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <ostream>
#include <vector>

namespace vd {
namespace {

// A mixed run of draws, so both entry points take part in the comparison.
std::vector<double> Draws(Random& random, int count) {
  std::vector<double> out;
  for (int i = 0; i < count; ++i) {
    out.push_back(random.Range(-1000, 1000));
    out.push_back(random.Range(INT_MIN, INT_MAX));
    out.push_back(random.Value01());
  }
  return out;
}

TEST(RandomTest, SameSeedGivesSameSequence) {
  Random a(42);
  Random b(42);
  const std::vector<double> first = Draws(a, 500);
  EXPECT_EQ(first, Draws(b, 500));

  a.Reseed(42);
  EXPECT_EQ(Draws(a, 500), first) << "Reseed must restart the sequence";

  Random other(43);
  EXPECT_NE(Draws(other, 500), first);
}

// Recorded once, and matched by a separate Python model of the engine and the mapping. Replays
// depend on these exact numbers on every platform: if this fails, the mapping changed.
TEST(RandomTest, MatchesRecordedSequence) {
  Random random(2024);
  std::vector<int> small;
  for (int i = 0; i < 8; ++i) {
    small.push_back(random.Range(0, 100));
  }
  EXPECT_EQ(small, (std::vector<int>{61, 79, 26, 33, 0, 14, 93, 56}));
  EXPECT_EQ(random.Range(INT_MIN, INT_MAX), -1144758099);
  EXPECT_EQ(random.Value01(), 0x1.1186a6p-1f);
}

struct Bounds {
  int min;
  int max_exclusive;
};

void PrintTo(const Bounds& bounds, std::ostream* out) {
  *out << "[" << bounds.min << ", " << bounds.max_exclusive << ")";
}

class RandomRangeTest : public ::testing::TestWithParam<Bounds> {};

TEST_P(RandomRangeTest, StaysWithinBoundsAndCoversThem) {
  const auto [min, max_exclusive] = GetParam();
  const std::int64_t span = std::int64_t{max_exclusive} - min;
  Random random(7);
  constexpr int kDraws = 20000;
  std::map<int, int> counts;
  int lower_half = 0;
  for (int i = 0; i < kDraws; ++i) {
    const int value = random.Range(min, max_exclusive);
    ASSERT_GE(value, min);
    ASSERT_LT(value, max_exclusive);
    if (span <= 16) {
      ++counts[value];
    }
    if (std::int64_t{value} - min < span / 2) {
      ++lower_half;
    }
  }
  if (span <= 16) {
    // Every value shows up about equally often (fixed seed, so this cannot flake).
    ASSERT_EQ(counts.size(), static_cast<std::size_t>(span));
    const double expected = static_cast<double>(kDraws) / static_cast<double>(span);
    for (const auto& [value, count] : counts) {
      EXPECT_NEAR(count, expected, expected * 0.1) << "value " << value;
    }
  }
  // The lower half by value gets its share; for wide spans this catches draws crowding one end.
  const double lower_share = static_cast<double>(span / 2) / static_cast<double>(span);
  EXPECT_NEAR(lower_half, lower_share * kDraws, kDraws * 0.025);
}

INSTANTIATE_TEST_SUITE_P(Spans, RandomRangeTest,
                         ::testing::Values(Bounds{0, 1}, Bounds{0, 2}, Bounds{-3, 4},
                                           Bounds{10, 13}, Bounds{INT_MIN, INT_MIN + 3},
                                           Bounds{INT_MAX - 3, INT_MAX}, Bounds{INT_MIN, 0},
                                           Bounds{-1, INT_MAX}, Bounds{INT_MIN, INT_MAX}));

TEST(RandomTest, EmptyRangeReturnsMin) {
  Random random(1);
  for (const Bounds& bounds : {Bounds{5, 5}, Bounds{5, 4}, Bounds{0, -1}, Bounds{INT_MAX, INT_MIN},
                               Bounds{INT_MIN, INT_MIN}, Bounds{INT_MAX, INT_MAX}}) {
    EXPECT_EQ(random.Range(bounds.min, bounds.max_exclusive), bounds.min)
        << bounds.min << ".." << bounds.max_exclusive;
  }
}

TEST(RandomTest, Value01IsInHalfOpenUnitInterval) {
  Random random(99);
  constexpr int kDraws = 20000;
  double sum = 0;
  for (int i = 0; i < kDraws; ++i) {
    const float value = random.Value01();
    ASSERT_GE(value, 0.0f);
    ASSERT_LT(value, 1.0f);
    sum += value;
  }
  EXPECT_NEAR(sum / kDraws, 0.5, 0.01);
}

TEST(RandomTest, ClockSeedsDifferBetweenCalls) {
  EXPECT_NE(Random::SeedFromClock(), Random::SeedFromClock());
}

}  // namespace
}  // namespace vd
