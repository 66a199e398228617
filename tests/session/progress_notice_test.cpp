// Saves that do not land are told to the player once a run, on screen, over whatever screen is
// shown, naming the file and why; the game goes on with its progress in memory.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/services/storage.h"
#include "platform/ui/ui.h"
#include "progress/SaveData.h"
#include "progress/Vorlan_SaveLoad.h"
#include "session/GameManager.h"
#include "session/ProgressNotice.h"
#include "support/game_fixture.h"
#include "support/read_only_folder.h"

namespace vorlan {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBox = "/Progress Notice";
constexpr const char* kMessage = "/Progress Notice/Message";
constexpr const char* kOk = "/Progress Notice/OK";

class ProgressNoticeTest : public vd::test::GameFixture {
 protected:
  ProgressNoticeTest() {
    WriteContent("screens/a.json", R"({"objects": [{"name": "A", "children": [{"name": "Text",
      "components": [{"type": "TextLabel"}]}]}]})");
    WriteContent("screens/b.json", R"({"objects": [{"name": "B"}, {"name": "Cover",
      "components": [{"type": "LayoutRect"}, {"type": "Image"}]}]})");
    WriteContent("build.json", R"({"screens": [{"name": "A", "file": "screens/a.json"},
      {"name": "B", "file": "screens/b.json"}]})");
    StartEngine();
    EXPECT_TRUE(engine_->LoadFirstScreen());
    engine_->Frame();
    SaveData::Instance = std::make_shared<SaveData>();
  }
  // How many boxes there are; the one there comes after every other root with a UI element in
  // it, so it is drawn over them.
  int Boxes() const {
    int boxes = 0;
    for (const auto& root : engine_->roots()) {
      if (!root->alive())
        continue;
      if (root->name() == ProgressNotice::kObjectName)
        ++boxes;
      else if (boxes > 0 && root->GetInChildren<vd::LayoutRect>(true) != nullptr)
        ADD_FAILURE() << root->name() << " is drawn over the box";
    }
    return boxes;
  }
  std::string Message() const {
    vd::SceneObject* message = engine_->FindPath(kMessage);
    return message != nullptr ? message->Get<vd::TextLabel>()->text : "(no box)";
  }
  void FailEveryWrite() {
    engine_->Service<vd::Storage>().SetWriteFault([](std::size_t) { return true; });
  }
  std::string Unsaved(const std::string& reason) const {
    return "Your progress cannot be kept: cannot write " + SavePath().string() + ": " + reason;
  }
};

TEST_F(ProgressNoticeTest, TheFirstFailedSaveIsToldOnceOverEveryScreenUntilClosed) {
  Vorlan_SaveLoad::SaveProgress();
  EXPECT_EQ(Boxes(), 0) << "a save that lands tells nothing";

  FailEveryWrite();
  SaveData::Instance->AddCoins(5);
  EXPECT_FALSE(Vorlan_SaveLoad::SaveProgress());
  ASSERT_EQ(Boxes(), 1);
  EXPECT_TRUE(engine_->FindPath(kBox)->shown());
  EXPECT_EQ(Message(), Unsaved(std::strerror(ENOSPC)));
  // Another failure: the log says so again, the screen does not.
  SaveData::Instance->AddCoins(5);
  Vorlan_SaveLoad::SaveProgress();
  EXPECT_EQ(Boxes(), 1);
  EXPECT_EQ(log_.Count(vd::LogLevel::Error, "cannot write " + SavePath().string()), 2);

  // A screen load takes the box with it; it comes back over the next screen's own objects.
  engine_->LoadScreen("B");
  engine_->RunFrames(2);
  ASSERT_EQ(engine_->screen_name(), "B");
  ASSERT_EQ(Boxes(), 1);
  EXPECT_EQ(Message(), Unsaved(std::strerror(ENOSPC)));

  // Closed, it stays closed: over later failures and later screens.
  ASSERT_TRUE(engine_->FindPath(kOk)->Get<vd::Button>()->Press());
  engine_->Frame();
  EXPECT_EQ(Boxes(), 0);
  Vorlan_SaveLoad::SaveProgress();
  engine_->LoadScreen("A");
  engine_->RunFrames(2);
  EXPECT_EQ(Boxes(), 0);
  // The game went on with its progress in memory, and the next save that can land keeps it.
  EXPECT_EQ(SaveData::Instance->Coins, 10);
  engine_->Service<vd::Storage>().SetWriteFault(nullptr);
  EXPECT_TRUE(Vorlan_SaveLoad::SaveProgress());
  EXPECT_NE(ReadSave().find("\"Coins\": 10"), std::string::npos);
}

