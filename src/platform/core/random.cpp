#include "platform/core/random.h"

#include <atomic>
#include <chrono>

namespace vd {
namespace {

// splitmix64 finalizer: spreads nearby clock readings over the whole seed space.
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

}  // namespace

Random::Random(std::uint64_t seed) : engine_(seed) {}

void Random::Reseed(std::uint64_t seed) {
  engine_.seed(seed);
}

std::uint32_t Random::Next32() {
  return static_cast<std::uint32_t>(engine_() >> 32);
}

int Random::Range(int min, int max_exclusive) {
  if (max_exclusive <= min) {
    return min;
  }
  // The span of two ints is at most 2^32 - 1, so it fits 32 bits and the product below 64.
  const auto span = static_cast<std::uint32_t>(std::int64_t{max_exclusive} - std::int64_t{min});
  // Lemire's multiply-and-reject: the high half of draw * span is the result; draws whose low
  // half falls under 2^32 mod span are redrawn so that every result is equally likely.
  std::uint64_t product = std::uint64_t{Next32()} * span;
  auto low = static_cast<std::uint32_t>(product);
  if (low < span) {
    const std::uint32_t threshold = (0u - span) % span;
    while (low < threshold) {
      product = std::uint64_t{Next32()} * span;
      low = static_cast<std::uint32_t>(product);
    }
  }
  return static_cast<int>(std::int64_t{min} + static_cast<std::int64_t>(product >> 32));
}

float Random::Value01() {
  // 24 bits fill a float's mantissa exactly; more would round up to 1.0 now and then.
  return static_cast<float>(engine_() >> 40) * 0x1.0p-24f;
}

std::uint64_t Random::SeedFromClock() {
  // The counter keeps two calls within one clock tick apart.
  static std::atomic<std::uint64_t> calls{0};
  const auto wall =
      static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  const auto steady =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return Mix(wall ^ Mix(steady ^ Mix(calls.fetch_add(1, std::memory_order_relaxed))));
}

}  // namespace vd
