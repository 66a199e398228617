// The shipped Simulator lessons, a level each, judged by its finish points' condition: autodrive
// stands on the stop line (1) and in the box (2), slaloms (3) and backs into the bay (4), within
// 1.2 to 1.6 times the level's limit; driving straight through each lesson at full throttle wins
// nothing, and meets no condition.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gameplay/GameplayScript.h"
#include "gameplay/WorldTriggers.h"
#include "platform/core/log.h"
#include "platform/physics/vehicle.h"
#include "session/GameManager.h"
#include "support/scratch_dir.h"
#include "vorlan-drive/game_types.h"
#include "vorlan-drive/level_par.h"

namespace vorlan {
namespace {

class ShippedSimulatorTest : public ::testing::Test {
 protected:
  ShippedSimulatorTest() {
    vd::Log::SetEcho(false);
    RegisterGameTypes();
  }
  ~ShippedSimulatorTest() override {
    loaded_.engine.reset();
    GameManager::ResetProcessState();
  }

  Vorlan_GameController& Load(int level) {
    std::vector<vd::ContentError> errors;
    LoadLevel(loaded_, VD_CONTENT_DIR, data_.path() / "data", "Simulator", level, errors);
    for (const vd::ContentError& error : errors)
      ADD_FAILURE() << error.Text();
    return *loaded_.controller;
  }

  vd::test::ScratchDir data_;
  LoadedLevel loaded_;
};

constexpr int kLessons = 4;
// Each lesson's finish points: one, but the slalom's four gates.
std::size_t Finishes(int level) {
  return level == 3 ? 4u : 1u;
}

TEST_F(ShippedSimulatorTest, AutodriveWinsEachLessonWithinItsLimitsBand) {
  for (int level = 1; level <= kLessons; ++level) {
    SCOPED_TRACE("Simulator " + std::to_string(level));
    Vorlan_GameController& controller = Load(level);
    ASSERT_TRUE(controller.timer_enabled());
    // Every finish asks something of the car beyond touching it.
    std::size_t asking = 0;
    const Level_Data& data = controller.levels()[static_cast<std::size_t>(level - 1)];
    EXPECT_EQ(data.Objectives.size(), Finishes(level));
    for (const Objectives_Info& objective : data.Objectives) {
      const Objective* judge = objective.FinishPoint.get()->Get<Objective>();
      ASSERT_NE(judge, nullptr);
      asking += judge->condition.asks() ? 1u : 0u;
    }
    EXPECT_EQ(asking, Finishes(level));
    vd::Engine& engine = *loaded_.engine;
    AutoDriveOptions options;
    options.seconds = 120.0;
    const AutoDriveRun run = AutoDrive(engine, options, [&engine] { engine.Frame(); });
    EXPECT_TRUE(run.won) << run.seconds << " s";
    const double limit = controller.total_time();
    EXPECT_GE(limit, kParLeast * run.seconds);
    EXPECT_LE(limit, kParMost * run.seconds);
  }
}

TEST_F(ShippedSimulatorTest, FullThrottleStraightAtEachFinishWinsNothing) {
  for (int level = 1; level <= kLessons; ++level) {
    SCOPED_TRACE("Simulator " + std::to_string(level));
    Vorlan_GameController& controller = Load(level);
    vd::Engine& engine = *loaded_.engine;
    const int objectives = GameManager::Instance().Objectives;
    vd::VehicleController* car = controller.PlayerMain.get()->GetInChildren<vd::VehicleController>();
    ASSERT_NE(car, nullptr);
    // Through the first lesson's finish without stopping: it is never reached.
    for (int frame = 0; frame < 20 * 60 && !controller.outcome_started(); ++frame) {
      car->SetInput(1.0f, 0.0f, 0.0f);
      engine.Frame();
    }
    EXPECT_EQ(GameManager::Instance().Objectives, objectives) << "its condition never met";
    EXPECT_FALSE(controller.outcome_won());
  }
}

}  // namespace
}  // namespace vorlan