TEST_F(ProgressNoticeTest, EachRunTellsItsOwnFirstFailure) {
  FailEveryWrite();
  Vorlan_SaveLoad::SaveProgress();
  ASSERT_EQ(Boxes(), 1);
  Restart();
  ASSERT_TRUE(engine_->LoadFirstScreen());
  FailEveryWrite();
  SaveData::Instance = std::make_shared<SaveData>();
  Vorlan_SaveLoad::SaveProgress();
  EXPECT_EQ(Boxes(), 1) << "a new run tells again";
}

// A second instance on a data folder another holds: its start-up saves are refused, and the
// player is told who holds the folder.
TEST_F(ProgressNoticeTest, ASecondInstanceIsToldItKeepsNoProgress) {
  engine_.reset();
  GameManager::ResetProcessState();
  vd::Storage first(data_dir_.path());
  ASSERT_EQ(first.LockFolder(), vd::Storage::FolderLock::Held);
  StartEngine();
  ASSERT_TRUE(engine_->Service<vd::Storage>().held_elsewhere());
  ASSERT_TRUE(engine_->LoadFirstScreen());
  GameManager::Instance().InitializeGame();
  ASSERT_EQ(Boxes(), 1);
  EXPECT_EQ(Message(), Unsaved("the data folder " + data_dir_.path().string() +
                               " is in use by another instance of the game (process " +
                               std::to_string(::getpid()) + ")"));
  EXPECT_FALSE(fs::exists(SavePath())) << "the second instance wrote the save";
}

// A real read-only data folder: the start-up's own saves fail, and the player is told why.
TEST_F(ProgressNoticeTest, AReadOnlyDataFolderIsToldAtTheStart) {
  const fs::path folder = data_dir_.path() / "read-only";
  vd::test::ReadOnlyFolder read_only(folder, [](const fs::path&) {});
  if (!read_only.read_only())
    GTEST_SKIP() << read_only.skipped();
  engine_.reset();
  GameManager::ResetProcessState();
  vd::EngineOptions options;
  options.data_dir = folder;
  engine_.emplace(options);
  vd::OpenDataFolder(*engine_);
  ASSERT_TRUE(engine_->Service<vd::Content>().Open(content_dir_.path()).empty());
  ASSERT_TRUE(engine_->LoadFirstScreen());
  GameManager::Instance().InitializeGame();
  engine_->Frame();

  ASSERT_EQ(Boxes(), 1);
  const std::string told = Message();
  const std::string path = (folder / "SavedGame.json").string();
  EXPECT_TRUE(
      told == "Your progress cannot be kept: cannot write " + path + ": " + std::strerror(EROFS) ||
      told == "Your progress cannot be kept: cannot write " + path + ": " + std::strerror(EACCES))
      << told;
  // The game goes on: a new game in memory, the mode registry's saves only in the log.
  EXPECT_TRUE(log_.Contains(vd::LogLevel::Info, "New Game Creation Successful --> " + path));
  EXPECT_GT(log_.Count(vd::LogLevel::Error, "cannot write " + path), 1);
  EXPECT_EQ(SaveData::Instance->modesData.size(), 3u);
}

}  // namespace
}  // namespace vorlan
