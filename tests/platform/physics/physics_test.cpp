#include "platform/physics/physics.h"

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/constants.hpp>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "platform/script/commands.h"
#include "platform/script/script_runner.h"
#include "support/fixture.h"

namespace vd {
namespace {

// Writes down what the trigger on its object reports, as "entered Ball" / "left Ball".
class TriggerLog : public Component {
 public:
  std::vector<std::string> calls;
  std::function<void(Collider&)> on_entered;

  void OnTriggerEntered(Collider& other) override {
    calls.push_back("entered " + other.object().name());
    if (on_entered)
      on_entered(other);
  }
  void OnTriggerLeft(Collider& other) override { calls.push_back("left " + other.object().name()); }

  static void Describe(Describer<TriggerLog>& d) { d.name("TestTriggerLog"); }
};

class PhysicsTest : public test::EngineFixture {
 protected:
  PhysicsWorld& world() { return engine_.Service<PhysicsWorld>(); }

  SceneObject& Box(const std::string& name, glm::vec3 position, glm::vec3 size) {
    SceneObject& object = engine_.CreateObject(name);
    object.SetLocalPosition(position);
    object.Add<BoxCollider>().size = size;
    return object;
  }

  // A box trigger with a TriggerLog beside it.
  TriggerLog& Trigger(const std::string& name, glm::vec3 position, glm::vec3 size) {
    SceneObject& object = engine_.CreateObject(name);
    object.SetLocalPosition(position);
    auto& collider = object.Add<BoxCollider>();
    collider.size = size;
    collider.isTrigger = true;
    return object.Add<TriggerLog>();
  }

  RigidBody& Ball(const std::string& name, glm::vec3 position, glm::vec3 velocity,
                  bool gravity = false) {
    SceneObject& object = engine_.CreateObject(name);
    object.SetLocalPosition(position);
    object.Add<SphereCollider>().radius = 0.5f;
    auto& body = object.Add<RigidBody>();
    body.useGravity = gravity;
    body.SetVelocity(velocity);
    return body;
  }
};

TEST_F(PhysicsTest, ABodyMovingThroughATriggerEntersOnceAndLeavesOnce) {
  struct Case {
    const char* name;
    glm::vec3 lane;  // y and z of the ball's straight path along x
    std::vector<std::string> calls;
    int inside_steps;
  };
  // The gate is a 2 m cube at the origin and the ball has a radius of 0.5 m. Past a corner, the
  // two bounding boxes overlap but the shapes stay 0.07 m apart.
  const Case cases[] = {
      {"through the middle", {0, 0, 0}, {"entered Ball", "left Ball"}, 30},
      {"past a corner", {0, 1.4f, 1.4f}, {}, 0},
  };
  TriggerLog& gate = Trigger("Gate", {0, 0, 0}, {2, 2, 2});
  const Collider& volume = *gate.object().Get<Collider>();
  for (const Case& c : cases) {
    gate.calls.clear();
    RigidBody& ball = Ball("Ball", glm::vec3(-5, 0, 0) + c.lane, {6, 0, 0});
    // Watched step by step: through the middle, inside exactly while |x| < 1.5 where the step
    // began (Bullet tests the pair before it moves the ball).
    int inside_steps = 0;
    for (int frame = 0; frame < 120; ++frame) {
      const float x = ball.object().world_position().x;
      engine_.Frame();
      const auto contents = world().TriggerContents(volume);
      if (std::abs(x) > 1.55f) {
        EXPECT_TRUE(contents.empty()) << c.name << ": x = " << x;
      }
      inside_steps += contents.empty() ? 0 : 1;
    }
    EXPECT_GT(ball.object().world_position().x, 5.0f) << c.name;
    EXPECT_EQ(gate.calls, c.calls) << c.name;
    // 3 m at 6 m/s is half a second.
    EXPECT_NEAR(inside_steps, c.inside_steps, 1) << c.name;
    engine_.DestroyNow(ball.object());
  }
}

// A trigger is where its object and the objects above it put it at every step: moved by code
// through any of them or its centre, or carried by a moving body.
TEST_F(PhysicsTest, ATriggerThatMovesFindsWhatIsWhereItWent) {
  struct Case {
    const char* move;
    std::function<void(SceneObject& parent, SceneObject& gate, BoxCollider& volume)> apply;
  };
  const Case cases[] = {
      {"its object",
       [](SceneObject&, SceneObject& gate, BoxCollider&) {
         gate.SetLocalPosition({-5, 0, 0});
       }},
      {"its parent",
       [](SceneObject& parent, SceneObject&, BoxCollider&) {
         parent.SetLocalPosition({-5, 0, 0});
       }},
      {"its parent's turn",
       [](SceneObject& parent, SceneObject&, BoxCollider&) {
         parent.SetLocalRotation(glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0)));
       }},
      {"its centre",
       [](SceneObject&, SceneObject&, BoxCollider& volume) {
         volume.center = {-10, 0, 0};
       }},
      {"a new parent",
       [](SceneObject&, SceneObject& gate, BoxCollider&) {
         gate.SetParent(nullptr);
         gate.SetLocalPosition({0, 0, 0});
       }},
  };
  for (const Case& c : cases) {
    RigidBody& ball = Ball("Ball", {0, 0, 0}, {0, 0, 0});
    SceneObject& parent = engine_.CreateObject("Parent");
    parent.SetLocalPosition({5, 0, 0});
    TriggerLog& gate = Trigger("Gate", {0, 0, 0}, {2, 2, 2});
    gate.object().SetParent(&parent, false);
    gate.object().SetLocalPosition({5, 0, 0});
    engine_.RunFrames(3);
    EXPECT_TRUE(gate.calls.empty()) << c.move;
    c.apply(parent, gate.object(), *gate.object().Get<BoxCollider>());
    engine_.RunFrames(2);
    EXPECT_EQ(gate.calls, std::vector<std::string>{"entered Ball"}) << c.move;
    engine_.DestroyNow(parent);
    engine_.DestroyNow(gate.object());
    engine_.DestroyNow(ball.object());
  }

