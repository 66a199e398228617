// Integer arithmetic that stops at the limits instead of overflowing: balances and counters of
// the game never wrap.
#pragma once

#include <limits>

namespace vd {

constexpr int SaturatingAdd(int a, int b) {
  int result = 0;
  if (__builtin_add_overflow(a, b, &result)) {
    return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
  }
  return result;
}

constexpr int SaturatingSub(int a, int b) {
  int result = 0;
  if (__builtin_sub_overflow(a, b, &result)) {
    return b < 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
  }
  return result;
}

}  // namespace vd
