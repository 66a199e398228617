// Each shipped vehicle, driven flat out on level ground, settles at the top speed its data
// predicts: the torque curve, the gears, the rev limiter, drag and rolling resistance. It keeps on
// its wheels at normal speeds and is steady at its top speed.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>
#include <gtest/gtest.h>

#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/physics/physics.h"
#include "platform/physics/vehicle.h"
#include "platform/services/settings_store.h"
#include "selection/Vorlan_PlayerSelection.h"
#include "session/GameManager.h"
#include "support/shipped_fixture.h"
#include "vorlan-drive/game_types.h"

namespace vorlan {
namespace {

const std::filesystem::path kContent = VD_CONTENT_DIR;

class ShippedTopSpeedTest : public vd::test::ShippedContentFixture {
 protected:
  // The shipped vehicles' paths, from the gameplay screen.
  std::vector<std::string> VehiclePaths() {
    engine_->LoadScreen("GamePlay");
    engine_->Frame();
    std::vector<std::string> paths;
    for (const auto& root : engine_->roots()) {
      for (const vd::VehicleController* car : root->GetAllInChildren<vd::VehicleController>(true))
        paths.push_back(car->object().path());
    }
    return paths;
  }

  // The gameplay screen with everything but the vehicle at `path` gone, the vehicle on a long
  // flat ground, `along` m from where the ground begins (far out, Bullet's rays against boxes lose
  // precision: a car 9 km from the origin reads its springs wrongly now and then).
  vd::VehicleController* Alone(const std::string& path, float along = 1000.0f) {
    Boot();
    engine_->LoadScreen("GamePlay");
    engine_->Frame();
    vd::SceneObject* car = engine_->FindPath(path);
    if (car == nullptr)
      return nullptr;
    vd::SceneObject* keep = car;
    while (keep->parent() != nullptr)
      keep = keep->parent();
    std::vector<vd::SceneObject*> others;
    for (const auto& root : engine_->roots()) {
      if (root.get() != keep)
        others.push_back(root.get());
    }
    for (vd::SceneObject* other : others)
      engine_->DestroyNow(*other);
    keep->SetShown(true);
    car->SetShown(true);
    // Boxes of a size the ground's rays meet cleanly, end to end.
    for (int i = 0; i < 100; ++i) {
      vd::SceneObject& ground = engine_->CreateObject("Ground " + std::to_string(i));
      ground.SetWorldPosition({0.0f, -0.5f, -10000.0f + 200.0f * static_cast<float>(i)});
      ground.Add<vd::BoxCollider>().size = {400.0f, 1.0f, 200.0f};
    }
    start_ = {0.0f, 0.0f, -10000.0f + along};
    car->SetWorldPosition(start_ + glm::vec3(0.0f, 1.0f, 0.0f));
    car->SetWorldRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    return car->Get<vd::VehicleController>();
  }

  // The ground's top under the car's start.
  glm::vec3 start_{0.0f};

  // A solid box on the ground: its centre `along` m ahead of the start, `across` to the car's
  // left, turned `yaw` degrees about up.
  void Box(const char* name, glm::vec3 size, float across, float along, float yaw = 0.0f) {
    vd::SceneObject& box = engine_->CreateObject(name);
    box.SetWorldPosition(start_ + glm::vec3(across, size.y / 2.0f, along));
    box.SetWorldRotation(glm::angleAxis(glm::radians(yaw), glm::vec3(0.0f, 1.0f, 0.0f)));
    box.Add<vd::BoxCollider>().size = size;
  }