  // Riding a falling body: the trigger on the body's child reaches a static box below.
  SceneObject& ground = Box("Ground", {0, -6, 0}, {10, 1, 10});
  ground.Add<RigidBody>().mass = 0.0f;
  RigidBody& faller = Ball("Faller", {0, 0, 0}, {0, 0, 0}, true);
  SceneObject& sensor = engine_.CreateObject("Sensor", &faller.object());
  auto& volume = sensor.Add<BoxCollider>();
  volume.isTrigger = true;
  volume.size = {1, 1, 1};
  volume.center = {0, -1.5f, 0};
  auto& log = sensor.Add<TriggerLog>();
  engine_.RunFrames(120);
  EXPECT_EQ(log.calls, std::vector<std::string>{"entered Ground"});
}

// A trigger carried by a moving body reports in the step its body brings it in, not one later.
TEST_F(PhysicsTest, ATriggerOnAMovingBodyFindsWhatItMetInThatStep) {
  // 6 m/s is 0.1 m a step; the sensor reaches 2 m ahead of the ball, the post's face is at 4.55,
  // so no step begins within 0.05 m of the touch. The sensor meets what it reaches where the step
  // began, as the ball does. A sensor on an object of its own below the ball looks at bodies
  // with a RigidBody (a post of no mass); one on the ball's own object at the static world too
  // (Bullet files the two posts in different collision groups).
  for (const bool post_has_body : {true, false}) {
    SCOPED_TRACE(post_has_body ? "a post with a RigidBody" : "a static post");
    RigidBody& ball = Ball("Ball", {0, 0, 0}, {6, 0, 0});
    SceneObject& sensor =
        post_has_body ? engine_.CreateObject("Sensor", &ball.object()) : ball.object();
    auto& volume = sensor.Add<BoxCollider>();
    volume.isTrigger = true;
    volume.size = {1, 1, 1};
    volume.center = {1.5f, 0, 0};
    SceneObject& post = Box("Post", {5.05f, 0, 0}, {1, 1, 1});
    if (post_has_body)
      post.Add<RigidBody>().mass = 0.0f;
    int inside = 0;
    for (int frame = 0; frame < 35; ++frame) {
      const float reach = ball.object().world_position().x + 2.0f;
      engine_.Frame();
      const bool touching = reach > 4.55f;
      EXPECT_EQ(!world().TriggerContents(volume).empty(), touching) << "reach " << reach;
      inside += touching ? 1 : 0;
    }
    EXPECT_GT(inside, 5);
    engine_.DestroyNow(ball.object());
    engine_.DestroyNow(post);
  }
}

TEST_F(PhysicsTest, TriggersReportToEveryComponentAndToWorldListeners) {
  TriggerLog& first = Trigger("Gate", {0, 0, 0}, {2, 2, 2});
  TriggerLog& second = first.object().Add<TriggerLog>();
  Ball("Ball", {0, 0, 0}, {0, 0, 0});
  std::vector<std::string> heard;
  world().AddTriggerListener([&](Collider& trigger, Collider& other, bool entered) {
    heard.push_back(trigger.object().name() + (entered ? " got " : " lost ") +
                    other.object().name());
  });

  engine_.Frame();
  EXPECT_EQ(first.calls, std::vector<std::string>{"entered Ball"});
  EXPECT_EQ(second.calls, std::vector<std::string>{"entered Ball"});
  EXPECT_EQ(heard, std::vector<std::string>{"Gate got Ball"});
}

TEST_F(PhysicsTest, StaticSceneryInsideAStaticTriggerSaysNothing) {
  TriggerLog& marker = Trigger("Marker", {0, 0, 0}, {4, 4, 4});
  Box("Road", {0, 0, 0}, {10, 1, 10});
  Trigger("Other", {0, 0, 0}, {4, 4, 4});
  engine_.RunFrames(3);
  EXPECT_TRUE(marker.calls.empty());
}

// The other collider of a body with two shapes is the one that went in.
TEST_F(PhysicsTest, TheOtherColliderIsTheShapeThatEntered) {
  TriggerLog& gate = Trigger("Gate", {0, 0, 0}, {2, 2, 2});
  RigidBody& ball = Ball("Ball", {4, 0, 0}, {0, 0, 0});
  auto& far = ball.object().Add<SphereCollider>();
  far.radius = 0.5f;
  far.center = {-4, 0, 0};
  Collider* entered = nullptr;
  gate.on_entered = [&](Collider& other) { entered = &other; };

  engine_.Frame();
  EXPECT_EQ(entered, &far);
}

TEST_F(PhysicsTest, TimeScaleSetsHowManyStepsRun) {
  struct Case {
    double scale;
    int frames;
    std::int64_t steps;
  };
  const Case cases[] = {{1.0, 10, 10}, {0.5, 10, 5}, {2.0, 10, 20}, {0.0, 10, 0}};
  for (const Case& c : cases) {
    const std::int64_t before = world().steps();
    ASSERT_TRUE(engine_.clock().SetTimeScale(c.scale));
    engine_.RunFrames(c.frames);
    EXPECT_EQ(world().steps() - before, c.steps) << "time scale " << c.scale;
  }
}

TEST_F(PhysicsTest, TimeScaleZeroFreezesTheWorld) {
  TriggerLog& gate = Trigger("Gate", {0, -3, 0}, {2, 2, 2});
  RigidBody& ball = Ball("Ball", {0, 0, 0}, {0, 0, 0}, true);
  engine_.RunFrames(20);
  const glm::vec3 position = ball.object().world_position();
  const glm::vec3 velocity = ball.velocity();
  ASSERT_LT(velocity.y, -1.0f);

  engine_.clock().SetTimeScale(0.0);
  engine_.RunFrames(120);
  EXPECT_EQ(ball.object().world_position(), position);
  EXPECT_EQ(ball.velocity(), velocity);
  EXPECT_TRUE(gate.calls.empty());

  engine_.clock().SetTimeScale(1.0);
  engine_.RunFrames(60);
  EXPECT_LT(ball.object().world_position().y, position.y - 1.0f);
  EXPECT_FALSE(gate.calls.empty());
}

