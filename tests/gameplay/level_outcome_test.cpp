// Objective flow and level outcome: objectives made current one by one, the win and loss
// branches with their timing, unlocking, the panels' buttons and revival.
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "gameplay/gameplay_fixture.h"
#include "platform/physics/physics.h"

namespace vorlan {
namespace {

using testing::ElementsAre;
using vd::LogLevel;

// These tests play the fixture's levels frame by frame at 60 frames a second. Play loads a level
// and returns after set-up; Report and Lose then stand in for the level's components, and the
// controller's check decides the outcome. Coins, sound and save come at once, while the panel and
// then the ad request follow after delays, so the helpers count frames up to each. The session and
// the ad requests carry over between cases of a loop, so such tests compare with a count taken
// beforehand.
class LevelOutcomeTest : public test::GameplayFixture {
 protected:
  // Frames until `path` is shown, at most `limit`; -1 when it never is.
  int FramesUntilShown(const std::string& path, int limit) {
    // Counts from 1 and looks after each frame, so something already shown before the call gives
    // 1, not 0.
    for (int frame = 1; frame <= limit; ++frame) {
      engine_->Frame();
      if (Shown(path))
        return frame;
    }
    return -1;
  }
  // The count is the total of requests since the engine started, so callers pass the earlier total
  // plus one.
  int FramesUntilAd(std::size_t count, int limit) {
    for (int frame = 1; frame <= limit; ++frame) {
      engine_->Frame();
      if (AdRequests() >= count)
        return frame;
    }
    return -1;
  }

  // Counts whole saves of the progress record.
  void CountSaves() {
    // The hook sees how many bytes have been written so far; zero marks the start of a write, so a
    // save in several pieces counts once. Returning false lets the write go on.
    engine_->Service<vd::Storage>().SetWriteFault([this](std::size_t written) {
      if (written == 0)
        ++saves_;
      return false;
    });
  }

