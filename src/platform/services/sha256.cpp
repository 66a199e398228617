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

struct Sha256::Context {
  struct Free {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
  };
  std::unique_ptr<EVP_MD_CTX, Free> md{EVP_MD_CTX_new()};
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
  const EVP_MD* algorithm = Algorithm();
  if (algorithm == nullptr || context_->md == nullptr ||
      EVP_DigestInit_ex2(context_->md.get(), algorithm, nullptr) != 1) {
    state_ = State::Failed;
  }
}

Sha256::~Sha256() = default;

void Sha256::Update(std::string_view bytes) {
  if (state_ == State::Open && !bytes.empty() &&
      EVP_DigestUpdate(context_->md.get(), bytes.data(), bytes.size()) != 1) {
    state_ = State::Failed;
  }
}

std::string Sha256::Hex() {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (state_ == State::Finished) {
    Log::Error("sha256: the digest was already finished");
    return {};
  }
  if (state_ == State::Failed ||
      EVP_DigestFinal_ex(context_->md.get(), digest.data(), &length) != 1) {
    state_ = State::Failed;
    Log::Error("sha256: the crypto library failed to compute a digest");
    return {};
  }
  state_ = State::Finished;
  static constexpr std::string_view kDigits = "0123456789abcdef";
  std::string hex;
  hex.reserve(std::size_t{length} * 2);
  for (unsigned int i = 0; i < length; ++i) {
    hex.push_back(kDigits[digest[i] >> 4]);
    hex.push_back(kDigits[digest[i] & 0x0fu]);
  }
  return hex;
}

std::string Sha256Hex(std::string_view bytes) {
  Sha256 digest;
  digest.Update(bytes);
  return digest.Hex();
}

}  // namespace vd
