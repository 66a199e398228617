/*
 * Holds address conversion and address opening to the same table of answers. The first test passes
 * each entry through AddressAsUri alone; the second passes it through OpenAddress with a recording
 * opener installed. An entry whose uri is nullopt must be refused in both, and the others must
 * reach the opener in table order in their percent-encoded form. Until an opener is set, the
 * second test reads the outcome from the captured log.
 */
#include "platform/services/app_services.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "support/fixture.h"

namespace vd {
namespace {

struct AddressCase {
  std::string address;
  std::optional<std::string> uri;  // what the opener is handed; nothing: refused
};

const AddressCase kAddresses[] = {
    {"https://example.org/a-b._~:/?#[]@!$&'()*+,;=%41",
     "https://example.org/a-b._~:/?#[]@!$&'()*+,;=%41"},
    {"https://store.example/details?id=com.vorlan.fixture",
     "https://store.example/details?id=com.vorlan.fixture"},
    // A UTF-8 letter, as an author writes it, goes percent-encoded.
    {"https://example.org/caf\xc3\xa9", "https://example.org/caf%C3%A9"},
    {"https://example.org/`id`", std::nullopt},
    {"https://example.org/\"x\"", std::nullopt},
    {"https://example.org/a|b", std::nullopt},
    {"https://example.org/a b", std::nullopt},
    {"https://example.org/<x>", std::nullopt},
    {"https://example.org/a\\b", std::nullopt},
    {"https://example.org/a^b{c}", std::nullopt},
    {"https://example.org/\x1b[2J", std::nullopt},
    {"https://example.org/\x7f", std::nullopt},
    {"https://example.org/100%", std::nullopt},
    {"https://example.org/%4", std::nullopt},
    {"https://example.org/%zz", std::nullopt},
};

TEST(AddressAsUri, OnlyCharactersAUriHoldsReachTheOpener) {
  for (const AddressCase& c : kAddresses) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(AddressAsUri(c.address), c.uri);
    // Accepted results must themselves pass IsUriText, so an escape added on the way, such as
    // %C3%A9, has to count as URI text too.
    if (c.uri) {
      EXPECT_TRUE(IsUriText(*c.uri));
    }
  }
}

class OpenAddressTest : public test::EngineFixture {};

TEST_F(OpenAddressTest, ARefusedAddressIsAWarningAndOpensNothing) {
  AppServices& services = engine_.Service<AppServices>();
  // Headless: the info line names only what would be opened.
  services.OpenAddress("https://example.org/a|b");
  services.OpenAddress("https://example.org/caf\xc3\xa9");
  // Two calls were made and one was refused, so a count of 1 shows that the refusal logs no
  // opening.
  EXPECT_EQ(log_.Count(LogLevel::Info, "Opening address"), 1);
  EXPECT_TRUE(log_.Contains(LogLevel::Info, "Opening address https://example.org/caf%C3%A9"));
  EXPECT_TRUE(log_.Contains(LogLevel::Warning, "Not opening https://example.org/a%7Cb"));

  std::vector<std::string> opened;
  services.SetAddressOpener([&](std::string_view address) { opened.emplace_back(address); });
  for (const AddressCase& c : kAddresses)
    services.OpenAddress(c.address);
  // Comparing whole lists catches a refused address that got through, a lost one and a changed
  // order.
  std::vector<std::string> want;
  for (const AddressCase& c : kAddresses) {
    if (c.uri)
      want.push_back(*c.uri);
  }
  EXPECT_EQ(opened, want);
}

}  // namespace
}  // namespace vd
