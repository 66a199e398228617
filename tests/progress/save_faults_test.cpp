// The save file when writing fails or the data folder is not what it should be: the previous file
// stays whole, an error line names the path, and the game goes on with its progress in memory,
// saving it once it can. Root ignores permission bits, so a read-only folder and a full disk are
// small tmpfs mounts; where mounting is not allowed those cases are skipped, and the injected
// writer fault still covers a write that fails part-way.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "session/GameManager.h"
#include "platform/services/storage.h"
#include "support/save_file_fixture.h"
#include "support/tmpfs_mount.h"

namespace vorlan {
namespace {

namespace fs = std::filesystem;
using vd::LogLevel;

using vd::test::TmpfsMount;

class SaveFaultsTest : public vd::test::SaveFileFixture {
 protected:
  // The data folder's files, its lock file aside.
  std::set<std::string> DataFiles() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(data_dir_.path()))
      names.insert(entry.path().filename().string());
    names.erase(std::string(vd::Storage::kLockFile));
    return names;
  }
  // The coins go up and the save fails: the old file is there as it was, alone, an error names
  // it and why, and the record in memory keeps the new coins.
  void ExpectTheSaveFailsAndKeeps(const std::string& before, const std::string& reason,
                                  const std::set<std::string>& files = {"SavedGame.json"}) {
    const int coins = SaveData::Instance->Coins + 5;
    SaveData::Instance->Coins = coins;
    log_.Clear();
    Vorlan_SaveLoad::SaveProgress();
    EXPECT_TRUE(log_.Contains(LogLevel::Error, "cannot write " + Path() + ": " + reason))
        << (log_.lines().empty() ? "(no line)" : log_.lines().back().text);
    EXPECT_EQ(ReadSave(), before) << "the previous file is not whole";
    EXPECT_EQ(DataFiles(), files) << "something was left behind";
    EXPECT_EQ(SaveData::Instance->Coins, coins);
  }
  // The next start loads the file with `coins`, without a reset.
  void ExpectTheNextStartLoads(int coins) {
    Restart();
    log_.Clear();
    LoadIntoNewRecord();
    EXPECT_FALSE(log_.Contains(LogLevel::Warning, vd::test::kModifiedWarning));
    EXPECT_TRUE(log_.Contains(LogLevel::Info, "Game Load Successful --> " + Path()));
    EXPECT_EQ(SaveData::Instance->Coins, coins);
  }
  // An engine on another data folder, as a start with --data-dir would be.
  void StartEngineOn(const fs::path& data_dir) {
    engine_.reset();
    vd::EngineOptions options;
    options.data_dir = data_dir;
    engine_.emplace(options);
  }
};

TEST_F(SaveFaultsTest, AWriteThatFailsPartWayKeepsThePreviousFile) {
  // Larger than one write(2) of the writer, so that a failure can come between two of them.
  SaveData::Instance = std::make_shared<SaveData>();
  FillRecord(*SaveData::Instance);
  SaveData::Instance->items.push_back({std::string(1536 * 1024, 'x'), 1});
  Vorlan_SaveLoad::SaveProgress();
  const std::string before = ReadSave();
  ASSERT_GT(before.size(), std::size_t{1} << 20);

  struct Case {
    const char* what;
    std::size_t fail_at;  // bytes written when the fault strikes
  };
  const std::vector<Case> cases = {
      {"before the first byte", 0},
      {"after the first MiB", std::size_t{1} << 20},
      {"with everything written but not synced", before.size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::size_t> asked;
    engine_->Service<vd::Storage>().SetWriteFault([&asked, &c](std::size_t written) {
      asked.push_back(written);
      return written >= c.fail_at;
    });
    ExpectTheSaveFailsAndKeeps(before, std::strerror(ENOSPC));
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), c.fail_at) << "the fault did not strike where meant";
  }
  // The game goes on, and what it kept in memory lands with the next save that can be written.
  engine_->Service<vd::Storage>().SetWriteFault(nullptr);
  const int coins = SaveData::Instance->Coins;
  Vorlan_SaveLoad::SaveProgress();
  ExpectTheNextStartLoads(coins);
  ASSERT_EQ(SaveData::Instance->items.size(), 3u);
  EXPECT_EQ(SaveData::Instance->items[2].ItemIdentifier.size(), 1536u * 1024);
}

TEST_F(SaveFaultsTest, AFullDiskKeepsThePreviousFile) {
  TmpfsMount disk(data_dir_.path(), "256k");
  if (!disk.mounted())
    GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.error();
  const std::string before = SaveFullRecord();
  ASSERT_FALSE(before.empty());
  // Every free block taken.
  const fs::path filler = data_dir_.path() / "filler";
  {
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    const int error = errno;
    ::close(fd);
    ASSERT_EQ(error, ENOSPC) << std::strerror(error);
  }
  ExpectTheSaveFailsAndKeeps(before, std::strerror(ENOSPC), {"SavedGame.json", "filler"});

  // Room again: the next save lands what the game kept in memory.
  fs::remove(filler);
  const int coins = SaveData::Instance->Coins;
  log_.Clear();
  Vorlan_SaveLoad::SaveProgress();
  EXPECT_FALSE(log_.Contains(LogLevel::Error, Path()));
  ExpectTheNextStartLoads(coins);
}

