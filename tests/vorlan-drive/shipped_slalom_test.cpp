// The shipped slalom (Default 5): autodrive passes each cone gate on its first pass, in order,
// never turning back along the road for a missed one, in every shipped vehicle (their handling
// differs), and in the one the level is timed with inside its limit's band.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gameplay/GameplayScript.h"
#include "platform/core/log.h"
#include "platform/road/road.h"
#include "session/GameManager.h"
#include "support/scratch_dir.h"
#include "vorlan-drive/game_types.h"
#include "vorlan-drive/level_par.h"

namespace vorlan {
namespace {

class ShippedSlalomTest : public ::testing::Test {
 protected:
  ShippedSlalomTest() {
    vd::Log::SetEcho(false);
    RegisterGameTypes();
  }
  ~ShippedSlalomTest() override {
    loaded_.engine.reset();
    GameManager::ResetProcessState();
  }

  vd::test::ScratchDir data_;
  LoadedLevel loaded_;
};

TEST_F(ShippedSlalomTest, AutodrivePassesEveryGateOnItsFirstPassInEachVehicle) {
  for (int player = 0; player < 4; ++player) {
    SCOPED_TRACE("vehicle " + std::to_string(player));
    std::vector<vd::ContentError> errors;
    LoadLevel(loaded_, VD_CONTENT_DIR, data_.path() / "data", "Default", 5, errors, player);
    for (const vd::ContentError& error : errors)
      ADD_FAILURE() << error.Text();
    ASSERT_NE(loaded_.controller, nullptr);
    Vorlan_GameController& controller = *loaded_.controller;
    vd::Engine& engine = *loaded_.engine;
    vd::SceneObject* road_object = engine.FindPath("/Default Mode/Level 5/Road");
    ASSERT_NE(road_object, nullptr);
    const vd::Road* road = road_object->Get<vd::Road>();
    ASSERT_NE(road, nullptr);
    vd::SceneObject* car = controller.PlayerMain.get();
    ASSERT_NE(car, nullptr);
    const int gates = GameManager::Instance().Objectives;
    ASSERT_EQ(gates, 6);
    float furthest = 0.0f;
    float back = 0.0f;  // the most it ever fell back behind the furthest it had come
    AutoDriveOptions options;
    options.seconds = controller.total_time() + 30.0;
    const AutoDriveRun run = AutoDrive(engine, options, [&] {
      engine.Frame();
      const float along = road->NearestDistance(car->world_position());
      furthest = std::max(furthest, along);
      back = std::max(back, furthest - along);
    });
    EXPECT_TRUE(run.won) << "after " << run.seconds << " s, " << furthest << " m";
    EXPECT_LT(back, 1.0f) << "turned back for a missed gate";
    if (player == 1) {  // the one a new game starts with, which --par times
      const double limit = controller.total_time();
      EXPECT_GE(limit, kParLeast * run.seconds) << run.seconds << " s";
      EXPECT_LE(limit, kParMost * run.seconds) << run.seconds << " s";
    }
  }
}

}  // namespace
}  // namespace vorlan
