// autodrive on the fixture's level 3: from its start at [40, 1, 0], facing +Z, to the finish 30 m
// straight ahead, with a crate put in the way.
#include <sstream>
#include <string>

#include "gameplay/GameplayScript.h"
#include "gameplay_fixture.h"
#include "platform/script/script_runner.h"

namespace vorlan {
namespace {

class AutoDriveTest : public test::GameplayFixture {};

TEST_F(AutoDriveTest, ItSteersAroundACrateInTheWayWithoutTouchingIt) {
  struct Case {
    const char* name;
    float crate_x;  // on the line to the finish at x = 40; the car's left is +X
    int side;       // the side the car passes on: +1 at a greater x, -1 at a smaller, 0 either
  };
  const Case cases[] = {
      {"dead ahead", 40.0f, 0},
      {"a little to the left", 40.5f, -1},
      {"a little to the right", 39.5f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vorlan_GameController& controller = Play("Default", 3);
    vd::SceneObject& crate = engine_->CreateObject("Crate");
    crate.SetWorldPosition({c.crate_x, 0.75f, 15.0f});
    crate.Add<vd::BoxCollider>().size = glm::vec3(1.5f);
    int touches = 0;
    engine_->Service<vd::PhysicsWorld>().AddContactListener(
        crate, [&touches](const vd::CollisionInfo&) { ++touches; });

    std::ostringstream out;
    vd::ScriptRunner runner(*engine_, out);
    RegisterGameplayScript(runner.commands());
    vd::SceneObject* car = controller.PlayerMain.get();
    ASSERT_NE(car, nullptr);
    float passed_at = 0.0f;
    bool passed = false;
    for (int step = 0; step < 200 && !controller.outcome_started(); ++step) {
      ASSERT_EQ(runner.RunText("autodrive 0.1\n"), 0) << out.str();
      if (!passed && car->world_position().z > crate.world_position().z) {
        passed = true;
        passed_at = car->world_position().x;
      }
    }
    EXPECT_TRUE(controller.outcome_started()) << "the finish reached";
    EXPECT_EQ(GameManager::Instance().Objectives, 0);
    EXPECT_EQ(touches, 0);
    ASSERT_TRUE(passed);
    // Clear of the crate: its half size, the car's half width and a little more.
    EXPECT_GT(std::abs(passed_at - c.crate_x), 0.75f + 1.0f + 0.1f) << passed_at;
    if (c.side != 0) {
      EXPECT_EQ(passed_at > c.crate_x ? 1 : -1, c.side) << passed_at;
    }
    RestartGame();
  }
}

}  // namespace
}  // namespace vorlan
