// The content check once per version: trusted only for the very files it read, by the same
// checker; anything else is checked in full and refused when broken.
#include "platform/services/checked_content.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/ui.h"
#include "support/scratch_dir.h"

namespace vd {
namespace {

namespace fs = std::filesystem;

constexpr const char* kGoodScreen = R"({"objects": [{"name": "Canvas", "children": [
  {"name": "Play", "components": [{"type": "Button", "interactable": true}]},
  {"name": "Logo", "components": [{"type": "Image", "picture": "pictures/logo.png"}]}]}]})";
constexpr const char* kBrokenScreen = R"({"objects": [{"name": "Canvas", "children": [
  {"name": "Play", "components": [{"type": "Button", "interactable": "yes"}]}]}]})";
constexpr const char* kGoodTemplate = R"({"object": {"name": "Crate"}})";
constexpr const char* kBrokenTemplate =
    R"({"object": {"name": "Crate", "components": [{"type": "Button", "interactable": 3}]}})";

class CheckedContentTest : public ::testing::Test {
 public:
  CheckedContentTest() {
    Log::SetEcho(false);
    RegisterUiTypes();
    MakeContent(content_dir_.path());
  }

  static void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  static std::string Read(const fs::path& file) {
    std::ostringstream text;
    text << std::ifstream(file, std::ios::binary).rdbuf();
    return text.str();
  }
  static void MakeContent(const fs::path& root) {
    Write(root / "build.json", R"({"screens": [{"name": "Main", "file": "screens/main.json"}]})");
    Write(root / "screens/main.json", kGoodScreen);
    Write(root / "pictures/logo.png", "a picture");
    Write(root / "resources/Props/Crate.json", kGoodTemplate);
  }

  // A start of the game on `root` with the fixture's data folder.
  ContentCheckResult Start(const fs::path& root, const std::string& checker = "build 1") {
    EngineOptions options;
    options.data_dir = data_dir_.path();
    Engine engine(options);
    auto& content = engine.Service<Content>();
    const std::vector<ContentError> opened = content.Open(root);
    EXPECT_TRUE(opened.empty()) << opened.front().Text();
    return CheckContentOnce(content, engine.Service<Storage>(), checker);
  }
  ContentCheckResult Start() { return Start(content_dir_.path()); }

  fs::path content(const std::string& file) const { return content_dir_.path() / file; }
  fs::path record() const { return data_dir_.path() / kCheckedContentFile; }

 protected:
  test::ScratchDir data_dir_;
  test::ScratchDir content_dir_;
  LogCapture log_;
};

TEST_F(CheckedContentTest, APassingCheckIsRememberedAndTrustedForTheSameContent) {
  const ContentCheckResult first = Start();
  EXPECT_TRUE(first.errors.empty());
  EXPECT_FALSE(first.remembered) << "nothing remembered yet: checked in full";
  ASSERT_TRUE(fs::exists(record()));
  const std::string remembered = Read(record());
  for (const char* file : {"build.json", "screens/main.json", "resources/Props/Crate.json"})
    EXPECT_NE(remembered.find(std::string("\"") + file + "\": \"read\""), std::string::npos) << file;
  EXPECT_NE(remembered.find("\"pictures/logo.png\": \"looked\""), std::string::npos);

  const ContentCheckResult second = Start();
  EXPECT_TRUE(second.errors.empty());
  EXPECT_TRUE(second.remembered);
  EXPECT_EQ(Read(record()), remembered);
}

// Each change after a remembered check: checked in full, and refused when it broke the content.
TEST_F(CheckedContentTest, AnyChangeIsCheckedInFull) {
  struct Case {
    const char* what;
    std::function<void(CheckedContentTest&)> change;
    bool refused;
  };
  const Case cases[] = {
      {"a screen broken", [](auto& t) { Write(t.content("screens/main.json"), kBrokenScreen); },
       true},
      {"a template broken",
       [](auto& t) { Write(t.content("resources/Props/Crate.json"), kBrokenTemplate); }, true},
      {"a broken template added",
       [](auto& t) { Write(t.content("resources/Props/Extra.json"), kBrokenTemplate); }, true},
      {"a picture the screen shows removed",
       [](auto& t) { fs::remove(t.content("pictures/logo.png")); }, true},
      {"a picture replaced by a folder",
       [](auto& t) {
         fs::remove(t.content("pictures/logo.png"));
         fs::create_directories(t.content("pictures/logo.png"));
       },
       true},
      {"a screen changed, still good",
       [](auto& t) { Write(t.content("screens/main.json"), std::string(kGoodScreen) + "\n"); },
       false},
      {"a picture of another size", [](auto& t) { Write(t.content("pictures/logo.png"), "x"); },
       false},
      {"the remembered result cut short",
       [](auto& t) { Write(t.record(), Read(t.record()).substr(0, 40)); }, false},
      {"the remembered result not JSON", [](auto& t) { Write(t.record(), "garbage"); }, false},
      {"the remembered digest edited",
       [](auto& t) {
         std::string text = Read(t.record());
         const std::size_t at = text.find("\"digest\": \"") + 11;
         text[at] = text[at] == '0' ? '1' : '0';
         Write(t.record(), text);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(content_dir_.path() / "pictures");
    fs::remove_all(content_dir_.path() / "resources");
    MakeContent(content_dir_.path());
    fs::remove(record());
    ASSERT_TRUE(Start().errors.empty());
    ASSERT_TRUE(Start().remembered);
    c.change(*this);
    const ContentCheckResult changed = Start();
    EXPECT_FALSE(changed.remembered);
    EXPECT_EQ(!changed.errors.empty(), c.refused);
    // A passing full check is remembered again; a failing one never is.
    EXPECT_EQ(Start().remembered, !c.refused);
  }
}

// A record made for another content folder lists the files its check read there; they hash
// alike here only if they are the same files, and a check reads nothing but what those files name.
TEST_F(CheckedContentTest, AResultForOtherContentOrAnotherCheckerIsNotTrusted) {
  ASSERT_TRUE(Start().errors.empty());
  // The same data folder with another content folder, broken.
  test::ScratchDir other;
  MakeContent(other.path());
  Write(other.path() / "screens/main.json", kBrokenScreen);
  const ContentCheckResult foreign = Start(other.path());
  EXPECT_FALSE(foreign.remembered);
  EXPECT_FALSE(foreign.errors.empty());
  // The first content again, by a new build of the checker.
  ASSERT_TRUE(Start().remembered);
  const ContentCheckResult rebuilt = Start(content_dir_.path(), "build 2");
  EXPECT_FALSE(rebuilt.remembered);
  EXPECT_TRUE(rebuilt.errors.empty());
  EXPECT_TRUE(Start(content_dir_.path(), "build 2").remembered);
}

}  // namespace
}  // namespace vd
