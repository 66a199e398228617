// The trigger components of the levels, fed by the physics world as the vehicle enters them, and
// the task hooks they report through.
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "gameplay/TaskManager.h"
#include "gameplay/WorldTriggers.h"
#include "gameplay/gameplay_fixture.h"
#include "platform/physics/physics.h"
#include "platform/physics/vehicle.h"
#include "platform/script/script_runner.h"

namespace vorlan {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using vd::LogLevel;

// Finish points of level 2. Touched in this order they take the open objectives from 3 to 2 and
// then to 1, which the counts in the tests below rely on.
constexpr const char* kFlag1 = "/Default Mode/Finish Points/L2 Flag 1";
constexpr const char* kFlag2 = "/Default Mode/Finish Points/L2 Flag 2";
// The trigger sits on "Pickup", but taking it removes the whole "Coin" above it. The tests
// therefore look for the parent afterwards and find the place again through "Coin Spot 1".
constexpr const char* kCoin = "/Default Mode/Level 2/Coin Spot 1/Coin/Pickup";

class WorldTriggersTest : public test::GameplayFixture {
 protected:
  // Looked up again on every call, so the result follows the vehicle of the screen now playing. It
  // dereferences without a check, so a screen must have been started and the vehicle must still
  // exist.
  vd::VehicleController& Car() { return *Controller()->PlayerMain->Get<vd::VehicleController>(); }
  vd::Slider& HealthBar() { return *Find("/Canvas/Health")->Get<vd::Slider>(); }
  TaskManager& Tasks() { return *Find("/Tasks")->Get<TaskManager>(); }
  // Sets the balance in memory only and writes no file. InitializeGame comes first because the
  // next line dereferences SaveData::Instance.
  void SetCoins(int coins) {
    GameManager::Instance().InitializeGame();
    SaveData::Instance->Coins = coins;
  }
  // A trigger box with `T` on it, made before the screen starts.
  template <class T>
  T& MakeTrigger(const std::string& name, glm::vec3 position) {
    vd::SceneObject& object = engine_->CreateObject(name);
    object.SetWorldPosition(position);
    object.Add<vd::BoxCollider>().isTrigger = true;
    // The reference lets the caller attach listeners to the trigger while the screen has not
    // started yet.
    return object.Add<T>();
  }
};

TEST_F(WorldTriggersTest, ACoinPickupPaysSavesSoundsAndVanishes) {
  for (const auto& [tag, coins] : std::vector<std::pair<std::string, int>>{
           {"Coin50", 50}, {"Coin100", 100}, {"Coin200", 200}}) {
    SCOPED_TRACE(tag);
    // Each case starts from a restarted game and zero coins, so the balance checked is exactly
    // what one pickup paid.
    RestartGame();
    SetCoins(0);
    Play("Default", 2);
    // The tag changes after the screen has started, so the amount paid has to follow the tag the
    // pickup has by then, not the one it was loaded with.
    Find(kCoin)->SetTag(tag);
    // From here OneShots() lists only what is played after this call, so the check below can
    // demand exactly one sound.
    vd::SetAudioBackend(nullptr);
    Touch(kCoin);
    EXPECT_EQ(Coins(), coins);
    EXPECT_THAT(ReadSave(), HasSubstr("\"Coins\": " + std::to_string(coins))) << "saved at once";
    EXPECT_THAT(OneShots(), ElementsAre("sounds/coin.wav"));
    EXPECT_EQ(Find("/Default Mode/Level 2/Coin Spot 1/Coin"), nullptr) << "the parent is gone";
    // The spot itself stays, without children, which is why its position can still be used below.
    EXPECT_EQ(Find("/Default Mode/Level 2/Coin Spot 1")->child_count(), 0u);
    EXPECT_EQ(GameManager::Instance().Objectives, 3) << "a pickup is no objective";
    // Back in at the same spot: nothing is left there to take.
    Leave();
    // A null object stands for the player's vehicle. The spot's position is used because the
    // pickup can no longer be found by its path.
    MoveTo(nullptr, Find("/Default Mode/Level 2/Coin Spot 1")->world_position());
    EXPECT_EQ(Coins(), coins);
  }
}

// Both colliders can enter the trigger together, so one pickup may be reported twice before it is
// gone. Paid per report, the balance would be 100 instead of 50.
TEST_F(WorldTriggersTest, APickupTakenByTwoCollidersAtOncePaysOnce) {
  Play("Default", 2);
  // A second solid collider of the vehicle, on a child with its own body.
  vd::SceneObject& bumper = engine_->CreateObject("Bumper", Controller()->PlayerMain.get());
  bumper.Add<vd::BoxCollider>().size = glm::vec3(0.5f);
  auto& body = bumper.Add<vd::RigidBody>();
  // A kinematic body is not moved by forces, so the bumper does not fall away from the vehicle it
  // hangs on.
  body.isKinematic = true;
  engine_->Frame();
  Touch(kCoin);
  EXPECT_EQ(Coins(), 50);
}

TEST_F(WorldTriggersTest, AHealthPickupRepairsTheVehicle) {
  Play("Default", 3);
  // The part's damage and the bar are lowered separately, since the repair has to reset both:
  // neither check below would notice if the other one were left out.
  Car().parts[0].damage = 80.0f;
  HealthBar().SetValue(40.0f);
  Touch("/Default Mode/Item Spots/L3 Health/Health/Pickup");
  EXPECT_EQ(Car().DamagePercent(), 0);
  EXPECT_FLOAT_EQ(HealthBar().value, 100.0f);
  EXPECT_FLOAT_EQ(HealthBar().max, 100.0f);
  EXPECT_THAT(OneShots(), ElementsAre("sounds/health.wav"));
  EXPECT_EQ(Find("/Default Mode/Item Spots/L3 Health/Health"), nullptr);
  EXPECT_EQ(Coins(), 0);
}

TEST_F(WorldTriggersTest, AnObjectiveTriggerReportsOneObjectiveAndPaysForAGem) {
  Vorlan_GameController& controller = Play("Default", 2);
  // The gem is added once the screen is running, so the trigger has to look for it when it is
  // entered. Flag 1 has none and pays nothing; flag 2 pays 10 coins and plays another sound.
  engine_->CreateObject("Gem", Find(kFlag2));  // flag 2 holds a gem
  Touch(kFlag1);
  EXPECT_EQ(GameManager::Instance().Objectives, 2);
  EXPECT_THAT(OneShots(), ElementsAre("sounds/objective.wav"));
  EXPECT_EQ(Coins(), 0);
  EXPECT_NE(Find(kFlag1), nullptr) << "an objective stays";
  EXPECT_FALSE(Shown(kFlag1)) << "hidden by the controller as the next one becomes current";
  EXPECT_EQ(controller.finish_count(), 2);

  // Drops the sound of flag 1, so that only the gem's sound may be listed after the second touch.
  vd::SetAudioBackend(nullptr);
  Touch(kFlag2);
  EXPECT_EQ(GameManager::Instance().Objectives, 1);
  EXPECT_THAT(OneShots(), ElementsAre("sounds/gem.wav"));
  EXPECT_EQ(Coins(), 10);
  EXPECT_THAT(ReadSave(), HasSubstr("\"Coins\": 10"));
  EXPECT_EQ(Text("/Canvas/Instruction"), "Drive to the last flag");
}

TEST_F(WorldTriggersTest, ACheckpointReportsOnEveryEntry) {
  // The last argument of Play runs before the screen starts, which is when MakeTrigger has to be
  // called.
  Play("Default", 2, 0, [this](Vorlan_GameController&) {
    MakeTrigger<CheckPoint>("Gate", glm::vec3(-60.0f, 1.0f, 60.0f));
  });
  // Level 2 opens with three objectives, so three entries into the same gate count down 2, 1, 0.
  // The Leave() in each round is needed to make the next touch a new entry.
  for (const int open : {2, 1, 0}) {
    Touch("/Gate");
    EXPECT_EQ(GameManager::Instance().Objectives, open);
    Leave();
  }
  EXPECT_NE(Find("/Gate"), nullptr) << "the checkpoint stays";
  // One report already takes this count to 2, as the objective test shows, yet three reports leave
  // it at 3: it does not rise with every report.
  EXPECT_EQ(Controller()->finish_count(), 3);
  EXPECT_TRUE(Controller()->outcome_started()) << "the third entry won the level";
}

TEST_F(WorldTriggersTest, BottomOnlyLogs) {
  Play("Default", 2);
  Touch("/Bottom");
  EXPECT_EQ(log_.Count(LogLevel::Info, "Failed"), 1);
  // Reaching the bottom neither counts an objective nor sets a status, so it does not lose the
  // level by itself. Falls are judged by the level's FallHeight, tested further down.
  EXPECT_EQ(GameManager::Instance().Objectives, 3);
  EXPECT_TRUE(GameManager::Instance().GameStatus.empty());
  EXPECT_FALSE(Controller()->outcome_started());
  EXPECT_THAT(OneShots(), IsEmpty());
}

TEST_F(WorldTriggersTest, PlayerTriggerTestsTheCollidersOwnTagAndTheOthersTheRoots) {
  int entered = 0;
  int left = 0;
  Play("Default", 2, 0, [&](Vorlan_GameController&) {
    // PlayerTrigger compares the tag of the object that carries the collider, while Bottom and the
    // objective triggers compare the tag of that object's root. The trailer below is built so that
    // the two rules give different answers.
    auto& trigger = MakeTrigger<PlayerTrigger>("Gate", glm::vec3(-60.0f, 1.0f, 60.0f));
    trigger.afterEvent.AddListener([&] { ++entered; });
    trigger.onTriggerExitEvent.AddListener([&] { ++left; });
  });
  Touch("/Gate");
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(left, 0);
  Leave();
  EXPECT_EQ(left, 1);

  // A trailer tagged "Player" whose only collider sits on an untagged child.
  vd::SceneObject& trailer = engine_->CreateObject("Trailer");
  trailer.SetTag("Player");
  vd::SceneObject& hitch = engine_->CreateObject("Hitch", &trailer);
  hitch.Add<vd::BoxCollider>();
  auto& body = hitch.Add<vd::RigidBody>();
  body.isKinematic = true;
  engine_->Frame();
  // With a second argument, Touch and Leave move that object instead of the player's vehicle.
  Touch("/Gate", &trailer);
  Leave(&trailer);
  EXPECT_EQ(entered, 1) << "the child's own tag is not Player";
  EXPECT_EQ(left, 1);
  Touch("/Bottom", &trailer);
  EXPECT_EQ(log_.Count(LogLevel::Info, "Failed"), 1) << "Bottom goes by the root";
  Touch(kFlag1, &trailer);
  EXPECT_EQ(GameManager::Instance().Objectives, 2) << "and so does an objective";

  // A shown object that is not the vehicle's hierarchy reports nothing.
  trailer.SetTag("Untagged");
  // Flag 2 is the current finish point once flag 1 has been reached, so an accepted entry would
  // take the count to 1. It stays at 2 because the root has lost its tag.
  Touch(kFlag2, &trailer);
  EXPECT_EQ(GameManager::Instance().Objectives, 2);
}

// --- named tasks and the other task hooks ---

TEST_F(WorldTriggersTest, NamedTasksCountOnceAndOnlyInTheirLevel) {
  std::vector<std::string> hooks;
  Play("Default", 2, 0, [&](Vorlan_GameController&) {
    // Each entry holds a name, the level it belongs to and its hooks. The first entry of a name
    // decides whether the task belongs to the current level: "Jump" passes in level 2, while
    // "Drift" is turned away by its level 3 entry.
    Tasks().specialTasks = {SpecialTask{"Jump", 2, {}}, SpecialTask{"Drift", 3, {}},
                            SpecialTask{"Drift", 2, {}}, SpecialTask{"Jump", 2, {}}};
    Tasks().specialTasks[0].onTaskCompleted.AddListener([&] { hooks.push_back("Jump"); });
    // This listener must stay silent: its entry fits level 2 but comes after one of the same name
    // that does not.
    Tasks().specialTasks[2].onTaskCompleted.AddListener([&] { hooks.push_back("Drift 2"); });
    Tasks().specialTasks[3].onTaskCompleted.AddListener([&] { hooks.push_back("Jump again"); });
  });
  GameManager& session = GameManager::Instance();
  Tasks().TaskComplete(std::string("Jump"));
  EXPECT_THAT(hooks, ElementsAre("Jump", "Jump again")) << "every entry of the name, in order";
  EXPECT_THAT(Tasks().completed_tasks(), ElementsAre("Jump"));
  // Two entries ran their hooks, but the name counts as one objective: 3 becomes 2, not 1.
  EXPECT_EQ(session.Objectives, 2);
  EXPECT_EQ(Text("/Canvas/Instruction"), "Drive to the second flag");

  Tasks().TaskComplete(std::string("Jump"));
  EXPECT_EQ(hooks.size(), 2u) << "once per load of the screen";
  EXPECT_EQ(session.Objectives, 2);

  // Its first entry is level 3's: the later entry for level 2 is never reached.
  Tasks().TaskComplete(std::string("Drift"));
  EXPECT_EQ(hooks.size(), 2u);
  // A task turned away for its level is not recorded either.
  EXPECT_THAT(Tasks().completed_tasks(), ElementsAre("Jump"));
  EXPECT_EQ(session.Objectives, 2);

  // A name no entry has is recorded and counted all the same.
  Tasks().TaskComplete(std::string("Unknown"));
  EXPECT_THAT(Tasks().completed_tasks(), ElementsAre("Jump", "Unknown"));
  EXPECT_EQ(session.Objectives, 1);

  // A retry starts the record afresh.
  Controller()->RetryLevel();
  // The retry needs frames to take effect. Tasks() then looks the manager up again, and with three
  // objectives open once more the same name counts again, leaving 2.
  engine_->RunFrames(2);
  Tasks().TaskComplete(std::string("Jump"));
  EXPECT_EQ(GameManager::Instance().Objectives, 2);
}

// Hooks that complete the task whose hooks they are, or one that completes it back: each task
// runs its hooks and counts once, and the completion that comes round again only warns.
TEST_F(WorldTriggersTest, TaskHooksThatCompleteTheirOwnTaskAgainStopThere) {
  struct Case {
    std::string name;
    // Pairs are listed in the order the tasks are added; the test completes the first one by hand
    // and leaves the rest to the hooks.
    std::vector<std::pair<std::string, std::string>> tasks;  // a task and the one its hook completes
    std::vector<std::string> completed;                      // in the order they finish
  };
  // In the second case Ping starts and its hook completes Pong. Pong's hook asks for Ping, which
  // is still under way, so that request only warns. Pong then finishes, and Ping after it, hence
  // the order Pong, Ping.
  const std::vector<Case> cases = {
      {"itself", {{"Loop", "Loop"}}, {"Loop"}},
      {"each other", {{"Ping", "Pong"}, {"Pong", "Ping"}}, {"Pong", "Ping"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.Clear();
    std::vector<std::string> hooks;
    Play("Default", 2, 0, [&](Vorlan_GameController&) {
      Tasks().specialTasks.clear();
      for (const auto& [task, completes] : c.tasks) {
        // The reference is good only until the next emplace_back, which may move the entries, so
        // each entry is fully set up within its own round.
        SpecialTask& added = Tasks().specialTasks.emplace_back(SpecialTask{task, 2, {}});
        // A hook given as data: target object, component, method and the text passed to it. It
        // runs before the listener added next, so a name is pushed only after the nested
        // completion has returned.
        added.onTaskCompleted.entries.push_back(
            vd::HookEntry{Tasks().object().ref(), "TaskManager", "TaskComplete", completes});
        added.onTaskCompleted.AddListener([&hooks, name = task] { hooks.push_back(name); });
      }
    });
    const std::string first = c.tasks.front().first;
    Tasks().TaskComplete(first);
    EXPECT_THAT(Tasks().completed_tasks(), testing::ElementsAreArray(c.completed));
    EXPECT_THAT(hooks, testing::ElementsAreArray(c.completed)) << "each task's hooks ran once";
    // One objective for each finished task: 3 - 1 = 2 for the task that calls itself, 3 - 2 = 1
    // for the pair.
    EXPECT_EQ(GameManager::Instance().Objectives, 3 - static_cast<int>(c.completed.size()));
    // In both cases the chain comes back to the task it began with, so the warning names the first
    // task.
    EXPECT_EQ(log_.Count(LogLevel::Warning, "TaskManager.TaskComplete on /Tasks: the task \"" +
                                                first + "\" is being completed"),
              1);
    // This shorter text also matches the warning counted above, so a total of 1 rules out any
    // further one.
    EXPECT_EQ(log_.Count(LogLevel::Warning, "TaskManager.TaskComplete"), 1) << "no other warning";

    // Now the task is finished rather than under way, which gives a different warning but again
    // runs no hooks and counts nothing.
    Tasks().TaskComplete(first);
    EXPECT_EQ(log_.Count(LogLevel::Warning, "the task \"" + first + "\" is already complete"), 1);
    EXPECT_EQ(hooks.size(), c.completed.size());
    EXPECT_EQ(GameManager::Instance().Objectives, 3 - static_cast<int>(c.completed.size()));
  }
}

TEST_F(WorldTriggersTest, TheFixturesRampCompletesItsTaskInLevelThreeOnly) {
  Play("Default", 2);
  Touch("/Default Mode/Ramp");
  // The ramp's task belongs to level 3, so in level 2 the touch gives no message, no record and no
  // count.
  EXPECT_EQ(GameManager::Instance().Objectives, 3);
  EXPECT_FALSE(Shown("/Canvas/Message Panel"));
  EXPECT_THAT(Tasks().completed_tasks(), IsEmpty());

  Play("Default", 3);
  Touch("/Default Mode/Ramp");
  EXPECT_EQ(Text("/Canvas/Message Panel/Text"), "Ramp jumped!");
  // In level 3 the completed task leaves no objective open, and that starts the outcome.
  EXPECT_EQ(GameManager::Instance().Objectives, 0);
  EXPECT_TRUE(Controller()->outcome_started());
}

// The limit itself is refused: 500 coins stay 500, while 501 pay for the repair and leave 1.
TEST_F(WorldTriggersTest, RepairingForCoinsNeedsMoreThanFiveHundred) {
  struct Case {
    int coins;
    int left;
    const char* message;
    bool repaired;
  };
  for (const Case c : {Case{500, 500, "Not Enough Coins", false},
                       Case{501, 1, "Repaired: -500$ Deducted", true}}) {
    SCOPED_TRACE(c.coins);
    RestartGame();
    SetCoins(c.coins);
    Play("Default", 2);
    Car().parts[1].damage = 50.0f;
    HealthBar().SetValue(30.0f);
    // Read after the screen has started, so a difference later can only come from repairCar().
    const std::string file = ReadSave();
    Tasks().repairCar();
    EXPECT_EQ(Coins(), c.left);
    EXPECT_EQ(Text("/Canvas/Message Panel/Text"), c.message);
    EXPECT_TRUE(Shown("/Canvas/Message Panel"));
    EXPECT_EQ(Car().DamagePercent() == 0, c.repaired);
    // A refused repair must leave the bar at 30 as well as the damage in place.
    EXPECT_FLOAT_EQ(HealthBar().value, c.repaired ? 100.0f : 30.0f);
    if (c.repaired) {
      EXPECT_THAT(ReadSave(), HasSubstr("\"Coins\": 1"));
    } else {
      EXPECT_EQ(ReadSave(), file) << "nothing saved";
    }
  }
}

TEST_F(WorldTriggersTest, RepairingWithNoVehicleTakesNothing) {
  RestartGame();
  SetCoins(900);
  Play("Default", 2);
  // From here Car() must not be called, as the component it looks up is gone.
  engine_->DestroyNow(Car().object());
  const std::string file = ReadSave();
  log_.Clear();
  Tasks().repairCar();
  // 900 coins are more than the repair needs, so it is the missing vehicle that stops it, before
  // anything is taken.
  EXPECT_EQ(Coins(), 900);
  EXPECT_EQ(Text("/Canvas/Message Panel/Text"), "Nothing to repair");
  EXPECT_TRUE(log_.Contains(vd::LogLevel::Warning, "no vehicle shown to repair"));
  EXPECT_EQ(ReadSave(), file) << "nothing saved";
}

TEST_F(WorldTriggersTest, LossesOutsideEndlessNeedAnOpenObjectiveAndComeOnce) {
  Vorlan_GameController& controller = Play("Default", 2);
  // The argument picks the reason shown: 1 is the wreck text, 0 the one for a timeout. The second
  // call below passes 0, so a reason written twice would show up as a changed text.
  Tasks().GameLoose(1);
  EXPECT_EQ(GameManager::Instance().GameStatus, "Loose");
  EXPECT_EQ(Text("/Canvas/Level Failed/Reason/Text"), "Your car is wrecked");
  // The routine that carries the loss runs on the controller. The count is taken again after the
  // second call, because a second routine would play the outcome twice.
  EXPECT_EQ(engine_->running_routines(controller), 1u);
  Tasks().GameLoose(0);
  EXPECT_EQ(log_.Count(LogLevel::Warning, "Game loose being called multiple times !"), 1);
  EXPECT_EQ(log_.Count(LogLevel::Info, "Loose"), 1) << "the status is written before the test";
  EXPECT_EQ(Text("/Canvas/Level Failed/Reason/Text"), "Your car is wrecked") << "no second check";
  EXPECT_EQ(engine_->running_routines(controller), 1u);

  // After the last objective the level cannot be lost.
  Play("Default", 1);
  // Closes the last objective of level 1, after which GameLoose must set no status and log no
  // warning.
  Report();
  log_.Clear();
  Tasks().GameLoose(0);
  EXPECT_TRUE(GameManager::Instance().GameStatus.empty());
  EXPECT_FALSE(log_.Contains(LogLevel::Warning, "Game loose"));
  // Longer than a real loss needs: other tests here find the panel within one or two seconds.
  RunSeconds(4);
  EXPECT_FALSE(Shown("/Canvas/Level Failed"));
}

TEST_F(WorldTriggersTest, EndlessAcceptsALossWithNothingOpenAndIgnoresASecondSilently) {
  Vorlan_GameController& controller = Play("Endless", 1);
  // Endless starts with nothing open, the very state in which Default refuses a loss. The mode
  // therefore has to be asked before the count.
  ASSERT_EQ(GameManager::Instance().Objectives, 0);
  Tasks().GameLoose(0);
  EXPECT_EQ(GameManager::Instance().GameStatus, "Loose");
  EXPECT_TRUE(controller.outcome_started());
  Tasks().GameLoose(0);
  // Unlike in Default, the repeated call gives no warning, but it must not start a second routine
  // either.
  EXPECT_FALSE(log_.Contains(LogLevel::Warning, "Game loose being called multiple times !"));
  EXPECT_EQ(engine_->running_routines(controller), 1u);
  EXPECT_FALSE(Shown("/Direction Arrow")) << "the arrow is shown in mode Default only";
}

TEST_F(WorldTriggersTest, TimerHooksAndRevive) {
  Vorlan_GameController& controller = Play("Default", 2);
  Tasks().PauseTimer();
  EXPECT_TRUE(controller.TimerPaused);
  RunSeconds(3);
  // Three seconds passed without the text moving. After the resume, one second takes it to 00:58,
  // so the paused time is not caught up.
  EXPECT_EQ(Text("/Canvas/Timer"), "00:59");
  Tasks().ResumeTimer();
  EXPECT_FALSE(controller.TimerPaused);
  RunSeconds(1);
  EXPECT_EQ(Text("/Canvas/Timer"), "00:58");

  // Set while the level runs, so that the check after the revival would notice any price taken.
  SetCoins(40);
  Car().parts[2].damage = 100.0f;
  HealthBar().SetValue(5.0f);
  Tasks().GameLoose(1);
  // The panel does not appear at once; the revival is tested from the state where it is already
  // shown.
  RunSeconds(2);
  ASSERT_TRUE(Shown("/Canvas/Level Failed"));
  Tasks().Revive();
  EXPECT_EQ(GameManager::Instance().GameStatus, "Revived");
  EXPECT_FALSE(Shown("/Canvas/Level Failed"));
  EXPECT_EQ(Car().DamagePercent(), 0);
  EXPECT_FLOAT_EQ(HealthBar().value, 100.0f);
  EXPECT_EQ(Coins(), 40) << "a revival is free";
  // No frame runs between the revival and this check, so the move is immediate and the positions
  // can be compared exactly.
  EXPECT_EQ(Controller()->PlayerMain->world_position(),
            Find("/Respawn Points/Respawn L2")->world_position());
}

// --- vehicle health ---

TEST_F(WorldTriggersTest, ADamagingCollisionCostsItsReductionPlusTheDamagePercentage) {
  // A collision takes 10 plus the damage percentage, here 10 + 15 = 25. So 35 ends at exactly 10
  // and drives on, 30 ends at 5 and is lost, and 20 would reach -5 but is held at 0.
  struct Case {
    const char* mode;
    float before;
    float after;
    bool lost;
  };
  // Left at exactly 10 the car still drives: only a bar below 10 is a wreck.
  for (const Case c : {Case{"Default", 100.0f, 75.0f, false}, Case{"Default", 35.0f, 10.0f, false},
                       Case{"Default", 30.0f, 5.0f, true}, Case{"Default", 20.0f, 0.0f, true},
                       Case{"Endless", 30.0f, 5.0f, true}}) {
    SCOPED_TRACE(testing::Message() << c.mode << " from " << c.before);
    RestartGame();
    log_.Clear();
    Play(c.mode, 1);
    HealthBar().SetValue(c.before);
    // 75 of 100 on one of five parts: 15 % once the collision is applied.
    Car().parts[0].damage = 75.0f;
    vd::CollisionInfo collision;
    collision.points = {Car().object().world_position()};
    collision.impact_speed = 0.0f;  // adds nothing to the parts
    Car().ApplyDamage(collision);
    // The rule reads the percentage after the collision has been applied, so the cases hold only
    // if it is 15 at this point.
    ASSERT_EQ(Car().DamagePercent(), 15);
    EXPECT_FLOAT_EQ(HealthBar().value, c.after) << "10 + 15 off, kept within the bar's range";
    EXPECT_EQ(GameManager::Instance().GameStatus == "Loose", c.lost);
    EXPECT_EQ(log_.Count(LogLevel::Info, "faild"), c.lost ? 1 : 0);
    EXPECT_EQ(Controller()->outcome_started(), c.lost);
    if (c.lost && std::string(c.mode) == "Default") {
      RunSeconds(1);
      EXPECT_TRUE(Shown("/Canvas/Level Failed"));
      // This test leaves WreckReason as the fixture has it, so a wreck shows the text of reason 0.
      // The next test sets the field and gets the wreck text.
      EXPECT_EQ(Text("/Canvas/Level Failed/Reason/Text"), "Time is up") << "reason 0";
    }
  }
}

TEST_F(WorldTriggersTest, AWreckIsLostWithTheAuthoredWreckReasonAndATimeoutWithReasonZero) {
  Play("Default", 2, 0, [](Vorlan_GameController& c) { c.WreckReason = 1; });
  // 15 less the basic 10 leaves 5, below the limit of 10, without any damage to the parts.
  HealthBar().SetValue(15.0f);
  vd::CollisionInfo collision;
  collision.points = {Car().object().world_position()};
  Car().ApplyDamage(collision);
  ASSERT_EQ(GameManager::Instance().GameStatus, "Loose");
  EXPECT_EQ(Text("/Canvas/Level Failed/Reason/Text"), "Your car is wrecked");

  // The countdown of the same screen still loses with its own reason.
  RestartGame();
  // WreckReason is set here too, to show that it belongs to wrecks alone and does not replace the
  // reason of the countdown.
  Play("Default", 2, 0, [](Vorlan_GameController& c) { c.WreckReason = 1; });
  // Long enough for the countdown of level 2, which starts from a minute, to run out.
  RunSeconds(60);
  ASSERT_EQ(GameManager::Instance().GameStatus, "Loose");
  EXPECT_EQ(Text("/Canvas/Level Failed/Reason/Text"), "Time is up");
}

// Level 2 with a fall height of -5 and the fall reason at index 2.
void Fallable(Vorlan_GameController& c, bool respawns) {
  // Levels are numbered from 1 in Play but indexed from 0 here, so level 2 is levels[1].
  c.gameModes[0].levels[1].FallHeight = -5.0f;
  c.gameModes[0].levels[1].RespawnOnFall = respawns;
  c.WreckReason = 1;
  c.FallReason = 2;
  // The new reason lands at index 2 because the fixture's list already holds two, for time and for
  // a wreck. Another reason in the fixture would shift it and FallReason would point to the wrong
  // text.
  c.States.push_back(GameOver{vd::AssetPath{"pictures/fall.png"}, "You fell off the road"});
}

// Off the fixture's road, which ends 200 m from the middle.
constexpr glm::vec3 kOffTheRoad(250.0f, -4.0f, 250.0f);

TEST_F(WorldTriggersTest, AFallBelowTheLevelsHeightLosesItOnceWithTheFallReason) {
  Play("Default", 2, 0, [](Vorlan_GameController& c) { Fallable(c, false); });
  MoveTo(nullptr, kOffTheRoad);
  EXPECT_EQ(GameManager::Instance().GameStatus, "") << "above the height";
  EXPECT_FALSE(Controller()->outcome_started());
  RunSeconds(1);  // falling on, past -5
  ASSERT_EQ(GameManager::Instance().GameStatus, "Loose");
  // shown_self() asks about the reason object alone, whether or not the panel around it is
  // visible. The panel is checked two seconds later.
  EXPECT_TRUE(Find("/Canvas/Level Failed/Reason")->shown_self());
  EXPECT_EQ(Text("/Canvas/Level Failed/Reason/Text"), "You fell off the road");
  EXPECT_EQ(Find("/Canvas/Level Failed/Reason/Logo")->Get<vd::Image>()->picture.file,
            "pictures/fall.png");
  RunSeconds(2);
  EXPECT_TRUE(Shown("/Canvas/Level Failed"));
  EXPECT_EQ(log_.Count(LogLevel::Warning, "Game loose being called multiple times !"), 0)
      << "a vehicle still falling reports once";

  // Revived, it is back on the road and the level goes on.
  Tasks().Revive();
  RunSeconds(1);
  // A second of physics has run since the revival, so the vehicle may have settled a little; a
  // distance is compared instead of the exact position.
  EXPECT_LT(glm::distance(Controller()->PlayerMain->world_position(),
                          Find("/Respawn Points/Respawn L2")->world_position()),
            1.0f);
  EXPECT_EQ(GameManager::Instance().GameStatus, "Revived");
  // The revival also clears the started outcome, so the level can be won or lost again.
  EXPECT_FALSE(Controller()->outcome_started());
  EXPECT_FALSE(Shown("/Canvas/Level Failed"));
}

TEST_F(WorldTriggersTest, NoFallWithoutAFallHeight) {
  // The same fall on the level as the fixture authors it, and on one whose height lies lower.
  for (const std::optional<float> height : {std::optional<float>(), std::optional(-100.0f)}) {
    // Only labels the trace: a missing height appears as 0, although no such height is set.
    SCOPED_TRACE(height.value_or(0.0f));
    RestartGame();
    Play("Default", 2, 0, [height](Vorlan_GameController& c) {
      Fallable(c, false);
      c.gameModes[0].levels[1].FallHeight = height;
    });
    MoveTo(nullptr, kOffTheRoad);
    RunSeconds(2);
    // Well under the -5 that Fallable sets, so with that height the level would already be lost.
    // Without this check, a vehicle that never fell would pass the test too.
    ASSERT_LT(Controller()->PlayerMain->world_position().y, -15.0f) << "it did fall";
    EXPECT_EQ(GameManager::Instance().GameStatus, "");
    EXPECT_FALSE(Controller()->outcome_started());
  }
}

TEST_F(WorldTriggersTest, AFallOnALevelThatRespawnsGoesBackToTheLastReachedObjective) {
  Vorlan_GameController& controller =
      Play("Default", 2, 0, [](Vorlan_GameController& c) { Fallable(c, true); });
  // The fall moves this same object back and does not build a new one, so the reference holds
  // until the game is restarted below.
  vd::SceneObject& car = *controller.PlayerMain;
  const auto fall = [&] {
    // One metre under the height of -5, so a single frame is enough to notice the fall.
    car.SetWorldPosition(glm::vec3(250.0f, -6.0f, 250.0f));
    // Given a speed on purpose: a vehicle put back with it would be thrown off its place again, so
    // the return has to clear it.
    car.Get<vd::RigidBody>()->SetVelocity(glm::vec3(3.0f, -12.0f, 0.0f));
    engine_->Frame();
  };
  // None reached yet: where a revive would put it.
  fall();
  EXPECT_EQ(car.world_position(), Find("/Respawn Points/Respawn L2")->world_position());
  EXPECT_EQ(car.Get<vd::RigidBody>()->velocity(), glm::vec3(0.0f));
  // Then where the finish point of each objective reached stood (the arrow's aim moves flag 1 on
  // later), which reports nothing again.
  for (const char* flag : {kFlag1, kFlag2}) {
    SCOPED_TRACE(flag);
    // Taken before the touch, because the finish point may be moved once it has been reached.
    const glm::vec3 reached = Find(flag)->world_position();
    Touch(flag);
    // The vehicle comes back onto the finish point it has already reported. The count is kept here
    // to show that standing there again does not report a second time.
    const int open = GameManager::Instance().Objectives;
    RunSeconds(1);
    fall();
    EXPECT_EQ(car.world_position(), reached);
    RunSeconds(0.5);
    EXPECT_EQ(GameManager::Instance().Objectives, open);
  }
  EXPECT_EQ(GameManager::Instance().GameStatus, "");
  EXPECT_FALSE(controller.outcome_started());
  EXPECT_FALSE(Shown("/Canvas/Level Failed"));
  EXPECT_EQ(log_.Count(LogLevel::Error, ""), 0);

  // With nowhere to go back to, the fall loses the level after all.
  RestartGame();
  Play("Default", 2, 0, [](Vorlan_GameController& c) {
    Fallable(c, true);
    // With no respawn points and no objective reached yet, both places a fallen vehicle could
    // return to are missing.
    c.RespawnPoints = {};
  });
  MoveTo(nullptr, glm::vec3(250.0f, -6.0f, 250.0f));
  EXPECT_TRUE(log_.Contains(
      LogLevel::Error, "The vehicle fell off level 2 and there is nowhere to bring it back to"));
  EXPECT_EQ(GameManager::Instance().GameStatus, "Loose");
  EXPECT_EQ(Text("/Canvas/Level Failed/Reason/Text"), "You fell off the road");
}

TEST_F(WorldTriggersTest, AVehicleMadeAfterTheScreenWasBuiltGetsTheHealthRulesOnce) {
  Play("Default", 2);
  engine_->Frame();
  // A vehicle added at run time, as a choice or a respawn would make one, and one built in a
  // batch as a template is.
  vd::SceneObject& late = engine_->CreateObject("Late Car");
  late.Add<vd::RigidBody>();
  auto& added = late.Add<vd::VehicleController>();
  vd::VehicleController* batched = nullptr;
  {
    // The batch holds back the created calls until its scope closes, so this vehicle is announced
    // at a different moment from the one above. Both ways must attach the health rules.
    const auto batch = engine_->Batch();
    vd::SceneObject& built = engine_->CreateObject("Built Car");
    built.Add<vd::RigidBody>();
    batched = &built.Add<vd::VehicleController>();
  }
  vd::CollisionInfo collision;
  collision.points = {late.world_position()};
  for (vd::VehicleController* vehicle : {&added, batched}) {
    SCOPED_TRACE(vehicle->object().name());
    // All vehicles draw on the same bar, so it is filled again before each collision.
    HealthBar().SetValue(100.0f);
    vehicle->ApplyDamage(collision);
    // No part is damaged, so only the basic 10 comes off. Rules attached twice would leave 80.
    EXPECT_FLOAT_EQ(HealthBar().value, 90.0f) << "10 off, once";
  }
  // The screen's own vehicle, found at the build, is not given them twice either.
  HealthBar().SetValue(100.0f);
  Car().ApplyDamage(collision);
  EXPECT_FLOAT_EQ(HealthBar().value, 90.0f);
}

TEST_F(WorldTriggersTest, HealthBelowTenOnceTheLevelIsOverOnlyLogs) {
  Play("Default", 2);
  HealthBar().SetValue(30.0f);
  Tasks().GameLoose(1);
  vd::CollisionInfo collision;
  collision.points = {Car().object().world_position()};
  Car().parts[0].damage = 75.0f;
  // 30 - 10 - 15 = 5 is a wreck, so the loss is reported again on a level already lost. That gives
  // the line and the warning but leaves the first reason standing.
  Car().ApplyDamage(collision);
  EXPECT_EQ(log_.Count(LogLevel::Warning, "Game loose being called multiple times !"), 1);
  EXPECT_EQ(log_.Count(LogLevel::Info, "faild"), 1);
  EXPECT_EQ(Text("/Canvas/Level Failed/Reason/Text"), "Your car is wrecked") << "no second check";

  // All objectives done: no loss, only the line.
  Play("Default", 1);
  Report();
  // The collision takes the bar from 10 to below the limit, but with no objective open the loss is
  // refused.
  HealthBar().SetValue(10.0f);
  log_.Clear();
  Car().ApplyDamage(collision);
  EXPECT_EQ(log_.Count(LogLevel::Info, "faild"), 1);
  EXPECT_TRUE(GameManager::Instance().GameStatus.empty());
}

TEST_F(WorldTriggersTest, DrivingIntoABarrierCostsHealth) {
  // With 95 off for each collision, the first one takes a full bar to 5 or less, so a single hit
  // wrecks the vehicle however light it is.
  Play("Default", 2, 0, [](Vorlan_GameController& c) { c.HealthReductionOutOF100 = 95; });
  Car().SetInput(1.0f, 0.0f, 0.0f);  // level 2 starts facing the barrier
  // Stops at the first frame in which the bar drops, so later hits do not add to the log. If the
  // barrier is never hit, it gives up after ten simulated seconds and the checks below fail.
  for (int frame = 0; frame < 10 * test::kFramesPerSecond && HealthBar().value >= 100.0f; ++frame)
    engine_->Frame();
  EXPECT_GT(Car().DamagePercent(), 0);
  EXPECT_LE(HealthBar().value, 5.0f);
  EXPECT_EQ(GameManager::Instance().GameStatus, "Loose");
  EXPECT_EQ(log_.Count(LogLevel::Info, "faild"), 1);
}

}  // namespace
}  // namespace vorlan

namespace vorlan {
namespace {

TEST_F(WorldTriggersTest, HooksAndScriptsReachBothFormsOfTaskComplete) {
  Play("Default", 2);
  const vd::TypeInfo& type = Tasks().type();
  // The flag selects between the form that takes an argument and the one that takes none. Both
  // share one name, so a lookup by name alone could not tell them apart.
  ASSERT_NE(type.FindOp("TaskComplete", true), nullptr);
  EXPECT_EQ(type.FindOp("TaskComplete", true)->arg, vd::ArgKind::String);
  EXPECT_EQ(type.FindOp("TaskComplete", false)->arg, vd::ArgKind::None);
  std::ostringstream out;
  vd::ScriptRunner runner(*engine_, out);
  // The script runs both forms, and a result of 0 means it met no failure. Its output is printed
  // if the check fails.
  EXPECT_EQ(runner.RunText("call /Tasks TaskManager.TaskComplete Jump\n"
                           "call /Tasks TaskManager.TaskComplete\n"),
            0)
      << out.str();
  // The form without a name counts an objective but leaves no record: only "Jump" is listed, while
  // the count falls by two, from 3 to 1.
  EXPECT_THAT(Tasks().completed_tasks(), ElementsAre("Jump"));
  EXPECT_EQ(GameManager::Instance().Objectives, 1);
}

}  // namespace
}  // namespace vorlan