TEST_F(PhysicsTest, AStaticColliderIsAWall) {
  struct Case {
    const char* name;
    glm::vec3 start;
    glm::vec3 velocity;
    bool gravity;
    int axis;     // the axis the ball moves along
    float limit;  // the wall's face plus the ball's radius, which it must not pass
  };
  // A floor whose top is y = 0 and a wall whose face is x = 5.
  const Case cases[] = {
      {"falling onto a floor", {0, 5, 0}, {0, 0, 0}, true, 1, 0.5f},
      {"rolling into a wall", {0, 0.6f, 0}, {10, 0, 0}, true, 0, 4.5f},
  };
  Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
  Box("Wall", {5.5f, 2, 0}, {1, 4, 40});
  for (const Case& c : cases) {
    RigidBody& ball = Ball(c.name, c.start, c.velocity, c.gravity);
    engine_.RunFrames(180);
    const glm::vec3 at = ball.object().world_position();
    if (c.axis == 1) {
      EXPECT_NEAR(at.y, c.limit, 0.05f) << c.name;
    } else {
      EXPECT_LE(at.x, c.limit + 0.05f) << c.name;
      EXPECT_GT(at.x, 3.0f) << c.name;
    }
    EXPECT_LT(glm::length(ball.velocity()), 0.5f) << c.name;
    engine_.DestroyNow(ball.object());
  }
}

TEST_F(PhysicsTest, AHiddenObjectTakesNoPart) {
  SceneObject& wall = Box("Wall", {3, 0, 0}, {1, 4, 4});
  TriggerLog& gate = Trigger("Gate", {-3, 0, 0}, {1, 4, 4});
  RigidBody& ball = Ball("Ball", {0, 0, 0}, {0, 0, 0});
  wall.SetShown(false);
  gate.object().SetShown(false);
  engine_.Frame();
  EXPECT_EQ(world().body_count(), 1u);
  EXPECT_EQ(world().trigger_count(), 0u);

  ball.SetVelocity({10, 0, 0});
  engine_.RunFrames(60);
  EXPECT_GT(ball.object().world_position().x, 6.0f);  // straight through the hidden wall

  ball.SetVelocity({-10, 0, 0});
  engine_.RunFrames(120);
  EXPECT_LT(ball.object().world_position().x, -6.0f);
  EXPECT_TRUE(gate.calls.empty());
}

// Hidden and shown again before a step, a collider joins once, as of its last showing.
TEST_F(PhysicsTest, AColliderShownAgainBeforeAStepJoinsOnce) {
  SceneObject& wall = Box("Wall", {3, 0, 0}, {1, 4, 4});
  TriggerLog& gate = Trigger("Gate", {0, 0, 0}, {2, 2, 2});
  SceneObject& other = Box("Other", {-3, 0, 0}, {1, 4, 4});
  for (SceneObject* o : {&wall, &gate.object(), &wall, &gate.object()}) {
    o->SetShown(false);
    o->SetShown(true);
  }
  Ball("Ball", {0, 0, 0}, {0, 0, 0});
  engine_.Frame();
  EXPECT_EQ(world().body_count(), 3u);
  EXPECT_EQ(world().trigger_count(), 1u);
  EXPECT_EQ(gate.calls, std::vector<std::string>{"entered Ball"});
  // The wall joined after the other box now: a probe over both meets them in that order.
  SceneObject& probe = engine_.CreateObject("Probe");
  probe.SetLocalPosition({0, 0, 1.5f});  // clear of the ball
  probe.Add<BoxCollider>().size = {10, 1, 1};
  EXPECT_EQ(world().SolidsReached(probe, 0.01f),
            (std::vector<Collider*>{other.Get<Collider>(), wall.Get<Collider>()}));
}

TEST_F(PhysicsTest, MovingAnObjectByCodeMovesItsBody) {
  RigidBody& ball = Ball("Ball", {0, 0, 0}, {1, 0, 0});
  engine_.RunFrames(10);
  ball.object().SetWorldPosition({20, 0, 0});
  engine_.Frame();
  // From the new place, moving on at the same speed.
  EXPECT_NEAR(ball.object().world_position().x, 20.0f + 1.0f / 60.0f, 1e-4f);
  EXPECT_NEAR(ball.velocity().x, 1.0f, 1e-5f);

  // A static collider follows its object too.
  SceneObject& wall = Box("Wall", {-10, 0, 0}, {1, 4, 4});
  engine_.Frame();
  wall.SetWorldPosition({22, 0, 0});
  engine_.RunFrames(120);
  // Without the wall it would be past 22.
  EXPECT_LT(ball.object().world_position().x, 21.1f);
}

// A static collider's placement is taken anew whenever it or an object above it is placed anew
// or moves under another parent, however long it stood still before.
TEST_F(PhysicsTest, AStaticColliderFollowsTheObjectAboveIt) {
  struct Case {
    const char* move;
    void (*apply)(SceneObject& holder, SceneObject& wall, SceneObject& other);
    float wall_x;  // where the wall stands then
  };
  const Case cases[] = {
      {"its holder",
       [](SceneObject& holder, SceneObject&, SceneObject&) {
         holder.SetLocalPosition({15, 0, 0});
       },
       5.0f},
      {"itself",
       [](SceneObject&, SceneObject& wall, SceneObject&) { wall.SetLocalPosition({5, 0, 0}); },
       5.0f},
      {"its holder's turn",
       [](SceneObject& holder, SceneObject&, SceneObject&) {
         holder.SetLocalRotation(glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0)));
       },
       10.0f},
      {"a new holder",
       [](SceneObject&, SceneObject& wall, SceneObject& other) { wall.SetParent(&other, false); },
       5.0f},
  };
  for (const Case& c : cases) {
    RigidBody& ball = Ball("Ball", {0, 0, 0}, {1, 0, 0});
    SceneObject& holder = engine_.CreateObject("Holder");
    SceneObject& other = engine_.CreateObject("Other");
    other.SetLocalPosition({15, 0, 0});
    SceneObject& wall = Box("Wall", {-10, 0, 0}, {1, 4, 4});
    wall.SetParent(&holder, false);
    engine_.RunFrames(10);
    c.apply(holder, wall, other);
    engine_.RunFrames(900);
    // Without the wall where it stands now the ball would be past 15.
    EXPECT_NEAR(wall.world_position().x, c.wall_x, 1e-5f) << c.move;
    EXPECT_LT(ball.object().world_position().x, c.wall_x) << c.move;
    for (SceneObject* o : {&ball.object(), &holder, &other})
      engine_.DestroyNow(*o);
  }
}

