/*
 * Checks enumerations declared with VD_NAMED_ENUM: their member names come from the declared list,
 * in order, and convert both ways through EnumName and EnumFromName. An unknown name gives nullopt
 * and a value outside the list an empty name. The last test hands list texts straight to
 * detail::ValidEnumList, so lists it must refuse can be tried without declaring them.
 */
#include "platform/core/named_enum.h"

#include <string>

#include <gtest/gtest.h>

namespace vd {
namespace {

// The quoted text is the member's name in place of its C++ spelling, and the tests expect it
// letter for letter. The second one holds a comma and parentheses, which must not split the entry.
VD_NAMED_ENUM(Corner, TopLeft, VD_AUTHORED_AS(BottomCenter, "BottonCenter"),
              VD_AUTHORED_AS(Far, "far, away (really)"), BottomRight)

TEST(NamedEnumTest, EachMemberIsNamedByItsEntryInOrder) {
  constexpr auto names = EnumMemberNames(Corner{});
  static_assert(names.size() == 4);
  EXPECT_EQ(names[0], "TopLeft");
  EXPECT_EQ(names[1], "BottonCenter");
  EXPECT_EQ(names[2], "far, away (really)");
  EXPECT_EQ(names[3], "BottomRight");
  EXPECT_EQ(static_cast<int>(Corner::BottomRight), 3);
}

TEST(NamedEnumTest, NamesAndMembersRoundTrip) {
  for (const Corner member :
       {Corner::TopLeft, Corner::BottomCenter, Corner::Far, Corner::BottomRight}) {
    const std::string_view name = EnumName(member);
    SCOPED_TRACE(std::string(name));
    EXPECT_EQ(EnumFromName<Corner>(name), member);
  }
  EXPECT_EQ(EnumName(Corner::BottomCenter), "BottonCenter");
}

TEST(NamedEnumTest, OnlyTheAuthoredNamesAreKnown) {
  EXPECT_EQ(EnumFromName<Corner>("BottomCenter"), std::nullopt);  // the C++ spelling
  EXPECT_EQ(EnumFromName<Corner>("topleft"), std::nullopt);
  EXPECT_EQ(EnumFromName<Corner>(""), std::nullopt);
  // The members have the values 0 to 3, so 4 and -1 are the nearest values outside on either side.
  EXPECT_EQ(EnumName(static_cast<Corner>(4)), "");
  EXPECT_EQ(EnumName(static_cast<Corner>(-1)), "");
}

TEST(NamedEnumTest, ListsThatCannotNameTheirMembersAreRefused) {
  struct Case {
    std::string_view list;
    bool valid;
  };
  // One text needs the R"-( form because it contains a parenthesis followed by a quote, which
  // would end a plain raw string early.
  const Case cases[] = {
      {"A, B, C", true},
      {"A, B,", true},  // a trailing comma, as an enumeration allows
      {R"(A, VD_AUTHORED_AS(B, "b"))", true},
      {R"-(VD_AUTHORED_AS( B , "x, (y)" ))-", true},
      {"", false},
      {"A, B, A", false},
      {R"(A, VD_AUTHORED_AS(B, "A"))", false},  // two members of one name
      {"A, B = 4", false},                      // entry i must be value i
      {"A, 3B", false},
      {R"(VD_AUTHORED_AS(B, ""))", false},
      {R"(VD_AUTHORED_AS(B))", false},
      {R"(VD_AUTHORED_AS(B, c))", false},
      {R"(VD_AUTHORED_AS(B = 1, "b"))", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.list));
    EXPECT_EQ(detail::ValidEnumList(c.list), c.valid);
  }
}

}  // namespace
}  // namespace vd