  // Degrees between the car's up and the world's.
  static float Tilt(const vd::VehicleController& car) {
    const glm::vec3 up = car.object().world_rotation() * glm::vec3(0.0f, 1.0f, 0.0f);
    return glm::degrees(std::acos(std::clamp(up.y, -1.0f, 1.0f)));
  }

};

TEST_F(ShippedTopSpeedTest, EachVehicleReachesTheTopSpeedItsDataPredicts) {
  const std::vector<std::string> paths = VehiclePaths();
  ASSERT_EQ(paths.size(), 4u);
  float slowest = 1e9f, fastest = 0.0f;
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    vd::VehicleController* car = Alone(path);
    ASSERT_NE(car, nullptr);
    engine_->RunFrames(30);
    const float predicted = car->Predicted().top_speed;
    ASSERT_GT(predicted, 10.0f);
    car->SetInput(1.0f, 0.0f, 0.0f);
    int top_gear = 0;
    float peak_rpm = 0.0f;
    for (int second = 0; second < 120; ++second) {
      engine_->RunFrames(60);
      top_gear = std::max(top_gear, car->gear());
      peak_rpm = std::max(peak_rpm, car->rpm());
    }
    const float reached = car->speed();
    std::printf("%s: predicted %.2f m/s, reached %.2f m/s in gear %d at %.0f rpm\n", path.c_str(),
                static_cast<double>(predicted), static_cast<double>(reached), car->gear(),
                static_cast<double>(car->rpm()));
    EXPECT_NEAR(reached, predicted, predicted * 0.05f);
    // Settled, not still gaining.
    engine_->RunFrames(120);
    EXPECT_NEAR(car->speed(), reached, 0.3f);
    EXPECT_GE(top_gear, 3);
    EXPECT_LE(peak_rpm, car->powertrain.redlineRpm + 50.0f);
    EXPECT_EQ(car->WheelsOnGround(), 4);
    slowest = std::min(slowest, predicted);
    fastest = std::max(fastest, predicted);

    // Backwards, held to the reverse limit.
    car->SetInput(0.0f, 0.0f, 1.0f);
    engine_->RunFrames(600);
    car->SetInput(-1.0f, 0.0f, 0.0f);
    engine_->RunFrames(1200);
    EXPECT_EQ(car->gear(), -1);
    EXPECT_LT(car->speed(), -0.8f * car->powertrain.maxReverseSpeed);
    EXPECT_GT(car->speed(), -car->powertrain.maxReverseSpeed);
  }
  // The vehicles differ.
  EXPECT_GT(fastest, slowest * 1.1f);
}

// At normal speeds (80 km/h) each shipped vehicle keeps on its wheels through a sharp turn, a
// slalom and over a kerb struck at an angle: its low centre of mass and its anti-roll bars keep
// the body level.
TEST_F(ShippedTopSpeedTest, EachVehicleStaysOnItsWheelsInTurnsAndOverAKerb) {
  struct Case {
    const char* name;
    bool kerb;
    float steer;      // from the 20th frame on
    int slalom_half;  // frames a side, 0 for none
  };
  const Case cases[] = {
      {"sharp turn", false, 1.0f, 0},
      {"slalom", false, 1.0f, 36},
      {"kerb", true, 0.0f, 0},
      {"kerb while turning onto it", true, -0.3f, 0},
  };
  for (const std::string& path : VehiclePaths()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(path + ", " + c.name);
      vd::VehicleController* car = Alone(path, 10000.0f);
      ASSERT_NE(car, nullptr);
      EXPECT_GT(car->antiRoll, 0.0f);
      engine_->RunFrames(30);
      // 15 cm high, struck by the left wheels.
      if (c.kerb)
        Box("Kerb", {0.5f, 0.15f, 8.0f}, 0.9f, 30.0f, -15.0f);
      car->body()->SetVelocity({0.0f, 0.0f, 22.0f});
      car->SetInput(0.4f, 0.0f, 0.0f);
      float worst = 0.0f;
      for (int frame = 0; frame < 300; ++frame) {
        float steer = frame >= 20 ? c.steer : 0.0f;
        if (c.slalom_half > 0 && (frame / c.slalom_half) % 2 == 1)
          steer = -steer;
        car->SetInput(0.4f, steer, 0.0f);
        engine_->Frame();
        worst = std::max(worst, Tilt(*car));
      }
      EXPECT_LT(worst, 10.0f);
      car->SetInput(0.0f, 0.0f, 1.0f);
      engine_->RunFrames(120);
      EXPECT_EQ(car->WheelsOnGround(), 4);
    }
  }
}

// A 20 cm kerb (a pavement's edge, twice a road's), 0.5 m wide, struck at normal speeds at a
// shallow and a steeper angle while steering onto it: each shipped vehicle climbs it and comes
// down the other side on its wheels, neither rolled nor pitched far, and drives on.
TEST_F(ShippedTopSpeedTest, EachVehicleDrivesOverATallKerbWhileSteeringOntoIt) {
  struct Case {
    float kmh;
    float angle;  // degrees between the car's heading and the kerb
  };
  const Case cases[] = {{40.0f, 12.0f}, {40.0f, 30.0f}, {60.0f, 12.0f},
                        {60.0f, 30.0f}, {80.0f, 12.0f}, {80.0f, 30.0f}};
  for (const std::string& path : VehiclePaths()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(path + ", " + std::to_string(static_cast<int>(c.kmh)) + " km/h at " +
                   std::to_string(static_cast<int>(c.angle)) + " degrees");
      vd::VehicleController* car = Alone(path, 10000.0f);
      ASSERT_NE(car, nullptr);
      engine_->RunFrames(30);
      // Across the car's path 25 m ahead, its near end to the car's left (+X): steering left
      // (negative) turns the car further onto it.
      Box("Kerb", {0.5f, 0.2f, 60.0f}, 0.0f, 25.0f, -c.angle);
      const float speed = c.kmh / 3.6f;
      car->body()->SetVelocity({0.0f, 0.0f, speed});
      float worst_roll = 0.0f, worst_pitch = 0.0f;
      for (int frame = 0; frame < 240; ++frame) {
        car->SetInput(0.3f, frame >= 20 ? -0.25f : 0.0f, 0.0f);
        engine_->Frame();
        const glm::quat turn = car->object().world_rotation();
        const glm::vec3 left = turn * glm::vec3(1.0f, 0.0f, 0.0f);
        const glm::vec3 forward = turn * glm::vec3(0.0f, 0.0f, 1.0f);
        const auto degrees_off_level = [](float y) {
          return glm::degrees(std::asin(std::clamp(std::fabs(y), 0.0f, 1.0f)));
        };
        worst_roll = std::max(worst_roll, degrees_off_level(left.y));
        worst_pitch = std::max(worst_pitch, degrees_off_level(forward.y));
      }
      std::printf("%s %3.0f km/h %2.0f deg: roll %.1f, pitch %.1f, tilt %.1f, %.1f m/s\n",
                  path.c_str(), static_cast<double>(c.kmh), static_cast<double>(c.angle),
                  static_cast<double>(worst_roll), static_cast<double>(worst_pitch),
                  static_cast<double>(Tilt(*car)), static_cast<double>(car->speed()));
      // Over it: the kerb's line is behind the car, which is upright on its wheels and rolling.
      EXPECT_LT(worst_roll, 15.0f);
      EXPECT_LT(worst_pitch, 15.0f);
      EXPECT_LT(Tilt(*car), 3.0f);
      EXPECT_EQ(car->WheelsOnGround(), 4);
      EXPECT_GT(car->speed(), 0.5f * speed);
      // Beyond the kerb's line, on the side away from the start.
      const glm::vec3 at = car->object().world_position() - start_;
      const float a = glm::radians(c.angle);
      EXPECT_GT(at.x * std::cos(a) + (at.z - 25.0f) * std::sin(a), 3.0f);
    }
  }
}

