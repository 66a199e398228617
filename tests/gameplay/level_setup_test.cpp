// Level set-up: which mode and level are shown, where the vehicle starts, what is placed, and how
// a set-up with a fault in its authored values stops.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "gameplay/gameplay_fixture.h"
#include "platform/core/random.h"
#include "platform/physics/physics.h"
#include "progress/Vorlan_ModeManager.h"

namespace vorlan {
namespace {

using vd::LogLevel;

// Both helpers dereference the result of Find at once, so they may only be given paths of objects
// that exist in the scene. A destroyed object, for which Find returns null, must be checked with
// Find itself.
class LevelSetupTest : public test::GameplayFixture {
 protected:
  glm::vec3 CarPosition(const std::string& car) const { return Find(car)->world_position(); }
  glm::vec3 WorldPosition(const std::string& path) const { return Find(path)->world_position(); }
};

TEST_F(LevelSetupTest, TheVehicleScreenAsTheFirstScreenStillLeavesAModeRegistry) {
  engine_->LoadScreen("PlayerSelection");
  engine_->RunFrames(2);
  // The manager is already initialised by the vehicle screen when Play starts the level below, so
  // this test covers the order in which the gameplay screen is not the one that triggers
  // initialisation.
  ASSERT_TRUE(GameManager::Instance().Initialized);
  Vorlan_GameController& controller = Play("Default", 2);
  EXPECT_FALSE(log_.Contains(LogLevel::Error, "No Modes are Defined in save file"));
  ASSERT_NE(Vorlan_ModeManager::Instance.get(), nullptr);
  EXPECT_EQ(controller.currentMode, "Default");
  EXPECT_EQ(GameManager::Instance().Objectives, 3) << "the level is set up";
  EXPECT_EQ(Text("/Canvas/Instruction"), "Drive to the first flag");

  // And back to the level list, which reads the registry too.
  engine_->LoadScreen("LevelSelection");
  engine_->RunFrames(2);
  // The whole log since the start of the test is searched, so an error from any of the screens
  // visited fails the test and is printed with its text.
  for (const vd::LogLine& line : log_.lines())
    EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

TEST_F(LevelSetupTest, ShowsThePlayedLevelAndDestroysTheModesOthers) {
  Vorlan_GameController& controller = Play("Default", 2);
  EXPECT_TRUE(Shown("/Default Mode"));
  EXPECT_FALSE(Shown("/Endless Mode")) << "only the played mode's object is shown";
  EXPECT_TRUE(Shown("/Default Mode/Level 2"));
  // Null from Find means the object is gone from the scene, which is stronger than being hidden.
  // The level of the other mode below is still found although its parent is not shown.
  EXPECT_EQ(Find("/Default Mode/Level 1"), nullptr);
  EXPECT_EQ(Find("/Default Mode/Level 3"), nullptr);
  EXPECT_NE(Find("/Endless Mode/Level 1"), nullptr) << "other modes' levels stay";

  EXPECT_EQ(controller.currentMode, "Default");
  EXPECT_EQ(controller.current_level(), 2);
  EXPECT_EQ(controller.PlayableLevels, 3) << "the registry's level count replaces the authored 6";
  EXPECT_EQ(GameManager::Instance().Objectives, 3);
  EXPECT_EQ(controller.ObjectivesLeft, 3);
  // The finish count is the number of the current objective counted from one, while ObjectivesLeft
  // above still holds all three. Only the flag of the current objective is visible.
  EXPECT_EQ(controller.finish_count(), 1) << "the first objective is current";
  EXPECT_TRUE(Shown("/Default Mode/Finish Points/L2 Flag 1"));
  EXPECT_FALSE(Shown("/Default Mode/Finish Points/L2 Flag 2"));
  EXPECT_EQ(Text("/Canvas/Instruction"), "Drive to the first flag");
  EXPECT_FLOAT_EQ(controller.total_time(), 60.0f);
  EXPECT_TRUE(controller.timer_enabled());
  EXPECT_TRUE(Shown("/Canvas/Timer"));

  for (const char* panel : {"/Canvas/Level Complete", "/Canvas/Level Failed", "/Canvas/Loading",
                            "/Canvas/Pause Menu", "/Canvas/Help", "/Canvas/Game Exit"}) {
    EXPECT_FALSE(Shown(panel)) << panel;
  }
  EXPECT_TRUE(Shown("/Canvas/Objective Panel"));
  // The panel writes its text over time, so the scene has to run for a while before the full
  // sentence and the OK button can be expected.
  RunSeconds(1);
  EXPECT_EQ(Text("/Canvas/Objective Panel/Text"), "Reach the three flags in a minute");
  EXPECT_TRUE(Shown("/Canvas/Objective Panel/OK")) << "the panel typed the objective out";

  const auto* bar = Find("/Canvas/Health")->Get<vd::Slider>();
  EXPECT_FLOAT_EQ(bar->max, 100.0f);
  EXPECT_FLOAT_EQ(bar->value, 100.0f);

  vd::SceneObject* fx = controller.fx_audio_source();
  // Fatal, since the object is dereferenced right after. Other tests in this suite use the same
  // pointer as a sign of how far set-up got: it stays null when set-up stops early.
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->path(), "/SFXController/FX_AudioSource");
  ASSERT_NE(fx->Get<vd::AudioSource>(), nullptr);
  EXPECT_EQ(fx->Get<vd::AudioSource>()->priority, 128);

  EXPECT_TRUE(log_.Contains(LogLevel::Info, "False")) << "the editor flag is logged";
  EXPECT_TRUE(log_.Contains(LogLevel::Info, "Hide Banner Called ---------->"));
  EXPECT_FALSE(log_.Contains(LogLevel::Error, "")) << "the fixture's levels are complete";
}

TEST_F(LevelSetupTest, TheVehicleStartsWhereTheModeSays) {
  // Default: child n-1 of the mode's spawn points, with its rotation.
  Play("Default", 3, 0);
  // Vehicle 0 is the red car and vehicle 1 the blue one. Level 3 takes child 2 of the spawn
  // points, which is "Start L3".
  EXPECT_TRUE(Shown("/Car Red"));
  EXPECT_FALSE(Shown("/Car Blue")) << "the other vehicles are left as authored";
  EXPECT_EQ(CarPosition("/Car Red"), WorldPosition("/Default Mode/Spawn Points/Start L3"));

  Play("Default", 2, 1);
  EXPECT_TRUE(Shown("/Car Blue"));
  EXPECT_EQ(CarPosition("/Car Blue"), WorldPosition("/Default Mode/Spawn Points/Start L2"));
  const glm::quat rotation = Find("/Car Blue")->world_rotation();
  const glm::quat wanted = Find("/Default Mode/Spawn Points/Start L2")->world_rotation();
  // A quaternion and its negation describe the same rotation, so the dot product may be near 1 or
  // near -1. Taking the absolute value accepts both, and the tolerance covers rounding.
  EXPECT_NEAR(std::abs(glm::dot(rotation, wanted)), 1.0f, 1e-5f);
}

TEST_F(LevelSetupTest, EndlessDrawsTheStartPlacement) {
  // The start placement is the first draw of the run; the fixture's seed is 11.
  vd::Random random(11);
  // A second source with the same seed repeats the game's first draw. The upper bound is
  // exclusive, so the result is 0, 1 or 2 and can serve directly as a child index. A draw added
  // before the start placement in the game would break this match.
  const int expected = random.Range(0, 3);
  Play("Endless", 1, 0);
  const vd::SceneObject* start =
      Find("/Endless Mode/Spawn Points")->child(static_cast<std::size_t>(expected));
  EXPECT_EQ(CarPosition("/Car Red"), start->world_position());
}

TEST_F(LevelSetupTest, SimulatorLeavesTheVehicleAndAModeTheRegistryLacksKeepsItsCount) {
  // The function passed to Play changes the controller before set-up reads it. The entry keeps its
  // scene objects and only changes type, which is why the objects under "/Endless Mode" appear for
  // a mode called Simulator.
  Vorlan_GameController& controller = Play("Simulator", 1, 0, [](Vorlan_GameController& c) {
    c.gameModes[1].modeType = ModeTypes::Simulator;  // the Endless entry plays as Simulator
    c.PlayableLevels = 4;
  });
  EXPECT_EQ(controller.currentMode, "Simulator");
  EXPECT_TRUE(Shown("/Endless Mode"));
  // The origin is where the car stands before any placement, so finding it there means set-up did
  // not move it.
  EXPECT_EQ(CarPosition("/Car Red"), glm::vec3(0.0f)) << "not moved";
  EXPECT_TRUE(log_.Contains(LogLevel::Error,
                            "The mode registry has no entry for mode Simulator: playable levels "
                            "stay at 4"));
  EXPECT_EQ(controller.PlayableLevels, 4);
  EXPECT_EQ(log_.Count(LogLevel::Info, "Coins"), 0) << "Simulator places no coins";
  // The levels and segments belong to the Endless entry, but the rules follow the type. With
  // Simulator's rules no segments are drawn, and they stay hidden.
  EXPECT_FALSE(Shown("/Endless Mode/Level 1/Segment 1")) << "nor segments";
}

TEST_F(LevelSetupTest, TheEditorFlagPlaysTheDebugMode) {
  // The flag has to be set before Play, because the mode is picked during set-up. Default is
  // requested below, yet the controller's debugMode wins.
  GameManager::Instance().EditorSession = true;
  Vorlan_GameController& controller =
      Play("Default", 1, 0, [](Vorlan_GameController& c) { c.debugMode = ModeTypes::Endless; });
  EXPECT_EQ(controller.currentMode, "Endless");
  EXPECT_TRUE(Shown("/Endless Mode/Level 1"));
  EXPECT_FALSE(Shown("/Default Mode"));
  EXPECT_TRUE(log_.Contains(LogLevel::Info, "True"));
}

TEST_F(LevelSetupTest, WithoutCatalogueTheDebugModeIsChosenAndSetUpStops) {
  Vorlan_GameController& controller =
      Play("Default", 1, 0, [](Vorlan_GameController& c) { c.gameModes.clear(); });
  EXPECT_EQ(controller.currentMode, "Default");
  EXPECT_TRUE(
      log_.Contains(LogLevel::Error, "Current mode doesnt have any data in gameplay scene"));
  // Set-up ends at the error, so the level, vehicle, timer and effects object that normally follow
  // are all absent.
  EXPECT_FALSE(Shown("/Default Mode/Level 1"));
  EXPECT_FALSE(Shown("/Car Red"));
  EXPECT_FALSE(Shown("/Canvas/Timer"));
  EXPECT_EQ(controller.fx_audio_source(), nullptr);
}

TEST_F(LevelSetupTest, ARegistryWithoutModesStopsSetUpAfterHidingTheModes) {
  // The game is initialised by hand so that the registry exists and can be emptied before the
  // level starts. The next line dereferences Instance and relies on this order.
  GameManager::Instance().InitializeGame();
  Vorlan_ModeManager::Instance->modesData.clear();
  Play("Default", 1);
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "No Modes are Defined in save file"));
  EXPECT_FALSE(Shown("/Default Mode"));
  EXPECT_FALSE(Shown("/Endless Mode"));
}