TEST_F(PhysicsTest, CollidersGoneInsideATriggerLeaveSilently) {
  TriggerLog& gate = Trigger("Gate", {0, 0, 0}, {4, 4, 4});
  const Ref<RigidBody> destroyed = Ball("Destroyed", {-1, 0, 0}, {0, 0, 0}).RefAs<RigidBody>();
  RigidBody& hidden = Ball("Hidden", {1, 0, 0}, {0, 0, 0});
  // A callback may destroy what it is told about.
  gate.on_entered = [&](Collider& other) {
    if (other.object().name() == "Destroyed")
      engine_.Destroy(other.object());
  };
  engine_.Frame();
  hidden.object().SetShown(false);
  engine_.RunFrames(5);
  EXPECT_EQ(gate.calls, (std::vector<std::string>{"entered Destroyed", "entered Hidden"}));
  EXPECT_TRUE(destroyed.gone());

  // Shown again while inside, it enters anew.
  hidden.object().SetShown(true);
  engine_.Frame();
  EXPECT_EQ(gate.calls.back(), "entered Hidden");
  EXPECT_EQ(gate.calls.size(), 3u);
}

TEST_F(PhysicsTest, ContactListenersHearOfEachNewContact) {
  // Two shapes on the wall; the ball meets the second.
  SceneObject& wall = Box("Wall", {5.5f, 0, 0}, {1, 1, 1});
  wall.Get<BoxCollider>()->center = {0, 0, 30};
  BoxCollider& face = wall.Add<BoxCollider>();
  face.size = {1, 4, 4};
  wall.SetLayer(3);
  RigidBody& ball = Ball("Ball", {0, 0, 0}, {8, 0, 0});
  std::vector<CollisionInfo> heard_by_ball;
  std::vector<CollisionInfo> heard_by_wall;
  world().AddContactListener(ball.object(),
                             [&](const CollisionInfo& c) { heard_by_ball.push_back(c); });
  world().AddContactListener(wall, [&](const CollisionInfo& c) { heard_by_wall.push_back(c); });

  engine_.RunFrames(120);
  ASSERT_EQ(heard_by_ball.size(), 1u);
  const CollisionInfo& hit = heard_by_ball.front();
  EXPECT_GE(hit.contact_count(), 1u);
  EXPECT_EQ(hit.other.get(), &face);
  EXPECT_EQ(hit.self.get(), ball.object().Get<Collider>());
  EXPECT_EQ(hit.other_layer, 3);
  EXPECT_NEAR(hit.relative_speed, 8.0f, 1e-3f);
  for (const glm::vec3& p : hit.points)
    EXPECT_NEAR(p.x, 5.0f, 0.1f);

  ASSERT_EQ(heard_by_wall.size(), 1u);
  EXPECT_EQ(heard_by_wall.front().other.get(), ball.object().Get<Collider>());
  EXPECT_EQ(heard_by_wall.front().other_layer, 0);
}

// A 1 m box (no gravity) meets a long wall whose face is at x = 5, half a second after it starts:
// one begin, with the speed along the face's normal, whatever it does along the face afterwards
// (a scrape slides along it all the way, its points coming and going).
TEST_F(PhysicsTest, AContactBeginsOnceWithTheSpeedAlongItsNormal) {
  struct Case {
    const char* name;
    glm::vec3 velocity;
    float normal_speed;
    float relative_speed;
    bool stays;  // at the wall to the end
  };
  const Case cases[] = {
      {"head-on", {8, 0, 0}, 8.0f, 8.0f, true},
      {"at an angle, turned away by friction", {6, 0, 8}, 6.0f, 10.0f, false},
      {"a scrape", {1, 0, 20}, 1.0f, 20.025f, true},
  };
  for (const Case& c : cases) {
    SceneObject& wall = Box("Wall", {5.5f, 0, 100}, {1, 4, 300});
    SceneObject& box = Box("Box", {4.5f - c.velocity.x * 0.5f, 0, 0}, {1, 1, 1});
    RigidBody& body = box.Add<RigidBody>();
    body.useGravity = false;
    body.SetVelocity(c.velocity);
    std::vector<CollisionInfo> heard_by_box;
    std::vector<CollisionInfo> heard_by_wall;
    world().AddContactListener(box, [&](const CollisionInfo& i) { heard_by_box.push_back(i); });
    world().AddContactListener(wall, [&](const CollisionInfo& i) { heard_by_wall.push_back(i); });
    engine_.RunFrames(180);
    if (c.stays) {
      EXPECT_NEAR(box.world_position().x, 4.5f, 0.05f) << c.name << ": still at the wall";
    }

    ASSERT_EQ(heard_by_box.size(), 1u) << c.name;
    const CollisionInfo& hit = heard_by_box.front();
    EXPECT_NEAR(hit.normal_speed, c.normal_speed, 1e-3f) << c.name;
    EXPECT_NEAR(hit.relative_speed, c.relative_speed, 1e-2f) << c.name;
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f) << c.name << ": pushed back from the wall";
    // Against a static wall the box takes all of it, the wall none.
    EXPECT_FLOAT_EQ(hit.impact_speed, hit.normal_speed) << c.name;
    ASSERT_EQ(heard_by_wall.size(), 1u) << c.name;
    EXPECT_FLOAT_EQ(heard_by_wall.front().normal_speed, hit.normal_speed) << c.name;
    EXPECT_NEAR(heard_by_wall.front().normal.x, 1.0f, 1e-3f) << c.name;
    EXPECT_EQ(heard_by_wall.front().impact_speed, 0.0f) << c.name;
    engine_.DestroyNow(box);
    engine_.DestroyNow(wall);
  }
}

