// An objective's condition, driven: the fixture's level 3 (start at [40, 1, 0] facing +Z, its
// one finish at [40, 1, 30]) with the finish given a condition and a box, and the car driven into
// it by its input as a player would.
#include <cmath>
#include <functional>
#include <string>

#include "gameplay/WorldTriggers.h"
#include "gameplay_fixture.h"
#include "platform/physics/physics.h"
#include "platform/physics/vehicle.h"

namespace vorlan {
namespace {

constexpr float kFinishZ = 30.0f;

enum class Way { kThrough, kStop, kStopShort, kBackIn };

struct Drive {
  Way way = Way::kStop;
  double hold = 0.0;      // s standing braked where it stopped
  bool drive_on = false;  // then on out of the box
};

struct Case {
  const char* name;
  ObjectiveCondition condition;
  glm::vec3 box;
  Drive drive;
  bool reached;
};

class ObjectiveConditionTest : public test::GameplayFixture {
 protected:
  vd::VehicleController* car_ = nullptr;

  // Frames with the input held until `done` says so (or `seconds` pass); false when they passed.
  bool DriveUntil(float throttle, float brake, double seconds,
                  const std::function<bool()>& done = [] { return false; }) {
    for (int frame = 0; frame < seconds * test::kFramesPerSecond; ++frame) {
      if (done())
        return true;
      car_->SetInput(throttle, 0.0f, brake);
      engine_->Frame();
    }
    return done();
  }

  // Keeps the car near `speed` m/s along its nose (backwards when negative) until `done`.
  bool Cruise(float speed, const std::function<bool()>& done) {
    for (int frame = 0; frame < 30 * test::kFramesPerSecond; ++frame) {
      if (done())
        return true;
      const float v = car_->speed();
      const float throttle = speed > 0.0f ? (v < speed ? 1.0f : 0.0f) : (v > speed ? -0.6f : 0.0f);
      car_->SetInput(throttle, 0.0f, 0.0f);
      engine_->Frame();
    }
    return false;
  }

  float Z() const { return car_->object().world_position().z; }
};

TEST_F(ObjectiveConditionTest, ADriveCountsOnlyWhenItMeetsTheCondition) {
  ObjectiveCondition stop;
  stop.maxSpeed = 0.5f;
  ObjectiveCondition park;
  park.maxSpeed = 0.3f;
  park.holdSeconds = 1.0f;
  park.wholly = true;
  ObjectiveCondition bay = park;
  bay.reversing = true;
  const glm::vec3 line(6.0f, 4.0f, 1.2f);
  const glm::vec3 box(4.0f, 4.0f, 7.0f);
  const Case cases[] = {
      {"over the stop line too fast", stop, line, {Way::kThrough}, false},
      {"stopped on the stop line", stop, line, {Way::kStop}, true},
      {"in the box for half a second", park, box, {Way::kStop, 0.5, true}, false},
      {"in the box for a second and a half", park, box, {Way::kStop, 1.5}, true},
      {"stopped half in the box", park, box, {Way::kStopShort, 3.0}, false},
      {"forward into the bay", bay, box, {Way::kStop, 3.0}, false},
      {"backed into the bay", bay, box, {Way::kBackIn, 1.5}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vorlan_GameController& controller = Play("Default", 3, 0, [&](Vorlan_GameController&) {
      vd::SceneObject* finish = Find("/Default Mode/Finish Points/L3 Finish");
      ASSERT_NE(finish, nullptr);
      finish->Get<vd::BoxCollider>()->size = c.box;
      finish->Get<Objective>()->condition = c.condition;
    });
    car_ = controller.PlayerMain.get()->GetInChildren<vd::VehicleController>();
    ASSERT_NE(car_, nullptr);
    ASSERT_EQ(GameManager::Instance().Objectives, 1);
    DriveUntil(0.0f, 1.0f, 10.0, [this] { return !car_->held(); });
    ASSERT_FALSE(car_->held()) << "the start count is over";
    const auto reached = [] { return GameManager::Instance().Objectives == 0; };
    switch (c.drive.way) {
      case Way::kThrough:
        ASSERT_TRUE(Cruise(8.0f, [this] { return Z() > kFinishZ + 10.0f; }));
        break;
      case Way::kStop:
      case Way::kStopShort: {
        // At 4 m/s the car stands about 1.3 m after the brake goes on.
        const float brake_at = c.drive.way == Way::kStop ? kFinishZ - 1.5f : kFinishZ - 5.0f;
        ASSERT_TRUE(Cruise(4.0f, [&] { return Z() >= brake_at; }));
        break;
      }
      case Way::kBackIn:
        MoveTo(&car_->object(), glm::vec3(40.0f, 1.0f, kFinishZ + 14.0f));
        DriveUntil(0.0f, 1.0f, 1.0);
        ASSERT_TRUE(Cruise(-3.0f, [this] { return Z() <= kFinishZ + 0.6f; }));
        break;
    }
    DriveUntil(0.0f, 1.0f, 3.0, [this] { return std::abs(car_->speed()) < 0.05f; });
    if (c.drive.way != Way::kThrough) {
      const float stood = Z();
      EXPECT_NEAR(stood, c.drive.way == Way::kStopShort ? kFinishZ - 3.7f : kFinishZ, 1.0f);
    }
    DriveUntil(0.0f, 1.0f, c.drive.hold, reached);
    if (c.drive.drive_on)
      Cruise(4.0f, [this] { return Z() > kFinishZ + 10.0f; });
    RunSeconds(0.5);
    EXPECT_EQ(reached(), c.reached) << "the car stood at z = " << Z();
    RestartGame();
  }
}

}  // namespace
}  // namespace vorlan
