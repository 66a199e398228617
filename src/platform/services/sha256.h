// SHA-256 of a block of bytes, for content checks (saved games, downloaded assets).
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace vd {

// The digest as 64 lowercase hexadecimal digits. Returns an empty string (and logs an error)
// only if the crypto library itself fails, which in practice means it is out of memory.
std::string Sha256Hex(std::string_view bytes);

// The same digest of bytes given in pieces: Update with each piece in order, then Hex, which
// equals Sha256Hex of the pieces joined. Hex ends the digest; a new one needs a new object.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Update(std::string_view bytes);
  std::string Hex();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
  enum class State { Open, Failed, Finished } state_ = State::Open;
};

}  // namespace vd
