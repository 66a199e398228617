// What the driven vehicle sounds like, heard through the recording backend while the physics
// world drives it: the engine's pitch following its speed, squeal while a wheel slides, a crash
// as loud as its impact.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gameplay/VehicleSounds.h"
#include "gameplay/gameplay_fixture.h"
#include "platform/audio/audio.h"
#include "platform/physics/physics.h"
#include "platform/physics/vehicle.h"

namespace vorlan {
namespace {

constexpr glm::vec3 kStart{-100.0f, 1.0f, -150.0f};

class VehicleSoundsTest : public test::GameplayFixture {
 protected:
  vd::VehicleController& Car() { return *Controller()->PlayerMain->Get<vd::VehicleController>(); }
  VehicleSounds& Sounds() { return *Car().object().Get<VehicleSounds>(); }
  vd::NullAudioBackend& Heard() {
    return dynamic_cast<vd::NullAudioBackend&>(vd::CurrentAudioBackend());
  }

  // Level 2 played, the car at kStart on its wheels, what was heard so far forgotten.
  void Start() {
    Play("Default", 2);
    ASSERT_NE(Car().object().Get<VehicleSounds>(), nullptr);
    vd::SceneObject& car = Car().object();
    car.SetWorldPosition(kStart);
    car.SetWorldRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    Car().body()->ZeroVelocity();
    Car().body()->ZeroAngularVelocity();
    RunSeconds(0.5);
    Heard().Clear();
  }

