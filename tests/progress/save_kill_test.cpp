// A process that saves in a loop (tests/tools/save_loop.cpp) killed with SIGKILL at random
// moments, again and again on one data folder: after each kill the save file is the last one
// saved or the one being saved, whole, and the next start loads it without a reset, with no
// temporary file left behind. VD_KILL_TRIALS sets the number of kills (tools/fuzz/kill-saves
// runs thousands).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/parse_number.h"
#include "platform/services/storage.h"
#include "support/save_file_fixture.h"

extern char** environ;

namespace vorlan {
namespace {

namespace fs = std::filesystem;

// The saver, started on a data folder, with its standard output read line by line.
class Saver {
 public:
  explicit Saver(const fs::path& data_dir) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
      return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::string program = VD_SAVE_LOOP;
    std::string folder = data_dir.string();
    std::vector<char*> argv = {program.data(), folder.data(), nullptr};
    if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_ = fds[0];
  }
  ~Saver() {
    Kill();
    if (out_ >= 0)
      ::close(out_);
  }
  Saver(const Saver&) = delete;
  Saver& operator=(const Saver&) = delete;

  bool started() const { return pid_ > 0; }

  // The next whole line; nothing at the end of the output.
  std::optional<std::string> NextLine() {
    while (true) {
      if (const auto end = buffer_.find('\n'); end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      char chunk[4096];
      const ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // SIGKILL, then every whole line it printed that was not read yet.
  std::vector<std::string> KillAndDrain() {
    Kill();
    std::vector<std::string> lines;
    while (auto line = NextLine())
      lines.push_back(std::move(*line));
    return lines;
  }

 private:
  void Kill() {
    if (pid_ <= 0)
      return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
};

int Trials() {
  if (const char* text = std::getenv("VD_KILL_TRIALS")) {
    if (auto trials = vd::ParseWhole<int>(text); trials && *trials > 0)
      return *trials;
  }
  return 300;
}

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
  const int trials = Trials();
  std::mt19937 random(20240611);
  int file_coins = 0;  // the coins of the file as the last start loaded it
  int leftovers = 0;
  int landed_in_flight = 0;
  for (int trial = 0; trial < trials; ++trial) {
    SCOPED_TRACE("kill " + std::to_string(trial + 1) + " of " + std::to_string(trials));
    // The saver is the one instance on the data folder while it runs.
    engine_.reset();
    Saver saver(data_dir_.path());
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
