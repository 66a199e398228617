// Deeply nested documents in every file the platform reads: refused with an error past the depth
// limit (or, for the settings store, skipped like any other value that is not an integer), never
// a crash from an exhausted stack.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/content/content.h"
#include "platform/core/json.h"
#include "platform/services/settings_store.h"
#include "platform/services/storage.h"
#include "support/fixture.h"

namespace vd {
namespace {

// Far past the 256 levels allowed, so a reader that recursed once per level with no check would
// exhaust the stack instead of merely failing an expectation.
constexpr std::size_t kMillion = 1'000'000;

// Lists(2) gives "[[]]": the innermost list is empty, so the depth asked for is exactly the number
// of levels.
std::string Lists(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// Objects(2) gives {"a":{"a":1}}. The innermost 1 is a plain value and adds no level, which is why
// 256 objects still parse.
std::string Objects(std::size_t depth) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i)
    text += "{\"a\":";
  return text + "1" + std::string(depth, '}');
}

TEST(DeepNestingTest, ParsingRefusesDocumentsDeeperThanTheLimit) {
  struct Case {
    const char* what;
    std::string text;
    bool parses;
  };
  const std::vector<Case> cases = {
      {"256 nested lists", Lists(256), true},
      {"257 nested lists", Lists(257), false},
      {"256 nested objects", Objects(256), true},
      {"257 nested objects", Objects(257), false},
      {"a million nested lists", Lists(kMillion), false},
      {"a million nested objects", Objects(kMillion), false},
      {"a million unclosed lists", std::string(kMillion, '['), false},
      // The case that used to overflow the stack: a growing object copies what it holds.
      {"a deep member with more members after it",
       "{\"a\": " + Lists(kMillion) + ", \"b\": 1, \"c\": 2, \"d\": 3, \"e\": 4}", false},
      {"brackets inside a text nest nothing", "[\"" + std::string(kMillion, '[') + "\"]", true},
  };
  for (const Case& c : cases) {
    for (const bool comments : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (comments ? ", comments allowed" : ""));
      Json parsed;
      const ReadError error = ParseJson(c.text, parsed, comments);
      // An empty ReadError means success; the streamed text shows why a document that should parse
      // was refused.
      EXPECT_EQ(!error.has_value(), c.parses) << error.value_or("");
      if (error && !c.parses) {
        EXPECT_NE(error->find("nested deeper than 256 levels"), std::string::npos) << *error;
      }
    }
  }
}

class DeepNestingFileTest : public test::EngineFixture {
 protected:
  // The parent directories come first because ofstream does not create them. The temporary stream
  // closes at the end of its statement, so the file is complete when the caller reads it.
  static void Write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  test::ScratchDir content_dir_;
};

TEST_F(DeepNestingFileTest, TheSettingsStoreSkipsADeepValueAndKeepsTheRest) {
  Write(engine_.Service<vd::Storage>().PathOf("settings.json"),
        "{\"deep\": " + Lists(kMillion) + ", \"volume\": 7}");
  SettingsStore store(engine_.Service<vd::Storage>());
  store.Load();
  EXPECT_FALSE(store.HasKey("deep"));
  // "volume" stands after the deep value, so reading 7 proves that the store found the end of a
  // million lists and went on from there.
  EXPECT_EQ(store.GetInt("volume"), 7);
  EXPECT_TRUE(log_.Contains(LogLevel::Warning, "\"deep\""));
}

TEST_F(DeepNestingFileTest, TheContentCheckNamesADeepScreenFile) {
  std::string children;
  // Each turn opens an object and a list, so 300 turns add 600 levels, well past 256.
  for (int i = 0; i < 300; ++i)
    children += "{\"name\": \"N\", \"children\": [";
  children += "{\"name\": \"Leaf\"}";
  for (int i = 0; i < 300; ++i)
    children += "]}";
  Write(content_dir_.path() / "build.json",
        R"({"screens": [{"name": "Deep", "file": "screens/deep.json"},
                        {"name": "Deeper", "file": "screens/deeper.json"}]})");
  Write(content_dir_.path() / "screens/deep.json", "{\"objects\": [" + children + "]}");
  // Here the depth sits in a property value instead of in nested children.
  Write(content_dir_.path() / "screens/deeper.json",
        "{\"objects\": [{\"name\": \"A\", \"position\": " + Lists(kMillion) + "}]}");
  Content& content = engine_.Service<Content>();
  // Opening succeeds although both screen files are too deep; their errors come only from Check().
  ASSERT_TRUE(content.Open(content_dir_.path()).empty());
  std::vector<std::string> errors;
  for (const ContentError& error : content.Check())
    errors.push_back(error.Text());
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "screens/deep.json: not valid JSON: nested deeper than 256 levels");
  EXPECT_EQ(errors[1], "screens/deeper.json: not valid JSON: nested deeper than 256 levels");
  // Checking the content has left no scene objects behind in the engine.
  EXPECT_TRUE(engine_.roots().empty());
}

}  // namespace
}  // namespace vd
