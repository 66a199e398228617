#include "platform/physics/vehicle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <glm/trigonometric.hpp>
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/model/model.h"
#include "platform/model/model_object.h"
#include "platform/physics/physics.h"
#include "platform/script/commands.h"
#include "platform/script/script_runner.h"
#include "support/fixture.h"
#include "support/glb_builder.h"

namespace vd {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// --- the rules, by table ---

TEST(VehicleDamageRule, WhichCollisionsCountAsDamage) {
  struct Case {
    const char* name;
    std::size_t points;
    float speed;
    bool enabled;
    std::vector<int> layers;
    int other_layer;
    bool counts;
  };
  const Case cases[] = {
      {"just below the minimum speed", 2, 4.9f, true, {}, 0, false},
      {"at the minimum speed", 2, 5.0f, true, {}, 0, true},
      {"well above it", 1, 30.0f, true, {}, 0, true},
      {"no contact points", 0, 30.0f, true, {}, 0, false},
      {"damage off", 2, 30.0f, false, {}, 0, false},
      {"a layer that does not pass", 2, 30.0f, true, {2, 4}, 3, false},
      {"a layer that passes", 2, 30.0f, true, {2, 3}, 3, true},
      {"no layers: every layer passes", 2, 30.0f, true, {}, 9, true},
      {"a speed that is not a number", 2, kNaN, true, {}, 0, false},
  };
  for (const Case& c : cases) {
    VehicleController rules;
    rules.damageEnabled = c.enabled;
    rules.damageLayers = c.layers;
    CollisionInfo collision;
    collision.points.assign(c.points, glm::vec3(0.0f));
    collision.impact_speed = c.speed;
    collision.other_layer = c.other_layer;
    EXPECT_EQ(rules.CountsAsDamage(collision), c.counts) << c.name;
  }
}

TEST(VehicleDamagePercent, MeanOfDamageOverStrength) {
  struct Case {
    const char* name;
    std::vector<std::pair<float, float>> parts;  // damage, strength
    int percent;
  };
  const Case cases[] = {
      {"new", {{0, 100}, {0, 100}, {0, 100}, {0, 100}, {0, 100}}, 0},
      {"one part half gone", {{50, 100}, {0, 100}, {0, 100}, {0, 100}, {0, 100}}, 10},
      {"mixed strengths", {{20, 40}, {10, 10}, {0, 5}, {30, 60}, {25, 50}}, 50},
      {"truncated, not rounded", {{2, 3}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}, 13},
      {"every part off", {{100, 100}, {100, 100}, {100, 100}, {100, 100}, {100, 100}}, 100},
      {"strength 0 counts 0", {{10, 0}, {50, 100}, {50, 100}, {50, 100}, {50, 100}}, 40},
      {"0 over 0 counts 0", {{0, 0}, {100, 100}, {100, 100}, {100, 100}, {100, 100}}, 80},
      {"NaN damage counts 0", {{kNaN, 100}, {100, 100}, {100, 100}, {100, 100}, {100, 100}}, 80},
      {"NaN strength counts 0", {{10, kNaN}, {100, 100}, {100, 100}, {100, 100}, {0, 100}}, 60},
      {"above 100 is clamped", {{1000, 100}, {0, 100}, {0, 100}, {0, 100}, {0, 100}}, 100},
      {"below 0 is clamped", {{-500, 100}, {10, 100}, {0, 100}, {0, 100}, {0, 100}}, 0},
      {"no parts", {}, 0},
  };
  for (const Case& c : cases) {
    std::vector<VehiclePart> parts;
    for (const auto& [damage, strength] : c.parts)
      parts.push_back(VehiclePart{"part", damage, strength, glm::vec3(0.0f)});
    EXPECT_EQ(VehicleController::DamagePercentOf(parts), c.percent) << c.name;
  }
}

TEST(VehicleInput, ClampedAndKept) {
  struct Case {
    float throttle, steer, brake;
    float want_throttle, want_steer, want_brake;
  };
  const Case cases[] = {
      {0.5f, -0.25f, 1.0f, 0.5f, -0.25f, 1.0f},
      {2.0f, -3.0f, 7.0f, 1.0f, -1.0f, 1.0f},
      {kNaN, kNaN, kNaN, 0.0f, 0.0f, 0.0f},
      {-1.0f, 1.0f, -2.0f, -1.0f, 1.0f, -1.0f},
  };
  VehicleController controller;
  for (const Case& c : cases) {
    controller.SetInput(c.throttle, c.steer, c.brake);
    EXPECT_EQ(controller.throttle(), c.want_throttle);
    EXPECT_EQ(controller.steer(), c.want_steer);
    EXPECT_EQ(controller.brake(), c.want_brake);
  }
}

// --- a car in a small world ---

class VehicleTest : public test::EngineFixture {
 protected:
  // A flat road whose top is y = 0.
  void Road() {
    SceneObject& road = engine_.CreateObject("Road");
    road.SetLocalPosition({0, -0.5f, 0});
    road.Add<BoxCollider>().size = {400, 1, 400};
  }