  std::vector<vd::AudioPlay> PlaysOf(const vd::AudioSource* source) {
    std::vector<vd::AudioPlay> found;
    for (const vd::AudioPlay& play : Heard().plays()) {
      if (source != nullptr && play.source == source->id())
        found.push_back(play);
    }
    return found;
  }
};

TEST_F(VehicleSoundsTest, TheEngineRisesWithTheSpeedAndSoundsFromTheCar) {
  Start();
  vd::AudioSource* engine = Sounds().engine_source();
  ASSERT_NE(engine, nullptr);
  EXPECT_TRUE(engine->playing());
  const float idle_volume = engine->volume;
  EXPECT_NEAR(engine->pitch, VehicleSounds::kIdlePitch, 0.02f) << "at rest, idling";

  Car().SetInput(1.0f, 0.0f, 0.0f);
  float last_pitch = engine->pitch;
  const int first_gear = Car().gear();
  bool dropped_at_a_shift = false;
  bool rose = false;
  for (int step = 0; step < 12; ++step) {
    const int gear = Car().gear();
    RunSeconds(0.5);
    SCOPED_TRACE("after " + std::to_string(0.5 * (step + 1)) + " s at " +
                 std::to_string(Car().speed()) + " m/s");
    // What the backend was last told for the engine is the pitch for the car's speed now.
    const vd::AudioUpdate* last = nullptr;
    for (const vd::AudioUpdate& update : Heard().updates()) {
      if (update.source == engine->id())
        last = &update;
    }
    ASSERT_NE(last, nullptr);
    const vd::VehicleEngine& revs = Car().powertrain;
    EXPECT_NEAR(last->pitch,
                VehicleSounds::EnginePitch((Car().rpm() - revs.idleRpm) /
                                           (revs.redlineRpm - revs.idleRpm)),
                0.02f);
    // Rising through a gear, falling when the next one goes in.
    if (Car().gear() == gear) {
      // Flat only while the engine still turns at idle (the clutch slips off the line).
      EXPECT_GE(last->pitch, last_pitch) << "rising while the car speeds up in gear " << gear;
      rose = rose || last->pitch > last_pitch;
    } else if (last->pitch < last_pitch) {
      dropped_at_a_shift = true;
    }
    last_pitch = last->pitch;
    EXPECT_GT(last->volume, idle_volume) << "louder on the throttle";
    // Heard from where the car is.
    EXPECT_LT(glm::distance(last->position, Car().object().world_position()), 0.01f);
  }
  EXPECT_GT(Car().speed(), 5.0f);
  EXPECT_GT(Car().gear(), first_gear) << "the run reaches a higher gear";
  EXPECT_TRUE(rose) << "the revs rise in gear";
  EXPECT_TRUE(dropped_at_a_shift) << "the pitch follows the revs, not the speed";
}

TEST_F(VehicleSoundsTest, TheTyresSquealWhileAWheelSlidesOnly) {
  struct Case {
    const char* name;
    float speed;  // m/s along +Z at the start
    float throttle, steer, brake;
    bool squeals;
    float brake_force = 0.0f;  // N per wheel in place of the fixture car's, when set
  };
  const Case cases[] = {
      {"rolling straight on", 12.0f, 0.0f, 0.0f, 0.0f, false},
      {"standing still", 0.0f, 0.0f, 0.0f, 0.0f, false},
      // The fixture car's own brakes (3,000 N) hold just within the grip of its rear wheels as
      // the nose dips, so on a flat ground they do not lock; brakes twice as strong do.
      {"braking hard from 15 m/s", 15.0f, 0.0f, 0.0f, 1.0f, true, 6000.0f},
      {"braking hard from 15 m/s within the grip", 15.0f, 0.0f, 0.0f, 1.0f, false},
      {"flung sideways at 10 m/s", 0.0f, 0.0f, 0.0f, 0.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    vd::AudioSource* tyres = Sounds().tyre_source();
    ASSERT_NE(tyres, nullptr);
    if (c.brake_force > 0.0f)
      Car().brakeForce = c.brake_force;
    Car().SetInput(c.throttle, c.steer, c.brake);
    Car().body()->SetVelocity(c.squeals && c.speed == 0.0f ? glm::vec3(10.0f, 0.0f, 0.0f)
                                                          : glm::vec3(0.0f, 0.0f, c.speed));
    RunSeconds(0.3);
    const std::vector<vd::AudioPlay> plays = PlaysOf(tyres);
    EXPECT_EQ(!plays.empty(), c.squeals);
    for (const vd::AudioPlay& play : plays) {
      EXPECT_TRUE(play.loop);
      EXPECT_TRUE(play.positional);
      EXPECT_EQ(play.clip, "sounds/squeal.wav");
      EXPECT_GT(play.volume, 0.0f);
    }
    RestartGame();
  }
}

TEST_F(VehicleSoundsTest, ACrashSoundsAsLoudAsItsImpact) {
  std::vector<float> volumes;
  for (float speed : {8.0f, 20.0f}) {
    SCOPED_TRACE(std::to_string(speed) + " m/s");
    Start();
    vd::SceneObject& wall = engine_->CreateObject("Wall");
    wall.SetWorldPosition(kStart + glm::vec3(0.0f, 0.0f, 7.0f));
    wall.Add<vd::BoxCollider>().size = {20.0f, 2.0f, 2.0f};
    Car().body()->SetVelocity({0.0f, 0.0f, speed});
    RunSeconds(1.5);
    const std::vector<vd::AudioPlay> plays = PlaysOf(Sounds().impact_source());
    ASSERT_EQ(plays.size(), 1u) << "one crash";
    EXPECT_TRUE(plays[0].once);
    EXPECT_EQ(plays[0].clip, "sounds/impact.wav");
    volumes.push_back(plays[0].volume);
    RestartGame();
  }
  EXPECT_LT(volumes[0], volumes[1]);
}

TEST(VehicleSoundsRules, EachSoundFollowsItsInputWithinItsRange) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FLOAT_EQ(VehicleSounds::EnginePitch(0.0f), VehicleSounds::kIdlePitch);
  EXPECT_FLOAT_EQ(VehicleSounds::EnginePitch(1.0f), VehicleSounds::kTopPitch);
  EXPECT_FLOAT_EQ(VehicleSounds::EnginePitch(3.0f), VehicleSounds::kTopPitch);
  EXPECT_FLOAT_EQ(VehicleSounds::EnginePitch(nan), VehicleSounds::kIdlePitch);
  EXPECT_LT(VehicleSounds::EngineVolume(0.5f, 0.0f), VehicleSounds::EngineVolume(0.5f, 1.0f));
  EXPECT_FLOAT_EQ(VehicleSounds::EngineVolume(0.5f, -1.0f), VehicleSounds::EngineVolume(0.5f, 1.0f))
      << "reversing pulls as hard";
  EXPECT_LE(VehicleSounds::EngineVolume(1.0f, 1.0f), 1.0f);
  EXPECT_EQ(VehicleSounds::SquealVolume(1.0f), 0.0f) << "a firm turn does not squeal";
  EXPECT_FLOAT_EQ(VehicleSounds::SquealVolume(20.0f), 1.0f);
  EXPECT_LT(VehicleSounds::ImpactVolume(5.0f), VehicleSounds::ImpactVolume(15.0f));
  EXPECT_FLOAT_EQ(VehicleSounds::ImpactVolume(100.0f), 1.0f);
}

}  // namespace
}  // namespace vorlan
