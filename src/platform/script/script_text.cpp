// The script's texts as people read them: any text quoted printable and short, and the nearest
// name to a mistyped one.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "platform/script/script.h"

namespace vd {
namespace {

// The length of the well-formed UTF-8 character at the start of `text`, or 0 when its first byte
// does not begin one.
std::size_t CharacterLength(std::string_view text) {
  const auto byte = [&](std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
  };
  const auto in = [](unsigned value, unsigned low, unsigned high) {
    return value >= low && value <= high;
  };
  const unsigned first = byte(0);
  if (first < 0x80)
    return 1;
  // The second byte's range depends on the first: no overlong forms, no surrogates, nothing
  // past U+10FFFF.
  unsigned low = 0x80, high = 0xBF;
  std::size_t length = 0;
  if (in(first, 0xC2, 0xDF)) {
    length = 2;
  } else if (in(first, 0xE0, 0xEF)) {
    length = 3;
    if (first == 0xE0)
      low = 0xA0;
    if (first == 0xED)
      high = 0x9F;
  } else if (in(first, 0xF0, 0xF4)) {
    length = 4;
    if (first == 0xF0)
      low = 0x90;
    if (first == 0xF4)
      high = 0x8F;
  } else {
    return 0;
  }
  if (!in(byte(1), low, high))
    return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!in(byte(i), 0x80, 0xBF))
      return 0;
  }
  return length;
}

bool IsControl(std::string_view character) {
  const auto first = static_cast<unsigned char>(character[0]);
  if (character.size() == 1)
    return first < 0x20 || first == 0x7f;
  return first == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0;
}

}  // namespace

std::string Printable(std::string_view text, std::size_t most) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(std::min(text.size(), most) + 3);
  const auto escape = [&](std::string_view bytes) {
    for (const char c : bytes) {
      const auto u = static_cast<unsigned char>(c);
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 0xf];
    }
  };
  for (std::size_t shown = 0; !text.empty(); ++shown) {
    if (shown == most) {
      out += "...";
      break;
    }
    const std::size_t length = CharacterLength(text);
    // A byte that begins no character is shown by itself.
    const std::string_view character = text.substr(0, std::max<std::size_t>(length, 1));
    if (length == 0 || IsControl(character))
      escape(character);
    else
      out += character;
    text.remove_prefix(character.size());
  }
  return out;
}

std::optional<std::string> NearestName(std::string_view typed,
                                       const std::vector<std::string>& names) {
  const auto lower = [](std::string_view text) {
    std::string out(text);
    for (char& c : out)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  };
  const std::string a = lower(typed);
  // Edits (a letter added, left out, changed, or two swapped) that a slip of the hand makes.
  const std::size_t most = a.size() <= 2 ? 0 : a.size() <= 4 ? 1 : 2;
  std::optional<std::string> nearest;
  std::size_t best = most + 1;
  for (const std::string& name : names) {
    if (name == typed)
      continue;
    const std::string b = lower(name);
    // Optimal string alignment distance, row by row.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
      d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
      d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
      for (std::size_t j = 1; j <= b.size(); ++j) {
        d[i][j] = std::min(
            {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
          d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
    if (d[a.size()][b.size()] < best) {
      best = d[a.size()][b.size()];
      nearest = name;
    }
  }
  return nearest;
}

}  // namespace vd
