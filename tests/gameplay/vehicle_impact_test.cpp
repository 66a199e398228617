// What collisions cost the played vehicle's health, driven through the physics world: the blow of
// each contact as it begins, along its normal, shared by mass with what is hit; the shipped props
// are light and knocked away.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gameplay/gameplay_fixture.h"
#include "platform/content/content.h"
#include "platform/physics/physics.h"
#include "platform/physics/vehicle.h"

namespace vorlan {
namespace {

// Open road, well away from the fixture's levels; the car stands here facing +Z.
constexpr glm::vec3 kStart{-100.0f, 1.0f, -150.0f};

class VehicleImpactTest : public test::GameplayFixture {
 protected:
  // With the shipped game's props (and their models) in place of the fixture's.
  VehicleImpactTest() {
    const std::filesystem::path shipped =
        test::GameplayContentDir().parent_path().parent_path().parent_path() / "content";
    for (const char* file : {"resources/Props/Cone.json", "resources/Props/Barrel.json",
                             "models/props/cone.glb", "models/props/barrel.glb"}) {
      std::filesystem::create_directories((content_dir_.path() / file).parent_path());
      std::filesystem::copy_file(shipped / file, content_dir_.path() / file,
                                 std::filesystem::copy_options::overwrite_existing);
    }
    RestartGame();
  }

  vd::VehicleController& Car() { return *Controller()->PlayerMain->Get<vd::VehicleController>(); }
  float Health() { return Find("/Canvas/Health")->Get<vd::Slider>()->value; }

  // Level 2 played, the car moved to kStart and settled on its wheels.
  void Start() {
    Play("Default", 2);
    vd::SceneObject& car = Car().object();
    car.SetWorldPosition(kStart);
    car.SetWorldRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    Car().body()->ZeroVelocity();
    Car().body()->ZeroAngularVelocity();
    RunSeconds(0.5);
    ASSERT_FLOAT_EQ(Health(), 100.0f);
  }

  vd::SceneObject& Block(const std::string& name, glm::vec3 offset, glm::vec3 size) {
    vd::SceneObject& block = engine_->CreateObject(name);
    block.SetWorldPosition(kStart + offset);
    block.Add<vd::BoxCollider>().size = size;
    return block;
  }

  // A shipped prop, placed `offset` from the car's start.
  vd::SceneObject& Prop(const std::string& name, glm::vec3 offset) {
    vd::SceneObject* prop = engine_->Service<vd::Content>().Instantiate(
        vd::TemplateRef{"Props/" + name}, kStart + offset, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_NE(prop, nullptr) << name;
    return *prop;
  }
};

TEST_F(VehicleImpactTest, AHitCostsByTheSpeedAtWhichItMeets) {
  struct Case {
    const char* name;
    float speed;  // m/s along +Z at the start
    float steer;  // into a wall on the right, beside the car, under full throttle; 0: head-on
    float gap;    // from the car's right side to that wall
    float min_loss;
    float max_loss;
  };
  // The fixture's car: the default damage rules (5 m/s at least, 2 per m/s on the nearest of five
  // parts) and 10 off per hit.
  const Case cases[] = {
      // Met at an angle, then along the wall, its points coming and going: one light hit.
      {"a scrape along a wall for 2 s", 10.0f, 0.3f, 3.0f, 10.0f, 12.0f},
      {"a shallow scrape at 20 m/s", 20.0f, 0.1f, 0.5f, 0.0f, 0.0f},
      // Into a wall across the road 4 m ahead: 10 + 20 x 2 / 5 %.
      {"head-on at 20 m/s", 20.0f, 0.0f, 0.0f, 17.0f, 18.0f},
      {"head-on at 4 m/s, below the minimum", 4.0f, 0.0f, 0.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    vd::SceneObject& wall = c.steer != 0.0f
                                ? Block("Wall", {-1.5f - c.gap, 0.0f, 100.0f}, {1.0f, 2.0f, 240.0f})
                                : Block("Wall", {0.0f, 0.0f, 7.0f}, {20.0f, 2.0f, 2.0f});
    int contacts = 0;
    engine_->Service<vd::PhysicsWorld>().AddContactListener(
        wall, [&contacts](const vd::CollisionInfo&) { ++contacts; });
    Car().SetInput(c.steer != 0.0f ? 1.0f : 0.0f, c.steer, 0.0f);
    Car().body()->SetVelocity({0.0f, 0.0f, c.speed});
    RunSeconds(2.0);
    EXPECT_GE(contacts, 1) << "the wall was met";
    const float loss = 100.0f - Health();
    EXPECT_GE(loss, c.min_loss);
    EXPECT_LE(loss, c.max_loss);
    if (c.steer != 0.0f) {
      EXPECT_GT(Car().object().world_position().z, kStart.z + 2.0f * c.speed)
          << "driven on along it";
    }
    RestartGame();
  }
}

struct Knocked {
  glm::vec3 prop;
  glm::vec3 roof_cone;
  glm::vec3 car;
};

// A shipped prop hit at 20 m/s is knocked on ahead of the car, which hardly slows and takes no
// damage; neither does it from a cone dropped from 4 m onto its roof to rest there. Each run is
// made twice, each on a fresh engine of the same seed: the same to the last bit.
TEST_F(VehicleImpactTest, ShippedPropsAreKnockedAwayAndCostNothing) {
  for (const char* name : {"Cone", "Barrel"}) {
    std::vector<Knocked> runs;
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(std::string(name) + " run " + std::to_string(run));
      Start();
      vd::SceneObject& prop = Prop(name, {0.0f, -0.4f, 10.0f});
      ASSERT_NE(prop.Get<vd::RigidBody>(), nullptr);
      EXPECT_TRUE(prop.Get<vd::RigidBody>()->dynamic());
      vd::SceneObject& roof_cone = Prop("Cone", {0.0f, 4.0f, 0.0f});
      RunSeconds(1.0);
      Car().body()->SetVelocity({0.0f, 0.0f, 20.0f});
      RunSeconds(1.0);

      EXPECT_GT(prop.world_position().z, Car().object().world_position().z) << "pushed on ahead";
      EXPECT_GT(prop.world_position().z, kStart.z + 15.0f) << "knocked well past where it stood";
      EXPECT_GT(Car().speed(), 19.0f) << "barely slowed";
      EXPECT_FLOAT_EQ(Health(), 100.0f);
      EXPECT_EQ(Car().DamagePercent(), 0);
      runs.push_back(
          {prop.world_position(), roof_cone.world_position(), Car().object().world_position()});
      RestartGame();
    }
    EXPECT_EQ(runs[0].prop, runs[1].prop) << name;
    EXPECT_EQ(runs[0].roof_cone, runs[1].roof_cone) << name;
    EXPECT_EQ(runs[0].car, runs[1].car) << name;
  }
}

}  // namespace
}  // namespace vorlan
