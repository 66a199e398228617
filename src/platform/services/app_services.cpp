#include "platform/services/app_services.h"

#include <cctype>

#include "platform/core/log.h"

namespace vd {
namespace {

constexpr std::string_view kUriMarks = "-._~:/?#[]@!$&'()*+,;=%";

bool IsHex(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// One of the characters a URI is written with; a '%' still needs its two hex digits.
bool IsUriCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x80 && (std::isalnum(byte) != 0 || kUriMarks.find(c) != std::string_view::npos);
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
      if (i + 2 >= text.size() || !IsHex(text[i + 1]) || !IsHex(text[i + 2]))
        return false;
      i += 2;
    }
  }
  return true;
}

std::optional<std::string> AddressAsUri(std::string_view address) {
  std::string uri =
      PercentEncoded(address, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!IsUriText(uri))
    return std::nullopt;
  return uri;
}

void AppServices::OpenAddress(std::string_view address) {
  const auto uri = AddressAsUri(address);
  if (!uri) {
    // Shown with each byte a URI may not hold as %XX, so the line shows what was refused.
    Log::Warning("Not opening " + PercentEncoded(address.substr(0, 200), IsUriCharacter) +
                 ": a web address holds no spaces, control bytes, \"<>\\^`{|} or a % without two "
                 "hex digits");
    return;
  }
  if (opener_) {
    opener_(*uri);
    return;
  }
  Log::Info("Opening address " + *uri);
}

}  // namespace vd
