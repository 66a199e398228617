// Malformed save files: whatever the bytes, the load ends as a new game (the warning, then the
// success line) or, where the record still matches its digest, as that record; never a crash or
// a hang. The inputs are generated here rather than kept as files.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/save_file_fixture.h"

namespace vorlan {
namespace {

using vd::Json;

class SaveMalformedTest : public vd::test::SaveFileFixture {
 protected:
  // The full record's file with the first `from` replaced.
  std::string FullWith(const std::string& from, const std::string& to) {
    std::string text = SaveFullRecord();
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  }
  // The full record's file as JSON, changed by `edit`.
  std::string FullEdited(const std::function<void(Json&)>& edit) {
    Json json;
    EXPECT_EQ(vd::ParseJson(SaveFullRecord(), json), std::nullopt);
    edit(json);
    return vd::ToJsonText(json);
  }
};

TEST_F(SaveMalformedTest, EveryTruncationOfAValidFileIsModified) {
  const std::string full = SaveFullRecord();
  ASSERT_GT(full.size(), 100u);
  for (std::size_t length = 0; length < full.size(); ++length) {
    SCOPED_TRACE("the first " + std::to_string(length) + " bytes");
    ExpectLoadsAsModified(full.substr(0, length));
    if (HasFailure())
      return;  // one broken length says enough
  }
}

TEST_F(SaveMalformedTest, TextThatIsNotStrictJsonIsModified) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* what;
    std::string from;
    std::string to;
  };
  const std::vector<Case> cases = {
      // Invalid UTF-8 in a digested text, in a text the digest skips, and between tokens.
      {"a byte that never starts a character", "\"Nitro\"", "\"Ni\xFFtro\""},
      {"an overlong slash", "\"Default\"",
       "\"De\xC0\xAF"
       "fault\""},
      {"a UTF-16 surrogate encoded as UTF-8", "\"Nitro\"", "\"\xED\xA0\x80\""},
      {"a code point past U+10FFFF", "\"Nitro\"", "\"\xF4\x90\x80\x80\""},
      {"a character cut short", "\"Nitro\"", "\"Nitro\xE2\x82\""},
      {"a lone continuation byte", "\"Shield\"", "\"\x80Shield\""},
      {"a raw byte between members", "\"Coins\"", "\xFF\"Coins\""},
      {"an escaped lone surrogate", "\"Nitro\"", "\"\\ud800\""},
      {"a NUL byte between members", "\"Coins\"", std::string("\0\"Coins\"", 8)},
      {"a control character inside a text", "\"Nitro\"", "\"Ni\ttro\""},
      // Byte-order marks where no reader skips them, and a file in UTF-16.
      {"two byte-order marks", "{", bom + bom + "{"},
      {"a byte-order mark inside", "\"Coins\"", bom + "\"Coins\""},
      {"a UTF-16 byte-order mark", "{", "\xFF\xFE{"},
      // JSON extensions the save file does not allow.
      {"a comment", "\"Coins\"", "// coins\n\"Coins\""},
      {"two commas", "\"Gems\": 3,", "\"Gems\": 3,,"},
      {"a trailing comma", "\n}", ",\n}"},
      {"single quotes", "\"Coins\"", "'Coins'"},
      {"an unquoted member name", "\"Coins\"", "Coins"},
      {"NaN", "\"Coins\": 10", "\"Coins\": NaN"},
      {"Infinity", "\"Coins\": 10", "\"Coins\": Infinity"},
      {"a hexadecimal number", "\"Coins\": 10", "\"Coins\": 0x0A"},
      {"a leading zero", "\"Coins\": 10", "\"Coins\": 010"},
      {"a plus sign", "\"Coins\": 10", "\"Coins\": +10"},
      {"a second document", "\"Coins\": 10", "\"Coins\": 10}{\"Coins\": 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectLoadsAsModified(FullWith(c.from, c.to));
  }
  for (const std::string& text :
       {bom, bom + " ", std::string("\xFF\xFE{\0}\0", 6), SaveFullRecord() + "x"}) {
    SCOPED_TRACE("whole file: " + text.substr(0, 16));
    ExpectLoadsAsModified(text);
  }
}

TEST_F(SaveMalformedTest, NumbersThatAreNotWholeIntsAreModified) {
  // Every whole-number member, digested or not.
  const std::vector<std::pair<const char*, std::function<Json&(Json&)>>> members = {
      {"UnlockLevels", [](Json& j) -> Json& { return j["UnlockLevels"]; }},
      {"Coins", [](Json& j) -> Json& { return j["Coins"]; }},
      {"Gems", [](Json& j) -> Json& { return j["Gems"]; }},
      {"modesData[0].TotalLevels",
       [](Json& j) -> Json& { return j["modesData"][0]["TotalLevels"]; }},
      {"UnlockedPlayers[1]", [](Json& j) -> Json& { return j["UnlockedPlayers"][1]; }},
      {"items[0].Amount", [](Json& j) -> Json& { return j["items"][0]["Amount"]; }},
  };
  // As written in the file: each is a valid JSON number.
  const std::vector<std::string> numbers = {
      "1e400",
      "-1e400",
      "1e-400",
      "1.0",
      "1e1",
      "-0.0",
      "0.5",
      "2147483648",
      "-2147483649",
      "4294967296",
      "9223372036854775808",
      "-9223372036854775809",
      "18446744073709551616",
      "1e19",
  };
  for (const auto& [member, at] : members) {
    for (const std::string& number : numbers) {
      SCOPED_TRACE(std::string(member) + " = " + number);
      // Put in as a marker first: nlohmann cannot hold 1e400 as a value.
      std::string text = FullEdited([&edit = at](Json& json) { edit(json) = "@number@"; });
      text.replace(text.find("\"@number@\""), 10, number);
      ExpectLoadsAsModified(text);
    }
  }
}

TEST_F(SaveMalformedTest, MembersOfEveryWrongTypeAreModified) {
  enum Kind { kWhole, kText, kFlag, kList, kObject };
  struct Member {
    const char* path;
    Kind kind;
    std::function<Json&(Json&)> at;
  };
  const std::vector<Member> members = {
      {"(the whole file)", kObject, [](Json& j) -> Json& { return j; }},
      {"UnlockLevels", kWhole, [](Json& j) -> Json& { return j["UnlockLevels"]; }},
      {"Coins", kWhole, [](Json& j) -> Json& { return j["Coins"]; }},
      {"Gems", kWhole, [](Json& j) -> Json& { return j["Gems"]; }},
      {"modesData", kList, [](Json& j) -> Json& { return j["modesData"]; }},
      {"modesData[0]", kObject, [](Json& j) -> Json& { return j["modesData"][0]; }},
      {"modesData[0].ModeName", kText,
       [](Json& j) -> Json& { return j["modesData"][0]["ModeName"]; }},
      {"modesData[0].TotalLevels", kWhole,
       [](Json& j) -> Json& { return j["modesData"][0]["TotalLevels"]; }},
      {"modesData[0].unlockedLevels", kWhole,
       [](Json& j) -> Json& { return j["modesData"][0]["unlockedLevels"]; }},
      {"modesData[0].locked", kFlag, [](Json& j) -> Json& { return j["modesData"][0]["locked"]; }},
      {"UnlockedPlayers", kList, [](Json& j) -> Json& { return j["UnlockedPlayers"]; }},
      {"UnlockedPlayers[0]", kWhole, [](Json& j) -> Json& { return j["UnlockedPlayers"][0]; }},
      {"items", kList, [](Json& j) -> Json& { return j["items"]; }},
      {"items[1]", kObject, [](Json& j) -> Json& { return j["items"][1]; }},
      {"items[1].ItemIdentifier", kText,
       [](Json& j) -> Json& { return j["items"][1]["ItemIdentifier"]; }},
      {"items[1].Amount", kWhole, [](Json& j) -> Json& { return j["items"][1]["Amount"]; }},
      {"hashOfSaveData", kText, [](Json& j) -> Json& { return j["hashOfSaveData"]; }},
  };
  const std::vector<std::pair<Kind, Json>> samples = {
      {kObject, nullptr},  // null fits no member
      {kFlag, true},
      {kFlag, false},
      {kWhole, 7},
      {kText, "7"},
      {kText, ""},
      {kList, Json::array()},
      {kList, Json::array({1, 2})},
      {kObject, Json::object()},
      {kObject, Json::object({{"Coins", 10}})},
  };
  int tried = 0;
  for (const Member& member : members) {
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const auto& [kind, value] = samples[i];
      if (kind == member.kind && !value.is_null())
        continue;
      SCOPED_TRACE(std::string(member.path) + " = " + value.dump());
      ExpectLoadsAsModified(
          FullEdited([&member, &sample = value](Json& json) { member.at(json) = sample; }));
      ++tried;
    }
  }
  EXPECT_GT(tried, 100);
}

