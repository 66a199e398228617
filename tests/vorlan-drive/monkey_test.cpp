// The monkey's pieces that its end-to-end test (tests/app/monkey.sh) does not single out: the
// lines it writes read back as the words it meant, and the check of the save a run leaves.
#include "vorlan-drive/monkey.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/script/script_writer.h"
#include "support/scratch_dir.h"
#include "support/shipped_fixture.h"
#include "vorlan-drive/script_commands.h"

namespace vorlan {
namespace {

TEST(ScriptWriterTest, WordsReadBackAsWritten) {
  const vd::ScriptCommands commands = GameScriptCommands();
  const std::vector<std::string> words = {
      "/Canvas/Play", "/Canvas/Daily Rewards/Day 1", "", "say \"hi\"", "back\\slash",
      "\"", "tab\there", " padded ", "#hash", "ünïcode"};
  for (const std::string& word : words) {
    const auto line = vd::ScriptLine({"click", word});
    ASSERT_TRUE(line) << word;
    const vd::ParsedScript parsed = commands.Parse(*line);
    ASSERT_TRUE(parsed.ok()) << *line << ": " << parsed.ErrorText();
    ASSERT_EQ(parsed.commands.size(), 1u) << *line;
    EXPECT_EQ(parsed.commands[0].text(0), word) << *line;
  }
  // No line holds a line break.
  EXPECT_FALSE(vd::ScriptLine({"click", "two\nlines"}));
  EXPECT_FALSE(vd::ScriptLine({"click", "cr\r"}));
  // Numbers read back as the same double.
  for (const double value : {0.0, -1.0, 0.5, 0.1, 1e-7, -0.25}) {
    const vd::ParsedScript parsed =
        commands.Parse("drive " + vd::ScriptNumber(value) + " 0 0");
    ASSERT_TRUE(parsed.ok()) << value;
    EXPECT_EQ(parsed.commands[0].number(0), value);
  }
}

TEST(MonkeySaveCheckTest, AGoodSaveLoadsAndADamagedOneDoesNot) {
  vd::test::ScratchDir scratch;
  const std::filesystem::path data = scratch.path() / "data";
  // The first start writes a new game, which the next start loads.
  EXPECT_EQ(CheckSaveLoads(VD_CONTENT_DIR, data), "");
  ASSERT_TRUE(std::filesystem::exists(data / "SavedGame.json"));
  EXPECT_EQ(CheckSaveLoads(VD_CONTENT_DIR, data), "");

  // One figure changed, the digest not: the file is taken as damaged.
  std::string text;
  {
    std::ifstream in(data / "SavedGame.json");
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  const auto at = text.find("\"Coins\"");
  ASSERT_NE(at, std::string::npos) << text;
  const auto digit = text.find_first_of("0123456789", at);
  text[digit] = text[digit] == '9' ? '8' : '9';
  std::ofstream(data / "SavedGame.json", std::ios::trunc) << text;
  const std::string why = CheckSaveLoads(VD_CONTENT_DIR, data);
  EXPECT_NE(why.find("the save file does not load"), std::string::npos) << why;
}

// While a dialog of the main menu is open, only its own buttons can be pressed: the menu behind it
// (the calendar, the bottom row, the other dialogs' openers) is under its dimmed screen.
class MenuDialogTest : public vd::test::ShippedContentFixture {};

TEST_F(MenuDialogTest, ADialogCoversEverythingBehindIt) {
  ASSERT_TRUE(engine_->LoadScreen("MainMenu"));
  engine_->RunFrames(2);
  const std::vector<std::string> menu = ReachableButtons(*engine_);
  ASSERT_THAT(menu, testing::Contains("/Canvas/Rate"));
  ASSERT_THAT(menu, testing::Contains("/Canvas/Settings/Open"));
  for (const std::string dialog : {"/Canvas/Help", "/Canvas/Store", "/Canvas/Reset Confirm",
                                   "/Canvas/Exit Dialogue", "/Canvas/Settings/Panel"}) {
    vd::SceneObject* object = engine_->FindPath(dialog);
    ASSERT_NE(object, nullptr) << dialog;
    object->SetShown(true);
    engine_->RunFrames(1);
    const std::vector<std::string> reachable = ReachableButtons(*engine_);
    EXPECT_FALSE(reachable.empty()) << dialog;
    for (const std::string& path : reachable)
      EXPECT_TRUE(path.starts_with(dialog + "/")) << path << " is pressable over " << dialog;
    object->SetShown(false);
    engine_->RunFrames(1);
  }
}

}  // namespace
}  // namespace vorlan
