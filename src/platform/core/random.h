// The game's random numbers. Every draw comes from one seeded 64-bit Mersenne Twister and the
// mapping to ranges is our own, so a seed gives the same run with any standard library.
#pragma once

#include <cstdint>
#include <random>

namespace vd {

class Random {
 public:
  explicit Random(std::uint64_t seed);

  // Restarts the sequence as if newly built with `seed`.
  void Reseed(std::uint64_t seed);

  // Uniform in [min, max_exclusive), without bias. Returns min when the range is empty
  // (max_exclusive <= min). Any pair of ints works, INT_MIN..INT_MAX included.
  int Range(int min, int max_exclusive);

  // Uniform in [0, 1): a multiple of 2^-24, so never exactly 1.
  float Value01();

  // A seed for runs that need not repeat; differs between calls and between launches.
  static std::uint64_t SeedFromClock();

 private:
  // The top 32 bits of one draw (the best-mixed ones).
  std::uint32_t Next32();

  std::mt19937_64 engine_;
};

}  // namespace vd
