// Text as a URI holds it (RFC 3986): which characters a URI may hold, percent-encoding.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vd {

// True when `text` holds only characters a URI may (RFC 3986: letters, digits, -._~, the
// delimiters :/?#[]@!$&'()*+,;= and % followed by two hex digits).
bool IsUriText(std::string_view text);

// `address` as a URI: each byte from 0x80 up (a UTF-8 letter as authors write it) percent-encoded;
// nothing when it holds another character a URI may not (a space, a control byte, "<>\^`{|}, a %
// without two hex digits after it).
std::optional<std::string> AddressAsUri(std::string_view address);

// `address` with each byte a URI may not hold written %XX, so a refused address can be shown.
std::string ShownAsUri(std::string_view address);

// `text` as one query value: everything but letters, digits and -._~ written %XX.
std::string QueryValue(std::string_view text);

}  // namespace vd
