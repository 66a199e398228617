#include "platform/services/sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vd {
namespace {

struct DigestCase {
  std::string message;
  std::string hex;
};

class Sha256KnownDigestTest : public ::testing::TestWithParam<DigestCase> {};

TEST_P(Sha256KnownDigestTest, MatchesPublishedDigest) {
  EXPECT_EQ(Sha256Hex(GetParam().message), GetParam().hex);
}

// The same digest when the bytes come in pieces, cut anywhere, empty pieces included.
TEST_P(Sha256KnownDigestTest, PiecesGiveTheDigestOfTheWhole) {
  const std::string& message = GetParam().message;
  for (std::size_t cut = 0; cut <= message.size(); ++cut) {
    Sha256 digest;
    digest.Update(std::string_view(message).substr(0, cut));
    digest.Update({});
    digest.Update(std::string_view(message).substr(cut));
    EXPECT_EQ(digest.Hex(), GetParam().hex) << "cut at " << cut;
  }
}

// The published FIPS 180-4 examples. The 448-bit message forces a second padding block.
INSTANTIATE_TEST_SUITE_P(
    Fips180, Sha256KnownDigestTest,
    ::testing::Values(
        DigestCase{"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        DigestCase{"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        DigestCase{"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                   "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"}));

// Digests from an independent implementation: a NUL inside the bytes must be hashed (not end
// the input), and a digest starting with a zero byte must keep both leading zero digits.
INSTANTIATE_TEST_SUITE_P(
    EdgeBytes, Sha256KnownDigestTest,
    ::testing::Values(
        DigestCase{std::string("a\0b", 3),
                   "59b271ae1bbcb1d31d41929817f4b16fb439eb4f31520b5ad1d5ce98920a7138"},
        DigestCase{"lap 181", "00b79a126866e182d2ead627f8ae63cd0b33b8f6f325ead7af2c876c3ce52cae"}));

}  // namespace
}  // namespace vd
