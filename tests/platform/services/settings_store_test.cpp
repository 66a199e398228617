/*
 * Checks that integer settings written through one store come back from a fresh one, and that
 * broken files and failed writes leave memory and disk in a known state. The fixture gives a test
 * its own scratch folder, a storage, a store on top of it and a log capture. Tests change the
 * store and then mostly look through Restart(), which loads settings.json anew, so they see the
 * disk and not the first store's memory. Parameterized suites repeat one body over corrupt
 * contents, paths that hold no plain file, and changes whose write is made to fail.
 */
#include "platform/services/settings_store.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "support/hostile_files.h"
#include "support/scratch_dir.h"

namespace vd {
namespace {

namespace fs = std::filesystem;

// Reads with a plain stream, so the check does not lean on Storage. A file that cannot be opened
// gives an empty string, not an error.
std::string ReadRaw(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The echo setting belongs to the whole process, so the old value is kept here and TearDown
    // puts it back for later tests.
    echo_ = Log::echo();
    Log::SetEcho(false);
    // WriteSettingsFile opens its file with an ofstream, which creates no folders, so the data
    // folder has to exist first.
    ASSERT_TRUE(storage_.EnsureDataDir());
  }
  void TearDown() override { Log::SetEcho(echo_); }

  // A store as the next launch of the game would see it: new Storage, new store, loaded.
  struct Session {
    explicit Session(const fs::path& dir) : storage(dir), store(storage) { store.Load(); }
    // Must stay declared before the store: members are built in this order, and the store is
    // constructed from the storage.
    Storage storage;
    SettingsStore store;
  };
  std::unique_ptr<Session> Restart() const { return std::make_unique<Session>(data_dir_); }

  // Puts bytes on disk behind the store's back. The ASSERT returns only from this helper, so after
  // a failure the calling test is marked failed but runs on.
  void WriteSettingsFile(const std::string& content) {
    std::ofstream out(store_.path(), std::ios::binary | std::ios::trunc);
    out << content;
    ASSERT_TRUE(out.good());
  }

  test::ScratchDir scratch_;
  // Each of these initializers uses the member above it: the path needs the scratch folder, the
  // storage the path, the store the storage. Reordering them would use a member before it is
  // built.
  fs::path data_dir_ = scratch_.path() / "data";
  Storage storage_{data_dir_};
  SettingsStore store_{storage_};
  LogCapture log_;

 private:
  bool echo_ = true;
};

TEST_F(SettingsStoreTest, ValuesSurviveARestart) {
  store_.Load();  // No file yet: empty, and nothing to warn about.
  EXPECT_FALSE(store_.HasKey("volume"));
  EXPECT_EQ(store_.GetInt("volume", 80), 80);
  EXPECT_EQ(store_.path(), data_dir_ / "settings.json");

  // Holds both ends of the int range, plus 0 and -1, which would be lost if a store took either as
  // a sign of a missing key.
  const std::map<std::string, int> values = {
      {"volume", 80}, {"lowest", INT_MIN}, {"highest", INT_MAX}, {"zero", 0}, {"minus", -1}};
  for (const auto& [key, value] : values) {
    ASSERT_TRUE(store_.SetInt(key, value));
  }
  // Overwrites the 80 from the loop, so reading 35 after the restart shows that the later value
  // reached the file.
  ASSERT_TRUE(store_.SetInt("volume", 35));
  ASSERT_TRUE(store_.SetInt("doomed", 1));
  ASSERT_TRUE(store_.DeleteKey("doomed"));
  ASSERT_TRUE(store_.DeleteKey("never-set"));
  EXPECT_FALSE(store_.HasKey("doomed"));

  const auto next = Restart();
  for (const auto& [key, value] : values) {
    EXPECT_TRUE(next->store.HasKey(key)) << key;
    // The fallback 12345 equals no stored value, so a lost key cannot pass for a found one.
    EXPECT_EQ(next->store.GetInt(key, 12345), key == "volume" ? 35 : value) << key;
  }
  EXPECT_FALSE(next->store.HasKey("doomed"));
  EXPECT_EQ(next->store.GetInt("doomed", -7), -7);
  EXPECT_TRUE(log_.lines().empty());

  ASSERT_TRUE(next->store.DeleteAll());
  EXPECT_FALSE(next->store.HasKey("volume"));
  // Checked through another restart, since the line above sees only memory.
  EXPECT_FALSE(Restart()->store.HasKey("volume"));
}

TEST_F(SettingsStoreTest, AnyTextIsASafeKey) {
  // The length 10 given with the NUL key counts three letters, the NUL and six more; without it
  // the string would stop at the NUL.
  const std::vector<std::string> keys = {
      "",
      "say \"hi\"",
      "back\\slash",
      "two\nlines\r\n",
      "tab\tand \x01 control",
      "a/b/c",
      "..",
      "../../escape.json",
      "/absolute",
      std::string("nul\0inside", 10),
      "\xc3\xbc\xc3\xb1\xc3\xaf\xc3\xa7\xc3\xb8\xc3\xb0\xc3\xa9 \xf0\x9f\x9a\x97",  // üñïçøðé 🚗
      std::string(1000, 'k'),
  };
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // Values are the index plus 100, so two keys that ended up as one would show as a wrong
    // number: key 0 holds 100, key 11 holds 111.
    ASSERT_TRUE(store_.SetInt(keys[i], static_cast<int>(i) + 100)) << i;
  }
  const auto next = Restart();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(next->store.GetInt(keys[i], -1), static_cast<int>(i) + 100) << "key #" << i;
  }
  // Keys never reach the file system as names.
  std::set<std::string> names;
  // The walk starts one level above the data folder, so a file made beside that folder would be
  // found too.
  for (const auto& entry : fs::recursive_directory_iterator(scratch_.path())) {
    names.insert(fs::relative(entry.path(), scratch_.path()).string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"data", "data/settings.json"}));
  EXPECT_TRUE(log_.lines().empty());
}

