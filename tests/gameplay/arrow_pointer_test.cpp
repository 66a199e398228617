// The direction arrow: carried by the played vehicle, pointed by the controller at the current
// finish point, its aim point following at the smoothing rate.
#include <string>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "gameplay/ArrowPointer.h"
#include "gameplay/gameplay_fixture.h"

namespace vorlan {
namespace {

constexpr const char* kFlag1 = "/Default Mode/Finish Points/L2 Flag 1";
constexpr const char* kFlag2 = "/Default Mode/Finish Points/L2 Flag 2";

class ArrowPointerTest : public test::GameplayFixture {
 protected:
  ArrowPointer& Arrow() { return *engine_->FindPath("Direction Arrow")->Get<ArrowPointer>(); }
  Vorlan_GameController& PlayWithSmoothing(float smoothing, int player = 0) {
    return Play("Default", 2, player, [smoothing, this](Vorlan_GameController&) {
      Arrow().arrowTargetSmooth = smoothing;
    });
  }
  // The arrow's forward axis against the direction to `point`: 1 when it points straight at it.
  float Alignment(glm::vec3 point) {
    const vd::SceneObject& arrow = Arrow().object();
    const glm::vec3 forward = arrow.world_rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
    return glm::dot(forward, glm::normalize(point - arrow.world_position()));
  }
};

TEST_F(ArrowPointerTest, RidesOnTheChosenVehiclesFirstChild) {
  for (const int player : {0, 1}) {
    SCOPED_TRACE(player);
    PlayWithSmoothing(0.0f, player);
    const std::string car = player == 0 ? "/Car Red" : "/Car Blue";
    const vd::SceneObject& arrow = Arrow().object();
    EXPECT_EQ(arrow.parent(), Find(car + "/Arrow Mount"));
    EXPECT_LT(glm::length(arrow.world_position() - Find(car + "/Arrow Mount")->world_position()),
              1e-4f);
    EXPECT_TRUE(arrow.shown());
  }
}

TEST_F(ArrowPointerTest, WithoutSmoothingItKeepsPointingAtTheFirstFinishPoint) {
  PlayWithSmoothing(0.0f);
  EXPECT_EQ(Arrow().Target.get(), Find(kFlag1)) << "set by the controller at set-up";
  engine_->RunFrames(2);
  EXPECT_EQ(Arrow().aim_point(), Find(kFlag1)) << "the finish point's own node";
  EXPECT_NEAR(Alignment(Find(kFlag1)->world_position()), 1.0f, 1e-4f);

  const glm::vec3 flag1 = Find(kFlag1)->local().position;
  Report();
  EXPECT_EQ(Arrow().Target.get(), Find(kFlag2));
  engine_->RunFrames(30);
  EXPECT_EQ(Arrow().aim_point(), Find(kFlag1));
  EXPECT_EQ(Find(kFlag1)->local().position, flag1) << "the aim point never moves";
  EXPECT_NEAR(Alignment(flag1), 1.0f, 1e-4f);
  EXPECT_LT(Alignment(Find(kFlag2)->world_position()), 0.9999f);
}

TEST_F(ArrowPointerTest, WithSmoothingTheAimPointMovesTowardTheNextFinishPoint) {
  PlayWithSmoothing(6.0f);
  engine_->RunFrames(2);
  const glm::vec3 start = Find(kFlag1)->local().position;
  const glm::vec3 goal = Find(kFlag2)->local().position;
  Report();
  engine_->Frame();  // the new target is taken up; nothing moves yet
  EXPECT_EQ(Find(kFlag1)->local().position, start);
  engine_->Frame();  // 6 per second for 1/60 s: a tenth of the way
  const glm::vec3 moved = Find(kFlag1)->local().position;
  EXPECT_NEAR(moved.z, start.z + (goal.z - start.z) * 0.1f, 1e-3f);
  EXPECT_NEAR(Alignment(Find(kFlag1)->world_position()), 1.0f, 1e-4f) << "points at it on its way";
  test::GameplayFixture::RunSeconds(3);
  EXPECT_NEAR(glm::length(Find(kFlag1)->local().position - goal), 0.0f, 1e-2f);
  EXPECT_NEAR(Alignment(Find(kFlag2)->world_position()), 1.0f, 1e-3f);
}

TEST_F(ArrowPointerTest, WithoutATargetItDoesNotTurn) {
  Vorlan_GameController& controller = Play("Default", 2, 0, [](Vorlan_GameController& c) {
    for (auto& objective : c.gameModes[0].levels[1].Objectives)
      objective.FinishPoint = nullptr;
  });
  ASSERT_EQ(controller.finish_count(), 1);
  // Turning would set its world rotation; left alone, it keeps its place on the vehicle.
  const glm::quat before = Arrow().object().local().rotation;
  engine_->RunFrames(10);
  EXPECT_EQ(Arrow().Target.get(), nullptr);
  EXPECT_EQ(Arrow().object().local().rotation, before);
}

}  // namespace
}  // namespace vorlan