TEST_F(LevelSetupTest, AnIndexOutsideItsListStopsTheOperationWithAnError) {
  struct Case {
    const char* what;
    int level;
    int player;
    // Changes the controller before set-up; an empty one leaves the authored values as they are.
    Configure configure;
    const char* error;
    bool car_shown;  // the vehicle was chosen before the fault
    bool set_up;  // the rest of the level's set-up ran (a vehicle fault stops its placement only)
  };
  // Players holds two vehicles, so the valid indexes are 0 and 1, and the rows try one step
  // outside at both ends. Level 4 stops everything, whereas a vehicle fault skips only the
  // placement and lets the rest of the level be set up.
  const std::vector<Case> cases = {
      {"level beyond the mode",
       4,
       0,
       {},
       "Level 4 does not exist: mode Default has 3 levels",
       false,
       false},
      {"vehicle beyond Players",
       1,
       2,
       {},
       "Vehicle 2 does not exist: Players holds 2 vehicles",
       false,
       true},
      {"vehicle below 0",
       1,
       -1,
       {},
       "Vehicle -1 does not exist: Players holds 2 vehicles",
       false,
       true},
      {"missing spawn point", 3, 0,
       [](Vorlan_GameController& c) {
         // Level 3 needs child 2 of the spawn points, and this replacement parent has a single
         // child. The vehicle is chosen before that lookup, so the car is shown but remains at the
         // origin.
         c.gameModes[0].modeSpawnPoints = c.engine().FindPath("/Default Mode/Item Spots")->ref();
       },
       "Spawn point 2 does not exist: modeSpawnPoints /Default Mode/Item Spots has 1 children",
       true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The log is emptied for each row so that an error written by an earlier one cannot satisfy
    // the check.
    log_.Clear();
    Vorlan_GameController& controller = Play("Default", c.level, c.player, c.configure);
    EXPECT_TRUE(log_.Contains(LogLevel::Error, c.error)) << c.error;
    EXPECT_EQ(Shown("/Car Red"), c.car_shown);
    EXPECT_FALSE(Shown("/Car Blue"));
    EXPECT_EQ(CarPosition("/Car Red"), glm::vec3(0.0f)) << "not placed";
    // The effects object and the filled health bar both come from later steps of set-up. Together
    // they tell a fault that skipped only the vehicle from one that ended the whole operation; in
    // the latter case the bar stays at 0.
    EXPECT_EQ(controller.fx_audio_source() != nullptr, c.set_up);
    EXPECT_EQ(Find("/Canvas/Health")->Get<vd::Slider>()->value, c.set_up ? 100.0f : 0.0f);
    if (c.set_up) {
      // The outcome still sounds.
      vd::SetAudioBackend(nullptr);
      Report();
      EXPECT_THAT(OneShots(), testing::ElementsAre("sounds/win.wav"));
    }
  }
  // After a level number beyond the mode nothing was set up, and a report finds no level.
  Play("Default", 4);
  EXPECT_FALSE(Shown("/Default Mode/Level 1"));
  log_.Clear();
  Report();
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "Level 4 does not exist"));
  // The report must not leave a routine running on the controller when there is no level for it to
  // work on.
  EXPECT_EQ(engine_->running_routines(*Controller()), 0u);
}

