// Range, choice and required hints written beside a field, the walk from a field into the record
// it holds, and a field named by its member, as the content checker uses them.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/list.h"
#include "platform/core/reflection.h"

namespace vd {
namespace {

struct Tier {
  int Low = 0;
  static void Describe(Describer<Tier>& d) {
    d.name("Tier").field("Low", &Tier::Low).range(0, 100);
  }
};

struct Level {
  float Delay = 0;
  std::string Mode = "Default";
  std::vector<int> Counts;
  std::vector<Tier> Tiers;
  List<Tier> Shared;
  Tier One;
  int Plain = 0;
  std::string Name;
  std::vector<int> Laps;
  // A hint call such as min or required belongs to the field named just before it, so moving a
  // line moves the rule to another field. Laps carries two hints at once, and Plain none.
  static void Describe(Describer<Level>& d) {
    d.name("Level")
        .field("Delay", &Level::Delay)
        .min(0)
        .field("Mode", &Level::Mode)
        .choices({"Default", "Endless"})
        .field("Counts", &Level::Counts)
        .max(9)
        .field("Tiers", &Level::Tiers)
        .field("Shared", &Level::Shared)
        .field("One", &Level::One)
        .field("Plain", &Level::Plain)
        .field("Name", &Level::Name)
        .required("the name is empty")
        .field("Laps", &Level::Laps)
        .required()
        .max(3);
  }
};

// Gives nullopt when the value meets the hint, else the message. The result of FindField is used
// unchecked, so the field must be one that Describe names.
std::optional<std::string> Check(const char* field, const Json& value) {
  return TypeOf<Level>().FindField(field)->hint.Violation(value);
}

TEST(FieldHints, EachRuleStaysWithItsField) {
  struct Case {
    const char* field;
    Json value;
    std::optional<std::string> why;
  };
  // For a list, min and max apply to the entries, and required to the list itself. With Laps as
  // [2, 4] the list is not empty, 2 is within the limit of 3, and 4 at position 1 gives the
  // message. Text made of blanks counts as empty.
  const std::vector<Case> cases = {
      {"Delay", 0, std::nullopt},
      {"Delay", 2.5, std::nullopt},
      {"Delay", -0.25, "must be at least 0, found -0.25"},
      {"Mode", "Endless", std::nullopt},
      {"Mode", "Fast", "must be one of \"Default\", \"Endless\", found \"Fast\""},
      {"Counts", Json::array({1, 9}), std::nullopt},
      {"Counts", Json::array({1, 10}), "entry 1: must be at most 9, found 10"},
      {"Plain", -7, std::nullopt},
      // A value of the wrong kind is the field reader's to refuse, not the hint's.
      {"Delay", "soon", std::nullopt},
      {"Name", "Ridge", std::nullopt},
      {"Name", "", "the name is empty"},
      {"Name", " \t", "the name is empty"},
      {"Name", nullptr, "the name is empty"},  // an unset reference
      {"Laps", Json::array(), "must not be empty"},
      {"Laps", Json::array({2}), std::nullopt},
      {"Laps", Json::array({2, 4}), "entry 1: must be at most 3, found 4"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Check(c.field, c.value), c.why) << c.field << " " << c.value.dump();
  EXPECT_TRUE(TypeOf<Level>().FindField("Plain")->hint.empty());
}

TEST(FieldHints, FieldsNameTheRecordTheyHold) {
  const TypeInfo& level = TypeOf<Level>();
  for (const char* field : {"Tiers", "Shared", "One"}) {
    const FieldInfo* info = level.FindField(field);
    // The record member is called below to get the held type, so it must be checked for null
    // first; fields that hold plain values have none.
    ASSERT_NE(info->record, nullptr) << field;
    // Compares addresses, which works because TypeOf gives the same object for a type on each
    // call.
    EXPECT_EQ(&info->record(), &TypeOf<Tier>()) << field;
  }
  EXPECT_EQ(level.FindField("Counts")->record, nullptr);
  EXPECT_EQ(level.FindField("Plain")->record, nullptr);
  EXPECT_EQ(TypeOf<Tier>().FindField("Low")->hint.Violation(101), "must be at most 100, found 101");
}

// The values as they stand, into records and lists of them, each named by its path.
TEST(FieldHints, BuiltValuesAreCheckedIntoTheirRecords) {
  Level level;
  // Name and Laps are filled because both are required and would otherwise add messages of their
  // own.
  level.Name = "Ridge";
  level.Laps = {1};
  level.Delay = -1;
  // Tier{5} lies within 0 to 100 and is passed over, while Tier{120} is reported under its
  // position as Level.Tiers[1].Low.
  level.Tiers = {Tier{5}, Tier{120}};
  level.Shared = List<Tier>::FromVector({Tier{-3}});
  level.One.Low = 101;
  std::vector<std::string> found;
  // The object is passed by address and the callback runs once for each broken rule, in the order
  // of Describe: Delay, Tiers, Shared, One. The text "Level" becomes the start of the paths.
  TypeOf<Level>().CheckHints(&level, "Level", [&](std::string field, std::string message) {
    found.push_back(field + ": " + message);
  });
  EXPECT_EQ(found, (std::vector<std::string>{"Level.Delay: must be at least 0, found -1",
                                             "Level.Tiers[1].Low: must be at most 100, found 120",
                                             "Level.Shared[0].Low: must be at least 0, found -3",
                                             "Level.One.Low: must be at most 100, found 101"}));
  found.clear();
  // With the defaults just the two required fields fail: a Delay of 0 meets its minimum of 0,
  // "Default" is among the choices, and empty lists have no entries to check.
  const Level fresh;
  TypeOf<Level>().CheckHints(&fresh, "Level", [&](std::string field, std::string message) {
    found.push_back(field + ": " + message);
  });
  EXPECT_EQ(found, (std::vector<std::string>{"Level.Name: the name is empty",
                                             "Level.Laps: must not be empty"}));
}

TEST(FieldHints, AFieldIsNamedByItsMember) {
  Level level;
  EXPECT_EQ(FieldName(level, level.Laps), "Laps");
  // One and its first member Low share an address, so the address alone cannot tell them apart.
  // The type of the owner passed first decides which is named here and in the next line.
  EXPECT_EQ(FieldName(level, level.One), "One");
  EXPECT_EQ(FieldName(level.One, level.One.Low), "Low");
  int elsewhere = 0;
  // An address that is no field of the object gives null.
  EXPECT_EQ(TypeOf<Level>().FieldAt(&level, &elsewhere), nullptr);
}

}  // namespace
}  // namespace vd