// Two dynamic bodies share the blow by their masses: a 1500 kg box at 20 m/s into a 5 kg ball.
TEST_F(PhysicsTest, ALightBodyTakesMostOfTheImpact) {
  SceneObject& heavy = Box("Heavy", {0, 0, 0}, {2, 1, 4});
  RigidBody& heavy_body = heavy.Add<RigidBody>();
  heavy_body.mass = 1500.0f;
  heavy_body.useGravity = false;
  heavy_body.SetVelocity({0, 0, 20});
  RigidBody& light = Ball("Light", {0, 0, 6}, {0, 0, 0});
  light.mass = 5.0f;
  std::vector<CollisionInfo> heavy_heard;
  std::vector<CollisionInfo> light_heard;
  world().AddContactListener(heavy, [&](const CollisionInfo& i) { heavy_heard.push_back(i); });
  world().AddContactListener(light.object(),
                             [&](const CollisionInfo& i) { light_heard.push_back(i); });
  engine_.RunFrames(60);
  ASSERT_EQ(heavy_heard.size(), 1u);
  ASSERT_EQ(light_heard.size(), 1u);
  EXPECT_NEAR(heavy_heard.front().normal_speed, 20.0f, 1e-3f);
  EXPECT_NEAR(heavy_heard.front().impact_speed, 20.0f * 5.0f / 1505.0f, 1e-3f);
  EXPECT_NEAR(light_heard.front().impact_speed, 20.0f * 1500.0f / 1505.0f, 1e-3f);
  // Knocked on ahead, the box hardly slowed.
  EXPECT_GT(light.velocity().z, 19.0f);
  EXPECT_GT(heavy_body.velocity().z, 19.5f);
}

TEST_F(PhysicsTest, RigidBodyVelocities) {
  RigidBody& ball = Ball("Ball", {0, 0, 0}, {0, 0, 0});
  ball.SetVelocity({0, 0, 3});
  ball.SetAngularVelocity({0, 2, 0});
  engine_.Frame();
  EXPECT_NEAR(ball.velocity().z, 3.0f, 1e-5f);
  EXPECT_NEAR(ball.angularVelocity().y, 2.0f, 1e-3f);
  EXPECT_NEAR(ball.object().world_position().z, 3.0f / 60.0f, 1e-5f);

  // As an authored hook would call it.
  ASSERT_TRUE(ball.type().Call(ball, "ZeroVelocity"));
  ball.ZeroAngularVelocity();
  engine_.RunFrames(5);
  EXPECT_EQ(ball.velocity(), glm::vec3(0.0f));
  EXPECT_EQ(ball.angularVelocity(), glm::vec3(0.0f));
  EXPECT_NEAR(ball.object().world_position().z, 3.0f / 60.0f, 1e-5f);

  // A static body has no velocity to set.
  RigidBody& post = Ball("Post", {0, 10, 0}, {0, 0, 0});
  post.mass = 0.0f;
  post.SetVelocity({1, 1, 1});
  engine_.RunFrames(5);
  EXPECT_EQ(post.velocity(), glm::vec3(0.0f));
  EXPECT_EQ(post.object().world_position(), glm::vec3(0, 10, 0));
}

// A body turns about its centre of mass, wherever that sits on its object; its object goes round.
TEST_F(PhysicsTest, ABodyTurnsAboutItsCentreOfMass) {
  RigidBody& ball = Ball("Ball", {0, 2, 0}, {0, 0, 0});
  ball.centerOfMass = {1.0f, 0.0f, 0.0f};
  ball.SetAngularVelocity({0, 3.14159265f, 0});  // half a turn a second
  engine_.RunFrames(60);
  const SceneObject& object = ball.object();
  const glm::vec3 centre = object.world_position() + object.world_rotation() * ball.centerOfMass;
  EXPECT_NEAR(glm::distance(centre, glm::vec3(1, 2, 0)), 0.0f, 1e-3f);
  // Half a turn about x = 1: the origin is now at x = 2.
  EXPECT_NEAR(object.world_position().x, 2.0f, 1e-2f);
  EXPECT_NEAR(object.world_position().z, 0.0f, 1e-2f);
  // Placed by code, it is its object that goes where it is put.
  ball.ZeroAngularVelocity();
  ball.object().SetWorldPosition({5, 2, 5});
  engine_.RunFrames(2);
  EXPECT_NEAR(glm::distance(ball.object().world_position(), glm::vec3(5, 2, 5)), 0.0f, 1e-4f);
}

TEST_F(PhysicsTest, AKinematicBodyPushesADynamicOne) {
  SceneObject& pusher = Box("Pusher", {-2, 0, 0}, {1, 1, 1});
  pusher.Add<RigidBody>().isKinematic = true;
  RigidBody& ball = Ball("Ball", {0, 0, 0}, {0, 0, 0});
  for (int frame = 0; frame < 60; ++frame) {
    pusher.SetWorldPosition(pusher.world_position() + glm::vec3(0.05f, 0, 0));
    engine_.Frame();
  }
  EXPECT_NEAR(pusher.Get<RigidBody>()->velocity().x, 3.0f, 1e-3f);
  EXPECT_GT(ball.object().world_position().x, 1.0f);
}