  // Runs on until a test sets it back; installing the hook again does not clear it.
  int saves_ = 0;
};

// The order matters: the position in this list is the flag number in the steps below.
constexpr const char* kFlags[] = {"/Default Mode/Finish Points/L2 Flag 1",
                                  "/Default Mode/Finish Points/L2 Flag 2",
                                  "/Default Mode/Finish Points/L2 Flag 3"};

TEST_F(LevelOutcomeTest, ThreeObjectivesFromSetUpToWinPanelAndAd) {
  Vorlan_GameController& controller = Play("Default", 2);
  // The finish count tells how many objectives have been made current, so it rises while the open
  // count falls and stays at 3 on the win.
  struct Step {
    int finish_count;
    int open;
    int shown_flag;  // -1: none
    const char* instruction;
  };
  const std::vector<Step> steps = {
      {1, 3, 0, "Drive to the first flag"},
      {2, 2, 1, "Drive to the second flag"},
      {3, 1, 2, "Drive to the last flag"},
      {3, 0, -1, "Drive to the last flag"},  // won: the last flag is hidden again
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    // The first row is the state that set-up leaves, before any report.
    if (i > 0)
      Report();
    const Step& step = steps[i];
    EXPECT_EQ(controller.finish_count(), step.finish_count);
    EXPECT_EQ(GameManager::Instance().Objectives, step.open);
    EXPECT_EQ(controller.ObjectivesLeft, step.open);
    for (int flag = 0; flag < 3; ++flag)
      EXPECT_EQ(Shown(kFlags[flag]), flag == step.shown_flag) << kFlags[flag];
    EXPECT_EQ(Text("/Canvas/Instruction"), step.instruction);
  }

  // Won at once: one second had gone (the first tick), 59 of 60 left scores 98.
  EXPECT_EQ(Text("/Canvas/Level Complete/Time Spent"), "00:01");
  EXPECT_EQ(Coins(), 30) << "the 50-100 tier";
  EXPECT_EQ(Text("/Canvas/Level Complete/Reward"), "30");
  EXPECT_FALSE(Shown("/SFXController/Music"));
  EXPECT_THAT(OneShots(), ElementsAre("sounds/win.wav"));
  // The countdown must end with the level, or it could run out while the win panel is waiting.
  EXPECT_FALSE(engine_->HasTimer(controller, "GameTimer")) << "the countdown is cancelled";
  EXPECT_TRUE(controller.TimerPaused);

  // The panel after GameWinDelay (1.5 s), the ad request 2 s after that.
  EXPECT_FALSE(Shown("/Canvas/Level Complete"));
  // 1.5 s at 60 frames a second.
  EXPECT_EQ(FramesUntilShown("/Canvas/Level Complete", 200), 90);
  EXPECT_TRUE(Shown("/Canvas/Level Complete/Next"));
  EXPECT_EQ(AdRequests(), 0u);
  // Counted from the frame that showed the panel: 2 s are 120 frames.
  EXPECT_EQ(FramesUntilAd(1, 200), 120);
  EXPECT_TRUE(log_.Contains(LogLevel::Info, "Init Ad:---- Game Play - Level : 2"));
  // Long enough for a second request to show, had the outcome been run twice.
  RunSeconds(5);
  EXPECT_EQ(AdRequests(), 1u);
}

TEST_F(LevelOutcomeTest, TheFirstWinOfTheHighestOpenLevelUnlocksTheNextAndSaves) {
  Play("Default", 1);
  ASSERT_EQ(UnlockedLevels("Default"), 1);
  // Installed after set-up, so saves made while loading are not counted.
  CountSaves();
  Report();
  EXPECT_EQ(UnlockedLevels("Default"), 2);
  EXPECT_EQ(saves_, 1) << "the registry's save of the new count holds the rewards too: the "
                           "outcome's own save finds the file already holding what it would write";
  EXPECT_THAT(ReadSave(), testing::HasSubstr("\"Coins\": 70")) << "the rewards go with it";
  EXPECT_THAT(ReadSave(), testing::HasSubstr("\"unlockedLevels\": 2"));
  EXPECT_THAT(ReadSave(), testing::HasSubstr("\"UnlockLevels\": 2,"))
      << "the main road's open-level count, for the vehicles bound to it";
  // The panel comes at 1.5 s and the ad at 3.5 s, so 4 s let the whole outcome finish before the
  // retry.
  RunSeconds(4);

  // A replay of level 1 pays again and unlocks nothing; the outcome saves the coins once.
  Controller()->RetryLevel();
  // One frame builds the new screen and the next starts its controller, as in Play.
  engine_->RunFrames(2);
  // The first win is still in the count.
  saves_ = 0;
  CountSaves();
  Report();
  // 70 from the first win and 70 from the replay.
  EXPECT_EQ(Coins(), 140);
  EXPECT_EQ(UnlockedLevels("Default"), 2);
  RunSeconds(4);
  EXPECT_EQ(saves_, 1);
  EXPECT_THAT(ReadSave(), testing::HasSubstr("\"Coins\": 140"));
}

// The coins of a win are in the file before the win panel shows, with no other save after them:
// a player who wins a replayed level and quits on the panel keeps them. Also the Endless loss
// with nothing open, which pays the tiers.
TEST_F(LevelOutcomeTest, AWinsCoinsAreSavedBeforeItsPanelShows) {
  struct Case {
    const char* what;
    const char* mode;
    int level;
    bool lose;
    const char* panel;
    int coins;
  };
  const Case cases[] = {
      {"a replayed level", "Default", 1, false, "/Canvas/Level Complete", 140},
      {"an endless loss with nothing open", "Endless", 1, true, "/Canvas/Level Failed", 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without the old file and process state the second case would start with the coins of the
    // first.
    std::filesystem::remove(SavePath());
    RestartGame();
    // Level 1 won once: open, the coins saved with its unlock.
    Play("Default", 1);
    Report();
    RunSeconds(4);
    ASSERT_EQ(Coins(), 70);
    Play(c.mode, c.level);
    const int before = Coins();
    if (c.lose)
      Lose(0);
    else
      Report();
    // 70 + 70 for the replay; 70 + 5 for the Endless loss.
    ASSERT_EQ(Coins(), c.coins) << "paid " << Coins() - before;
    // With the panel still hidden, the coins found in the file below can only have been saved by
    // the outcome itself.
    ASSERT_FALSE(Shown(c.panel));
    EXPECT_THAT(ReadSave(), testing::HasSubstr("\"Coins\": " + std::to_string(c.coins)));
    // The process ends on the panel: the next run has the coins.
    RunSeconds(2);
    ASSERT_TRUE(Shown(c.panel));
    RestartGame();
    // The restart dropped the progress held in memory, so the coins checked next have to come from
    // the file.
    GameManager::Instance().InitializeGame();
    EXPECT_EQ(Coins(), c.coins);
  }
}

// Next loads the mode's next level; after the last one it leads to "Final Complete", or, where
// none is authored, is hidden.
TEST_F(LevelOutcomeTest, NextAfterTheLastPlayableLevelLeadsToFinalComplete) {
  struct Case {
    int level;
    bool final_authored;
    bool next_shown;
    int level_after_next;
    bool loads;
    bool final_shown;
  };
  for (const Case c : {Case{2, true, true, 3, true, false}, Case{3, true, true, 3, false, true},
                       Case{3, false, false, 3, false, false}}) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << ", final " << c.final_authored);
    Vorlan_GameController& controller = Play("Default", c.level);
    // An empty reference stands for content without a closing panel.
    if (!c.final_authored)
      controller.Game_Elements.FinalComplete = {};
    // Set after set-up, so levels with several objectives are won by a single report.
    GameManager::Instance().Objectives = 1;  // one report wins
    Report();
    RunSeconds(4);
    EXPECT_TRUE(Shown("/Canvas/Level Complete"));
    EXPECT_EQ(Shown("/Canvas/Level Complete/Next"), c.next_shown);
    EXPECT_FALSE(Shown("/Canvas/Final Complete")) << "only Next leads to it";
    EXPECT_EQ(UnlockedLevels("Default"), 1) << "not the highest open level: nothing unlocked";

    // A slowed clock, so that the check after NextLevel shows that it puts the normal speed back.
    engine_->clock().SetTimeScale(0.5);
    controller.NextLevel();
    EXPECT_DOUBLE_EQ(engine_->clock().time_scale(), 1.0);
    // From level 2 the session moves on to 3; from the last level it stays at 3 instead of going
    // past the end.
    EXPECT_EQ(GameManager::Instance().CurrentLevel, c.level_after_next);
    EXPECT_EQ(Shown("/Canvas/Loading"), c.loads);
    EXPECT_EQ(Shown("/Canvas/Final Complete"), c.final_shown);
    if (c.final_shown) {
      EXPECT_FALSE(Shown("/Canvas/Level Complete")) << "the closing panel takes its place";
    }
    engine_->RunFrames(2);
    // After a load the old controller is gone, so the reference serves for its address alone and
    // must not be read through.
    EXPECT_EQ(Controller() != &controller, c.loads) << "a new gameplay screen, or the same one";
    if (c.loads) {
      EXPECT_EQ(Controller()->current_level(), 3);
    }
  }
}

TEST_F(LevelOutcomeTest, AReasonBasedLossShowsTheReasonOfItsIndex) {
  struct Case {
    int reason;
    bool reason_shown;
    const char* text;
    const char* icon;
  };
  for (const Case c : {Case{1, true, "Your car is wrecked", "pictures/wreck.png"},
                       Case{0, true, "Time is up", "pictures/clock.png"}, Case{5, false, "", ""},
                       Case{-1, false, "", ""}}) {
    SCOPED_TRACE(c.reason);
    // A new backend empties the list of played clips, so each case sees its own sound alone.
    vd::SetAudioBackend(nullptr);
    log_.Clear();
    Play("Default", 2);
    // The engine lives through all the cases and its requests add up, so the ad is awaited
    // relative to this number.
    const std::size_t ads = AdRequests();
    Lose(c.reason);
    EXPECT_EQ(GameManager::Instance().GameStatus, "Loose");
    // Asks for the object's own state: the panel above it is still hidden, so Shown would be false
    // even for a reason that has been set.
    EXPECT_EQ(Find("/Canvas/Level Failed/Reason")->shown_self(), c.reason_shown);
    EXPECT_EQ(Text("/Canvas/Level Failed/Reason/Text"), c.text);
    EXPECT_EQ(Find("/Canvas/Level Failed/Reason/Logo")->Get<vd::Image>()->picture.file, c.icon);
    EXPECT_EQ(log_.Contains(LogLevel::Error, "Game over reason for index " +
                                                 std::to_string(c.reason) + " does not exist !"),
              !c.reason_shown);
    EXPECT_THAT(OneShots(), ElementsAre("sounds/lose.wav"));
    EXPECT_FALSE(Shown("/SFXController/Music"));
    EXPECT_EQ(Coins(), 0) << "a loss pays nothing";

    // The loss panel after GameLooseDelay (1 s), the ad 2 s later.
    EXPECT_EQ(FramesUntilShown("/Canvas/Level Failed", 100), 60);
    EXPECT_FALSE(Shown("/Canvas/Level Complete"));
    EXPECT_EQ(FramesUntilAd(ads + 1, 200), 120);

    // A second loss leaves just a warning behind.
    Lose(c.reason);
    EXPECT_EQ(log_.Count(LogLevel::Warning, "Game loose being called multiple times !"), 1);
  }
}

TEST_F(LevelOutcomeTest, EndlessLossWithNothingOpenTakesTheWinBranchAndShowsTheLossPanel) {
  Play("Endless", 1);
  // The case rests on this: with nothing open, the level check gives a win although the status
  // says lost.
  ASSERT_EQ(GameManager::Instance().Objectives, 0);
  Lose(0);
  EXPECT_TRUE(log_.Contains(LogLevel::Info, "Reward # 0-> 5 Coins")) << "the tiers pay";
  EXPECT_EQ(Coins(), 5);
  EXPECT_THAT(OneShots(), ElementsAre("sounds/win.wav"));
  EXPECT_TRUE(
      log_.Contains(LogLevel::Warning, "No Objectives have been defined in the inspector !"));
  EXPECT_EQ(FramesUntilShown("/Canvas/Level Failed", 100), 60) << "after GameLooseDelay";
  EXPECT_FALSE(Shown("/Canvas/Level Complete"));
  // Level 1 is the highest open one here, yet this branch does not unlock the next.
  EXPECT_EQ(UnlockedLevels("Endless"), 1);
  EXPECT_EQ(FramesUntilAd(1, 200), 120);
}

TEST_F(LevelOutcomeTest, AReportAfterTheOutcomeStartedDoesNothing) {
  Vorlan_GameController& controller = Play("Default", 1);
  Report();
  ASSERT_EQ(Coins(), 70);
  // The one routine that will show the panel and request the ad; a second one would double both.
  ASSERT_EQ(engine_->running_routines(controller), 1u);
  // Clears the first payment's lines, so the search below finds only what the late reports cause.
  log_.Clear();
  // A checkpoint entered again, a late loss, a hook calling the check directly.
  Report();
  Lose(0);
  // Goes past the GameManager, so the controller's own latch has to stop it.
  controller.OnLevelCheck(0);
  EXPECT_EQ(Coins(), 70);
  EXPECT_EQ(engine_->running_routines(controller), 1u) << "no second outcome routine";
  EXPECT_FALSE(log_.Contains(LogLevel::Info, "Reward #"));
  EXPECT_TRUE(OneShots().size() == 1);
  // Beyond the panel at 1.5 s and the ad at 3.5 s, so a second outcome would have had time to
  // show.
  RunSeconds(5);
  EXPECT_TRUE(Shown("/Canvas/Level Complete")) << "the late loss does not change the panel";
  EXPECT_FALSE(Shown("/Canvas/Level Failed"));
  EXPECT_EQ(AdRequests(), 1u);
}

TEST_F(LevelOutcomeTest, RespawnBringsALostLevelBack) {
  Vorlan_GameController& controller = Play("Default", 2, 0);
  Report();  // flag 2 is current
  vd::SceneObject* car = Find("/Car Red");
  // Away from the respawn point and moving, so that the checks after respawn can tell that both
  // position and speed were reset.
  car->SetWorldPosition(glm::vec3(7.0f, 1.0f, 7.0f));
  car->Get<vd::RigidBody>()->SetVelocity(glm::vec3(0.0f, 0.0f, 12.0f));
  Lose(1);
  RunSeconds(3.5);  // the panel, then the ad request
  ASSERT_TRUE(Shown("/Canvas/Level Failed"));
  ASSERT_EQ(AdRequests(), 1u);

  // A stopped clock, so respawn has to start it again for the level to go on.
  engine_->clock().SetTimeScale(0);
  controller.respawn();
  EXPECT_DOUBLE_EQ(engine_->clock().time_scale(), 1.0);
  EXPECT_EQ(GameManager::Instance().GameStatus, "Revived");
  EXPECT_FALSE(Shown("/Canvas/Level Failed"));
  EXPECT_EQ(controller.respawn_position(), Find("/Respawn Points/Respawn L2"));
  EXPECT_EQ(car->world_position(), Find("/Respawn Points/Respawn L2")->world_position());
  EXPECT_EQ(car->Get<vd::RigidBody>()->velocity(), glm::vec3(0.0f));

  // The level goes on: the remaining flags win it, and the countdown stays stopped.
  const std::size_t ads = AdRequests();
  // One of the three flags was reached before the loss and still counts, so two reports are
  // enough.
  Report();
  Report();
  EXPECT_EQ(GameManager::Instance().Objectives, 0);
  EXPECT_FALSE(engine_->HasTimer(controller, "GameTimer"));
  RunSeconds(4);
  EXPECT_TRUE(Shown("/Canvas/Level Complete"));
  EXPECT_EQ(AdRequests(), ads + 1);
}

// A revive that comes before the loss panel (or before its ad) ends that outcome: no panel, no
// ad, and the level can be lost again with its own panel.
TEST_F(LevelOutcomeTest, ARevivalBeforeTheLossPanelEndsThatOutcome) {
  // The two times fall on either side of the panel: at 0.5 s it is still to come, at 2 s it is up
  // and its ad, due at 3 s, is waiting.
  for (const double revive_after : {0.5, 2.0}) {
    SCOPED_TRACE(revive_after);
    Vorlan_GameController& controller = Play("Default", 2, 0);
    const std::size_t ads = AdRequests();
    Lose(1);
    RunSeconds(revive_after);  // the panel comes after 1 s, its ad 2 s later
    controller.respawn();
    EXPECT_FALSE(Shown("/Canvas/Level Failed"));
    // Runs past the times at which the old outcome would have shown its panel and asked for its
    // ad.
    RunSeconds(4);
    EXPECT_FALSE(Shown("/Canvas/Level Failed")) << "the revived level goes on";
    EXPECT_EQ(AdRequests(), ads) << "no ad for an outcome that a revive ended";
    EXPECT_EQ(GameManager::Instance().GameStatus, "Revived");

    // The revival lifted the latch, so the same reason counts as a new loss with its full delays.
    Lose(1);
    EXPECT_EQ(FramesUntilShown("/Canvas/Level Failed", 100), 60) << "a new loss, its own panel";
    EXPECT_EQ(FramesUntilAd(ads + 1, 200), 120);
  }
}

TEST_F(LevelOutcomeTest, RespawnAfterAWinKeepsTheLevelWon) {
  Vorlan_GameController& controller = Play("Default", 1);
  Report();
  ASSERT_EQ(Coins(), 70);
  RunSeconds(4);
  ASSERT_EQ(AdRequests(), 1u);
  controller.respawn();
  // The session's status changes even here, so it does not tell whether the level is open; the
  // controller's latch, checked next, does.
  EXPECT_EQ(GameManager::Instance().GameStatus, "Revived");
  EXPECT_TRUE(controller.outcome_started());
  log_.Clear();
  Report();
  // Reached both through the session and directly, since either way could pay again.
  controller.OnLevelCheck(0);
  EXPECT_EQ(Coins(), 70) << "no second payment";
  EXPECT_FALSE(log_.Contains(LogLevel::Info, "Reward #"));
  RunSeconds(5);
  EXPECT_EQ(AdRequests(), 1u) << "no second ad";
}

TEST_F(LevelOutcomeTest, WinningTheLastPlayableLevelWhileItIsTheHighestOpenUnlocksNothing) {
  // The mode registry must exist before its unlock count can be raised, and that has to happen
  // before Play sets up the level.
  GameManager::Instance().InitializeGame();
  Vorlan_ModeManager::Instance->UpdateUnlockLevels("Default", 3);
  ASSERT_EQ(UnlockedLevels("Default"), 3);
  Play("Default", 3);
  CountSaves();
  Report();
  RunSeconds(4);
  EXPECT_EQ(UnlockedLevels("Default"), 3);
  // An upper bound, because the file check below is what matters: the coins held in memory must be
  // in it.
  EXPECT_LE(saves_, 1) << "at most the outcome's save of the coins";
  EXPECT_THAT(ReadSave(), testing::HasSubstr("\"unlockedLevels\": 3"));
  // Compared with the coins in memory, so the test does not depend on what this level pays.
  EXPECT_THAT(ReadSave(), testing::HasSubstr("\"Coins\": " + std::to_string(Coins())));
  EXPECT_TRUE(Shown("/Canvas/Level Complete"));
  EXPECT_TRUE(Shown("/Canvas/Level Complete/Next")) << "it leads to Final Complete";
}

TEST_F(LevelOutcomeTest, RespawnPlacementFollowsTheShownFinishPoint) {
  // Six objectives on level 3: from the sixth (index 5) on, the first child of the placement.
  struct Case {
    int reports;
    const char* placement;  // null: the vehicle stays where it is
  };
  // The number of reports is the index of the shown finish point: 4 is the fifth and keeps the
  // level's own placement, 5 is the sixth and moves to the child. After 6 the level is won, no
  // finish point is shown and there is no placement.
  for (const Case c : {Case{0, "/Respawn Points/Respawn L3"}, Case{4, "/Respawn Points/Respawn L3"},
                       Case{5, "/Respawn Points/Respawn L3/Far"}, Case{6, nullptr}}) {
    SCOPED_TRACE(c.reports);
    // The objectives are swapped before the controller starts, because set-up counts them and
    // makes the first one current.
    Vorlan_GameController& controller = Play("Default", 3, 0, [](Vorlan_GameController& g) {
      // Indexes start at 0, so this is level 3 of the first mode.
      auto& objectives = g.gameModes[0].levels[2].Objectives;
      objectives.clear();
      for (int i = 0; i < 6; ++i) {
        vd::SceneObject& finish = g.engine().CreateObject("Extra Finish " + std::to_string(i));
        objectives.push_back(Objectives_Info{finish.ref(), "Objective " + std::to_string(i)});
      }
    });
    for (int i = 0; i < c.reports; ++i)
      Report();
    vd::SceneObject* car = Find("/Car Red");
    // Taken after the reports and right before respawn, for the case in which the vehicle must not
    // move.
    const glm::vec3 before = car->world_position();
    controller.respawn();
    if (c.placement != nullptr) {
      EXPECT_EQ(car->world_position(), Find(c.placement)->world_position());
    } else {
      EXPECT_EQ(controller.respawn_position(), nullptr);
      EXPECT_EQ(car->world_position(), before) << "nowhere to go: stays put";
    }
  }
}

TEST_F(LevelOutcomeTest, PauseHoldsTheOutcomeRoutine) {
  Vorlan_GameController& controller = Play("Default", 1);
  Report();
  // A third of the 90 frames before the panel.
  engine_->RunFrames(30);
  controller.PauseGame();
  EXPECT_DOUBLE_EQ(engine_->clock().time_scale(), 0.0);
  EXPECT_TRUE(engine_->audio_paused());
  // Frames still run but scaled time stands still, so 600 of them do not bring the panel closer.
  RunSeconds(10);
  EXPECT_FALSE(Shown("/Canvas/Level Complete"));
  controller.ResumeGame();
  EXPECT_FALSE(engine_->audio_paused());
  // 90 - 30: the wait goes on from where the pause held it and does not start over.
  EXPECT_EQ(FramesUntilShown("/Canvas/Level Complete", 200), 60);
}

TEST_F(LevelOutcomeTest, RetryReloadsByPositionAndMenuByName) {
  Vorlan_GameController& controller = Play("Default", 2);
  controller.RetryLevel();
  EXPECT_TRUE(Shown("/Canvas/Loading"));
  // The first frame builds the screen and the second starts the controller that is asked for its
  // level below.
  engine_->RunFrames(2);
  EXPECT_EQ(engine_->screen_position(), 5);
  EXPECT_NE(Controller(), &controller) << "a fresh controller";
  // The level is kept in the session, so the new controller comes up on the same one.
  EXPECT_EQ(Controller()->current_level(), 2);

  // As if the menu were chosen from a pause; a clock left at 0 would hold up the next screen.
  engine_->clock().SetTimeScale(0);
  Controller()->MainMenu();
  EXPECT_DOUBLE_EQ(engine_->clock().time_scale(), 1.0);
  engine_->Frame();
  EXPECT_EQ(engine_->screen_name(), "MainMenu");
}

TEST_F(LevelOutcomeTest, AlertsOfNewlyUnlockedModes) {
  Vorlan_GameController& controller = Play("Default", 1);
  // Indexes outside the list of modes must be passed over without showing an alert.
  for (const int index : {-1, 2, 7})
    controller.ShowAlertObject(index);
  EXPECT_FALSE(Shown("/Canvas/Default Unlocked"));
  EXPECT_FALSE(Shown("/Canvas/Endless Unlocked"));

  // Winning level 1 opens level 2; the registry's next evaluation unlocks Endless and tells us.
  Report();
  // The win alone does not show the alert: the registry has to look at its conditions again, and
  // it then calls the controller.
  Vorlan_ModeManager::Instance->CheckConditions();
  EXPECT_TRUE(Shown("/Canvas/Endless Unlocked"));
  EXPECT_FALSE(Shown("/Canvas/Default Unlocked"));
  // A valid index shows its alert directly, without asking whether the mode was just unlocked.
  controller.ShowAlertObject(0);
  EXPECT_TRUE(Shown("/Canvas/Default Unlocked"));
}

TEST_F(LevelOutcomeTest, SoundsAndMessages) {
  Vorlan_GameController& controller = Play("Default", 1);
  controller.playGemAudio();
  controller.playCoinAudio();
  controller.playHealthAudio();
  controller.playObjAudio();
  // The clips are compared in order, so two swapped sounds fail as well as a missing one.
  EXPECT_THAT(OneShots(), ElementsAre("sounds/gem.wav", "sounds/coin.wav", "sounds/health.wav",
                                      "sounds/objective.wav"));
  controller.ShowMessage("Not enough coins");
  EXPECT_EQ(Text("/Canvas/Message Panel/Text"), "Not enough coins");
  EXPECT_TRUE(Shown("/Canvas/Message Panel"));
}

TEST_F(LevelOutcomeTest, AnInstructionBeyondTheObjectivesIsAnError) {
  Vorlan_GameController& controller = Play("Default", 1);
  // Set-up has already made the only objective current, so the next index is 1, one past the end.
  ASSERT_EQ(controller.finish_count(), 1);
  controller.ShowInstruction();
  EXPECT_TRUE(
      log_.Contains(LogLevel::Error, "Objective 1 does not exist: level 1 has 1 objectives"));
  // The refused call does not advance the count, and below it the old instruction stays on screen.
  EXPECT_EQ(controller.finish_count(), 1);
  EXPECT_EQ(Text("/Canvas/Instruction"), "Follow the instructions");
}

}  // namespace
}  // namespace vorlan