TEST_F(SettingsStoreTest, InvalidUtf8KeyIsWrittenWithReplacementCharacter) {
  const std::string bad_key = "bad\xff";
  // Declared outside because ASSERT_NO_THROW puts its statement in a block of its own.
  IoResult result;
  ASSERT_NO_THROW(result = store_.SetInt(bad_key, 9));
  ASSERT_TRUE(result) << result.error;
  EXPECT_EQ(store_.GetInt(bad_key), 9) << "the session keeps the key as given";

  const auto next = Restart();
  // The single byte 0xff cannot occur in UTF-8, so the file holds the three bytes of the
  // replacement character instead. After a restart the value is found under that changed key.
  EXPECT_EQ(next->store.GetInt("bad\xef\xbf\xbd", -1), 9);  // U+FFFD
  EXPECT_FALSE(log_.Contains(LogLevel::Warning, "settings"));
}

struct CorruptCase {
  const char* name;
  std::string content;
  // Every warning expected, one line each.
  std::vector<std::string> warnings;
  std::map<std::string, int> kept;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failure would show the struct as raw bytes.
void PrintTo(const CorruptCase& c, std::ostream* out) {
  *out << c.name;
}

class SettingsStoreCorruptTest : public SettingsStoreTest,
                                 public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(SettingsStoreCorruptTest, LoadsWhatIsUsableAndWarnsAboutTheRest) {
  const CorruptCase& c = GetParam();
  ASSERT_TRUE(store_.SetInt("from-before-load", 1));
  WriteSettingsFile(c.content);
  log_.Clear();

  ASSERT_NO_THROW(store_.Load());
  EXPECT_FALSE(store_.HasKey("from-before-load")) << "Load replaces what was in memory";
  for (const auto& [key, value] : c.kept) {
    EXPECT_EQ(store_.GetInt(key, -1), value) << key;
  }
  // The total together with one match for each expected text rules out missing, repeated and
  // additional lines.
  ASSERT_EQ(log_.lines().size(), c.warnings.size());
  for (const std::string& warning : c.warnings) {
    EXPECT_EQ(log_.Count(LogLevel::Warning, warning), 1) << warning;
    EXPECT_TRUE(log_.Contains(LogLevel::Warning, store_.path().string()));
  }
  // The store stays usable and writes a clean file over the broken one.
  ASSERT_TRUE(store_.SetInt("after", 2));
  log_.Clear();
  EXPECT_EQ(Restart()->store.GetInt("after"), 2);
  EXPECT_TRUE(log_.lines().empty());
}

const std::vector<std::string> kNotJson = {"is not valid JSON"};
const std::vector<std::string> kNotObject = {"does not hold a JSON object"};

// MixedEntries probes the int range: 3000000000 is above 2147483647 and -2147483649 is one below
// INT_MIN, so both are skipped, while -2147483648 is kept. In OddKeyEscapedInWarning the key holds
// a real newline once parsed, and the warning must show it as a backslash and an n to stay on one
// line.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsStoreCorruptTest,
    ::testing::Values(
        CorruptCase{"Empty", "", kNotJson, {}}, CorruptCase{"NotJson", "not json", kNotJson, {}},
        CorruptCase{"Truncated", "{\"volume\": 3, \"fov\"", kNotJson, {}},
        CorruptCase{"InvalidUtf8", "{\"a\xff\": 1}", kNotJson, {}},
        CorruptCase{"Array", "[1,2]", kNotObject, {}}, CorruptCase{"Number", "42", kNotObject, {}},
        CorruptCase{"StringValue", "{\"a\":\"x\"}", {"skipping \"a\""}, {}},
        CorruptCase{"MixedEntries",
                    R"({"a": "x", "b": 2, "c": 1.5, "d": 3000000000, "e": -2147483649,
                        "f": true, "g": null, "h": {"nested": 1}, "i": -2147483648})",
                    {"skipping \"a\"", "skipping \"c\"", "skipping \"d\"", "skipping \"e\"",
                     "skipping \"f\"", "skipping \"g\"", "skipping \"h\""},
                    {{"b", 2}, {"i", INT_MIN}}},
        CorruptCase{"OddKeyEscapedInWarning",
                    "{\"two\\nlines\": \"x\", \"ok\": 5}",
                    {"skipping \"two\\nlines\""},
                    {{"ok", 5}}}),
    [](const ::testing::TestParamInfo<CorruptCase>& param_info) {
      return std::string(param_info.param.name);
    });