TEST_F(LevelSetupTest, ItemsAndAuthoringWarnings) {
  // The indexes count from zero and the messages from one: levels[2] and Objectives[0] are
  // reported as "Level->3 Objective->1". GiveReward is switched on with no rewards defined, which
  // leads to the second message.
  Play("Default", 3, 0, [](Vorlan_GameController& c) {
    c.gameModes[0].levels[2].Objectives[0].Instruction.clear();
    c.gameModes[0].levels[2].GiveReward = true;
  });
  const vd::SceneObject* spot = Find("/Default Mode/Item Spots/L3 Health");
  // Fatal, because the lines below read child 0. The item is placed as a child of its spot.
  ASSERT_EQ(spot->child_count(), 1u);
  EXPECT_EQ(spot->child(0)->name(), "Health");
  EXPECT_EQ(spot->child(0)->world_position(), spot->world_position());
  EXPECT_TRUE(log_.Contains(
      LogLevel::Warning, "Please write insctruction for Level->3 Objective->1 in the inspector !"));
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "No Rewards have been defined in the inspector !"));
  EXPECT_EQ(Text("/Canvas/Instruction"), "") << "set-up goes on with the empty text";
}

TEST_F(LevelSetupTest, ALevelWithoutObjectivesIsReported) {
  Play("Endless", 1);
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "No Objectives have been defined in the inspector !"));
  // A level without objectives is reported but leaves the counts at 0, so no objective becomes
  // current.
  EXPECT_EQ(GameManager::Instance().Objectives, 0);
  EXPECT_EQ(Controller()->finish_count(), 0);
}

