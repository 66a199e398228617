/*
 * Checks text against the characters of a URI and percent-encodes what does not fit. The three
 * encoders share one loop and differ only in which bytes they keep.
 */
#include "platform/core/uri.h"

namespace vd {
namespace {

constexpr std::string_view kUriMarks = "-._~:/?#[]@!$&'()*+,;=%";
constexpr std::string_view kUnreservedMarks = "-._~";

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// One of the characters a URI is written with; a '%' still needs its two hex digits.
bool IsUriCharacter(char c) {
  return IsAsciiAlnum(c) || kUriMarks.find(c) != std::string_view::npos;
}

// `text` with each byte that `keep` refuses written %XX.
template <class Keep>
std::string PercentEncoded(std::string_view text, Keep keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (keep(c)) {
      out += c;
    } else {
      // A plain char may be signed, and a negative value would index outside `kHex`. Byte 0xC3
      // gives 'C' and '3', written %C3.
      const auto byte = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

}  // namespace

bool IsUriText(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsUriCharacter(text[i]))
      return false;
    if (text[i] == '%') {
      // "%4" is refused because i + 2 reaches the size, 2; "%41" has size 3 and passes.
      if (i + 2 >= text.size() || !IsHex(text[i + 1]) || !IsHex(text[i + 2]))
        return false;
      i += 2;
    }
  }
  return true;
}

std::optional<std::string> AddressAsUri(std::string_view address) {
  // Every ASCII byte is kept here, even a space, so that IsUriText can refuse it below. An
  // existing "%20" is not encoded twice.
  std::string uri =
      PercentEncoded(address, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!IsUriText(uri))
    return std::nullopt;
  return uri;
}

// '%' counts as a URI character and stays as it is: "a b%" becomes "a%20b%", which IsUriText would
// still refuse.
std::string ShownAsUri(std::string_view address) {
  return PercentEncoded(address, IsUriCharacter);
}

std::string QueryValue(std::string_view text) {
  // Delimiters and '%' are encoded as well, so the value cannot end early or start another
  // parameter: "a&b=1" becomes "a%26b%3D1".
  return PercentEncoded(text, [](char c) {
    return IsAsciiAlnum(c) || kUnreservedMarks.find(c) != std::string_view::npos;
  });
}

}  // namespace vd
