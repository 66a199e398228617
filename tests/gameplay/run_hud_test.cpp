// The driving read-outs: the played vehicle's speed in km/h and the coins of the run; and the
// direction arrow, which stays shown in every mode.
#include <string>

#include <glm/geometric.hpp>

#include <gtest/gtest.h>

#include "gameplay/ArrowPointer.h"
#include "gameplay/RunHud.h"
#include "gameplay/gameplay_fixture.h"
#include "platform/physics/vehicle.h"

namespace vorlan {
namespace {

constexpr const char* kCoin = "/Default Mode/Level 2/Coin Spot 1/Coin/Pickup";

class RunHudTest : public test::GameplayFixture {
 protected:
  int Heard(const std::string& clip) const {
    int plays = 0;
    for (const vd::AudioPlay& play :
         dynamic_cast<vd::NullAudioBackend&>(vd::CurrentAudioBackend()).plays())
      plays += play.clip == clip ? 1 : 0;
    return plays;
  }
  int ShownKmh() {
    const std::string text = Text("/Canvas/HUD/Speed");
    EXPECT_NE(text.find(" km/h"), std::string::npos) << text;
    return std::stoi(text);
  }
};

TEST(RunHudSpeed, MetresPerSecondAreShownAsWholeKmhEitherWay) {
  struct Case {
    float ms;
    int kmh;
  };
  for (const Case c : {Case{0.0f, 0}, Case{10.0f, 36}, Case{-10.0f, 36}, Case{27.78f, 100},
                       Case{0.1f, 0}, Case{0.2f, 1}, Case{std::nanf(""), 0}}) {
    EXPECT_EQ(RunHud::Kmh(c.ms), c.kmh) << c.ms;
  }
  EXPECT_EQ(RunHud::SpeedText(25.0f), "90 km/h");
  EXPECT_EQ(RunHud::GearText(-1), "R");
  EXPECT_EQ(RunHud::GearText(0), "N");
  EXPECT_EQ(RunHud::GearText(3), "3");
}

TEST_F(RunHudTest, ShowsThePlayedVehiclesSpeed) {
  for (const int player : {0, 1}) {
    SCOPED_TRACE(player);
    Vorlan_GameController& game = Play("Default", 2, player);
    EXPECT_EQ(ShownKmh(), 0) << "standing at the start";
    vd::SceneObject& car = *game.Players[static_cast<std::size_t>(player)];
    vd::VehicleController& vehicle = *car.Get<vd::VehicleController>();
    vehicle.body()->SetVelocity(car.world_rotation() * glm::vec3(0.0f, 0.0f, 25.0f));
    engine_->RunFrames(2);
    EXPECT_NEAR(ShownKmh(), 90, 8) << "25 m/s forward";
    EXPECT_EQ(ShownKmh(), RunHud::Kmh(vehicle.speed()));
    EXPECT_GT(vehicle.gear(), 1) << "25 m/s is beyond first gear";
    EXPECT_EQ(Text("/Canvas/HUD/Gear"), RunHud::GearText(vehicle.gear()));
  }
}

TEST_F(RunHudTest, CountsTheCoinsOfThisRunOnly) {
  GameManager::Instance().InitializeGame();
  SaveData::Instance->Coins = 300;  // earned in earlier runs
  Play("Default", 2);
  EXPECT_EQ(Text("/Canvas/HUD/Coins"), "Coins 0");
  Find(kCoin)->SetTag("Coin50");
  Touch(kCoin);
  EXPECT_EQ(Coins(), 350);
  EXPECT_EQ(Text("/Canvas/HUD/Coins"), "Coins 50");
}

// 3, 2, 1 a second each, then "Go!": meanwhile the car stands braked whatever the player gives
// and the countdown shows the whole limit; at "Go!" the player's input drives and the clock runs.
// Each number beeps, and "Go!" sounds its own higher beep once.
TEST_F(RunHudTest, TheStartCountHoldsTheCarAndTheClockUntilGo) {
  Vorlan_GameController& game = Play("Default", 2, 0, [this](Vorlan_GameController& controller) {
    controller.StartCount = 3;
    controller.StartText = Find("/Canvas/HUD/Start")->Get<vd::TextLabel>()->RefAs<vd::TextLabel>();
  });
  vd::VehicleController& vehicle = *game.played_vehicle();
  const glm::vec3 start = game.PlayerMain->world_position();
  EXPECT_TRUE(game.holding_start());
  EXPECT_TRUE(Shown("/Canvas/HUD/Start"));
  EXPECT_EQ(Text("/Canvas/HUD/Start"), "3");
  EXPECT_EQ(Heard("sounds/beep.wav"), 1);
  EXPECT_EQ(Heard("sounds/beep_go.wav"), 0);
  EXPECT_EQ(Text("/Canvas/Timer"), "01:00");
  vehicle.SetInput(1.0f, 0.5f, 0.0f);  // the player floors it at once
  RunSeconds(1.0);
  EXPECT_EQ(Text("/Canvas/HUD/Start"), "2");
  RunSeconds(1.0);
  EXPECT_EQ(Text("/Canvas/HUD/Start"), "1");
  EXPECT_EQ(Heard("sounds/beep.wav"), 3) << "3, 2, 1";
  EXPECT_EQ(Heard("sounds/beep_go.wav"), 0) << "not before Go";
  EXPECT_TRUE(vehicle.held());
  EXPECT_LT(glm::length(game.PlayerMain->world_position() - start), 0.2f) << "the car waits";
  EXPECT_EQ(Text("/Canvas/Timer"), "01:00") << "the clock waits";
  RunSeconds(1.0);
  EXPECT_EQ(Text("/Canvas/HUD/Start"), "Go!");
  EXPECT_EQ(Heard("sounds/beep_go.wav"), 1) << "the Go beep";
  EXPECT_EQ(Heard("sounds/beep.wav"), 3);
  EXPECT_FALSE(game.holding_start());
  EXPECT_FALSE(vehicle.held());
  EXPECT_EQ(vehicle.throttle(), 1.0f) << "the input given during the count drives";
  EXPECT_EQ(vehicle.steer(), 0.5f);
  EXPECT_EQ(vehicle.brake(), 0.0f);
  EXPECT_EQ(Text("/Canvas/Timer"), "00:59") << "the first tick at Go";
  RunSeconds(1.0);
  EXPECT_FALSE(Shown("/Canvas/HUD/Start"));
  EXPECT_EQ(Heard("sounds/beep_go.wav"), 1) << "once";
  EXPECT_EQ(Text("/Canvas/Timer"), "00:58");
  EXPECT_GT(glm::length(game.PlayerMain->world_position() - start), 0.5f) << "and it drives off";
}

TEST_F(RunHudTest, WithoutAStartCountTheLevelRunsAtOnce) {
  Vorlan_GameController& game = Play("Default", 2);
  EXPECT_FALSE(game.holding_start());
  EXPECT_EQ(Text("/Canvas/Timer"), "00:59");
}

// A win keeps its time and stars per level in the progress record, through restarts: the fewest
// seconds and the most stars; the panel shows this win's stars and the level's best time.
TEST_F(RunHudTest, TheWinKeepsTheBestTimeAndStarsPerLevel) {
  const auto withPanel = [this](Vorlan_GameController& controller) {
    controller.StarsText =
        Find("/Canvas/Level Complete/Stars")->Get<vd::TextLabel>()->RefAs<vd::TextLabel>();
    controller.BestTimeText =
        Find("/Canvas/Level Complete/Best Time")->Get<vd::TextLabel>()->RefAs<vd::TextLabel>();
  };
  const auto win = [this] {
    for (int flag = 0; flag < 3; ++flag)
      Report();
    engine_->Frame();
  };
  struct Case {
    double seconds;    // driven before the win, of level 2's minute
    const char* stars;  // shown for this win
    int bestSeconds, bestStars;  // kept
    const char* best;   // shown
  };
  const Case cases[] = {
      {40.0, "\xE2\x98\x85\xE2\x98\x85\xE2\x98\x86", 41, 2, "00:41"},  // 19 s left: 31 %
      {10.0, "\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85", 11, 3, "00:11"},  // 49 s left
      {50.0, "\xE2\x98\x85\xE2\x98\x86\xE2\x98\x86", 11, 3, "00:11"},  // slower: kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    RestartGame();
    Play("Default", 2, 0, withPanel);
    RunSeconds(c.seconds);
    win();
    EXPECT_EQ(Text("/Canvas/Level Complete/Stars"), c.stars);
    EXPECT_EQ(Text("/Canvas/Level Complete/Best Time"), c.best);
    const LevelRecord* kept = SaveData::Instance->FindLevelRecord("Default", 2);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->BestSeconds, c.bestSeconds);
    EXPECT_EQ(kept->Stars, c.bestStars);
  }
  EXPECT_EQ(SaveData::Instance->levelRecords.size(), 1u);
  // A level without a countdown: all stars, and the time driven, kept as its best.
  struct Untimed {
    double seconds;
    const char* shown;
    const char* best;
  };
  const Untimed untimed[] = {{5.5, "00:05", "00:05"}, {3.5, "00:03", "00:03"}, {9.5, "00:09", "00:03"}};
  for (const auto& [seconds, shown, best] : untimed) {
    SCOPED_TRACE(seconds);
    RestartGame();
    Play("Default", 1, 0, withPanel);
    RunSeconds(seconds);
    Report();
    engine_->Frame();
    EXPECT_EQ(Text("/Canvas/Level Complete/Stars"), "\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85");
    EXPECT_EQ(Text("/Canvas/Level Complete/Time Spent"), shown);
    EXPECT_EQ(Text("/Canvas/Level Complete/Best Time"), best);
  }
  RestartGame();
  GameManager::Instance().InitializeGame();
  EXPECT_EQ(SaveData::Instance->levelRecords.size(), 2u) << "both kept in the file";
  EXPECT_EQ(SaveData::Instance->FindLevelRecord("Default", 1)->BestSeconds, 3);
}

TEST_F(RunHudTest, TheDirectionArrowIsShownInEveryMode) {
  for (const char* mode : {"Default", "Endless"}) {
    SCOPED_TRACE(mode);
    Play(mode, 1);
    const vd::SceneObject* arrow = Find("Direction Arrow");
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(arrow->shown());
  }
}

}  // namespace
}  // namespace vorlan