TEST_F(LevelSetupTest, CoinsFallOnSpotsByTheirChance) {
  const std::vector<std::string> spots = {"Coin Spot 1", "Coin Spot 2", "Coin Spot 3",
                                          "Coin Spot 4"};
  // With 1, 0 and -3 every spot must get a coin. Only 3 leaves room for misses: the draw is 0, 1
  // or 2, and just 0 places a coin.
  for (const int chance : {1, 0, -3, 3}) {
    SCOPED_TRACE(chance);
    RestartGame();  // the same seed for every case
    log_.Clear();
    // The same draws as the game makes: one per spot, in child order; none come before them.
    vd::Random random(11);
    std::vector<bool> expected;
    for (std::size_t i = 0; i < spots.size(); ++i)
      expected.push_back(random.Range(0, chance) == 0);

    Play("Default", 2, 0, [chance](Vorlan_GameController& c) { c.CoinsChance = chance; });
    std::vector<bool> placed;
    for (const std::string& spot : spots) {
      const vd::SceneObject* object = Find("/Default Mode/Level 2/" + spot);
      // The child count is tested first, so child(0) is not read on a spot that stayed empty.
      placed.push_back(object->child_count() == 1 && object->child(0)->name() == "Coin");
      if (placed.back()) {
        EXPECT_EQ(object->child(0)->world_position(), object->world_position());
      }
    }
    EXPECT_EQ(placed, expected);
    const auto coins = std::count(expected.begin(), expected.end(), true);
    EXPECT_EQ(log_.Count(LogLevel::Info, "Coins"), coins);
    // Each spot logs one of the two words, so the two counts add up to the four spots. The result
    // of the draw therefore shows in the log as well as in the scene.
    EXPECT_EQ(log_.Count(LogLevel::Info, "Nothing"), static_cast<int>(spots.size()) - coins);
    if (chance <= 1) {
      EXPECT_EQ(coins, 4) << "a chance of one in 1 or less is always";
    } else {
      // Guards the test itself: if seed 11 hit on all four spots, a game that ignored the chance
      // would also pass.
      EXPECT_GT(std::count(expected.begin(), expected.end(), false), 0) << "seed 11 misses some";
    }
  }
}

