// The JSON text form of described records: round trip, merge and parse failures.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/json.h"
#include "platform/core/named_enum.h"

namespace vd {
namespace {

// Element type of Record::Entries, so that the tests reach a record inside a list, with its deeper
// indentation and error paths such as Entries[1].Amount.
struct Entry {
  std::string Name;
  int Amount = 0;
  static void Describe(Describer<Entry>& d) {
    d.name("Entry").field("Name", &Entry::Name).field("Amount", &Entry::Amount);
  }
};

VD_NAMED_ENUM(Shade, Light, Dark)

struct Record {
  int Level = 1;
  float Speed = 0.5f;
  bool Locked = true;
  std::string Label;
  Shade Tone = Shade::Light;
  List<int> Numbers;
  List<Entry> Entries;
  // The order of these calls is the order of the keys in the text, and the strings are the keys
  // and the names used in errors. Reordering or renaming one changes the expected texts below.
  static void Describe(Describer<Record>& d) {
    d.name("Record")
        .field("Level", &Record::Level)
        .field("Speed", &Record::Speed)
        .field("Locked", &Record::Locked)
        .field("Label", &Record::Label)
        .field("Tone", &Record::Tone)
        .field("Numbers", &Record::Numbers)
        .field("Entries", &Record::Entries);
  }
};

TEST(JsonText, OneDeterministicIndentedFormInDeclarationOrder) {
  Record empty;
  EXPECT_EQ(RecordToText(empty),
            "{\n"
            "  \"Level\": 1,\n"
            "  \"Speed\": 0.5,\n"
            "  \"Locked\": true,\n"
            "  \"Label\": \"\",\n"
            "  \"Tone\": \"Light\",\n"
            "  \"Numbers\": [],\n"
            "  \"Entries\": []\n"
            "}");

  Record full;
  full.Numbers = List<int>::Make({3, 1});
  full.Entries = List<Entry>::Make({Entry{"Nitro", 2}});
  // Compares from the "Numbers" key on, since the fields before it still hold the defaults checked
  // above.
  EXPECT_EQ(RecordToText(full).substr(RecordToText(full).find("\"Numbers\"")),
            "\"Numbers\": [\n"
            "    3,\n"
            "    1\n"
            "  ],\n"
            "  \"Entries\": [\n"
            "    {\n"
            "      \"Name\": \"Nitro\",\n"
            "      \"Amount\": 2\n"
            "    }\n"
            "  ]\n"
            "}");
}

TEST(JsonText, RoundTripKeepsEveryField) {
  Record original;
  original.Level = -7;
  original.Speed = 12.25f;
  original.Locked = false;
  // The space after \x07 is needed: a hex escape takes in all hex digits that follow, so "accent"
  // set directly behind it would lose its first letters to the number. The last two bytes are the
  // UTF-8 form of é, which the writer must leave unescaped.
  original.Label = "quote \" backslash \\ newline \n tab \t bell \x07 accent \xC3\xA9";
  original.Tone = Shade::Dark;
  // The least int is written as a subtraction because 2147483648, to which a minus sign would
  // apply, does not itself fit a 32-bit int.
  original.Numbers = List<int>::Make({2147483647, -2147483647 - 1});
  original.Entries = List<Entry>::Make({Entry{"A", 1}, Entry{"", -3}});

  const std::string text = RecordToText(original);
  EXPECT_NE(text.find(R"(quote \" backslash \\ newline \n tab \t bell \u0007 accent é)"),
            std::string::npos)
      << text;
  Record copy;
  // Starts the copy with another list, so a merge that appended to it or left it alone would show
  // up as a different text.
  copy.Numbers = List<int>::Make({9});
  ASSERT_EQ(MergeRecordText(text, copy), std::nullopt);
  EXPECT_EQ(RecordToText(copy), text);
  EXPECT_EQ(copy.Label, original.Label);
  EXPECT_EQ(copy.Entries[1].Amount, -3);
}

TEST(JsonText, InvalidUtf8IsWrittenAsValidJson) {
  Record record;
  // The bytes FF and FE occur nowhere in valid UTF-8, so the writer has to replace or escape them
  // for the parser to accept the text.
  record.Label = "bad \xFF\xFE byte";
  const std::string text = RecordToText(record);
  Json parsed;
  EXPECT_EQ(ParseJson(text, parsed), std::nullopt) << text;
}

// The writer's text is the library's own indented text of the same tree, byte for byte, for
// every kind of value: the saved files written before the writer must stay as they were.
TEST(JsonText, TheWriterWritesWhatTheLibraryWrites) {
  // Each pass wraps the tree so far in one more array, beside a small object. After 40 passes the
  // innermost 1 sits 40 levels down, which at two spaces a level is an indentation of 80.
  Json deep = 1;
  for (int i = 0; i < 40; ++i)  // deeper than one piece of indentation
    deep = Json::array({deep, Json::object({{"k", i}})});
  // The texts include broken UTF-8 of several kinds: bytes that never occur, a sequence cut before
  // its third byte, an overlong form and an encoded surrogate. The text with a zero byte is built
  // with its length, as a plain C string would end at that byte; the 13 also takes in the
  // literal's terminating zero.
  const std::vector<std::pair<const char*, Json>> cases = {
      {"empty object", Json::object()},
      {"empty list", Json::array()},
      {"scalars", Json::array({nullptr, true, false, 0, -1, 2147483647, -2147483648LL,
                               std::numeric_limits<std::int64_t>::min(),
                               std::numeric_limits<std::uint64_t>::max(), 0.5, -1e300, 1.0,
                               3.14159265358979, 1e-7})},
      {"nested empties", Json::object({{"a", Json::array()},
                                       {"b", Json::object()},
                                       {"c", Json::array({Json::array(), Json::object()})}})},
      {"texts",
       Json::array({"", "plain", "quote \" backslash \\ slash /", "\b\f\n\r\t\x01\x1f\x7f",
                    "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9a\x97", "bad \xff\xfe", "cut \xe2\x82",
                    "overlong \xc0\xaf", "\xed\xa0\x80", std::string("nul \0 inside", 13)})},
      {"keys to escape", Json::object({{"a\"b", 1}, {"tab\t", 2}, {"\xff", 3}, {"", 4}})},
      {"deep", deep},
  };
  for (const auto& [name, tree] : cases)
    EXPECT_EQ(ToJsonText(tree), tree.dump(2, ' ', false, Json::error_handler_t::replace)) << name;
}

// A record's text is written field by field without a tree; it must be the text of its tree,
// the fields without a text form of their own (numbers with a fraction, member names) included.
TEST(JsonText, ARecordIsWrittenAsItsTree) {
  Record record;
  // A float's -0.1 widened to double is no longer the double -0.1, so a direct writer and a tree
  // that treated the width differently would give different digits.
  record.Speed = -0.1f;
  record.Label = "x\n\xff";
  record.Tone = Shade::Dark;
  record.Numbers = List<int>::Make({-5, 0, 7});
  record.Entries = List<Entry>::Make({Entry{"A", 1}, Entry{"\"B\"", -3}});
  // The default record takes part as well, which covers empty lists and an empty label.
  for (const Record& r : {Record{}, record})
    EXPECT_EQ(RecordToText(r), ToJsonText(Codec<Record>::Write(r)));
}

TEST(JsonText, AValueWrittenAfterAMarkCanBeTakenBack) {
  JsonWriter writer;
  writer.BeginObject();
  writer.Key("a");
  // Taken after the key and before its value, so the rewind drops the array but keeps "a": the 3
  // then becomes the value of that key.
  const JsonWriter::Mark mark = writer.Here();
  writer.Value(Json::array({1, 2}));
  writer.Rewind(mark);
  writer.Int(3);
  writer.Key("b");
  writer.BeginArray();
  // Marks the place before the first element. After the rewind the next value must count as the
  // first again, or the text would get a comma in front of true.
  const JsonWriter::Mark element = writer.Here();
  writer.String("gone");
  writer.Rewind(element);
  writer.Bool(true);
  writer.EndArray();
  writer.EndObject();
  EXPECT_EQ(writer.Take(), "{\n  \"a\": 3,\n  \"b\": [\n    true\n  ]\n}");
}

TEST(JsonText, MergeOverwritesPresentKeepsAbsentIgnoresUnknown) {
  Record record;
  record.Label = "kept";
  record.Numbers = List<int>::Make({1, 2});
  // Shares the list before the merge, so that a merge writing into the old list in place would be
  // seen through this second handle.
  List<int> shared = record.Numbers;

  ASSERT_EQ(MergeRecordText(R"({"Level": 4, "Numbers": [5], "Unknown": {"x": [1]}})", record),
            std::nullopt);
  EXPECT_EQ(record.Level, 4);
  EXPECT_EQ(record.Label, "kept");
  EXPECT_TRUE(record.Locked);
  ASSERT_EQ(record.Numbers.size(), 1u);
  EXPECT_EQ(record.Numbers[0], 5);
  EXPECT_FALSE(record.Numbers.SameAs(shared)) << "a list read from text is a new list";
  EXPECT_EQ(shared.size(), 2u) << "whoever shared the old list keeps it";
}

TEST(JsonText, ParseFailuresReachTheCaller) {
  struct Case {
    const char* text;
    // Comparing a piece leaves the rest of the wording free, such as the parser's own detail.
    const char* error_part;  // a piece of the error text
  };
  // The whole-number cases sit one step outside a 32-bit int: 2147483648 is one above the greatest
  // value and -2147483649 one below the least. A fraction such as 4.5 is refused, not rounded.
  // List positions count from zero, so the second entry is reported as Entries[1].
  const std::vector<Case> cases = {
      {"", "not valid JSON"},
      {"not json", "not valid JSON"},
      {R"({"Level": 4, "Label": "trunc)", "not valid JSON"},
      {"[1, 2]", "expected an object"},
      {R"({"Level": "4"})", "Level: expected a whole number, found text"},
      {R"({"Level": 4.5})", "Level: expected a whole number"},
      {R"({"Level": 2147483648})", "Level: number 2147483648 is out of range"},
      {R"({"Level": -2147483649})", "out of range"},
      {R"({"Level": 1e400})", ""},
      {R"({"Locked": 1})", "Locked: expected true or false"},
      {R"({"Tone": "Medium"})", "Tone: unknown member \"Medium\""},
      {R"({"Numbers": {"0": 1}})", "Numbers: expected a list"},
      {R"({"Entries": [{"Amount": 1}, {"Amount": "x"}]})", "Entries[1].Amount: expected"},
      {R"({"Label": null})", "Label: expected text, found null"},
  };
  for (const Case& c : cases) {
    // A new record for each case keeps what one merge stored out of the next.
    Record record;
    const ReadError error = MergeRecordText(c.text, record);
    ASSERT_TRUE(error.has_value()) << c.text;
    EXPECT_NE(error->find(c.error_part), std::string::npos) << c.text << " gave " << *error;
  }
}

TEST(JsonText, AFailedMemberLeavesItsFieldAsItWas) {
  Record record;
  record.Level = 3;
  // Asserts the failure first, as the check of the old value means something only if the merge was
  // refused.
  ASSERT_TRUE(MergeRecordText(R"({"Level": 2147483648})", record).has_value());
  EXPECT_EQ(record.Level, 3);
}

TEST(JsonText, CommentsOnlyWhereAllowed) {
  Json parsed;
  const char* text = "{ // a note\n \"a\": 1 /* more */ }";
  EXPECT_TRUE(ParseJson(text, parsed).has_value());
  EXPECT_EQ(ParseJson(text, parsed, true), std::nullopt);
  EXPECT_EQ(parsed["a"], 1);
}

}  // namespace
}  // namespace vd
