// Range and choice hints written beside a field, and the walk from a field into the record it
// holds, as the content checker uses them.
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
  std::string Mode;
  std::vector<int> Counts;
  std::vector<Tier> Tiers;
  List<Tier> Shared;
  Tier One;
  int Plain = 0;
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
        .field("Plain", &Level::Plain);
  }
};

std::optional<std::string> Check(const char* field, const Json& value) {
  return TypeOf<Level>().FindField(field)->hint.Violation(value);
}

TEST(FieldHints, EachRuleStaysWithItsField) {
  struct Case {
    const char* field;
    Json value;
    std::optional<std::string> why;
  };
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
  };
  for (const Case& c : cases)
    EXPECT_EQ(Check(c.field, c.value), c.why) << c.field << " " << c.value.dump();
  EXPECT_TRUE(TypeOf<Level>().FindField("Plain")->hint.empty());
}

TEST(FieldHints, FieldsNameTheRecordTheyHold) {
  const TypeInfo& level = TypeOf<Level>();
  for (const char* field : {"Tiers", "Shared", "One"}) {
    const FieldInfo* info = level.FindField(field);
    ASSERT_NE(info->record, nullptr) << field;
    EXPECT_EQ(&info->record(), &TypeOf<Tier>()) << field;
  }
  EXPECT_EQ(level.FindField("Counts")->record, nullptr);
  EXPECT_EQ(level.FindField("Plain")->record, nullptr);
  EXPECT_EQ(TypeOf<Tier>().FindField("Low")->hint.Violation(101), "must be at most 100, found 101");
}

}  // namespace
}  // namespace vd
