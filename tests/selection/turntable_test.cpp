// The stand on the vehicle screen: its vehicle turns about its own +Y on game time while shown.
#include "selection/Turntable.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "support/fixture.h"

namespace vorlan {
namespace {

// The heading of the object's +Z seen from above, in degrees: +Z is 0, +X is 90.
float Heading(const vd::SceneObject& object) {
  const glm::vec3 forward = object.local().rotation * glm::vec3(0, 0, 1);
  return glm::degrees(std::atan2(forward.x, forward.z));
}

class TurntableTest : public vd::test::EngineFixture {};

TEST_F(TurntableTest, TurnsByItsSpeedOnGameTimeWhileShownAndKeepsItsTilt) {
  vd::SceneObject& car = engine_.CreateObject("Car");
  car.SetLocalPosition({1, 0.2f, 2});
  car.Add<Turntable>().degreesPerSecond = 45.0f;
  engine_.Frame();  // starts it
  const float start = Heading(car);
  engine_.RunFrames(60);  // one second
  EXPECT_NEAR(Heading(car) - start, 45.0f, 0.01f);
  // It turns on the spot, about its own up axis.
  EXPECT_EQ(car.local().position, glm::vec3(1, 0.2f, 2));
  const glm::vec3 up = car.local().rotation * glm::vec3(0, 1, 0);
  EXPECT_NEAR(up.y, 1.0f, 1e-5f);

  // Paused, and hidden, it stands still.
  engine_.clock().SetTimeScale(0);
  engine_.RunFrames(30);
  EXPECT_NEAR(Heading(car) - start, 45.0f, 0.01f);
  engine_.clock().SetTimeScale(1);
  car.SetShown(false);
  engine_.RunFrames(30);
  EXPECT_NEAR(Heading(car) - start, 45.0f, 0.01f);
  car.SetShown(true);
  engine_.RunFrames(30);
  EXPECT_NEAR(Heading(car) - start, 67.5f, 0.01f);
}

}  // namespace
}  // namespace vorlan
