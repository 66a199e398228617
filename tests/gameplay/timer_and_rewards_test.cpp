// The level countdown and the reward tiers paid by the share of the time limit left at the win.
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "gameplay/gameplay_fixture.h"
#include "platform/audio/audio.h"

namespace vorlan {
namespace {

using vd::LogLevel;

// Reads the countdown as the player meets it: the label's colour, the warning object and the beeps
// the audio backend recorded. The tests advance simulated time with RunSeconds and Frame, so each
// tick falls on a known frame.
class TimerTest : public test::GameplayFixture {
 protected:
  // Compares with pure opaque red exactly; a label in some other shade counts as not red.
  bool TimerRed() const {
    return Find("/Canvas/Timer")->Get<vd::TextLabel>()->color == vd::Color{1, 0, 0, 1};
  }
  bool WarningShown() const { return Find("/Canvas/Countdown Warning")->shown_self(); }
  // Counts what was recorded since the backend's last Clear(), so a caller that wants the beeps of
  // one second has to clear just before it. The cast to a reference throws std::bad_cast if
  // another backend is in use.
  int BeepsHeard() const {
    int beeps = 0;
    for (const vd::AudioPlay& play :
         dynamic_cast<vd::NullAudioBackend&>(vd::CurrentAudioBackend()).plays())
      beeps += play.clip == "sounds/beep.wav" ? 1 : 0;
    return beeps;
  }
};

TEST_F(TimerTest, ASixtySecondLevelIsLostFiftyNineSecondsAfterItsStart) {
  Vorlan_GameController& controller = Play("Default", 2);
  // The first tick comes with the set-up and already takes a second off.
  EXPECT_EQ(Text("/Canvas/Timer"), "00:59");
  EXPECT_EQ(controller.shown_time(), "00:59");
  EXPECT_FLOAT_EQ(controller.LevelTime, 59.0f);

  // The marks straddle the warning's threshold: 16 seconds left is still plain, 15 is red.
  struct Mark {
    int seconds;  // after the start
    const char* text;
    bool red;
  };
  int elapsed = 0;
  for (const Mark mark : {Mark{1, "00:58", false}, Mark{43, "00:16", false},
                          Mark{44, "00:15", true}, Mark{58, "00:01", true}}) {
    // Stops one second short of the mark and clears the recorded plays, so BeepsHeard covers the
    // mark's own second only. From mark 1 to mark 43 that is 41 seconds, the clear, then 1 more;
    // for the first mark it is 0 seconds.
    RunSeconds(mark.seconds - elapsed - 1);
    dynamic_cast<vd::NullAudioBackend&>(vd::CurrentAudioBackend()).Clear();
    RunSeconds(1);
    elapsed = mark.seconds;
    SCOPED_TRACE(mark.seconds);
    EXPECT_EQ(Text("/Canvas/Timer"), mark.text);
    EXPECT_EQ(TimerRed(), mark.red);
    EXPECT_EQ(WarningShown(), mark.red) << "the warning comes with the red";
    EXPECT_EQ(BeepsHeard(), mark.red ? 1 : 0) << "a beep each second of the warning";
    EXPECT_TRUE(GameManager::Instance().GameStatus.empty());
  }
  // The marks end at 58 seconds. One frame less than a second follows, then a single frame, which
  // pins the loss to the exact frame of the 59th second.
  engine_->RunFrames(test::kFramesPerSecond - 1);
  EXPECT_TRUE(GameManager::Instance().GameStatus.empty()) << "a frame before the 59th second";
  engine_->Frame();
  EXPECT_EQ(Text("/Canvas/Timer"), "00:00");
  EXPECT_EQ(GameManager::Instance().GameStatus, "Loose");
  EXPECT_FALSE(WarningShown());
  EXPECT_EQ(Text("/Canvas/Level Failed/Reason/Text"), "Time is up") << "reason 0";
  EXPECT_EQ(Text("/Canvas/Level Complete/Time Spent"), "01:00");
  // The loss removes the timer itself, which is why the ten seconds further down leave the display
  // at zero.
  EXPECT_FALSE(engine_->HasTimer(controller, "GameTimer"));
  RunSeconds(1);
  EXPECT_TRUE(Shown("/Canvas/Level Failed"));
  RunSeconds(10);
  EXPECT_EQ(Text("/Canvas/Timer"), "00:00") << "no tick after the outcome";
}

TEST_F(TimerTest, APausedTimerFreezesTheDisplay) {
  Vorlan_GameController& controller = Play("Default", 2);
  RunSeconds(5);
  ASSERT_EQ(Text("/Canvas/Timer"), "00:54");
  GameManager::Instance().PauseTimer();
  EXPECT_TRUE(controller.TimerPaused);
  // A marker no tick would write: a paused tick that rewrote even the unchanged time would replace
  // it.
  Find("/Canvas/Timer")->Get<vd::TextLabel>()->SetText("frozen");
  RunSeconds(20);
  EXPECT_EQ(Text("/Canvas/Timer"), "frozen") << "a paused tick shows nothing";
  EXPECT_FLOAT_EQ(controller.LevelTime, 54.0f);
  GameManager::Instance().ResumeTimer();
  // The 20 paused seconds are not caught up: 54 less one tick gives 53.
  RunSeconds(1);
  EXPECT_EQ(Text("/Canvas/Timer"), "00:53") << "goes on from where it stood";

  // Pausing the game stops the ticks too.
  controller.PauseGame();
  RunSeconds(5);
  EXPECT_EQ(Text("/Canvas/Timer"), "00:53");
  controller.ResumeGame();
  RunSeconds(1);
  EXPECT_EQ(Text("/Canvas/Timer"), "00:52");
}

// The limit is the minutes and seconds together, 60 + 20 = 80, and the set-up's tick leaves 79.
// After 65 more seconds 14 remain, inside the warning.
TEST_F(TimerTest, TheCountdownStopsWhenNothingIsOpen) {
  Vorlan_GameController& controller = Play("Default", 2, 0, [](Vorlan_GameController& c) {
    c.gameModes[0].levels[1].Seconds = 20;  // 1:20
  });
  EXPECT_EQ(Text("/Canvas/Timer"), "01:19");
  RunSeconds(65);
  ASSERT_TRUE(WarningShown());
  // Written directly instead of through Report(), so no win is triggered and the next tick itself
  // has to notice that no objective is open.
  GameManager::Instance().Objectives = 0;  // as if the last report had been made elsewhere
  RunSeconds(1);
  EXPECT_EQ(Text("/Canvas/Timer"), "00:14") << "shown, but not lowered";
  EXPECT_FALSE(WarningShown()) << "no warning with nothing left to do";
  EXPECT_FLOAT_EQ(controller.LevelTime, 14.0f);
}

// The set-up's tick takes the zero limit to -1, and later ticks neither lower it further nor
// declare a loss. The minus sign comes through in the shown text.
TEST_F(TimerTest, ALimitOfZeroRunsBelowZeroAndIsNeverLost) {
  Vorlan_GameController& controller =
      Play("Default", 2, 0, [](Vorlan_GameController& c) { c.gameModes[0].levels[1].Minutes = 0; });
  EXPECT_FLOAT_EQ(controller.LevelTime, -1.0f);
  RunSeconds(10);
  EXPECT_FLOAT_EQ(controller.LevelTime, -1.0f);
  EXPECT_EQ(Text("/Canvas/Timer"), "00:-01");
  EXPECT_TRUE(GameManager::Instance().GameStatus.empty());
}

// Level 2: a minute, 0..49 % left pays 10 coins, 50..100 % pays 30.
TEST_F(TimerTest, ARevivalAfterATimeoutAddsTimeAndTheWinScoresByTheTimeLeftThen) {
  Vorlan_GameController& controller = Play("Default", 2);
  RunSeconds(59);
  ASSERT_EQ(GameManager::Instance().GameStatus, "Loose");
  RunSeconds(3.5);
  ASSERT_TRUE(Shown("/Canvas/Level Failed"));
  ASSERT_TRUE(TimerRed());

  // Unlike the set-up, a revival takes no second off at once: the label shows the full 30, and the
  // first second goes a second later.
  controller.respawn();
  EXPECT_EQ(Text("/Canvas/Timer"), "00:30") << "the authored 30 seconds";
  EXPECT_FALSE(TimerRed());
  EXPECT_FALSE(controller.TimerPaused);
  EXPECT_TRUE(engine_->HasTimer(controller, "GameTimer"));
  RunSeconds(1);
  EXPECT_EQ(Text("/Canvas/Timer"), "00:29") << "the countdown runs again";
  Report();
  Report();
  Report();
  // The share is still taken of the level's own 60 seconds, not of 60 + 30: 29 x 100 / 60 is 48
  // once truncated, in the 0..49 tier.
  EXPECT_EQ(Coins(), 10) << "29 of 60 seconds left: 48 %, not the top tier";
  // Time spent does include the added time: 60 + 30 - 29 = 61 seconds.
  EXPECT_EQ(Text("/Canvas/Level Complete/Time Spent"), "01:01") << "the minute and one more";
}

TEST_F(TimerTest, ARevivedCountdownRunsOutAgainAndRevivesAgain) {
  Vorlan_GameController& controller =
      Play("Default", 2, 0, [](Vorlan_GameController& c) { c.ReviveSeconds = 20; });
  RunSeconds(59);
  controller.respawn();
  EXPECT_EQ(Text("/Canvas/Timer"), "00:20");
  // Nineteen ticks leave one second, so the status is still that of the revival; the twentieth
  // tick loses the level again.
  RunSeconds(19);
  EXPECT_EQ(GameManager::Instance().GameStatus, "Revived");
  RunSeconds(1);
  EXPECT_EQ(GameManager::Instance().GameStatus, "Loose");
  RunSeconds(2);
  EXPECT_EQ(Text("/Canvas/Level Failed/Reason/Text"), "Time is up");
  controller.respawn();
  EXPECT_EQ(Text("/Canvas/Timer"), "00:20");
  RunSeconds(1);
  EXPECT_EQ(Text("/Canvas/Timer"), "00:19");
}

TEST_F(TimerTest, ARevivalAfterAnotherLossKeepsTheCountdownStoppedAtWhatWasLeft) {
  Vorlan_GameController& controller = Play("Default", 2);
  RunSeconds(5);
  ASSERT_EQ(Text("/Canvas/Timer"), "00:54");
  // A reason other than 0, the timeout. Only a timeout earns added time on revival, so the 54
  // seconds stay put through the ten seconds below and still count for the reward.
  Lose(1);
  RunSeconds(3.5);
  controller.respawn();
  EXPECT_FALSE(engine_->HasTimer(controller, "GameTimer")) << "no time added, no restart";
  EXPECT_FLOAT_EQ(controller.LevelTime, 54.0f);
  RunSeconds(10);
  Report();
  Report();
  Report();
  EXPECT_EQ(Coins(), 30) << "54 of 60 seconds left: 90 %";
}

class RewardTest : public test::GameplayFixture {
 protected:
  // The next run on a new game: a win saves its coins, so the next case starts without the file.
  void NewGame() {
    std::filesystem::remove(SavePath());
    RestartGame();
  }
  // Wins level 3 (one objective, not time-based) with `left` seconds of `limit` left.
  Vorlan_GameController& WinWith(int limit, float left, std::vector<Reward_Data> tiers) {
    // The limit and tiers are changed in the callback, before the level is set up with them.
    Vorlan_GameController& controller = Play("Default", 3, 0, [&](Vorlan_GameController& c) {
      Level_Data& level = c.gameModes[0].levels[2];
      level.Seconds = limit;
      level.GiveReward = true;
      level.RewardLevels = tiers;
    });
    // Set after the set-up, whose first tick would otherwise take a second off. No frame runs
    // before Report(), so the score is made from exactly `left`.
    controller.LevelTime = left;
    Report();
    return controller;
  }
  // Both bounds belong to the tier, so Tier(53, 53, 1) pays for a score of 53 alone.
  static Reward_Data Tier(int min, int max, int coins) {
    return Reward_Data{min, max, {Reward_Info{RewardTypes::Coins, coins}}};
  }
};

TEST_F(RewardTest, EveryTierWhoseBoundsHoldTheScorePays) {
  const std::vector<Reward_Data> tiers = {Tier(30, 40, 1), Tier(38, 100, 10)};
  struct Case {
    int limit;
    float left;
    int coins;
  };
  // The tiers overlap from 38 to 40, where both pay: 1 + 10 = 11. The fraction is cut before the
  // bounds are compared, so 29.9 scores 29 and misses the tier starting at 30.
  const std::vector<Case> cases = {
      {100, 37.0f, 1},   {100, 38.0f, 11}, {100, 40.0f, 11},  {100, 41.0f, 10},
      {100, 29.9f, 0},   {100, 30.0f, 1},  {100, 100.0f, 10}, {200, 77.0f, 11},  // 38.5 -> 38
      {100, 100.9f, 10},                                                         // truncated to 100
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << " of " << c.limit);
    NewGame();
    const Vorlan_GameController& controller = WinWith(c.limit, c.left, tiers);
    EXPECT_EQ(Coins(), c.coins);
    // The percentage keeps its fraction, 38.5 for 77 of 200; only the score is cut to a whole
    // number.
    EXPECT_FLOAT_EQ(controller.time_percent(), c.left / static_cast<float>(c.limit) * 100.0f);
  }
}

TEST_F(RewardTest, AWholeNumberOfSecondsScoresItsExactPercentage) {
  for (const auto& [left, coins] : std::vector<std::pair<float, int>>{{53.0f, 1}, {57.0f, 2}}) {
    SCOPED_TRACE(left);
    NewGame();
    // A score one too low would fall into the 0-52 or the 56 tier and pay 100, so a rounding slip
    // shows up plainly.
    WinWith(100, left, {Tier(53, 53, 1), Tier(57, 57, 2), Tier(0, 52, 100), Tier(56, 56, 100)});
    EXPECT_EQ(Coins(), coins);
  }
  // Every limit up to a day: the score of t seconds left of L is floor(100 t / L) exactly.
  for (int limit = 1; limit <= 24 * 60 * 60; ++limit) {
    // Checks both sides of each step. For 29 % of 60 seconds, t is (1740 + 99) / 100 = 18, which
    // scores 30, while 17 scores 28.
    for (const int percent : {0, 1, 7, 29, 53, 57, 99, 100}) {
      // The fewest seconds that reach `percent`, and one second fewer.
      const long long t = (static_cast<long long>(percent) * limit + 99) / 100;
      for (const long long left : {t, t - 1}) {
        // At 0 % t is 0, and one second fewer is no time left to score.
        if (left < 0)
          continue;
        // Whole-number arithmetic gives the reference. The cast of `left` to float loses nothing,
        // as float holds whole numbers of this size exactly.
        const int wanted = static_cast<int>(left * 100 / limit);
        ASSERT_EQ(Vorlan_GameController::RewardScore(static_cast<float>(left), limit), wanted)
            << left << " of " << limit;
      }
    }
  }
  // A limit of zero has its own answer instead of a division by zero.
  EXPECT_EQ(Vorlan_GameController::RewardScore(25.0f, 0), 0);
}

TEST_F(RewardTest, ScoresOutsideTheIntRangeAndALimitOfZero) {
  struct Case {
    const char* what;
    int limit;
    float left;
    std::vector<Reward_Data> tiers;
    int coins;
  };
  const int max = std::numeric_limits<int>::max();
  const int min = std::numeric_limits<int>::min();
  // Each case pairs two tiers that do not overlap, so the coins tell which score was reached.
  // Converting a float beyond int's range is undefined in C++, hence the scores must stop at the
  // limits first.
  const std::vector<Case> cases = {
      {"a limit of 0 scores 0", 0, 0.0f, {Tier(0, 0, 3), Tier(1, 100, 5)}, 3},
      {"time left of a limit of 0 scores 0 too", 0, 25.0f, {Tier(0, 0, 3), Tier(1, max, 5)}, 3},
      {"a huge share stops at the int limit", 1, 1e30f, {Tier(max, max, 4), Tier(0, 100, 5)}, 4},
      {"a huge negative share too", 1, -1e30f, {Tier(min, min, 6), Tier(min + 1, 100, 5)}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewGame();
    WinWith(c.limit, c.left, c.tiers);
    EXPECT_EQ(Coins(), c.coins);
  }
}

TEST_F(RewardTest, ATierLogsEveryRewardAndShowsTheLastCoinAmount) {
  // The fixture's level 1: tier 0-100 pays 50 coins and 1 "Other", tier 80-100 pays 20.
  Play("Default", 1);
  Report();
  // The number is the reward's place within its tier, so it starts again at 0 for the second tier.
  const std::vector<std::string> lines = {"Reward # 0-> 50 Coins", "Reward # 1-> 1 Other",
                                          "Reward # 0-> 20 Coins"};
  std::vector<std::string> logged;
  for (const vd::LogLine& line : log_.lines()) {
    if (line.level == LogLevel::Info && line.text.starts_with("Reward # "))
      logged.push_back(line.text);
  }
  EXPECT_EQ(logged, lines);
  // Both tiers pay, 50 + 20; the "Other" reward adds no coins.
  EXPECT_EQ(Coins(), 70);
  EXPECT_EQ(Text("/Canvas/Level Complete/Reward"), "20") << "the last coin amount, not the sum";
}

TEST_F(RewardTest, NoTiersAndFullPurses) {
  WinWith(100, 50.0f, {});
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "No rewards have been defined in the inspector !"));
  EXPECT_EQ(Coins(), 0);

  RestartGame();
  // The save data has to be loaded before the purse can be filled by hand, and Play then keeps
  // that amount.
  GameManager::Instance().InitializeGame();
  SaveData::Instance->Coins = std::numeric_limits<int>::max() - 5;
  // Pays 10 into a purse with room for 5, which would overflow a plain int addition.
  WinWith(100, 50.0f, {Tier(0, 100, 10)});
  EXPECT_EQ(Coins(), std::numeric_limits<int>::max()) << "coins stop at the limit";
}

}  // namespace
}  // namespace vorlan