// Level 3 with a wall, a cone and coin spots (the fixture's coin is a ball of radius 0.5 at its
// spot, so spots stand 1 m up): the level's own, one nested in a group, one inside the wall, one
// beside the cone, one hidden, and an untagged object named like a spot.
class CoinSpotsTest : public LevelSetupTest {
 protected:
  // Static so that it can be handed to Play directly as the configuring function. It runs before
  // set-up, so the added spots and colliders are there when coins are placed.
  static void AddLevelWorld(Vorlan_GameController& c) {
    vd::Engine& engine = c.engine();
    vd::SceneObject& level = *engine.FindPath("/Default Mode/Level 3");
    // Positions are given in world space, so a spot's coordinates can be read directly whatever
    // its parent's position. Without a tag argument the object gets an empty tag and does not
    // count as a coin spot.
    const auto add = [&](const std::string& name, vd::SceneObject& parent, glm::vec3 at,
                         const std::string& tag = "") -> vd::SceneObject& {
      vd::SceneObject& object = engine.CreateObject(name, &parent);
      object.SetWorldPosition(at);
      object.SetTag(tag);
      return object;
    };
    // Centred on its object, the box spans x 45.5 to 46.5, y 0 to 2 and z 5 to 15. "In Wall" at
    // (46, 1, 12) lies inside it.
    add("Wall", level, {46, 1, 10}).Add<vd::BoxCollider>().size = {1, 2, 10};
    // The box reaches from x 35.75 to 36.25. A coin of radius 0.5 at x 35 ends at 35.5, which
    // leaves a gap of 0.25, so the spot beside the cone may have its coin.
    add("Cone", level, {36, 0.5f, 20}).Add<vd::BoxCollider>().size = {0.5f, 1, 0.5f};
    add("In Wall", level, {46, 1, 12}, "CoinSpot");
    vd::SceneObject& group = add("Coin Spots", level, {40, 0, 0});
    add("Nested Spot", group, {40, 1, 30}, "CoinSpot");
    add("Beside Cone", level, {35, 1, 20}, "CoinSpot");
    // The tag is right but the object is hidden, so this spot gets no draw. It is missing from
    // kSpots for that reason.
    add("Hidden Spot", level, {40, 1, 40}, "CoinSpot").SetShown(false);
    add("Coin Spot 9", level, {40, 1, 50});
  }
  // The spots that get a draw, in the order of the draws.
  inline static const std::vector<std::string> kSpots = {"Coin Spot 1", "In Wall",
                                                         "Coin Spots/Nested Spot", "Beside Cone"};

