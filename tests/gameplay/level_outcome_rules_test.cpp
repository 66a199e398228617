// The level outcome on its own: what a level check decides, the latch that makes an outcome come
// once, what a fall comes to, and the unlock and last-level rules.
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "gameplay/LevelOutcome.h"

namespace vorlan {
namespace {

// Each test feeds tables of plain values to LevelOutcome, with no engine or screen. Check turns
// the number of open objectives and the lost flag into a result and latches on a win or a loss;
// until Revive lifts a loss, later checks are ignored. Fall reads that latch but does not set it,
// so the caller still has to bring about the loss. The unlock and last-level rules are static and
// depend on their arguments alone.
TEST(LevelOutcome, AFirstCheckDecides) {
  struct Case {
    int open;
    bool lost;
    LevelCheck check;
    bool started;
    bool won;
  };
  // The count is looked at before the flag: zero wins even when lost is set, and a negative count
  // loses even when it is not. The flag decides only while objectives are open.
  const std::vector<Case> cases = {
      {2, false, LevelCheck::NextObjective, false, false},
      {1, false, LevelCheck::NextObjective, false, false},
      {1, true, LevelCheck::Lost, true, false},
      {3, true, LevelCheck::Lost, true, false},
      {0, false, LevelCheck::Won, true, true},
      {0, true, LevelCheck::Won, true, true},  // nothing open: the status is not looked at
      {-1, false, LevelCheck::Lost, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.open << " open, lost " << c.lost);
    // A new outcome for each case, since a latched one would answer Ignored to the next.
    LevelOutcome outcome;
    EXPECT_EQ(outcome.Check(c.open, c.lost), c.check);
    EXPECT_EQ(outcome.started(), c.started);
    EXPECT_EQ(outcome.won(), c.won);
  }
}

TEST(LevelOutcome, AnOutcomeComesOnceAndOnlyALostLevelIsRevived) {
  LevelOutcome lost;
  ASSERT_EQ(lost.Check(2, true), LevelCheck::Lost);
  EXPECT_EQ(lost.Check(0, false), LevelCheck::Ignored) << "no win after the loss";
  EXPECT_EQ(lost.Check(2, true), LevelCheck::Ignored);
  // Revive tells whether it reopened the level, and it does so just for a loss.
  EXPECT_TRUE(lost.Revive());
  EXPECT_FALSE(lost.started());
  EXPECT_EQ(lost.Check(2, false), LevelCheck::NextObjective);
  EXPECT_EQ(lost.Check(0, false), LevelCheck::Won) << "a revived level can be won";

  LevelOutcome won;
  ASSERT_EQ(won.Check(0, false), LevelCheck::Won);
  EXPECT_FALSE(won.Revive());
  EXPECT_TRUE(won.started()) << "a won level stays won";
  EXPECT_EQ(won.Check(0, false), LevelCheck::Ignored) << "no second payout";
  EXPECT_EQ(won.Check(1, true), LevelCheck::Ignored);

  LevelOutcome playing;
  ASSERT_EQ(playing.Check(1, false), LevelCheck::NextObjective);
  EXPECT_FALSE(playing.Revive()) << "nothing to bring back";
  // The refused revival changed nothing: the level is still undecided and can be lost.
  EXPECT_EQ(playing.Check(1, true), LevelCheck::Lost);
}

TEST(LevelOutcome, AVehicleBelowTheFallHeightLosesOrRespawnsWhileTheLevelIsUndecided) {
  struct Case {
    std::optional<float> fallHeight;
    bool respawns;
    float height;
    FallCheck check;
  };
  // The comparison is strict, so -5.0 at a limit of -5.0 stays and -5.5 falls. Without a limit no
  // depth counts, whatever the respawn setting.
  const std::vector<Case> cases = {
      {-5.0f, false, -5.5f, FallCheck::Lost},
      {-5.0f, true, -5.5f, FallCheck::Respawns},
      {-5.0f, false, -5.0f, FallCheck::Stays},  // at the height is not below it
      {-5.0f, true, 1.0f, FallCheck::Stays},
      {-5.0f, false, -4.9f, FallCheck::Stays},
      {2.0f, false, 1.5f, FallCheck::Lost},  // a level high above the ground
      {std::nullopt, false, -1000.0f, FallCheck::Stays},
      {std::nullopt, true, -1000.0f, FallCheck::Stays},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "height " << c.height << ", respawns " << c.respawns);
    LevelOutcome playing;
    EXPECT_EQ(playing.Fall(c.fallHeight, c.respawns, c.height), c.check);
    EXPECT_FALSE(playing.started()) << "a fall decides nothing itself";
  }

  // Once the level is decided nothing more falls; a revived one falls again.
  LevelOutcome lost;
  ASSERT_EQ(lost.Check(1, true), LevelCheck::Lost);
  EXPECT_EQ(lost.Fall(-5.0f, false, -50.0f), FallCheck::Stays);
  EXPECT_EQ(lost.Fall(-5.0f, true, -50.0f), FallCheck::Stays);
  // Lifting the loss makes the same height count as a fall again.
  ASSERT_TRUE(lost.Revive());
  EXPECT_EQ(lost.Fall(-5.0f, false, -50.0f), FallCheck::Lost);
  LevelOutcome won;
  ASSERT_EQ(won.Check(0, false), LevelCheck::Won);
  EXPECT_EQ(won.Fall(-5.0f, false, -50.0f), FallCheck::Stays);
}

TEST(LevelOutcome, OnlyTheHighestOpenLevelUnlocksTheNextAndTheLastHasNone) {
  struct Case {
    int level;
    int unlocked;
    int playable;
    bool unlocks;
    bool last;
  };
  // A level unlocks the next when it equals the unlocked count and is below the playable count: 1
  // of 3 with 1 open does, a replay of 2 with 3 open does not. Last means equal to the playable
  // count, so level 4 of 3 neither unlocks nor is last.
  const std::vector<Case> cases = {
      {1, 1, 3, true, false}, {2, 3, 3, false, false}, {3, 3, 3, false, true},
      {2, 2, 3, true, false}, {4, 4, 3, false, false}, {1, 1, 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " of " << c.playable);
    EXPECT_EQ(LevelOutcome::UnlocksNextLevel(c.level, c.unlocked, c.playable), c.unlocks);
    EXPECT_EQ(LevelOutcome::IsLastLevel(c.level, c.playable), c.last);
  }
}

}  // namespace
}  // namespace vorlan