TEST_F(PhysicsTest, ABoxCastMeetsTheSolidBodiesOnItsWayNearestFirst) {
  // A 2 m wide, 1 m tall box swept from the origin 20 m along +X, 0.5 m above a floor.
  Box("Floor", {10, -1.5f, 0}, {40, 1, 40});
  Box("Far Wall", {15.5f, 0, 0}, {1, 4, 4});
  Box("Crate", {6, 0, 0.8f}, {1, 1, 1});    // 0.3 m inside the box's reach sideways
  Box("Beside", {8, 0, -1.7f}, {1, 1, 1});  // 0.2 m clear of it
  Trigger("Gate", {3, 0, 0}, {1, 4, 4});
  SceneObject& self = Box("Caster", {0, 0, 0}, {2, 1, 2});
  engine_.Frame();

  const glm::quat none(1.0f, 0.0f, 0.0f, 0.0f);
  std::vector<CastHit> hits =
      world().BoxCast({0, 0, 0}, {20, 0, 0}, {0.2f, 0.5f, 1.0f}, none, &self);
  std::vector<std::string> names;
  for (const CastHit& hit : hits)
    names.push_back(hit.collider.get() != nullptr ? hit.collider->object().name() : "?");
  EXPECT_EQ(names, (std::vector<std::string>{"Crate", "Far Wall"}));
  ASSERT_EQ(hits.size(), 2u);
  // The box's front face (0.2 m ahead of its centre) meets the crate's face at x = 5.5.
  EXPECT_NEAR(hits[0].distance, 5.3f, 0.05f);
  EXPECT_NEAR(hits[1].distance, 14.8f, 0.05f);
  EXPECT_NEAR(hits[1].point.x, 15.0f, 0.05f);
  EXPECT_NEAR(hits[1].normal.x, -1.0f, 0.01f);

  // Turned a quarter about Y, the box is 2 m deep along X and 0.4 m wide: the crate's lane is
  // clear, and the wall is met a metre before the centre gets there.
  const glm::quat quarter = glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 1, 0));
  hits = world().BoxCast({0, 0, 0}, {20, 0, 0}, {0.2f, 0.5f, 1.0f}, quarter, &self);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].collider->object().name(), "Far Wall");
  EXPECT_NEAR(hits[0].distance, 14.0f, 0.05f);

  // Without leaving out its own body, the caster is in the way at once; a cast of no length
  // meets nothing.
  hits = world().BoxCast({0, 0, 0}, {20, 0, 0}, {0.2f, 0.5f, 1.0f}, none);
  EXPECT_FALSE(hits.empty());
  EXPECT_TRUE(world().BoxCast({0, 0, 0}, {0, 0, 0}, {0.2f, 0.5f, 1.0f}, none, &self).empty());
}

