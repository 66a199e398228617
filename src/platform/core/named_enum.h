// Enumerations named by one list: the enumerators and the names content, saves and logs write
// them by. The name is the enumerator's spelling unless the entry gives another one:
//
//   VD_NAMED_ENUM(AnchorPresets, TopLeft, TopCenter, VD_AUTHORED_AS(BottomCenter, "BottonCenter"));
//
// declares `enum class AnchorPresets { TopLeft, TopCenter, BottomCenter };` and
// `EnumMemberNames(AnchorPresets)` = {"TopLeft", "TopCenter", "BottonCenter"}, found by
// argument-dependent lookup. Entry i names the member of value i, so an entry takes no initializer;
// the names must be distinct. Both are checked when the header compiles. Use at namespace scope.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>

namespace vd::detail {

// The list arrives as the preprocessor quotes it: entries separated by commas, with any
// VD_AUTHORED_AS(...) left unexpanded.

constexpr bool IsIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

constexpr std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ')
    text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ')
    text.remove_suffix(1);
  return text;
}

// The entry at `index` of the list, split at the commas outside parentheses and quotes; empty past
// the end. A trailing comma adds no entry.
constexpr std::string_view EnumListEntry(std::string_view list, std::size_t index) {
  std::size_t depth = 0, start = 0, found = 0;
  bool quoted = false;
  for (std::size_t i = 0; i <= list.size(); ++i) {
    const char c = i < list.size() ? list[i] : ',';
    if (quoted) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth > 0)
        --depth;
    } else if (c == ',' && depth == 0) {
      if (found == index)
        return Trim(list.substr(start, i - start));
      ++found;
      start = i + 1;
    }
  }
  return {};
}

constexpr std::size_t EnumListSize(std::string_view list) {
  std::size_t count = 0;
  while (!EnumListEntry(list, count).empty())
    ++count;
  return count;
}

constexpr bool IsIdentifier(std::string_view text) {
  if (text.empty() || (text.front() >= '0' && text.front() <= '9'))
    return false;
  for (const char c : text) {
    if (!IsIdentifierChar(c))
      return false;
  }
  return true;
}

inline constexpr std::string_view kAuthoredAs = "VD_AUTHORED_AS";

// The parts of `VD_AUTHORED_AS(enumerator, "name")`: the enumerator and the quoted name without
// its quotes; nothing for any other entry.
struct AuthoredEntry {
  std::string_view enumerator;
  std::string_view name;
};

constexpr std::optional<AuthoredEntry> ParseAuthoredAs(std::string_view entry) {
  if (!entry.starts_with(kAuthoredAs))
    return std::nullopt;
  std::string_view rest = Trim(entry.substr(kAuthoredAs.size()));
  if (!rest.starts_with('(') || !rest.ends_with(')'))
    return std::nullopt;
  rest = Trim(rest.substr(1, rest.size() - 2));
  const std::size_t comma = rest.find(',');
  if (comma == std::string_view::npos)
    return std::nullopt;
  const std::string_view enumerator = Trim(rest.substr(0, comma));
  const std::string_view quoted = Trim(rest.substr(comma + 1));
  if (quoted.size() < 2 || !quoted.starts_with('"') || !quoted.ends_with('"'))
    return std::nullopt;
  const std::string_view name = quoted.substr(1, quoted.size() - 2);
  if (name.find_first_of("\"\\") != std::string_view::npos)
    return std::nullopt;
  return AuthoredEntry{enumerator, name};
}

constexpr std::string_view EnumEntryName(std::string_view entry) {
  if (const auto authored = ParseAuthoredAs(entry))
    return authored->name;
  return entry;
}

// Every entry a bare enumerator or VD_AUTHORED_AS(enumerator, "non-empty name"), the names
// distinct.
constexpr bool ValidEnumList(std::string_view list) {
  const std::size_t size = EnumListSize(list);
  if (size == 0)
    return false;
  for (std::size_t i = 0; i < size; ++i) {
    const std::string_view entry = EnumListEntry(list, i);
    const auto authored = ParseAuthoredAs(entry);
    if (authored ? !IsIdentifier(authored->enumerator) || authored->name.empty()
                 : !IsIdentifier(entry)) {
      return false;
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (EnumEntryName(EnumListEntry(list, j)) == EnumEntryName(entry))
        return false;
    }
  }
  return true;
}

template <std::size_t N>
constexpr std::array<std::string_view, N> EnumListNames(std::string_view list) {
  std::array<std::string_view, N> names{};
  for (std::size_t i = 0; i < N; ++i)
    names[i] = EnumEntryName(EnumListEntry(list, i));
  return names;
}

}  // namespace vd::detail

// In the enumeration it is the enumerator; the list's text gives the name.
#define VD_AUTHORED_AS(enumerator, name) enumerator

#define VD_NAMED_ENUM(Type, ...)                                                                 \
  enum class Type { __VA_ARGS__ };                                                               \
  static_assert(::vd::detail::ValidEnumList(#__VA_ARGS__),                                       \
                "VD_NAMED_ENUM(" #Type                                                           \
                "): each entry an enumerator without initializer or VD_AUTHORED_AS(enumerator, " \
                "\"name\"), the names distinct");                                                \
  constexpr std::array<std::string_view, ::vd::detail::EnumListSize(#__VA_ARGS__)>               \
  EnumMemberNames(Type) {                                                                        \
    return ::vd::detail::EnumListNames<::vd::detail::EnumListSize(#__VA_ARGS__)>(#__VA_ARGS__);  \
  }

namespace vd {

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
  EnumMemberNames(e);
};

// The names, worked out once per type.
template <NamedEnum E>
inline constexpr auto kEnumMemberNames = EnumMemberNames(E{});

// The member's name; empty for a value outside the list.
template <NamedEnum E>
constexpr std::string_view EnumName(E value) {
  const auto& names = kEnumMemberNames<E>;
  const auto index = static_cast<std::underlying_type_t<E>>(value);
  if (index < 0 || static_cast<std::size_t>(index) >= names.size())
    return {};
  return names[static_cast<std::size_t>(index)];
}

template <NamedEnum E>
constexpr std::optional<E> EnumFromName(std::string_view name) {
  const auto& names = kEnumMemberNames<E>;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name)
      return static_cast<E>(i);
  }
  return std::nullopt;
}

}  // namespace vd
