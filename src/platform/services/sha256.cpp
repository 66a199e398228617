#include "platform/services/sha256.h"

// The digest's own functions rather than the generic digest interface: that one sets up the
// library's providers and configuration on its first use, about 200 times the cost of hashing a
// save file, while these hash at once (with the CPU's SHA instructions where it has them). They
// are marked deprecated in favour of the generic interface, not removed.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include <array>

#include "platform/core/log.h"

namespace vd {

struct Sha256::Context {
  SHA256_CTX state{};
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
  if (SHA256_Init(&context_->state) != 1)
    state_ = State::Failed;
}

Sha256::~Sha256() = default;

void Sha256::Update(std::string_view bytes) {
  if (state_ == State::Open && !bytes.empty() &&
      SHA256_Update(&context_->state, bytes.data(), bytes.size()) != 1) {
    state_ = State::Failed;
  }
}

std::string Sha256::Hex() {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  if (state_ == State::Finished) {
    Log::Error("sha256: the digest was already finished");
    return {};
  }
  if (state_ == State::Failed || SHA256_Final(digest.data(), &context_->state) != 1) {
    state_ = State::Failed;
    Log::Error("sha256: the crypto library failed to compute a digest");
    return {};
  }
  state_ = State::Finished;
  static constexpr std::string_view kDigits = "0123456789abcdef";
  std::string hex;
  hex.reserve(digest.size() * 2);
  for (const unsigned char byte : digest) {
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 0x0fu]);
  }
  return hex;
}

std::string Sha256Hex(std::string_view bytes) {
  Sha256 digest;
  digest.Update(bytes);
  return digest.Hex();
}

}  // namespace vd