  VehicleController& Car(glm::vec3 position = {0, 1, 0}) {
    SceneObject& car = engine_.CreateObject("Car");
    car.SetLocalPosition(position);
    car.Add<BoxCollider>().size = {1.8f, 0.8f, 4.2f};
    car.Add<RigidBody>().mass = 1500.0f;
    return car.Add<VehicleController>();
  }

  // Runs frames until `done` holds, at most `limit`; returns how many ran.
  template <class Done>
  int RunUntil(int limit, Done done) {
    int frames = 0;
    while (frames < limit && !done()) {
      engine_.Frame();
      ++frames;
    }
    return frames;
  }
};

TEST_F(VehicleTest, ACarOnAFlatRoadSpeedsUpWithThrottleAndStopsWithTheBrake) {
  Road();
  VehicleController& car = Car();
  engine_.RunFrames(90);
  ASSERT_EQ(car.WheelsOnGround(), 4);
  EXPECT_NEAR(car.speed(), 0.0f, 0.05f);
  const float rest_height = car.object().world_position().y;
  EXPECT_GT(rest_height, 0.6f);  // on its wheels, the body off the road
  EXPECT_LT(rest_height, 1.0f);
  EXPECT_TRUE(log_.lines().empty());

  car.SetInput(1, 0, 0);
  engine_.RunFrames(180);
  EXPECT_GT(car.speed(), 8.0f);
  EXPECT_GT(car.object().world_position().z, 10.0f);
  EXPECT_NEAR(car.object().world_position().x, 0.0f, 0.2f);
  EXPECT_EQ(car.WheelsOnGround(), 4);

  car.SetInput(0, 0, 1);
  const int braking = RunUntil(600, [&] { return car.speed() < 0.05f; });
  EXPECT_LT(braking, 240) << "still at " << car.speed() << " m/s";
  const float stopped_at = car.object().world_position().z;
  engine_.RunFrames(60);
  EXPECT_NEAR(car.object().world_position().z, stopped_at, 0.05f);

  car.SetInput(-1, 0, 0);
  engine_.RunFrames(60);
  EXPECT_LT(car.speed(), -1.0f);
  EXPECT_LT(car.object().world_position().z, stopped_at);
}

TEST_F(VehicleTest, PositiveSteerTurnsRight) {
  struct Case {
    float steer;
    float sign_of_x;  // +X is the car's left
  };
  Road();
  for (const Case c : {Case{1.0f, -1.0f}, Case{-1.0f, 1.0f}}) {
    VehicleController& car = Car();
    engine_.RunFrames(30);
    car.SetInput(0.5f, c.steer, 0);
    engine_.RunFrames(180);
    EXPECT_GT(car.object().world_position().x * c.sign_of_x, 2.0f) << "steer " << c.steer;
    engine_.DestroyNow(car.object());
  }
}

TEST_F(VehicleTest, CollisionsDamageTheNearestPartByTheRules) {
  struct Case {
    const char* name;
    float speed;
    int wall_layer;
    std::vector<int> damage_layers;
    bool damaged;
  };
  const Case cases[] = {
      {"a hard hit", 12.0f, 0, {}, true},
      {"a bump below the minimum speed", 3.0f, 0, {}, false},
      {"a wall whose layer is filtered out", 12.0f, 5, {1}, false},
      {"a wall whose layer passes", 12.0f, 5, {1, 5}, true},
  };
  Road();
  for (const Case& c : cases) {
    SceneObject& wall = engine_.CreateObject("Wall");
    wall.SetLocalPosition({0, 1, 15});
    wall.SetLayer(c.wall_layer);
    wall.Add<BoxCollider>().size = {10, 2, 1};
    VehicleController& car = Car();
    car.damageLayers = c.damage_layers;
    std::vector<CollisionInfo> damages;
    car.onDamaged.Add([&](const CollisionInfo& collision) { damages.push_back(collision); });
    engine_.RunFrames(30);
    car.body()->SetVelocity({0, 0, c.speed});
    engine_.RunFrames(300);

    ASSERT_EQ(damages.size(), c.damaged ? 1u : 0u) << c.name;
    if (c.damaged) {
      EXPECT_EQ(damages.front().other.get(), wall.Get<Collider>()) << c.name;
      EXPECT_NEAR(damages.front().relative_speed, c.speed, 0.5f) << c.name;
      // The front bumper took it all: relative speed x 2.
      const VehiclePart& bumper = car.parts[3];
      ASSERT_EQ(bumper.name, "front bumper");
      EXPECT_NEAR(bumper.damage, c.speed * car.damagePerSpeed, 1.0f) << c.name;
      EXPECT_EQ(car.DamagePercent(), static_cast<int>(bumper.damage / 5.0f)) << c.name;
    } else {
      EXPECT_EQ(car.DamagePercent(), 0) << c.name;
    }
    engine_.DestroyNow(car.object());
    engine_.DestroyNow(wall);
  }
}

// A car standing flush beside a wall and driven along it, steered into it, rubs along the wall for
// seconds while its contact points come and go: one contact, met with next to none of its speed,
// no damage.
TEST_F(VehicleTest, ACarRubbingAlongAWallIsInOneContact) {
  Road();
  SceneObject& wall = engine_.CreateObject("Wall");
  wall.SetLocalPosition({-1.4f, 1, 100});  // its face at x = -0.9, the car's right side
  wall.Add<BoxCollider>().size = {1, 2, 240};
  VehicleController& car = Car();
  std::vector<CollisionInfo> contacts;
  engine_.Service<PhysicsWorld>().AddContactListener(car.object(), [&](const CollisionInfo& c) {
    if (c.other.get() == wall.Get<Collider>())
      contacts.push_back(c);
  });
  int damages = 0;
  car.onDamaged.Add([&](const CollisionInfo&) { ++damages; });
  engine_.RunFrames(30);
  car.body()->SetVelocity({0, 0, 8});
  car.SetInput(1, 0.25f, 0);
  engine_.RunFrames(240);

  EXPECT_GT(car.object().world_position().z, 40.0f) << "driven on along the wall";
  EXPECT_NEAR(car.object().world_position().x, 0.0f, 0.05f) << "held by the wall";
  ASSERT_EQ(contacts.size(), 1u);
  EXPECT_LT(contacts.front().normal_speed, 0.5f);
  EXPECT_EQ(damages, 0);
}

TEST_F(VehicleTest, DamageStopsAtAPartsStrength) {
  VehicleController& car = Car();
  CollisionInfo collision;
  collision.points = {{0.0f, 1.0f, -2.1f}};  // at the rear bumper (the car stands at y = 1)
  collision.impact_speed = 40.0f;
  car.ApplyDamage(collision);
  EXPECT_EQ(car.parts[4].name, "rear bumper");
  EXPECT_FLOAT_EQ(car.parts[4].damage, 80.0f);
  car.ApplyDamage(collision);
  EXPECT_FLOAT_EQ(car.parts[4].damage, 100.0f);
  EXPECT_TRUE(car.parts[4].detached());
  EXPECT_EQ(car.DamagePercent(), 20);
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(car.parts[i].damage, 0.0f) << car.parts[i].name;
}

TEST_F(VehicleTest, RepairRestoresEveryPartAndTellsItsListeners) {
  VehicleController& car = Car();
  for (VehiclePart& part : car.parts)
    part.damage = part.strength * 0.75f;
  ASSERT_EQ(car.DamagePercent(), 75);
  int repaired = 0;
  int percent_when_told = -1;
  car.onRepaired.Add([&] {
    ++repaired;
    percent_when_told = car.DamagePercent();
  });

  // As an authored hook would call it.
  ASSERT_TRUE(car.type().Call(car, "Repair"));
  EXPECT_EQ(repaired, 1);
  EXPECT_EQ(percent_when_told, 0);
  for (const VehiclePart& part : car.parts) {
    EXPECT_EQ(part.damage, 0.0f) << part.name;
    EXPECT_FALSE(part.detached()) << part.name;
  }
}

TEST_F(VehicleTest, AScriptDrivesTheCarThroughACheckpoint) {
  Road();
  SceneObject& gate = engine_.CreateObject("Gate");
  gate.SetLocalPosition({0, 1.5f, 30});
  auto& volume = gate.Add<BoxCollider>();
  volume.size = {10, 3, 1};
  volume.isTrigger = true;
  VehicleController& car = Car();
  car.object().SetTag("Player");
  std::vector<std::string> heard;
  engine_.Service<PhysicsWorld>().AddTriggerListener([&](Collider&, Collider& other, bool in) {
    heard.push_back((in ? "entered " : "left ") + other.object().name());
  });

  std::ostringstream out;
  ScriptRunner runner(engine_, out);
  RegisterPhysicsScriptCommands(runner.commands(), "Player");
  ASSERT_EQ(runner.RunText("frames 30\ndrive 1 0\nframes 300\ndrive 0 0.5 1\n"), 0) << out.str();
  EXPECT_EQ(car.throttle(), 0.0f);
  EXPECT_EQ(car.steer(), 0.5f);
  EXPECT_EQ(car.brake(), 1.0f);
  EXPECT_GT(car.object().world_position().z, 35.0f);
  EXPECT_EQ(heard, (std::vector<std::string>{"entered Car", "left Car"}));
}

// Without its controller the body stays in the world as a plain box: no wheels hold it up, no
// controls are asked for. Hidden and shown again, a car is on its wheels once more.
TEST_F(VehicleTest, AVehicleGoesWithItsControllerAndComesBackWithIt) {
  Road();
  VehicleController& car = Car();
  SceneObject& object = car.object();
  PhysicsWorld& world = engine_.Service<PhysicsWorld>();
  engine_.RunFrames(60);
  ASSERT_EQ(world.VehicleWheels(object).size(), 4u);

  object.SetShown(false);
  engine_.Frame();
  EXPECT_TRUE(world.VehicleWheels(object).empty());
  object.SetShown(true);
  engine_.RunFrames(60);
  EXPECT_EQ(car.WheelsOnGround(), 4);

  // Its body made anew (hidden and shown) stays a plain box as well.
  engine_.DestroyNow(car);
  for (bool shown : {true, false, true}) {
    object.SetShown(shown);
    engine_.RunFrames(60);
    EXPECT_TRUE(world.VehicleWheels(object).empty()) << shown;
  }
  EXPECT_EQ(world.body_count(), 2u);
  // Settled on its box: half of its 0.8 m height above the road.
  EXPECT_NEAR(object.world_position().y, 0.4f, 0.05f);
}

TEST_F(VehicleTest, AVehicleWithoutABodyIsAnError) {
  SceneObject& lonely = engine_.CreateObject("Lonely");
  lonely.Add<VehicleController>();
  engine_.Frame();
  EXPECT_EQ(log_.Count(LogLevel::Error, "The vehicle /Lonely needs a RigidBody"), 1);
}

// --- a car whose wheels come from its model ---

// A box body 2 x 1 x 4 m standing 0.3 m above the ground, front wheels of 0.3 m and rear wheels
// of 0.4 m radius, each a node at its hub.
class ModelCarTest : public VehicleTest {
 protected:
  static constexpr float kFront = 0.3f;
  static constexpr float kRear = 0.4f;