TEST_F(SaveMalformedTest, DeepNestingAndHugeFilesAreModified) {
  constexpr std::size_t kDepth = 1'000'000;
  constexpr std::size_t kHuge = 10 * 1024 * 1024;
  const std::string open(kDepth, '['), close(kDepth, ']');
  std::string deep_objects;
  for (std::size_t i = 0; i < kDepth / 8; ++i)
    deep_objects += "{\"a\":";
  deep_objects += "1" + std::string(kDepth / 8, '}');
  std::string many_players = "[";
  while (many_players.size() < kHuge)
    many_players += "1234567,";
  many_players += "0]";

  struct Case {
    const char* what;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"a million nested lists as the file", open + close},
      {"a million unclosed lists", open},
      {"a million nested lists as a member", FullWith("\"Gems\": 3", "\"Gems\": " + open + close)},
      {"nested objects as a list element",
       FullWith("\"UnlockedPlayers\": [", "\"UnlockedPlayers\": [" + deep_objects + ",")},
      {"10 MB of bytes that are no JSON", std::string(kHuge, 'x')},
      {"10 MB of spaces", std::string(kHuge, ' ')},
      {"a 10 MB list of vehicles under the old digest", FullEdited([&](Json& json) {
         Json players;
         ASSERT_EQ(vd::ParseJson(many_players, players), std::nullopt);
         json["UnlockedPlayers"] = std::move(players);
       })},
      {"a 10 MB item name under the old digest",
       FullWith("\"Nitro\"", "\"" + std::string(kHuge, 'N') + "\"")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectLoadsAsModified(c.text);
  }
}

