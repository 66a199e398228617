// selection/: the mode, level and vehicle selection screens with their records and the layout
// operations.
//
// The two presentations of the selection screens' entries.
#pragma once

#include <array>
#include <string_view>

namespace vorlan {

enum class ShowType { list, single };

constexpr std::array<std::string_view, 2> EnumMemberNames(ShowType) {
  return {"list", "single"};
}

}  // namespace vorlan
