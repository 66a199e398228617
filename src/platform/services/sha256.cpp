#include "platform/services/sha256.h"

#include <openssl/evp.h>

#include <array>

#include "platform/core/log.h"

namespace vd {
namespace {

// The algorithm is looked up once for the process rather than on every digest (the lookup is
// about as dear as hashing a small save file). Kept until exit, like the library's own tables.
const EVP_MD* Algorithm() {
  static const EVP_MD* const algorithm = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  return algorithm;
}

}  // namespace

std::string Sha256Hex(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  const EVP_MD* algorithm = Algorithm();
  if (algorithm == nullptr ||
      EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, algorithm, nullptr) != 1) {
    Log::Error("sha256: the crypto library failed to compute a digest");
    return {};
  }
  static constexpr std::string_view kDigits = "0123456789abcdef";
  std::string hex;
  hex.reserve(std::size_t{length} * 2);
  for (unsigned int i = 0; i < length; ++i) {
    hex.push_back(kDigits[digest[i] >> 4]);
    hex.push_back(kDigits[digest[i] & 0x0fu]);
  }
  return hex;
}

}  // namespace vd
