// A process that saves in a loop (tests/tools/save_loop.cpp) killed with SIGKILL at random
// moments, again and again on one data folder: after each kill the save file is the last one
// saved or the one being saved, whole, and the next start loads it without a reset, with no
// temporary file left behind. VD_KILL_TRIALS sets the number of kills (tools/fuzz/kill-saves
// runs thousands).
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/core/parse_number.h"
#include "platform/services/storage.h"
#include "support/child_process.h"
#include "support/save_file_fixture.h"

namespace vorlan {
namespace {

namespace fs = std::filesystem;

// "saved 12" -> 12.
std::optional<int> SavedCoins(const std::string& line) {
  if (!line.starts_with("saved "))
    return std::nullopt;
  return vd::ParseWhole<int>(std::string_view(line).substr(6));
}

class SaveKillTest : public vd::test::SaveFileFixture {
 protected:
  // Temporaries of the save in the data folder (each process names its own).
  int Temporaries() const {
    int found = 0;
    for (const auto& entry : fs::directory_iterator(data_dir_.path())) {
      const std::string name = entry.path().filename().string();
      found += name.starts_with(".SavedGame.json.") && name.ends_with(".tmp") ? 1 : 0;
    }
    return found;
  }
};

TEST_F(SaveKillTest, AKilledSaveLeavesTheOldOrTheNewFileWhole) {
  const int trials = vd::test::KillTrials(300);
  std::mt19937 random(20240611);
  int file_coins = 0;  // the coins of the file as the last start loaded it
  int leftovers = 0;
  int landed_in_flight = 0;
  for (int trial = 0; trial < trials; ++trial) {
    SCOPED_TRACE("kill " + std::to_string(trial + 1) + " of " + std::to_string(trials));
    // The saver is the one instance on the data folder while it runs.
    engine_.reset();
    vd::test::ChildProcess saver({VD_SAVE_LOOP, data_dir_.path().string()});
    ASSERT_TRUE(saver.started()) << VD_SAVE_LOOP;
    ASSERT_EQ(saver.NextLine(), "loaded " + std::to_string(file_coins));
    // A few saves, then a kill at a moment of the random's choosing.
    int confirmed = file_coins;
    for (int wait = std::uniform_int_distribution<int>(0, 3)(random); wait > 0; --wait) {
      const auto line = saver.NextLine();
      ASSERT_TRUE(line && SavedCoins(*line)) << line.value_or("(end of output)");
      confirmed = *SavedCoins(*line);
    }
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, 1500)(random)));
    for (const std::string& line : saver.KillAndDrain()) {
      const auto coins = SavedCoins(line);
      ASSERT_TRUE(coins) << "the saver said: " << line;
      confirmed = *coins;
    }
    if (Temporaries() > 0)
      ++leftovers;

    // The next start: the killed saver's lock is no more, the leftover goes, the file loads as
    // it was saved.
    Restart();
    ASSERT_EQ(engine_->Service<vd::Storage>().LockFolder(), vd::Storage::FolderLock::Held)
        << engine_->Service<vd::Storage>().lock_problem();
    EXPECT_EQ(Temporaries(), 0) << "a leftover temporary file survived the start";
    log_.Clear();
    LoadIntoNewRecord();
    ASSERT_FALSE(log_.Contains(vd::LogLevel::Warning, vd::test::kModifiedWarning))
        << "the file after the kill was taken as modified";
    ASSERT_FALSE(log_.Contains("New Game Creation")) << "the file after the kill was gone";
    const int coins = SaveData::Instance->Coins;
    ASSERT_TRUE(coins == confirmed || coins == confirmed + 1)
        << coins << " coins in the file, " << confirmed << " confirmed";
    EXPECT_EQ(ReadSave(), vd::RecordToText(*SaveData::Instance)) << "not the game's own file";
    landed_in_flight += coins == confirmed + 1 ? 1 : 0;
    file_coins = coins;
  }
  // How often a kill hit a save in progress, for whoever runs this by hand.
  std::cout << trials << " kills: " << leftovers << " left a temporary file, " << landed_in_flight
            << " came after a save had landed but before it was reported\n";
  EXPECT_GT(file_coins, 0) << "the saver never saved";
}

}  // namespace
}  // namespace vorlan