// Inputs that look odd but still hold the very record their digest was made from: loading them
// keeps the progress, as for any reformatting of the file.
TEST_F(SaveMalformedTest, WhatStillMatchesItsDigestLoads) {
  struct Case {
    const char* what;
    std::function<std::string()> text;
    bool modified;
    int coins;  // when it loads
  };
  const auto full_with = [this](std::string from, std::string to) {
    return [this, from, to] { return FullWith(from, to); };
  };
  const auto new_game_with = [](std::string from, std::string to) {
    return [from, to] {
      std::string text = NewGameText();
      return text.replace(text.find(from), from.size(), to);
    };
  };
  const std::string kWrongDigest(64, 'a');
  const std::vector<Case> cases = {
      // JSON has one zero among whole numbers: -0 is 0, and the record is the one digested.
      {"-0 for no coins", new_game_with("\"Coins\": 0", "\"Coins\": -0"), false, 0},
      {"-0 for no gems", new_game_with("\"Gems\": 0", "\"Gems\": -0"), false, 0},
      // A repeated member: the last one counts, as in most JSON readers; the digest then guards
      // that value like any other.
      {"coins repeated, the saved value last",
       full_with("\"Coins\": 10", "\"Coins\": 5000,\n  \"Coins\": 10"), false, 10},
      {"coins repeated, an edited value last",
       full_with("\"Coins\": 10", "\"Coins\": 10,\n  \"Coins\": 5000"), true, 0},
      {"digest repeated, the right one last",
       full_with("\"hashOfSaveData\"",
                 "\"hashOfSaveData\": \"" + kWrongDigest + "\",\n  \"hashOfSaveData\""),
       false, 10},
      {"digest repeated, a wrong one last",
       [this, kWrongDigest] {
         std::string text = SaveFullRecord();
         return text.insert(text.rfind('}'), ",\n  \"hashOfSaveData\": \"" + kWrongDigest + "\"");
       },
       true, 0},
      {"items repeated, empty first", full_with("\"items\"", "\"items\": [],\n  \"items\""), false,
       10},
      // RFC 8259 lets a reader skip one byte-order mark; the game never writes one.
      {"one byte-order mark before the saved file",
       [this] { return "\xEF\xBB\xBF" + SaveFullRecord(); }, false, 10},
      {"one byte-order mark before an edited file",
       [this] { return "\xEF\xBB\xBF" + FullWith("\"Coins\": 10", "\"Coins\": 11"); }, true, 0},
      // Members the record does not have are skipped, however large.
      {"a 10 MB member the record does not have",
       full_with("\"Gems\": 3",
                 "\"Gems\": 3,\n  \"Notes\": \"" + std::string(10 * 1024 * 1024, 'n') + "\""),
       false, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.modified) {
      ExpectLoadsAsModified(c.text());
    } else {
      ExpectLoadsIntact(c.text(), c.coins);
    }
  }
  // What loaded is saved in the game's own form again: the odd parts do not stay in the file.
  SaveData& record = *SaveData::Instance;
  record.AddCoins(1);
  Vorlan_SaveLoad::SaveProgress();
  EXPECT_EQ(ReadSave(), vd::RecordToText(record));
  EXPECT_EQ(ReadSave().find("Notes"), std::string::npos);
}

}  // namespace
}  // namespace vorlan
