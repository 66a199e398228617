// The save file store: new game, load, digest check and the failures of reading and writing.
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/json.h"
#include "platform/services/settings_store.h"
#include "progress/SaveData.h"
#include "progress/Vorlan_SaveLoad.h"
#include "support/game_fixture.h"

namespace vorlan {
namespace {

using vd::LogLevel;

// Drives saving and loading through the real file: SaveProgress writes the record in
// SaveData::Instance, a test edits or replaces the text on disk, and LoadProgress reads it into a
// new record. The outcome is checked in the record, in the log lines and in the file, which the
// load itself writes anew after a reset or for an earlier format. Hashing works on whatever record
// Instance holds at that moment, so the order of replacing, changing and saving it matters. The
// log gathers lines until it is cleared, which is done where older lines could satisfy a later
// check.
class SaveLoadTest : public vd::test::GameFixture {
 protected:
  // A record with something in every member, saved to the file.
  void SaveFullRecord() {
    SaveData::Instance = std::make_shared<SaveData>();
    // Taken after Instance is replaced; a reference from before would belong to the old record.
    SaveData& record = *SaveData::Instance;
    // The edit cases search the saved text for these exact values, such as "Coins": 10 or
    // "dailyRewardsDate": 20513, so a change here has to be made there too.
    record.Coins = 10;
    record.Gems = 3;
    record.UnlockLevels = 2;
    // One open level of five is within the range a load accepts, so a reset in a test comes from
    // its edit and not from this record.
    record.modesData = vd::List<Modes_Data>::Make({{"Default", 5, 1, false}});
    record.UnlockedPlayers = vd::List<int>::Make({0, 2});
    record.items = vd::List<InventoryItem>::Make({{"Nitro", 1}, {"Shield", 2}});
    record.dailyRewardsClaimed = 2;
    record.dailyRewardsDate = 20513;
    Vorlan_SaveLoad::SaveProgress();
  }
  void LoadIntoNewRecord() {
    // An empty record, so that the values seen after the load cannot be left over from the one
    // that was saved.
    SaveData::Instance = std::make_shared<SaveData>();
    Vorlan_SaveLoad::LoadProgress();
  }
  // Loads `file` as an earlier release left it, its calendar's state in the settings as then:
  // taken without a reset and rewritten at once.
  void LoadEarlierRelease(const std::string& file, int claimed, int date) {
    WriteSave(file);
    // Both values go in before the load, which takes them over when the file has no calendar of
    // its own.
    ASSERT_TRUE(engine_->Service<vd::SettingsStore>()
                    .SetInts({{"dailyRewardsClaimed", claimed}, {"dailyRewardsDate", date}})
                    .ok);
    log_.Clear();
    LoadIntoNewRecord();
    EXPECT_FALSE(log_.Contains(LogLevel::Warning, "modification"));
    EXPECT_TRUE(log_.Contains(LogLevel::Info, "Save file of an earlier version, rewritten"));
  }
  std::string Path() const { return SavePath().string(); }
};

TEST_F(SaveLoadTest, FirstStartWritesANewGame) {
  LoadIntoNewRecord();
  EXPECT_TRUE(log_.Contains(LogLevel::Info, "New Game Creation Successful --> " + Path()));
  EXPECT_FALSE(log_.Contains("Game Load Successful"));
  vd::Json saved;
  ASSERT_EQ(vd::ParseJson(ReadSave(), saved), std::nullopt);
  std::vector<std::string> members;
  // The members are gathered in the order of the text, so the comparison checks their order as
  // well as their names; a new member has to be listed at its place.
  for (const auto& [key, value] : saved.items())
    members.push_back(key);
  EXPECT_EQ(members, (std::vector<std::string>{"UnlockLevels", "Coins", "Gems", "modesData",
                                               "UnlockedPlayers", "items", "dailyRewardsClaimed",
                                               "dailyRewardsDate", "levelRecords",
                                               "hashOfSaveData"}));
  const std::string digest = saved["hashOfSaveData"];
  EXPECT_EQ(digest.size(), 64u);
  EXPECT_EQ(digest, Vorlan_SaveLoad::HashGenerator(Vorlan_SaveLoad::SaveObjectJSON()));
}

TEST_F(SaveLoadTest, AnUnchangedFileLoadsBackEqual) {
  SaveFullRecord();
  // Taken after the save, so the text includes the digest that the save put into the record, and
  // the load has to bring that back as well.
  const std::string before = vd::RecordToText(*SaveData::Instance);
  LoadIntoNewRecord();
  EXPECT_EQ(vd::RecordToText(*SaveData::Instance), before);
  EXPECT_FALSE(log_.Contains(LogLevel::Warning, "modification"));
  EXPECT_TRUE(log_.Contains(LogLevel::Info, "Game Load Successful --> " + Path()));
}

TEST_F(SaveLoadTest, EditedFilesAreDetectedByTheDigest) {
  // Makes an edit that changes the first match of a text. The strings are captured by value
  // because the edit is stored in the table and runs long after this call has returned.
  auto replace = [](std::string from, std::string to) {
    return [from, to](std::string text) {
      const auto at = text.find(from);
      // A text that is not found fails here and comes back unchanged, so a case whose search text
      // has gone stale is reported with that text.
      EXPECT_NE(at, std::string::npos) << from;
      return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
  };
  // Cuts from the comma before the digest, which is the last member, and closes the object again:
  // the file is still valid JSON and lacks just the digest.
  auto digest_line = [](std::string text) {
    const auto at = text.find(",\n  \"hashOfSaveData\"");
    return text.substr(0, at) + "\n}";
  };
  auto upper_digest = [](std::string text) {
    // The name with its quotes, the colon, the space and the opening quote make 19 characters, so
    // this is the first of the 64 digest characters.
    const auto at = text.find("\"hashOfSaveData\": \"") + 19;
    for (std::size_t i = at; i < at + 64; ++i)
      text[i] = static_cast<char>(std::toupper(text[i]));
    return text;
  };
  struct Case {
    const char* edit;
    std::function<std::string(std::string)> apply;
    // False for one case: a member the record has no place for. The digest is calculated from the
    // record's members, so the extra one does not change it.
    bool reset;
  };
  const std::vector<Case> cases = {
      {"coins raised", replace("\"Coins\": 10", "\"Coins\": 11"), true},
      {"gems raised", replace("\"Gems\": 3", "\"Gems\": 300"), true},
      {"a mode entry opened", replace("\"unlockedLevels\": 1", "\"unlockedLevels\": 4"), true},
      {"a mode unlocked", replace("\"locked\": false", "\"locked\": true"), true},
      {"a mode's level count raised", replace("\"TotalLevels\": 5", "\"TotalLevels\": 6"), true},
      {"a mode renamed", replace("\"Default\"", "\"Endless\""), true},
      {"level count raised", replace("\"UnlockLevels\": 2", "\"UnlockLevels\": 9"), true},
      {"an item amount raised", replace("\"Amount\": 2", "\"Amount\": 20"), true},
      {"the calendar's claims undone",
       replace("\"dailyRewardsClaimed\": 2", "\"dailyRewardsClaimed\": 0"), true},
      {"the calendar's date set back",
       replace("\"dailyRewardsDate\": 20513", "\"dailyRewardsDate\": 20000"), true},
      {"the calendar's members removed",
       replace("\n  \"dailyRewardsClaimed\": 2,\n  \"dailyRewardsDate\": 20513,", ""), true},
      {"digest removed", digest_line, true},
      {"digest in upper case", upper_digest, true},
      {"unknown member", replace("\"Gems\": 3", "\"Gems\": 3, \"Cheat\": true"), false},
      {"vehicles reordered", replace("0,\n    2", "2,\n    0"), true},
      {"items reordered",
       [](std::string text) {
         vd::Json json;
         EXPECT_EQ(vd::ParseJson(text, json), std::nullopt);
         // Both items keep their names and amounts and the stored digest stays as it was; the
         // order alone differs, and the digest depends on it.
         std::swap(json["items"][0], json["items"][1]);
         return vd::ToJsonText(json);
       },
       true},
      {"empty file", [](std::string) { return std::string(); }, true},
      {"truncated", [](std::string t) { return t.substr(0, t.size() / 2); }, true},
      {"binary", [](std::string) { return std::string("\x00\xff\x13\x37", 4); }, true},
      {"coins as text", replace("\"Coins\": 10", "\"Coins\": \"10\""), true},
      {"gems out of the int range", replace("\"Gems\": 3", "\"Gems\": 99999999999"), true},
      {"not an object", [](std::string) { return std::string("[1, 2, 3]"); }, true},
  };
  for (const Case& c : cases) {
    // Saved again for each case, because a reset in the case before has put a new game in the
    // file.
    SaveFullRecord();
    WriteSave(c.apply(ReadSave()));
    log_.Clear();
    LoadIntoNewRecord();
    const SaveData& record = *SaveData::Instance;
    // Comparing with the flag checks both directions: the warning has to appear for a damaged file
    // and has to be absent for a harmless edit.
    EXPECT_EQ(log_.Contains(LogLevel::Warning,
                            "Save file modification detected, Resetting your progress !"),
              c.reset)
        << c.edit;
    // Expected after a reset too, since the load then goes on with a new record and ends as usual.
    EXPECT_TRUE(log_.Contains(LogLevel::Info, "Game Load Successful --> " + Path())) << c.edit;
    if (c.reset) {
      EXPECT_EQ(record.Coins, 0) << c.edit;
      EXPECT_TRUE(record.items.empty()) << c.edit;
      // Read from disk without a save by the test, so it was the load that replaced the damaged
      // file.
      EXPECT_NE(ReadSave().find("\"Coins\": 0"), std::string::npos) << "a new file: " << c.edit;
    } else {
      EXPECT_EQ(record.Coins, 10) << c.edit;
      EXPECT_EQ(record.items.size(), 2u) << c.edit;
    }
  }
  // The warning comes before the success line.
  SaveFullRecord();
  WriteSave(replace("\"Coins\": 10", "\"Coins\": 12")(ReadSave()));
  log_.Clear();
  LoadIntoNewRecord();
  // The next check reads the last line but one; with fewer than two lines the unsigned subtraction
  // would wrap round to a huge index.
  ASSERT_GE(log_.lines().size(), 2u);
  EXPECT_EQ(log_.lines()[log_.lines().size() - 2].level, LogLevel::Warning);
  EXPECT_EQ(log_.lines().back().text, "Game Load Successful --> " + Path());
}

TEST_F(SaveLoadTest, EveryMemberIsPartOfTheDigest) {
  SaveFullRecord();
  // Copied as a string, because each SaveFullRecord below replaces the record it comes from.
  const std::string digest = SaveData::Instance->hashOfSaveData;
  // The record already holds its digest here, and hashing it again gives the same value, so the
  // stored digest has no part in its own calculation. This also gives the inequalities below their
  // meaning: without an edit the two would be equal.
  ASSERT_EQ(Vorlan_SaveLoad::HashGenerator(Vorlan_SaveLoad::SaveObjectJSON()), digest);
  const std::vector<std::pair<const char*, std::function<void(SaveData&)>>> edits = {
      {"levels", [](SaveData& r) { r.UnlockLevels += 1; }},
      {"coins", [](SaveData& r) { r.Coins += 1; }},
      {"gems", [](SaveData& r) { r.Gems += 1; }},
      {"mode name", [](SaveData& r) { r.modesData[0].ModeName = "Endless"; }},
      {"mode level count", [](SaveData& r) { r.modesData[0].TotalLevels += 1; }},
      {"mode open levels", [](SaveData& r) { r.modesData[0].unlockedLevels += 1; }},
      {"mode lock", [](SaveData& r) { r.modesData[0].locked = true; }},
      {"mode added",
       [](SaveData& r) {
         r.modesData.push_back({"Endless", 10, 1, true});
       }},
      {"vehicle", [](SaveData& r) { r.UnlockedPlayers.push_back(5); }},
      {"item name", [](SaveData& r) { r.items[0].ItemIdentifier = "Nitro2"; }},
      {"item amount", [](SaveData& r) { r.items[0].Amount += 1; }},
      {"calendar claims", [](SaveData& r) { r.dailyRewardsClaimed -= 1; }},
      {"calendar date", [](SaveData& r) { r.dailyRewardsDate -= 1; }},
  };
  for (const auto& [what, edit] : edits) {
    // Gives back the starting record, whose digest is the one above, so edits do not add up and a
    // difference comes from this one alone.
    SaveFullRecord();
    edit(*SaveData::Instance);
    // Calculated from the record in memory with no save after the edit; saving would put a new
    // digest into the record.
    EXPECT_NE(Vorlan_SaveLoad::HashGenerator(Vorlan_SaveLoad::SaveObjectJSON()), digest) << what;
  }
}

// A file as an earlier release wrote it: SavedGame-release1.json with its digest over levels,
// coins, vehicles and items only; SavedGame-before-calendar.json with its digest over the whole
// record, which did not hold the daily calendar's state yet.
std::string EarlierReleaseFile(const char* name = "SavedGame-release1.json") {
  // Found from the path of this source file, so the data folder has to stay beside it and the path
  // has to be reachable when the test runs.
  const auto path = std::filesystem::path(__FILE__).parent_path() / "data" / name;
  // Binary mode keeps each byte as it is, which the comparisons with the rewritten file need.
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened is reported here, but the function goes on and returns an empty
  // text.
  EXPECT_TRUE(in) << path;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Loaded without a reset and rewritten at once, the calendar's state taken from the settings that
// kept it then; from there on the record keeps it, whatever becomes of the settings.
TEST_F(SaveLoadTest, AFileOfAnEarlierReleaseLoadsOnceAndIsRewritten) {
  struct Case {
    const char* file;
    int coins, gems;
    std::size_t modes, vehicles, items;
  };
  // Gems and modes are expected from the first file as well, although its digest does not cover
  // them: they are taken as they are found.
  const Case cases[] = {
      {"SavedGame-release1.json", 1250, 40, 3, 2, 2},
      {"SavedGame-before-calendar.json", 100, 0, 3, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Restart();
    const std::string earlier = EarlierReleaseFile(c.file);
    LoadEarlierRelease(earlier, 2, 20514);
    const SaveData& record = *SaveData::Instance;
    EXPECT_EQ(record.Coins, c.coins);
    EXPECT_EQ(record.Gems, c.gems);
    EXPECT_EQ(record.modesData.size(), c.modes);
    EXPECT_EQ(record.UnlockedPlayers.size(), c.vehicles);
    EXPECT_EQ(record.items.size(), c.items);
    // These two come from the settings, where LoadEarlierRelease put 2 and 20514.
    EXPECT_EQ(record.dailyRewardsClaimed, 2);
    EXPECT_EQ(record.dailyRewardsDate, 20514);
    // Rewritten at once: the same members, the calendar's after them, the digest over all.
    const std::string rewritten = ReadSave();
    // Ends just before the line break in front of the digest and so includes the comma after the
    // last member. The rewritten file has to begin with exactly this text, and the new members
    // follow from that line break on.
    const std::string members = earlier.substr(0, earlier.find("\n  \"hashOfSaveData\""));
    EXPECT_EQ(rewritten.substr(0, members.size()), members);
    const std::string calendar =
        "\n  \"dailyRewardsClaimed\": 2,\n  \"dailyRewardsDate\": 20514,\n  \"levelRecords\": "
        "[],\n  \"hashOfSaveData\"";
    EXPECT_EQ(rewritten.substr(members.size(), calendar.size()), calendar);
    EXPECT_EQ(record.hashOfSaveData,
              Vorlan_SaveLoad::HashGenerator(Vorlan_SaveLoad::SaveObjectJSON()));
    // The next start reads the rewritten file as any other, the settings no longer asked.
    Restart();
    // With the settings file gone, the 2 and 20514 checked below can come from the save file
    // alone.
    std::filesystem::remove(data_dir_.path() / "settings.json");
    // The engine was started while the settings file was still there, so the store is loaded again
    // now that it is gone.
    engine_->Service<vd::SettingsStore>().Load();
    log_.Clear();
    LoadIntoNewRecord();
    EXPECT_FALSE(log_.Contains(LogLevel::Warning, "modification"));
    // The rewrite happens once: the file now has the present form and is no longer taken for an
    // earlier one.
    EXPECT_FALSE(log_.Contains(LogLevel::Info, "earlier version"));
    EXPECT_EQ(SaveData::Instance->Coins, c.coins);
    EXPECT_EQ(SaveData::Instance->dailyRewardsClaimed, 2);
    EXPECT_EQ(SaveData::Instance->dailyRewardsDate, 20514);
  }
}

// A file of the release before the level records (SavedGame-before-level-records.json, written by
// it after two won levels): its digest over every other member holds, so it loads as it is, its
// calendar its own and not the settings', and is rewritten at once with the records.
TEST_F(SaveLoadTest, AFileFromBeforeTheLevelRecordsLoadsWithoutAReset) {
  const std::string earlier = EarlierReleaseFile("SavedGame-before-level-records.json");
  // The settings get 5 claims while the file has 0, so the value in the record shows which of the
  // two was used.
  LoadEarlierRelease(earlier, 5, 20000);
  // Belongs to the record loaded here. LoadIntoNewRecord further down replaces Instance, so the
  // checks after it go through Instance again.
  const SaveData& record = *SaveData::Instance;
  EXPECT_EQ(record.Coins, 230);
  ASSERT_EQ(record.modesData.size(), 3u);
  EXPECT_EQ(record.modesData[0].unlockedLevels, 3);
  EXPECT_EQ(record.dailyRewardsClaimed, 0) << "the file's calendar, not the settings'";
  EXPECT_TRUE(record.levelRecords.empty());
  const std::string rewritten = ReadSave();
  const std::string members = earlier.substr(0, earlier.find("\n  \"hashOfSaveData\""));
  EXPECT_EQ(rewritten.substr(0, members.size()), members);
  // No calendar text here, unlike for the older files: this file has its own among the members
  // before the digest, and the empty records list is all that is added.
  const std::string records = "\n  \"levelRecords\": [],\n  \"hashOfSaveData\"";
  EXPECT_EQ(rewritten.substr(members.size(), records.size()), records);
  // Kept from then on: a won level's best survives the next start.
  SaveData::Instance->RecordWin("Default", 2, 41, 2);
  // Until this save the win exists in memory alone, and the start below has just the file to read.
  Vorlan_SaveLoad::SaveProgress();
  Restart();
  log_.Clear();
  LoadIntoNewRecord();
  EXPECT_FALSE(log_.Contains(LogLevel::Warning, "modification"));
  EXPECT_FALSE(log_.Contains(LogLevel::Info, "earlier version"));
  const LevelRecord* best = SaveData::Instance->FindLevelRecord("Default", 2);
  // The lookup gives a null pointer when there is no record for the mode and level, so the test
  // stops here before reading through it.
  ASSERT_NE(best, nullptr);
  EXPECT_EQ(best->BestSeconds, 41);
  EXPECT_EQ(best->Stars, 2);
  EXPECT_EQ(SaveData::Instance->Coins, 230);
}

// An edit of the level records is caught like any other.
TEST_F(SaveLoadTest, AnEditedLevelRecordIsCaught) {
  // Starts from a new game, so the win below is the one level record in the file.
  LoadIntoNewRecord();
  SaveData::Instance->RecordWin("Default", 1, 30, 3);
  Vorlan_SaveLoad::SaveProgress();
  std::string text = ReadSave();
  const std::size_t at = text.find("\"BestSeconds\": 30");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 18, "\"BestSeconds\": 10");
  WriteSave(text);
  Restart();
  log_.Clear();
  LoadIntoNewRecord();
  EXPECT_TRUE(log_.Contains(LogLevel::Warning, "modification"));
  EXPECT_TRUE(SaveData::Instance->levelRecords.empty());
}

// An earlier file edited in what its digest left out cannot be told from an unedited one and
// loads; once rewritten, the same edit is caught.
TEST_F(SaveLoadTest, AnEditOfTheRewrittenFileIsCaught) {
  WriteSave(EarlierReleaseFile());
  // This load rewrites the earlier file in the present form, and it is the rewritten text that the
  // cases edit.
  LoadIntoNewRecord();
  ASSERT_FALSE(log_.Contains(LogLevel::Warning, "modification"));
  struct Case {
    const char* what;
    const char* from;
    const char* to;
  };
  const std::vector<Case> cases = {
      {"gems raised", "\"Gems\": 40", "\"Gems\": 999999"},
      {"a mode opened", "\"unlockedLevels\": 1", "\"unlockedLevels\": 3"},
      {"a mode unlocked", "\"locked\": true", "\"locked\": false"},
  };
  // Kept as the common starting text, since the reset in each case overwrites the file.
  const std::string rewritten = ReadSave();
  for (const Case& c : cases) {
    std::string text = rewritten;
    // Changes the first match in a copy of the text. A search text that is not there would make
    // replace throw, which ends the test instead of loading an unedited file.
    WriteSave(text.replace(text.find(c.from), std::string(c.from).size(), c.to));
    Restart();
    log_.Clear();
    LoadIntoNewRecord();
    EXPECT_TRUE(log_.Contains(LogLevel::Warning, "modification")) << c.what;
    // The rewritten file had 40 gems, so 0 shows the reset in each case, including those that edit
    // a mode and leave the gems alone.
    EXPECT_EQ(SaveData::Instance->Gems, 0) << c.what;
  }
}

TEST_F(SaveLoadTest, AnEarlierFileThatFailsItsOwnDigestIsReset) {
  std::string text = EarlierReleaseFile();
  WriteSave(text.replace(text.find("\"Coins\": 1250"), 14, "\"Coins\": 9999"));
  LoadIntoNewRecord();
  EXPECT_TRUE(log_.Contains(LogLevel::Warning, "modification"));
  EXPECT_EQ(SaveData::Instance->Coins, 0);
}

// The file's bytes as the game writes them, for records with something in every
// member, with nothing in the lists, with the largest and smallest numbers, and with texts that
// need escaping (control bytes, quotes, cut and overlong UTF-8, which is written as U+FFFD); a
// save that builds its text another way must still write exactly these.
TEST_F(SaveLoadTest, TheFileKeepsItsExactBytes) {
  struct Case {
    const char* record;
    std::function<void(SaveData&)> fill;
    // The whole file with its digest, ending at the closing brace with no line break after it. A
    // member added to the record, or a change in the order, alters the text and the digest of
    // every case.
    const char* file;
  };
  const std::vector<Case> cases = {
      {"new game", [](SaveData&) {}, R"GOLD({
  "UnlockLevels": 1,
  "Coins": 0,
  "Gems": 0,
  "modesData": [],
  "UnlockedPlayers": [],
  "items": [],
  "dailyRewardsClaimed": 0,
  "dailyRewardsDate": 0,
  "levelRecords": [],
  "hashOfSaveData": "024660f06c8a245e2c3b54f006fdd4f84635c0e3a088240ba1b286271393c149"
})GOLD"},
      {"every list filled",
       [](SaveData& r) {
         r.Coins = 10;
         r.Gems = 3;
         r.UnlockLevels = 2;
         // Endless is written with 0 open levels, a value a load would refuse: saving does not
         // check ranges, and these cases do not load the file again.
         r.modesData =
             vd::List<Modes_Data>::Make({{"Default", 5, 1, false}, {"Endless", 10, 0, true}});
         r.UnlockedPlayers = vd::List<int>::Make({0, 2, 7});
         r.items = vd::List<InventoryItem>::Make({{"Nitro", 1}, {"Shield", -2}});
         r.dailyRewardsClaimed = 3;
         r.dailyRewardsDate = 20513;
       },
       R"GOLD({
  "UnlockLevels": 2,
  "Coins": 10,
  "Gems": 3,
  "modesData": [
    {
      "ModeName": "Default",
      "TotalLevels": 5,
      "unlockedLevels": 1,
      "locked": false
    },
    {
      "ModeName": "Endless",
      "TotalLevels": 10,
      "unlockedLevels": 0,
      "locked": true
    }
  ],
  "UnlockedPlayers": [
    0,
    2,
    7
  ],
  "items": [
    {
      "ItemIdentifier": "Nitro",
      "Amount": 1
    },
    {
      "ItemIdentifier": "Shield",
      "Amount": -2
    }
  ],
  "dailyRewardsClaimed": 3,
  "dailyRewardsDate": 20513,
  "levelRecords": [],
  "hashOfSaveData": "47ddaba9c9cb7e613d3005d2cc0d40735a8a0c07d1ebb5c0fc91eda6591c7ad8"
})GOLD"},
      {"texts to escape",
       [](SaveData& r) {
         r.Gems = -1;
         // The quote, line break, tab and backslash each have a short escape in JSON, and the
         // expected text uses those.
         r.modesData = vd::List<Modes_Data>::Make({{"Mode \"A\"\n\t\\", 1, 1, false}});
         r.items = vd::List<InventoryItem>::Make(
             {{"Caf\xc3\xa9 \xe2\x82\xac", 3}, {"bad \xff byte", 4}, {"\x01", 5}});
       },
       R"GOLD({
  "UnlockLevels": 1,
  "Coins": 0,
  "Gems": -1,
  "modesData": [
    {
      "ModeName": "Mode \"A\"\n\t\\",
      "TotalLevels": 1,
      "unlockedLevels": 1,
      "locked": false
    }
  ],
  "UnlockedPlayers": [],
  "items": [
    {
      "ItemIdentifier": "Café €",
      "Amount": 3
    },
    {
      "ItemIdentifier": "bad � byte",
      "Amount": 4
    },
    {
      "ItemIdentifier": "\u0001",
      "Amount": 5
    }
  ],
  "dailyRewardsClaimed": 0,
  "dailyRewardsDate": 0,
  "levelRecords": [],
  "hashOfSaveData": "6e200be00e4c8aa0e243df7b4d3f027a33d21940f272b0d16eddf6b21c5cd344"
})GOLD"},
      {"big numbers",
       [](SaveData& r) {
         // The lowest int lies one further from zero than the highest, so a writer that printed
         // negative numbers by changing their sign first would overflow on it.
         constexpr int kMax = std::numeric_limits<int>::max();
         constexpr int kMin = std::numeric_limits<int>::min();
         r.UnlockLevels = kMax;
         r.Coins = kMax;
         r.Gems = kMin;
         r.modesData = vd::List<Modes_Data>::Make({{"", kMin, -1, true}});
         r.UnlockedPlayers = vd::List<int>::Make({kMin, -1, 0, kMax});
         r.items = vd::List<InventoryItem>::Make({{"", 0}, {"Max", kMax}, {"Min", kMin}});
         r.dailyRewardsClaimed = kMax;
         r.dailyRewardsDate = kMin;
       },
       R"GOLD({
  "UnlockLevels": 2147483647,
  "Coins": 2147483647,
  "Gems": -2147483648,
  "modesData": [
    {
      "ModeName": "",
      "TotalLevels": -2147483648,
      "unlockedLevels": -1,
      "locked": true
    }
  ],
  "UnlockedPlayers": [
    -2147483648,
    -1,
    0,
    2147483647
  ],
  "items": [
    {
      "ItemIdentifier": "",
      "Amount": 0
    },
    {
      "ItemIdentifier": "Max",
      "Amount": 2147483647
    },
    {
      "ItemIdentifier": "Min",
      "Amount": -2147483648
    }
  ],
  "dailyRewardsClaimed": 2147483647,
  "dailyRewardsDate": -2147483648,
  "levelRecords": [],
  "hashOfSaveData": "ab03832f892428169027f781d441a6ffe9a7bad8cd7a957c0eff0e432a014fbd"
})GOLD"},
      {"more escapes",
       [](SaveData& r) {
         r.UnlockLevels = -3;
         r.modesData =
             vd::List<Modes_Data>::Make({{"tab\tcr\rff\fbs\bus\x1f"
                                          "del\x7f",
                                          1, 0, false}});
         // The slash is not escaped. The first two bytes of a three-byte character give a single
         // U+FFFD, the two bytes of the overlong form give one each, and the four-byte character
         // is written unchanged.
         r.items = vd::List<InventoryItem>::Make({{"\"quoted\" \\slash/", 1},
                                                  {"cut \xe2\x82", 2},
                                                  {"overlong \xc0\xaf", 3},
                                                  {"\xf0\x9f\x9a\x97 car", 4}});
       },
       R"GOLD({
  "UnlockLevels": -3,
  "Coins": 0,
  "Gems": 0,
  "modesData": [
    {
      "ModeName": "tab\tcr\rff\fbs\bus\u001fdel)GOLD"
       "\x7f"
       R"GOLD(",
      "TotalLevels": 1,
      "unlockedLevels": 0,
      "locked": false
    }
  ],
  "UnlockedPlayers": [],
  "items": [
    {
      "ItemIdentifier": "\"quoted\" \\slash/",
      "Amount": 1
    },
    {
      "ItemIdentifier": "cut �",
      "Amount": 2
    },
    {
      "ItemIdentifier": "overlong ��",
      "Amount": 3
    },
    {
      "ItemIdentifier": "🚗 car",
      "Amount": 4
    }
  ],
  "dailyRewardsClaimed": 0,
  "dailyRewardsDate": 0,
  "levelRecords": [],
  "hashOfSaveData": "da1cc413f9db571beb936a2c3ea17202127199c66e91d25b19e3845c90c3fa7f"
})GOLD"},
  };
  for (const Case& c : cases) {
    // A new record for each case, since the fill functions set just some members and expect the
    // rest at their starting values.
    SaveData::Instance = std::make_shared<SaveData>();
    c.fill(*SaveData::Instance);
    Vorlan_SaveLoad::SaveProgress();
    EXPECT_EQ(ReadSave(), c.file) << c.record;
  }
}

TEST_F(SaveLoadTest, AFailedWriteKeepsThePreviousFileAndTheGameGoesOn) {
  SaveFullRecord();
  const std::string before = ReadSave();
  // The writer asks this function whether to fail; answering true whatever the number of bytes
  // written makes the first question fail the save.
  engine_->Service<vd::Storage>().SetWriteFault([](std::size_t) { return true; });
  // Differs from the 10 in the file, so the file and the record in memory can be told apart after
  // the failed save.
  SaveData::Instance->Coins = 500;
  Vorlan_SaveLoad::SaveProgress();
  EXPECT_EQ(ReadSave(), before);
  EXPECT_TRUE(log_.Contains(LogLevel::Error, Path()));
  EXPECT_EQ(SaveData::Instance->Coins, 500) << "the record in memory is kept";
  // Passing null takes the fault away, so the next save can be written.
  engine_->Service<vd::Storage>().SetWriteFault(nullptr);
  // The record has not changed since the failed save, so the 500 coins that reach the file now are
  // the ones kept in memory.
  Vorlan_SaveLoad::SaveProgress();
  EXPECT_NE(ReadSave().find("\"Coins\": 500"), std::string::npos);
}

}  // namespace
}  // namespace vorlan