// Flat out: no jitter, the wheels never sink, and a thin wall stops the car, never let through.
TEST_F(ShippedTopSpeedTest, EachVehicleIsSteadyAtTopSpeedAndAThinWallStopsIt) {
  for (const std::string& path : VehiclePaths()) {
    SCOPED_TRACE(path);
    vd::VehicleController* car = Alone(path, 10000.0f);
    ASSERT_NE(car, nullptr);
    engine_->RunFrames(30);
    const float top = car->Predicted().top_speed;
    car->body()->SetVelocity({0.0f, 0.0f, top});
    car->SetInput(1.0f, 0.0f, 0.0f);
    engine_->RunFrames(120);
    float shortest = 1e9f, height_low = 1e9f, height_high = -1e9f;
    for (int frame = 0; frame < 120; ++frame) {
      engine_->Frame();
      for (const vd::RaycastWheelState& w :
           engine_->Service<vd::PhysicsWorld>().VehicleWheels(car->object()))
        shortest = std::min(shortest, w.suspension_length);
      const float y = car->object().world_position().y;
      height_low = std::min(height_low, y);
      height_high = std::max(height_high, y);
      EXPECT_EQ(car->WheelsOnGround(), 4) << "frame " << frame;
    }
    EXPECT_NEAR(car->speed(), top, top * 0.05f);
    EXPECT_GT(shortest, 0.05f);  // the springs never bottom out
    EXPECT_LT(height_high - height_low, 0.01f);  // the body rides level
    // 10 cm of wall 60 m ahead, met at top speed in under 1.2 s.
    const float ahead = car->object().world_position().z - start_.z + 60.0f;
    Box("Wall", {20.0f, 3.0f, 0.1f}, 0.0f, ahead);
    engine_->RunFrames(240);
    EXPECT_LT(car->object().world_position().z - start_.z, ahead);
  }
}

// The vehicle screen's Speed and Acceleration bars are the vehicles' predicted numbers: Speed is
// the top speed in km/h over 2 (200 km/h fills the bar), Acceleration 100 x 4 s over the time to
// 100 km/h (4 s fills it).
TEST_F(ShippedTopSpeedTest, TheVehicleScreensRatingsComeFromTheVehiclesData) {
  const std::vector<std::string> paths = VehiclePaths();
  struct Rating {
    std::string name;
    int speed;
    int acceleration;
  };
  std::vector<Rating> predicted;
  for (const std::string& path : paths) {
    // Shown, so that its wheels take their radii from its model.
    const vd::VehicleController* car = Alone(path);
    ASSERT_NE(car, nullptr) << path;
    engine_->Frame();
    const vd::VehicleController::Prediction p = car->Predicted(100.0f / 3.6f);
    ASSERT_GT(p.time_to_reach, 0.0f) << path;
    predicted.push_back({car->object().name(),
                         static_cast<int>(std::lround(p.top_speed * 3.6f / 2.0f)),
                         static_cast<int>(std::lround(400.0f / p.time_to_reach))});
  }
  Boot();
  engine_->LoadScreen("PlayerSelection");
  engine_->Frame();
  const Vorlan_PlayerSelection* screen = nullptr;
  for (const auto& root : engine_->roots()) {
    if (screen == nullptr)
      screen = root->GetInChildren<Vorlan_PlayerSelection>();
  }
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(screen->Players.size(), predicted.size());
  for (std::size_t i = 0; i < predicted.size(); ++i) {
    const PlayerAttributes& shown = screen->Players[i];
    EXPECT_EQ(shown.Name, predicted[i].name);
    EXPECT_EQ(shown.Speed, predicted[i].speed) << shown.Name;
    EXPECT_EQ(shown.Acceleration, predicted[i].acceleration) << shown.Name;
  }
}

}  // namespace
}  // namespace vorlan