// A probe (a sphere of radius 0.8 on a child 0.8 m above its object, as a coin's pickup) among a
// floor, a wall, a turned crate and a trigger: it reaches the solids it sits in, not those it only
// rests on or stands beside, nor triggers; also before a step, and never its own.
TEST_F(PhysicsTest, AProbeReachesTheSolidsItsShapesSitIn) {
  Box("Floor", {0, -0.5f, 0}, {40, 1, 40});  // top at y 0
  Box("Wall", {5, 1, 0}, {1, 2, 10});        // x 4.5 .. 5.5
  SceneObject& crate = Box("Crate", {-5, 0.5f, 0}, {2, 1, 2});
  crate.SetLocalRotation(glm::angleAxis(glm::quarter_pi<float>(), glm::vec3(0, 1, 0)));
  Trigger("Gate", {0, 1, 5}, {10, 4, 1});
  engine_.Frame();

  SceneObject& probe = engine_.CreateObject("Probe");
  SceneObject& pickup = engine_.CreateObject("Pickup", &probe);
  pickup.SetLocalPosition({0, 0.8f, 0});
  auto& ball = pickup.Add<SphereCollider>();
  ball.radius = 0.8f;
  ball.isTrigger = true;
  const auto reached = [&](glm::vec3 at) {
    probe.SetLocalPosition(at);
    std::vector<std::string> names;
    for (const Collider* c : world().SolidsReached(probe, 0.01f))
      names.push_back(c->object().name());
    return names;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(reached({0, 0, 0}), Names{}) << "resting on the floor, in the gate";
  EXPECT_EQ(reached({0, -0.5f, 0}), Names{"Floor"});
  EXPECT_EQ(reached({5, 0, 0}), Names{"Wall"});
  EXPECT_EQ(reached({3.7f, 0, 0}), Names{}) << "touching the wall's face";
  EXPECT_EQ(reached({3.8f, -0.2f, 0}), (Names{"Floor", "Wall"}));
  // The crate turned an eighth is a diamond seen from above: its shape counts, not its bounds.
  EXPECT_EQ(reached({-5 + 0.9f, 0, 0.9f}), Names{"Crate"});
  EXPECT_EQ(reached({-5 + 1.3f, 0, 1.3f}), Names{}) << "in the corner of its bounds, clear of it";

  // A wall shown since the last step counts; the probe's own solid shape never does; a hidden
  // wall does not. Off the floor, out where the probe's own box reaches nothing else.
  SceneObject& late = Box("Late Wall", {30, 1, 0}, {1, 2, 10});
  EXPECT_EQ(reached({30, 0, 0}), Names{"Late Wall"});
  pickup.Add<BoxCollider>().size = {3, 3, 3};
  EXPECT_EQ(reached({30, 0, 0}), Names{"Late Wall"});
  late.SetShown(false);
  EXPECT_EQ(reached({30, 0, 0}), Names{});

  // The pairwise measure: the depth, and a placement given for the first shape.
  probe.SetLocalPosition({0, 0, 0});
  const Collider& floor = *engine_.FindByName("Floor")->Get<Collider>();
  EXPECT_NEAR(ShapeOverlap(ball, floor), 0.0f, 1e-3f);
  EXPECT_NEAR(ShapeOverlap(ball, {0, 0.5f, 0}, glm::quat(1, 0, 0, 0), floor), 0.3f, 1e-3f);
  EXPECT_NEAR(ShapeOverlap(floor, ball), 0.0f, 1e-3f);
}

// The body's shape is its collider's, scaled by the object as physics.h says: measured by a small
// box cast straight down onto it, then sideways along -X at its middle.
TEST_F(PhysicsTest, EachShapeTakesItsSizeCentreAndScale) {
  struct Case {
    const char* name;
    std::function<void(SceneObject&)> add;
    glm::vec3 scale;
    float top;     // height of the shape's top above the object
    float middle;  // height of its middle
    float side;    // how far it reaches along +X
  };
  const Case cases[] = {
      {"a box stretched upward",
       [](SceneObject& o) {
         o.Add<BoxCollider>().size = {1, 1, 1};
       },
       {1, 2, 1},
       1.0f,
       0.0f,
       0.5f},
      {"a box with its centre moved, scaled with it",
       [](SceneObject& o) {
         auto& box = o.Add<BoxCollider>();
         box.size = {2, 2, 2};
         box.center = {0, 1, 0};
       },
       {1, 3, 1},
       6.0f,
       3.0f,
       1.0f},
      {"a sphere takes the largest axis",
       [](SceneObject& o) { o.Add<SphereCollider>().radius = 0.5f; },
       {1, 3, 1},
       1.5f,
       0.0f,
       1.5f},
      {"an upright capsule, caps included",
       [](SceneObject& o) {
         auto& capsule = o.Add<CapsuleCollider>();
         capsule.radius = 0.5f;
         capsule.height = 3.0f;
       },
       {1, 2, 1},
       3.0f,
       0.0f,
       0.5f},
      {"a capsule shorter than its width is a sphere",
       [](SceneObject& o) {
         auto& capsule = o.Add<CapsuleCollider>();
         capsule.radius = 0.5f;
         capsule.height = 0.5f;
       },
       {2, 1, 1},
       1.0f,
       0.0f,
       1.0f},
  };
  constexpr float kHalf = 0.05f;  // of the measuring box
  constexpr float kFrom = 20.0f;
  const glm::quat none(1.0f, 0.0f, 0.0f, 0.0f);
  for (const Case& c : cases) {
    SceneObject& object = engine_.CreateObject("Shape");
    object.SetLocalScale(c.scale);
    c.add(object);
    engine_.Frame();

    auto down = world().BoxCast({0, kFrom, 0}, {0, -kFrom, 0}, glm::vec3(kHalf), none);
    ASSERT_EQ(down.size(), 1u) << c.name;
    EXPECT_NEAR(kFrom - kHalf - down[0].distance, c.top, 0.02f) << c.name;
    const float y = c.middle;
    auto across = world().BoxCast({kFrom, y, 0}, {-kFrom, y, 0}, glm::vec3(kHalf), none);
    ASSERT_EQ(across.size(), 1u) << c.name;
    EXPECT_NEAR(kFrom - kHalf - across[0].distance, c.side, 0.02f) << c.name;
    engine_.DestroyNow(object);
  }
}

// A gravity set while bodies are in the world pulls them at once, one long at rest too, but not
// one without gravity.
TEST_F(PhysicsTest, ANewGravityPullsTheBodiesAlreadyInTheWorld) {
  Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
  RigidBody& resting = Ball("Resting", {0, 0.5f, 0}, {0, 0, 0}, true);
  RigidBody& floating = Ball("Floating", {0, 10, 0}, {0, 0, 0}, false);
  engine_.RunFrames(300);
  ASSERT_EQ(resting.velocity(), glm::vec3(0.0f));  // asleep by now

  const glm::vec3 sideways(4.0f, -9.81f, 0.0f);
  world().SetGravity(sideways);
  EXPECT_EQ(world().gravity(), sideways);
  engine_.RunFrames(60);
  // Rolling, so a little slower than sliding would be.
  EXPECT_GT(resting.velocity().x, 2.0f);
  EXPECT_EQ(floating.velocity(), glm::vec3(0.0f));

  // A body that joins later takes it too.
  RigidBody& late = Ball("Late", {0, 20, 0}, {0, 0, 0}, true);
  engine_.RunFrames(30);
  EXPECT_NEAR(late.velocity().x, 2.0f, 0.1f);
}

// This world's narrowed walks over the objects at each step come to Bullet's own to the bit with
// bodies asleep when others run into them: a grid of balls left floating long enough to fall
// asleep, then struck by two balls flying in, compared between bare copies on either world.
TEST_F(PhysicsTest, StepsComeToBulletsOwnWithBodiesAsleep) {
  std::vector<RigidBody*> balls;
  for (int i = 0; i < 25; ++i) {
    const float x = static_cast<float>(i % 5) * 1.3f;
    const float z = static_cast<float>(i / 5) * 1.3f;
    balls.push_back(&Ball("Resting " + std::to_string(i), {x, 0.1f * x, z}, {}));
  }
  balls.push_back(&Ball("Striker", {-40, 0.1f, 0.3f}, {11, 0, 0}));
  balls.push_back(&Ball("Second", {2.6f, 0.2f, -50}, {0, 0, 9}));
  const auto stock = world().MakeBareCopy(true);
  const auto stepped = world().MakeBareCopy(false);
  for (int step = 1; step <= 900; ++step) {
    stock->Step();
    stepped->Step();
    for (const RigidBody* ball : balls) {
      ASSERT_EQ(stepped->position(ball->object()), stock->position(ball->object()))
          << ball->object().name() << " at step " << step;
    }
  }
  // The strikers came in after the others fell asleep, and scattered them.
  EXPECT_GT(stock->position(balls[4]->object()).x, 6.0f);
}

// A listener removed by another's call while a report is told hears nothing more of it.
TEST_F(PhysicsTest, AListenerRemovedDuringAReportIsNotCalled) {
  // Contacts: the ball meets the wall.
  Box("Wall", {3, 0, 0}, {1, 4, 4});
  RigidBody& ball = Ball("Ball", {0, 0, 0}, {10, 0, 0});
  // Triggers: the ball stands inside the gate from the first step.
  Trigger("Gate", {0, 0, 0}, {2, 2, 2});
  std::vector<std::string> heard;
  PhysicsWorld::ListenerId second_contact = 0;
  PhysicsWorld::ListenerId second_trigger = 0;
  world().AddContactListener(ball.object(), [&](const CollisionInfo&) {
    heard.push_back("first contact");
    world().RemoveContactListener(second_contact);
  });
  second_contact = world().AddContactListener(
      ball.object(), [&](const CollisionInfo&) { heard.push_back("second contact"); });
  world().AddTriggerListener([&](Collider&, Collider&, bool entered) {
    heard.push_back(entered ? "first entered" : "first left");
    world().RemoveTriggerListener(second_trigger);
  });
  second_trigger = world().AddTriggerListener(
      [&](Collider&, Collider&, bool) { heard.push_back("second trigger"); });

  engine_.RunFrames(60);
  EXPECT_EQ(heard, (std::vector<std::string>{"first entered", "first left", "first contact"}));
}

// --- touch and leave ---

class PhysicsScriptTest : public PhysicsTest {
 protected:
  PhysicsScriptTest() : runner_(engine_, out_) { RegisterPhysicsScriptCommands(runner_.commands(), "Player"); }

  // A checkpoint under /Track and a car-sized body tagged Player standing well away from it.
  void BuildTrack() {
    SceneObject& track = engine_.CreateObject("Track");
    SceneObject& checkpoint = engine_.CreateObject("Checkpoint", &track);
    checkpoint.SetLocalPosition({0, 1, 20});
    auto& volume = checkpoint.Add<BoxCollider>();
    volume.isTrigger = true;
    volume.size = {8, 2, 1};
    checkpoint_ = &checkpoint.Add<TriggerLog>();
    SceneObject& sign = engine_.CreateObject("Sign", &track);
    sign.Add<BoxCollider>();
    SceneObject& closed = engine_.CreateObject("Closed", &track);
    closed.Add<BoxCollider>().isTrigger = true;
    closed.SetShown(false);

    car_ = &engine_.CreateObject("Car");
    car_->SetTag("Player");
    car_->SetLocalPosition({0, 1, 0});
    car_->Add<BoxCollider>().size = {1.8f, 0.8f, 4.2f};
    RigidBody& body = car_->Add<RigidBody>();
    body.mass = 1500.0f;
    body.useGravity = false;
    engine_.Frame();
  }

  int Run(const std::string& script) { return runner_.RunText(script); }

  std::ostringstream out_;
  ScriptRunner runner_;
  TriggerLog* checkpoint_ = nullptr;
  SceneObject* car_ = nullptr;
};

TEST_F(PhysicsScriptTest, TouchAndLeaveGoThroughThePhysicsWorld) {
  BuildTrack();
  car_->Get<RigidBody>()->SetVelocity({0, 0, 2});
  ASSERT_EQ(Run("touch /Track/Checkpoint\n"), 0) << out_.str();
  EXPECT_EQ(checkpoint_->calls, std::vector<std::string>{"entered Car"});
  EXPECT_NEAR(car_->world_position().z, 20.0f, 1e-3f);
  EXPECT_EQ(car_->Get<RigidBody>()->velocity(), glm::vec3(0.0f));

  ASSERT_EQ(Run("leave /Track/Checkpoint\n"), 0) << out_.str();
  EXPECT_EQ(checkpoint_->calls, (std::vector<std::string>{"entered Car", "left Car"}));
  // Back where it stood before the touch.
  EXPECT_NEAR(car_->world_position().z, 0.0f, 1e-3f);

  // Touched twice in a row, the second touch finds the car inside already.
  ASSERT_EQ(Run("touch Checkpoint\n"), 0) << out_.str();
  EXPECT_EQ(Run("touch Checkpoint\n"), 1);
  EXPECT_NE(out_.str().find("FAIL: 1: /Car entering Checkpoint / no trigger contact"),
            std::string::npos)
      << out_.str();
  EXPECT_EQ(checkpoint_->calls.size(), 3u);
}

TEST_F(PhysicsScriptTest, LeaveGoesPastTheBoundsWhenTheOldSpotIsInside) {
  BuildTrack();
  car_->SetWorldPosition({0, 1, 19.5f});  // inside already
  engine_.Frame();
  checkpoint_->calls.clear();
  ASSERT_EQ(Run("leave /Track/Checkpoint\n"), 0) << out_.str();
  EXPECT_EQ(checkpoint_->calls, std::vector<std::string>{"left Car"});
  EXPECT_GT(car_->world_position().x, 4.0f + 0.9f);
}

TEST_F(PhysicsScriptTest, CommandsFailWithoutWhatTheyNeed) {
  struct Case {
    const char* script;
    bool with_track;
    const char* fail;
  };
  const Case cases[] = {
      {"touch /Track/Checkpoint", false, "FAIL: 1: a vehicle tagged Player / none shown"},
      {"leave /Track/Checkpoint", false, "FAIL: 1: a vehicle tagged Player / none shown"},
      {"drive 1 0", false, "FAIL: 1: a vehicle tagged Player / none shown"},
      {"touch /Track/Nowhere", true,
       "FAIL: 1: a trigger collider at /Track/Nowhere / no object at /Track/Nowhere"},
      {"touch /Track/Sign", true,
       "FAIL: 1: a trigger collider at /Track/Sign / no trigger collider on /Track/Sign"},
      {"leave /Track/Closed", true,
       "FAIL: 1: a trigger collider at /Track/Closed shown / /Track/Closed hidden"},
      {"drive 1 0", true, "FAIL: 1: a VehicleController on /Car / none"},
  };
  for (const Case& c : cases) {
    if (c.with_track && car_ == nullptr)
      BuildTrack();
    out_.str("");
    EXPECT_EQ(Run(c.script), 1) << c.script;
    EXPECT_EQ(out_.str(), std::string(c.fail) + "\n") << c.script;
  }
}

}  // namespace
}  // namespace vd
