// Numbers typed by people (command lines, scripts): the whole word must be the number.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace vd {

// The number that fills the whole word; nothing for a failed, partial or out-of-range parse.
template <class T>
std::optional<T> ParseWhole(std::string_view word) {
  T value{};
  const char* end = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(word.data(), end, value);
  if (ec != std::errc{} || ptr != end)
    return std::nullopt;
  return value;
}

}  // namespace vd