  // Where the level holds coins, by the path of the coin's parent below the level.
  std::vector<std::string> CoinHolders() const {
    const vd::SceneObject* level = Find("/Default Mode/Level 3");
    std::vector<std::string> holders;
    // A named std::function is needed because the lambda calls itself. The walk goes depth first
    // in child order, so the holders come out in hierarchy order and can be compared with lists
    // written in that order.
    const std::function<void(const vd::SceneObject&, const std::string&)> walk =
        [&](const vd::SceneObject& parent, const std::string& path) {
          for (const auto& child : parent.children()) {
            const std::string at = path.empty() ? child->name() : path + "/" + child->name();
            if (child->name() == "Coin") {
              // The path recorded is that of the parent, without the coin's own name. A coin
              // placed directly under the level would give an empty path.
              holders.push_back(path);
              EXPECT_EQ(child->world_position(), parent.world_position()) << path;
            }
            walk(*child, at);
          }
        };
    walk(*level, "");
    return holders;
  }
};

TEST_F(CoinSpotsTest, CoinsOnlyOnTheLevelsCoinSpotsAndNoneInsideAWall) {
  Play("Default", 3, 0, AddLevelWorld);
  EXPECT_THAT(CoinHolders(),
              testing::ElementsAre("Coin Spot 1", "Coin Spots/Nested Spot", "Beside Cone"))
      << "not on the wall, the cone, the group, a hidden spot or an untagged one";
  EXPECT_TRUE(log_.Contains(LogLevel::Warning,
                            "The coin spot /Default Mode/Level 3/In Wall gets no coin: it would "
                            "sit inside /Default Mode/Level 3/Wall"));
  EXPECT_EQ(log_.Count(LogLevel::Warning, "The coin spot"), 1);
  // Three coins are logged for four spots that get a draw: the one inside the wall writes its
  // warning and is not counted as a coin.
  EXPECT_EQ(log_.Count(LogLevel::Info, "Coins"), 3);

  // Driven through, the coins are there to be taken: the nested one pays 50.
  const int before = Coins();
  Touch("/Default Mode/Level 3/Coin Spots/Nested Spot/Coin/Pickup");
  EXPECT_EQ(Coins(), before + 50);
}

TEST_F(CoinSpotsTest, TheDrawsFollowTheSpotsInTheirOrderForTheSeed) {
  // One draw per spot in the order of the hierarchy, the spot inside the wall among them, so
  // that a seed gives the same coins on every run.
  std::set<std::vector<std::string>> outcomes;
  for (const std::uint64_t seed : {3u, 11u, 12u}) {
    SCOPED_TRACE(seed);
    std::vector<std::string> expected;
    vd::Random random(seed);
    for (const std::string& spot : kSpots) {
      // The draw stands on the left of && so that it is made for "In Wall" too. With the operands
      // swapped, that spot would skip its draw and the two spots after it would get the wrong
      // numbers.
      if (random.Range(0, 2) == 0 && spot != "In Wall")
        expected.push_back(spot);
    }
    // Each seed is played twice from a restarted game, and both runs must match the same expected
    // list.
    for (int run = 0; run < 2; ++run) {
      RestartGame();
      GameManager::Instance().InitializeGame();  // its draws come before the reseed
      engine_->random().Reseed(seed);
      Play("Default", 3, 0, [](Vorlan_GameController& c) {
        AddLevelWorld(c);
        c.CoinsChance = 2;
      });
      EXPECT_EQ(CoinHolders(), expected);
    }
    outcomes.insert(expected);
  }
  // Without this check, seeds that all gave the same coins would let the test pass even if the
  // game ignored the seed.
  EXPECT_GE(outcomes.size(), 2u) << "the seeds place different coins";
}