  ModelCarTest() {
    RegisterModelTypes();
    engine_.Service<ModelLibrary>().SetFolder(data_dir_.path());
    test::GlbBuilder b;
    const int body = b.Mesh("body", {{{-1, 0.3f, -2},
                                      {1, 0.3f, -2},
                                      {1, 1.3f, -2},
                                      {-1, 1.3f, -2},
                                      {-1, 0.3f, 2},
                                      {1, 0.3f, 2},
                                      {1, 1.3f, 2},
                                      {-1, 1.3f, 2}},
                                     {},
                                     {},
                                     {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                      3, 6, 2, 3, 7, 6, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5},
                                     -1});
    std::vector<int> roots{b.Node({{"name", "body"}, {"mesh", body}})};
    for (const auto& [name, radius, z] : {std::tuple{"front", kFront, 1.3f},
                                          std::tuple{"rear", kRear, -1.3f}}) {
      const int wheel = b.Mesh(std::string("wheel_") + name, Disc(radius));
      for (const auto& [side, x] : {std::pair{"left", 0.8f}, std::pair{"right", -0.8f}}) {
        roots.push_back(b.Node({{"name", std::string("wheel_") + name + "_" + side},
                                {"mesh", wheel},
                                {"translation", {x, radius, z}}}));
      }
    }
    b.Scene(roots);
    std::filesystem::create_directories(data_dir_.path() / "models");
    std::ofstream(data_dir_.path() / "models/car.glb", std::ios::binary) << b.Glb();
  }