TEST_F(SettingsStoreTest, UnreadableFileGivesWarningAndEmptyStore) {
  fs::create_directories(store_.path());  // A folder where the file should be.
  ASSERT_NO_THROW(store_.Load());
  EXPECT_FALSE(store_.HasKey(""));
  EXPECT_TRUE(log_.Contains(LogLevel::Warning, "cannot read " + store_.path().string()));
}

class SettingsStoreHostileTest : public SettingsStoreTest,
                                 public ::testing::WithParamInterface<test::HostileFile> {};

TEST_P(SettingsStoreHostileTest, NotAFileGivesOneWarningAndAnEmptyStoreThatSaves) {
  GetParam().plant(store_.path(), Storage::kMaxFileSize);
  ASSERT_NO_THROW(store_.Load());
  EXPECT_FALSE(store_.HasKey("{"));
  // This case expects a different text from its own reason because the link itself is refused,
  // before its target matters.
  const std::string reason = std::string(GetParam().name) == "LinkToDevZero"
                                 ? "a symbolic link, not a regular file"
                                 : GetParam().reason;
  EXPECT_TRUE(log_.Contains(LogLevel::Warning,
                            "settings: cannot read " + store_.path().string() + ": " + reason));
  EXPECT_EQ(log_.Count(LogLevel::Warning, ""), 1);
  // The folder case is left out because a rename cannot put a file in a folder's place, so the
  // save would fail.
  if (std::string(GetParam().name) != "Folder") {
    // The next change replaces what was there by a plain file.
    EXPECT_TRUE(store_.SetInt("volume", 3));
    EXPECT_EQ(Restart()->store.GetInt("volume"), 3);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SettingsStoreHostileTest, ::testing::ValuesIn(test::HostileFiles()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

struct FailedChange {
  const char* name;
  std::function<IoResult(SettingsStore&)> change;
  std::function<void(const SettingsStore&)> check_memory;
};

void PrintTo(const FailedChange& c, std::ostream* out) {
  *out << c.name;
}

class SettingsStoreWriteFailureTest : public SettingsStoreTest,
                                      public ::testing::WithParamInterface<FailedChange> {};

TEST_P(SettingsStoreWriteFailureTest, LogsErrorKeepsChangeInMemoryAndOldFile) {
  ASSERT_TRUE(store_.SetInt("volume", 5));
  ASSERT_TRUE(store_.SetInt("fov", 70));
  const std::string before = ReadRaw(store_.path());

  // Answers true at the first call, so the write fails before a byte is written.
  storage_.SetWriteFault([](std::size_t) { return true; });
  const IoResult result = GetParam().change(store_);
  EXPECT_FALSE(result);
  EXPECT_EQ(log_.Count(LogLevel::Error, store_.path().string()), 1);
  // Memory and disk now differ: after the SetInt case the store answers 7 while the file still
  // holds 5.
  GetParam().check_memory(store_);
  EXPECT_EQ(ReadRaw(store_.path()), before);

  // The new session has its own Storage without the fault, and it reads the file the failed change
  // left alone.
  const auto next = Restart();
  EXPECT_EQ(next->store.GetInt("volume"), 5);
  EXPECT_EQ(next->store.GetInt("fov"), 70);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SettingsStoreWriteFailureTest,
    ::testing::Values(
        FailedChange{"SetInt", [](SettingsStore& s) { return s.SetInt("volume", 7); },
                     [](const SettingsStore& s) { EXPECT_EQ(s.GetInt("volume"), 7); }},
        FailedChange{"DeleteKey", [](SettingsStore& s) { return s.DeleteKey("volume"); },
                     [](const SettingsStore& s) { EXPECT_FALSE(s.HasKey("volume")); }},
        FailedChange{"DeleteAll", [](SettingsStore& s) { return s.DeleteAll(); },
                     [](const SettingsStore& s) { EXPECT_FALSE(s.HasKey("fov")); }}),
    [](const ::testing::TestParamInfo<FailedChange>& param_info) {
      return std::string(param_info.param.name);
    });

}  // namespace
}  // namespace vd