TEST_F(LevelSetupTest, EndlessShowsSegmentsChosenWithoutRepeats) {
  const std::vector<std::string> segments = {"Segment 1", "Segment 2", "Segment 3", "Segment 4",
                                             "Segment 5"};
  // Level 1 has five segments. A request for 3 shows three, 8 is cut down to all five, and 0 shows
  // none.
  for (const int count : {3, 8, 0}) {
    SCOPED_TRACE(count);
    RestartGame();
    Play("Endless", 1, 0, [count](Vorlan_GameController& c) { c.levels_to_spawn_items = count; });
    int shown = 0;
    for (const std::string& name : segments) {
      const std::string path = "/Endless Mode/Level 1/" + name;
      if (!Shown(path)) {
        EXPECT_EQ(Find(path + "/Spot 1")->child_count(), 0u) << "hidden segments get nothing";
        continue;
      }
      ++shown;
      for (const char* spot : {"/Spot 1", "/Spot 2"}) {
        const vd::SceneObject* object = Find(path + spot);
        // A spot holds at most one item. The check is fatal because only child 0 is examined
        // below.
        ASSERT_LE(object->child_count(), 1u);
        if (object->child_count() == 0)
          continue;  // a barrel that missed its one-in-3
        const vd::SceneObject* placed = object->child(0);
        EXPECT_THAT(placed->name(), testing::AnyOf("Cone", "Barrel"));
        // The template's own placement, relative to the spot.
        const float lift = placed->name() == "Cone" ? 0.5f : 0.6f;
        EXPECT_EQ(placed->local().position, glm::vec3(0.0f, lift, 0.0f));
      }
    }
    EXPECT_EQ(shown, std::min(count, 5));
  }
}

TEST_F(LevelSetupTest, EndlessSpotsGetTheDrawnSpawnableByItsChance) {
  // The game's draws replayed: the start placement, the segments, then per spot the entry and
  // its one-in-Chance (the cone's Chance of 0 draws nothing and always places).
  struct Draws {
    // Indexes of the segments among the level's children, in the order they were drawn and not in
    // the order of the hierarchy.
    std::vector<int> chosen;
    std::vector<std::string> spots;  // "-" for a miss
  };
  const auto replay = [](std::uint64_t seed) {
    vd::Random random(seed);
    Draws draws;
    // The result is thrown away, but the call is needed: it uses up the start placement's draw.
    // Without it every later number would be taken one step too early.
    random.Range(0, 3);
    std::vector<int> pool = {0, 1, 2, 3, 4};
    for (int i = 0; i < 3; ++i) {
      // The position is drawn from what is left, and erasing keeps the rest in order. If the first
      // draw is 1, segment 1 leaves 0, 2, 3, 4, and a second draw of 1 then means segment 2.
      const auto at = pool.begin() + random.Range(0, static_cast<int>(pool.size()));
      draws.chosen.push_back(*at);
      pool.erase(at);
    }
    // Three segments with two spots each make six passes, and the spots are filled segment by
    // segment in the order of the draws.
    for (std::size_t i = 0; i < draws.chosen.size() * 2; ++i) {
      const bool cone = random.Range(0, 2) == 0;
      // The entry is drawn first because it decides the range of this second draw: 3 for a barrel,
      // 0 for a cone. The empty range counts as a hit.
      const bool hit = random.Range(0, cone ? 0 : 3) == 0;
      draws.spots.push_back(!hit ? "-" : cone ? "Cone" : "Barrel");
    }
    return draws;
  };
  // A seed whose run both places a barrel and misses one, so that the chance shows.
  std::uint64_t seed = 1;
  Draws expected = replay(seed);
  const auto shows_chance = [](const Draws& d) {
    return std::count(d.spots.begin(), d.spots.end(), "-") > 0 &&
           std::count(d.spots.begin(), d.spots.end(), "Barrel") > 0;
  };
  // The seed is raised before each replay, so when the loop ends expected belongs to the value
  // left in seed, which is the one given to the engine below.
  while (!shows_chance(expected))
    expected = replay(++seed);
  const std::vector<int>& chosen = expected.chosen;

  GameManager::Instance().InitializeGame();  // its draws come before the reseed
  engine_->random().Reseed(seed);
  Play("Endless", 1);
  std::vector<std::string> placed;
  for (const int segment : chosen) {
    // Following the drawn order here makes the list line up with the replayed spots. Going through
    // the children in hierarchy order would mix up the segments.
    const vd::SceneObject* object =
        Find("/Endless Mode/Level 1")->child(static_cast<std::size_t>(segment));
    EXPECT_TRUE(object->shown());
    for (std::size_t spot = 0; spot < 2; ++spot) {
      const vd::SceneObject* at = object->child(spot);
      placed.push_back(at->child_count() == 0 ? "-" : at->child(0)->name());
    }
  }
  EXPECT_EQ(placed, expected.spots);
}