  // A flat disc about the X axis: a fan of 12 triangles.
  static test::GlbBuilder::MeshData Disc(float radius) {
    test::GlbBuilder::MeshData disc;
    disc.positions.push_back({0, 0, 0});
    for (int k = 0; k < 12; ++k) {
      const float t = 6.2831853f * static_cast<float>(k) / 12.0f;
      disc.positions.push_back({0, radius * std::cos(t), radius * std::sin(t)});
      disc.indices.insert(disc.indices.end(), {0, static_cast<std::uint16_t>(1 + k),
                                               static_cast<std::uint16_t>(1 + (k + 1) % 12)});
    }
    return disc;
  }

  VehicleController& ModelCar(glm::vec3 position = {0, 0.2f, 0}) {
    // Made hidden: the wheels are read as the controller is shown.
    SceneObject& car = engine_.CreateObject("Car");
    car.SetShown(false);
    car.SetLocalPosition(position);
    auto& model = car.Add<Model>();
    model.model = AssetPath{"models/car.glb"};
    auto& hull = car.Add<MeshCollider>();
    hull.model = model.model;
    hull.mesh = "body";
    car.Add<RigidBody>().mass = 1500.0f;
    auto& controller = car.Add<VehicleController>();
    controller.wheels = {{"wheel_front_left", {}, true, false},
                         {"wheel_front_right", {}, true, false},
                         {"wheel_rear_left", {}, false, true},
                         {"wheel_rear_right", {}, false, true}};
    car.SetShown(true);
    return controller;
  }

