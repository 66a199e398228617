// Counts and indices in a save file that its digest vouches for but the content does not allow:
// each start-up runs in a child process under a memory limit, so that a count taken as it is
// shows as an abort instead of a machine out of memory.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/json.h"
#include "progress/SaveData.h"
#include "progress/Vorlan_SaveLoad.h"
#include "session/GameManager.h"
#include "support/game_fixture.h"

namespace vorlan {
namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kKeptCoins = 77;

#if !defined(__SANITIZE_ADDRESS__)
// The address space the process has now, and 512 MB more for the start-up. (The sanitizers
// reserve far more address space than they use, so they run without the limit.)
rlim_t MemoryLimit() {
  std::ifstream statm("/proc/self/statm");
  rlim_t pages = 0;
  statm >> pages;
  return pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (rlim_t{512} << 20);
}
#endif

class SaveBoundsTest : public vd::test::GameFixture {
 protected:
  // A record with the fixture's three modes, bought vehicles and coins, changed by `edit` and
  // saved with a digest that holds.
  void SaveWith(const std::function<void(SaveData&)>& edit) {
    SaveData::Instance = std::make_shared<SaveData>();
    SaveData& record = *SaveData::Instance;
    record.Coins = kKeptCoins;
    record.modesData = vd::List<Modes_Data>::Make(
        {{"Default", 5, 3, false}, {"Endless", 10, 1, true}, {"Simulator", 3, 1, true}});
    record.UnlockedPlayers = vd::List<int>::Make({0, 1});
    edit(record);
    Vorlan_SaveLoad::SaveProgress();
  }
  // The game's start-up (the record loaded, the mode registry made from the content) in a child
  // under the memory limit; true when it ended normally.
  bool StartUnderMemoryLimit() {
    // The child is the one instance on the data folder while it runs (the folder's lock is one
    // process's).
    engine_.reset();
    const pid_t child = ::fork();
    if (child == 0) {
#if !defined(__SANITIZE_ADDRESS__)
      const rlim_t limit = MemoryLimit();
      const rlimit bound{limit, limit};
      if (::setrlimit(RLIMIT_AS, &bound) != 0)
        ::_exit(3);
#endif
      Restart();
      GameManager::Instance().InitializeGame();
      ::_exit(0);
    }
    int status = 0;
    const bool waited = child > 0 && ::waitpid(child, &status, 0) == child;
    StartEngine();
    return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  int SavedCoins() const {
    vd::Json saved;
    EXPECT_EQ(vd::ParseJson(ReadSave(), saved), std::nullopt);
    return saved["Coins"];
  }
};

TEST_F(SaveBoundsTest, ValuesBeyondTheContentAreADamagedFile) {
  struct Case {
    const char* what;
    std::function<void(SaveData&)> edit;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"as saved", [](SaveData&) {}, true},
      {"the last level open", [](SaveData& r) { r.modesData[0].unlockedLevels = 5; }, true},
      {"fewer levels than the content now has",
       [](SaveData& r) { r.modesData[0] = {"Default", 3, 2, false}; }, true},
      {"an entry of no configured mode",
       [](SaveData& r) { r.modesData.push_back({"Rally", 9, 4, false}); }, true},
      {"level count below 0", [](SaveData& r) { r.modesData[2].TotalLevels = -1; }, false},
      // Open levels: within 1 and the count.
      {"no level open", [](SaveData& r) { r.modesData[0].unlockedLevels = 0; }, false},
      {"open levels below 0", [](SaveData& r) { r.modesData[0].unlockedLevels = -4; }, false},
      {"one level open beyond the count",
       [](SaveData& r) { r.modesData[0].unlockedLevels = 6; }, false},
      {"open levels 2147483647", [](SaveData& r) { r.modesData[1].unlockedLevels = kMax; }, false},
      // Vehicle indices: from 0.
      {"vehicle -1", [](SaveData& r) { r.UnlockedPlayers.push_back(-1); }, false},
      {"vehicle of the lowest int",
       [](SaveData& r) { r.UnlockedPlayers.push_back(std::numeric_limits<int>::min()); }, false},
      // The unlocked level count: level 1 at least.
      {"no level unlocked", [](SaveData& r) { r.UnlockLevels = 0; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveWith(c.edit);
    ASSERT_EQ(SavedCoins(), kKeptCoins);
    EXPECT_TRUE(StartUnderMemoryLimit());
    EXPECT_EQ(SavedCoins(), c.kept ? kKeptCoins : 0);
    if (!c.kept) {
      vd::Json saved;
      ASSERT_EQ(vd::ParseJson(ReadSave(), saved), std::nullopt);
      ASSERT_EQ(saved["modesData"].size(), 3u) << "the modes are built anew";
      EXPECT_EQ(saved["modesData"][0]["TotalLevels"], 5);
    }
  }
}

// A mode's level count is the content's: more saved levels than configured are cut down to the
// configured count (open levels with it), in memory and in the file, the rest of the progress kept.
TEST_F(SaveBoundsTest, AModesLevelCountIsTheContents) {
  struct Case {
    const char* what;
    int total;
    int open;
    int open_after;
  };
  const std::vector<Case> cases = {
      {"2147483647 levels", kMax, 1, 1},
      {"one level above the content's", 6, 3, 3},
      {"every one of 2147483647 levels open", kMax, kMax, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveWith([&c](SaveData& r) { r.modesData[0] = {"Default", c.total, c.open, false}; });
    EXPECT_TRUE(StartUnderMemoryLimit());
    vd::Json saved;
    ASSERT_EQ(vd::ParseJson(ReadSave(), saved), std::nullopt);
    EXPECT_EQ(saved["Coins"], kKeptCoins);
    EXPECT_EQ(saved["modesData"][0]["TotalLevels"], 5);
    EXPECT_EQ(saved["modesData"][0]["unlockedLevels"], c.open_after);
  }
}

}  // namespace
}  // namespace vorlan