TEST_F(LevelSetupTest, WithoutTheObjectivePanelTheLevelObjectiveIsNotShown) {
  Play("Default", 2, 0, [](Vorlan_GameController& c) { c.ShowLevelObjective = false; });
  // The same second that is enough for the panel to type its text when it is enabled, so an empty
  // text here means it never started.
  RunSeconds(1);
  EXPECT_FALSE(Shown("/Canvas/Objective Panel"));
  EXPECT_EQ(Text("/Canvas/Objective Panel/Text"), "");
  EXPECT_EQ(Text("/Canvas/Instruction"), "Drive to the first flag") << "the rest goes on";
}

TEST_F(LevelSetupTest, ResetCarTurnsASlowVehicleUpright) {
  Vorlan_GameController& controller = Play("Default", 1, 0);
  vd::SceneObject* car = Find("/Car Red");
  // Tilted 80 degrees about z, the car's dot product with the upright rotation is cos 40°, about
  // 0.77, well below the 0.9999 required for upright.
  const glm::quat tilted = glm::angleAxis(glm::radians(80.0f), glm::vec3(0, 0, 1));
  // The two speeds sit on either side of the limit: 4.9 is turned upright, while exactly 5.0 is
  // already too fast and leaves the car tilted.
  for (const float speed : {4.9f, 5.0f}) {
    SCOPED_TRACE(speed);
    // The tilt is applied again for each speed, because the first pass leaves the car upright and
    // the second would otherwise prove nothing.
    car->SetWorldRotation(tilted);
    car->Get<vd::RigidBody>()->SetVelocity(glm::vec3(0.0f, 0.0f, speed));
    controller.ResetCar();
    const bool upright = std::abs(glm::dot(car->world_rotation(), glm::quat(1, 0, 0, 0))) > 0.9999f;
    EXPECT_EQ(upright, speed < 5.0f);
  }
}

TEST(GetRandomItemsFromList, PicksDistinctElementsOfTheList) {
  const std::vector<int> list = {10, 11, 12, 13, 14};
  for (const int number : {-1, 0, 1, 3, 5, 8}) {
    vd::Random random(5);
    const std::vector<int> picked =
        Vorlan_GameController::GetRandomItemsFromList(list, number, random);
    // The size is the requested number held between 0 and the list's five elements: -1 gives 0, 3
    // gives 3 and 8 gives 5.
    EXPECT_EQ(picked.size(), static_cast<std::size_t>(std::clamp(number, 0, 5))) << number;
    // A set drops duplicates, so equal sizes mean that no element was picked twice. This works
    // because the values in the list are themselves distinct.
    EXPECT_EQ(std::set<int>(picked.begin(), picked.end()).size(), picked.size()) << "no repeats";
    for (const int item : picked)
      EXPECT_THAT(list, testing::Contains(item));
  }
  // The order is the order of the draws (level_setup_rules_test shows each draw against what
  // is left): fewer picks from the same seed are the first ones of more.
  for (const std::uint64_t seed : {1u, 5u, 11u}) {
    // Two sources with the same seed keep the calls independent: both start from the same first
    // draw, and the ranges of the first three draws, 5, 4 and 3, do not depend on how many are
    // requested.
    vd::Random all(seed);
    vd::Random some(seed);
    const std::vector<int> five = Vorlan_GameController::GetRandomItemsFromList(list, 5, all);
    EXPECT_THAT(Vorlan_GameController::GetRandomItemsFromList(list, 3, some),
                testing::ElementsAreArray(five.begin(), five.begin() + 3))
        << seed;
  }
}

}  // namespace
}  // namespace vorlan