  SceneObject& Node(VehicleController& car, const char* name) {
    SceneObject* node = car.object().FindChild(name);
    EXPECT_NE(node, nullptr) << name;
    return *node;
  }

  // How far the springs give under the car's weight: g / (4 wheels x stiffness 20).
  static float Sag() { return 9.81f / 80.0f; }
};

TEST_F(ModelCarTest, EachWheelTakesItsPlaceAndRadiusFromItsNodeAndTheCarStandsAsModelled) {
  Road();
  VehicleController& car = ModelCar();
  engine_.Frame();
  const auto& setups = car.wheel_setups();
  ASSERT_EQ(setups.size(), 4u);
  const float radii[] = {kFront, kFront, kRear, kRear};
  const glm::vec3 hubs[] = {{0.8f, kFront, 1.3f}, {-0.8f, kFront, 1.3f},
                            {0.8f, kRear, -1.3f}, {-0.8f, kRear, -1.3f}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(setups[i].radius, radii[i], 1e-5f) << i;
    EXPECT_NEAR(setups[i].connection.x, hubs[i].x, 1e-5f) << i;
    EXPECT_NEAR(setups[i].connection.z, hubs[i].z, 1e-5f) << i;
    // Fixed above the hub by the spring's rest length less what the weight takes.
    EXPECT_NEAR(setups[i].connection.y, hubs[i].y + car.suspensionRestLength - Sag(), 1e-4f) << i;
  }

  engine_.RunFrames(180);
  ASSERT_EQ(car.WheelsOnGround(), 4);
  // The model's origin is on the ground, and each wheel node is back at its hub.
  EXPECT_NEAR(car.object().world_position().y, 0.0f, 0.02f);
  const char* names[] = {"wheel_front_left", "wheel_front_right", "wheel_rear_left",
                         "wheel_rear_right"};
  for (std::size_t i = 0; i < 4; ++i) {
    const glm::vec3 at = Node(car, names[i]).local().position;
    EXPECT_NEAR(at.x, hubs[i].x, 1e-4f) << names[i];
    EXPECT_NEAR(at.y, hubs[i].y, 0.02f) << names[i];
    EXPECT_NEAR(at.z, hubs[i].z, 1e-4f) << names[i];
  }
  EXPECT_EQ(log_.Count(LogLevel::Error, ""), 0);
}

// The centre of mass set up off the object's origin moves what the body turns about, not where
// the wheels are: the car stands as modelled all the same. A hull's clearance raises its
// underside: resting on the ground without wheels, the body sits that high.
TEST_F(ModelCarTest, TheCentreOfMassAndTheHullsClearanceLeaveTheCarStandingAsModelled) {
  Road();
  for (const glm::vec3 com : {glm::vec3(0.0f), glm::vec3(0.0f, 0.6f, 0.0f),
                              glm::vec3(0.0f, -0.4f, 0.1f)}) {
    SCOPED_TRACE(com.y);
    VehicleController& car = ModelCar();
    car.object().SetShown(false);
    car.body()->centerOfMass = com;
    car.object().SetShown(true);
    engine_.RunFrames(180);
    EXPECT_EQ(car.WheelsOnGround(), 4);
    EXPECT_NEAR(car.object().world_position().y, 0.0f, 0.02f);
    const glm::vec3 up = car.object().world_rotation() * glm::vec3(0.0f, 1.0f, 0.0f);
    EXPECT_GT(up.y, std::cos(glm::radians(1.0f)));
    engine_.DestroyNow(car.object());
  }
  // The mesh's underside is 0.3 m up from its origin; without a clearance the hull rests on its
  // margin (4 cm), with one its surface is at it.
  for (const auto& [clearance, rests] : {std::pair{0.0f, -0.26f}, std::pair{0.5f, -0.5f}}) {
    SCOPED_TRACE(clearance);
    SceneObject& body = engine_.CreateObject("Hull");
    body.SetLocalPosition({0.0f, 0.5f, 0.0f});
    auto& hull = body.Add<MeshCollider>();
    hull.model = AssetPath{"models/car.glb"};
    hull.mesh = "body";
    hull.clearance = clearance;
    body.Add<RigidBody>().mass = 100.0f;
    engine_.RunFrames(180);
    EXPECT_NEAR(body.world_position().y, rests, 0.01f);
    engine_.DestroyNow(body);
  }
}

// Hidden and shown again (a revive, a respawn) the wheels come from the model as authored, not
// from where the turning, sprung node objects stood.
TEST_F(ModelCarTest, AWheelsPlaceIsTheModelsNotWhereItsNodeWasLeft) {
  Road();
  VehicleController& car = ModelCar();
  engine_.Frame();
  const std::vector<RaycastWheelSetup> first = car.wheel_setups();
  car.SetInput(1, 1, 0);
  engine_.RunFrames(60);
  car.object().SetWorldPosition({0, 4, 0});  // in the air: the springs at full length
  engine_.Frame();
  car.object().SetShown(false);
  engine_.Frame();
  car.object().SetShown(true);
  engine_.Frame();
  ASSERT_EQ(car.wheel_setups().size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(car.wheel_setups()[i].connection, first[i].connection) << i;
    EXPECT_EQ(car.wheel_setups()[i].radius, first[i].radius) << i;
  }
}

// Rolling forwards the top of each wheel goes forwards, by the distance over its radius.
TEST_F(ModelCarTest, TheWheelNodesSpinAsTheWheelsRoll) {
  Road();
  VehicleController& car = ModelCar();
  engine_.RunFrames(60);
  car.SetInput(1, 0, 0);
  engine_.RunFrames(180);
  for (const auto& [name, radius] : {std::pair{"wheel_front_left", kFront},
                                     std::pair{"wheel_rear_right", kRear}}) {
    SceneObject& node = Node(car, name);
    const glm::quat before = node.local().rotation;
    const float z = car.object().world_position().z;
    engine_.Frame();
    const float travelled = car.object().world_position().z - z;
    const glm::quat turn = node.local().rotation * glm::inverse(before);
    // About +X by travelled / radius: the top point (0, 1, 0) tips towards +Z.
    const glm::vec3 top = turn * glm::vec3(0, 1, 0);
    ASSERT_GT(travelled, 0.1f);
    EXPECT_NEAR(std::atan2(top.z, top.y), travelled / radius, 0.1f * travelled / radius) << name;
    EXPECT_NEAR(top.x, 0.0f, 1e-4f) << name;
  }
}

TEST_F(ModelCarTest, TheFrontWheelNodesTurnWithTheSteering) {
  Road();
  VehicleController& car = ModelCar();
  engine_.RunFrames(60);
  car.SetInput(0, 1, 0);  // full right, standing
  engine_.RunFrames(30);  // past the ease-in
  for (const char* name : {"wheel_front_left", "wheel_front_right"}) {
    const glm::vec3 forward = Node(car, name).local().rotation * glm::vec3(0, 0, 1);
    // Right is -X: turned by the full 30 degrees.
    EXPECT_NEAR(std::atan2(forward.x, forward.z), -glm::radians(car.maxSteerAngle), 1e-3f)
        << name;
  }
  for (const char* name : {"wheel_rear_left", "wheel_rear_right"}) {
    const glm::vec3 forward = Node(car, name).local().rotation * glm::vec3(0, 0, 1);
    EXPECT_NEAR(forward.x, 0.0f, 1e-4f) << name;
  }
}

// The wheels ease toward the steering input and back, so a 50 ms tap still turns them; at speed
// they turn less far.
TEST_F(ModelCarTest, SteeringEasesInAndOutAnswersATapAndLocksLessAtSpeed) {
  Road();
  VehicleController& car = ModelCar();
  engine_.RunFrames(60);
  const auto front_angle = [&] {
    return engine_.Service<PhysicsWorld>().VehicleWheels(car.object()).at(0).steering;
  };
  const float lock = glm::radians(car.maxSteerAngle);
  car.SetInput(0, 1, 0);
  engine_.RunFrames(3);  // a 50 ms tap
  const float tapped = -front_angle();
  EXPECT_GT(tapped, 0.15f * lock) << "the tap turned the wheels";
  EXPECT_LT(tapped, 0.5f * lock) << "eased in, not at once";
  car.SetInput(0, 0, 0);
  engine_.RunFrames(1);
  EXPECT_LT(-front_angle(), tapped);
  engine_.RunFrames(20);
  EXPECT_NEAR(front_angle(), 0.0f, 1e-5f) << "back to straight";

  // Full lock standing, and about half of it at steerFadeSpeed.
  car.SetInput(0, 1, 0);
  engine_.RunFrames(30);
  EXPECT_NEAR(-front_angle(), lock, 1e-3f);
  car.SetInput(0, 0, 0);
  engine_.RunFrames(30);
  car.object().Get<RigidBody>()->SetVelocity(
      car.object().world_rotation() * glm::vec3(0, 0, car.steerFadeSpeed));
  car.SetInput(0, 1, 0);
  engine_.RunFrames(20);
  EXPECT_NEAR(-front_angle() / lock, 1.0f / (1.0f + car.speed() / car.steerFadeSpeed), 0.05f);
  EXPECT_LT(-front_angle(), 0.6f * lock);
}

// The handbrake holds the rear wheels: a car rolling at 10 m/s stops sooner than one coasting,
// and the throttle does not pull it on.
TEST_F(ModelCarTest, TheHandbrakeStopsTheCarAgainstTheThrottle) {
  Road();
  VehicleController& car = ModelCar();
  engine_.RunFrames(60);
  const glm::vec3 forward = car.object().world_rotation() * glm::vec3(0, 0, 1);
  car.object().Get<RigidBody>()->SetVelocity(forward * 10.0f);
  engine_.RunFrames(60);
  const float coasting = car.speed();
  car.object().Get<RigidBody>()->SetVelocity(forward * 10.0f);
  car.SetHandbrake(true);
  engine_.RunFrames(60);
  EXPECT_LT(car.speed(), coasting - 3.0f);
  car.SetInput(1, 0, 0);
  engine_.RunFrames(180);
  EXPECT_LT(std::fabs(car.speed()), 1.0f);
  car.SetHandbrake(false);
  engine_.RunFrames(60);
  EXPECT_GT(car.speed(), 2.0f) << "released, it pulls";
}

// Off the ground each wheel hangs at the spring's full length, below where it stands; on a kerb
// under one wheel that wheel is pushed up.
TEST_F(ModelCarTest, TheWheelNodesFollowTheSuspension) {
  Road();
  VehicleController& car = ModelCar();
  engine_.RunFrames(120);
  SceneObject& front_left = Node(car, "wheel_front_left");
  SceneObject& rear_right = Node(car, "wheel_rear_right");
  const float standing = front_left.local().position.y;

  car.object().SetWorldPosition({0, 5, 0});
  engine_.Frame();
  ASSERT_EQ(car.WheelsOnGround(), 0);
  EXPECT_NEAR(front_left.local().position.y, kFront - Sag(), 1e-4f);
  EXPECT_NEAR(rear_right.local().position.y, kRear - Sag(), 1e-4f);
  EXPECT_LT(front_left.local().position.y, standing - 0.1f);

  SceneObject& kerb = engine_.CreateObject("Kerb");
  kerb.SetLocalPosition({10.8f, 0.05f, 1.3f});
  kerb.Add<BoxCollider>().size = {0.6f, 0.1f, 0.6f};
  car.object().SetWorldPosition({10, 0.2f, 0});
  engine_.RunFrames(120);
  ASSERT_EQ(car.WheelsOnGround(), 4);
  const float raised = Node(car, "wheel_front_left").local().position.y -
                       Node(car, "wheel_front_right").local().position.y;
  EXPECT_GT(raised, 0.03f);
}

// Anti-roll bars: a car whose body sits well above its wheels' contacts, with the tyres' side
// forces at their full height (rollInfluence 1), rolls over in a sharp turn; the bars hold it up.
TEST_F(VehicleTest, AntiRollBarsKeepTheBodyLevelInATurn) {
  Road();
  const auto lean = [&](float anti_roll) {
    VehicleController& car = Car();
    car.rollInfluence = 1.0f;
    car.frictionSlip = 3.0f;
    car.antiRoll = anti_roll;
    car.steerFadeSpeed = 0.0f;
    car.object().SetShown(false);  // the suspension's fields are read as it is shown
    car.object().SetShown(true);
    engine_.RunFrames(60);
    car.body()->SetVelocity({0.0f, 0.0f, 12.0f});
    car.SetInput(0.3f, 1.0f, 0.0f);
    float worst = 0.0f;
    for (int frame = 0; frame < 180; ++frame) {
      engine_.Frame();
      const glm::vec3 up = car.object().world_rotation() * glm::vec3(0.0f, 1.0f, 0.0f);
      worst = std::max(worst, glm::degrees(std::acos(std::clamp(up.y, -1.0f, 1.0f))));
    }
    engine_.DestroyNow(car.object());
    return worst;
  };
  const float free = lean(0.0f);
  const float barred = lean(40.0f);
  std::printf("worst lean without bars %.1f deg, with them %.1f deg\n", static_cast<double>(free),
              static_cast<double>(barred));
  EXPECT_GT(free, 60.0f);  // over it goes without them
  EXPECT_LT(barred, 15.0f);
}

}  // namespace
}  // namespace vd