TEST_F(SaveFaultsTest, AReadOnlyDataFolderKeepsThePreviousFile) {
  TmpfsMount disk(data_dir_.path(), "1m");
  if (!disk.mounted())
    GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.error();
  if (!disk.SetReadOnly(true))
    GTEST_SKIP() << "cannot make the tmpfs read-only: " << disk.error();
  const std::string reason = std::strerror(EROFS);

  // A first start on a read-only folder: a new game in memory, an error for the file.
  Restart();
  LoadIntoNewRecord();
  EXPECT_TRUE(log_.Contains(LogLevel::Info, "New Game Creation Successful --> " + Path()));
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "cannot write " + Path() + ": " + reason));
  EXPECT_EQ(vd::RecordToText(*SaveData::Instance), NewGameText());
  EXPECT_TRUE(DataFiles().empty());

  // A saved game, then the folder turns read-only.
  ASSERT_TRUE(disk.SetReadOnly(false)) << disk.error();
  const std::string before = SaveFullRecord();
  ASSERT_TRUE(disk.SetReadOnly(true)) << disk.error();
  ExpectTheSaveFailsAndKeeps(before, reason);
  ExpectTheSaveFailsAndKeeps(before, reason);
  // The next start still loads the previous file, and the game goes on from there.
  ExpectTheNextStartLoads(10);
  ExpectTheSaveFailsAndKeeps(before, reason);

  ASSERT_TRUE(disk.SetReadOnly(false)) << disk.error();
  Vorlan_SaveLoad::SaveProgress();
  ExpectTheNextStartLoads(15);
}

TEST_F(SaveFaultsTest, AMissingDataFolderIsCreatedByTheFirstSave) {
  const fs::path folder = data_dir_.path() / "not" / "there" / "yet";
  const std::string path = (folder / "SavedGame.json").string();
  StartEngineOn(folder);
  LoadIntoNewRecord();
  EXPECT_TRUE(log_.Contains(LogLevel::Info, "New Game Creation Successful --> " + path));
  EXPECT_FALSE(log_.Contains(LogLevel::Error, ""));
  ASSERT_TRUE(fs::is_directory(folder));
  SaveData::Instance->AddCoins(7);
  Vorlan_SaveLoad::SaveProgress();

  vorlan::GameManager::ResetProcessState();
  StartEngineOn(folder);
  log_.Clear();
  LoadIntoNewRecord();
  EXPECT_TRUE(log_.Contains(LogLevel::Info, "Game Load Successful --> " + path));
  EXPECT_FALSE(log_.Contains(LogLevel::Warning, vd::test::kModifiedWarning));
  EXPECT_EQ(SaveData::Instance->Coins, 7);
}

TEST_F(SaveFaultsTest, ADataFolderThatIsAFileGivesAClearErrorAndTheGameGoesOn) {
  const fs::path not_a_folder = data_dir_.path() / "data";
  std::ofstream(not_a_folder) << "not a folder";
  const std::string path = (not_a_folder / "SavedGame.json").string();
  const std::string error =
      "cannot write " + path + ": " + not_a_folder.string() + " is not a folder";
  StartEngineOn(not_a_folder);
  LoadIntoNewRecord();
  EXPECT_TRUE(log_.Contains(LogLevel::Info, "New Game Creation Successful --> " + path));
  EXPECT_EQ(log_.Count(LogLevel::Error, error), 1);
  EXPECT_EQ(vd::RecordToText(*SaveData::Instance), NewGameText());
  // Each later save says so again; nothing else happens to the file that is in the way.
  SaveData::Instance->AddCoins(3);
  Vorlan_SaveLoad::SaveProgress();
  EXPECT_EQ(log_.Count(LogLevel::Error, error), 2);
  EXPECT_EQ(SaveData::Instance->Coins, 3);
  std::ifstream in(not_a_folder);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a folder");
}

TEST_F(SaveFaultsTest, ALeftoverTemporaryFileIsRemovedAtTheNextStart) {
  // As a crash between writing the temporary file and renaming it leaves things.
  const std::string before = SaveFullRecord();
  const fs::path temporary = data_dir_.path() / ".SavedGame.json.tmp";
  std::string newer = before;
  newer.replace(newer.find("\"Coins\": 10"), 11, "\"Coins\": 11");
  std::ofstream(temporary, std::ios::binary) << newer.substr(0, newer.size() / 2);
  Restart();
  EXPECT_FALSE(fs::exists(temporary));
  EXPECT_TRUE(
      log_.Contains(LogLevel::Info, "removed leftover temporary file " + temporary.string()));
  ExpectTheNextStartLoads(10);
  EXPECT_EQ(ReadSave(), before);
}

}  // namespace
}  // namespace vorlan
