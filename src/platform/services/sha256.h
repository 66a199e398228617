// SHA-256 of a block of bytes, for content checks (saved games, downloaded assets).
#pragma once

#include <string>
#include <string_view>

namespace vd {

// The digest as 64 lowercase hexadecimal digits. Returns an empty string (and logs an error)
// only if the crypto library itself fails, which in practice means it is out of memory.
std::string Sha256Hex(std::string_view bytes);

}  // namespace vd
