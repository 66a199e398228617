// Integer arithmetic that stops at the limits instead of overflowing: balances and counters of
// the game never wrap.
#pragma once

#include <cmath>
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

// Truncates toward zero; NaN is 0 and anything beyond the int range stops at its limits, since
// converting such a value to int is undefined.
inline int SaturatingTruncate(double value) {
  if (std::isnan(value))
    return 0;
  if (value >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (value <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

}  // namespace vd
