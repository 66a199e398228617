// The wheels' ground ray (GroundRaycaster) against Bullet's own ray test on the same world: a box
// is tested by its faces, every other shape by Bullet's test, and the nearest body wins.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/physics/physics_world_impl.h"

namespace vd {
namespace {

using physics_impl::GroundRaycaster;

// A Bullet world of static bodies, a chassis that is not in it, and both ray tests.
class GroundRayWorld {
 public:
  GroundRayWorld()
      : dispatcher_(&configuration_),
        world_(&dispatcher_, &broadphase_, &solver_, &configuration_),
        raycaster_(world_, chassis_) {}
  ~GroundRayWorld() {
    for (const auto& body : bodies_)
      world_.removeRigidBody(body.get());
  }
  GroundRayWorld(const GroundRayWorld&) = delete;
  GroundRayWorld& operator=(const GroundRayWorld&) = delete;

  btRigidBody& Add(std::unique_ptr<btCollisionShape> shape, const btTransform& placement) {
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, shape.get());
    info.m_startWorldTransform = placement;
    bodies_.push_back(std::make_unique<btRigidBody>(info));
    shapes_.push_back(std::move(shape));
    world_.addRigidBody(bodies_.back().get());
    world_.updateAabbs();
    return *bodies_.back();
  }

  struct Hit {
    const btCollisionObject* body = nullptr;
    btScalar fraction = 1.0f;
    btVector3 normal{0.0f, 0.0f, 0.0f};
  };
  Hit Wheel(const btVector3& from, const btVector3& to) {
    btVehicleRaycaster::btVehicleRaycasterResult result;
    Hit hit;
    hit.body = static_cast<const btCollisionObject*>(raycaster_.castRay(from, to, result));
    hit.fraction = result.m_distFraction;
    hit.normal = result.m_hitNormalInWorld;
    return hit;
  }
  Hit Bullet(const btVector3& from, const btVector3& to) {
    btCollisionWorld::ClosestRayResultCallback callback(from, to);
    world_.rayTest(from, to, callback);
    Hit hit;
    if (callback.hasHit()) {
      hit.body = callback.m_collisionObject;
      hit.fraction = callback.m_closestHitFraction;
      hit.normal = callback.m_hitNormalWorld.normalized();
    }
    return hit;
  }

 private:
  btDefaultCollisionConfiguration configuration_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  btCollisionObject chassis_;
  GroundRaycaster raycaster_;
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
};

btTransform Placed(const btVector3& position, const btQuaternion& turn = btQuaternion::getIdentity()) {
  return btTransform(turn, position);
}

// Rays against one box, each answered by both tests. Bullet's general test stops once it is within
// a centimetre of the surface (its tolerance); on a box the size of a prop or a platform it mostly
// lands within a millimetre of it.
TEST(GroundRayTest, ABoxIsMetWhereBulletMeetsIt) {
  struct Case {
    const char* name;
    btVector3 half;
    btQuaternion turn;
    btVector3 from, to;
    bool hits;
    bool on_a_face;  // Bullet's normal is the face's (at an edge or corner either face may be)
    float within = 0.001f;  // metres between the two points met
  };
  const btVector3 box(2.0f, 0.5f, 3.0f);  // centred at (1, -0.5, 2): top face at y = 0
  const btQuaternion level = btQuaternion::getIdentity();
  const btQuaternion turned(btVector3(0.3f, 1.0f, 0.2f).normalized(), 0.6f);
  const Case cases[] = {
      {"straight down on the top face", box, level, {1.3f, 1.0f, 2.2f}, {1.3f, -1.0f, 2.2f}, true, true},
      {"down 5 cm inside an edge", box, level, {2.95f, 0.6f, 2.0f}, {2.95f, -0.2f, 2.0f}, true, true},
      {"slanted onto the top face", box, level, {0.0f, 1.0f, 1.0f}, {1.5f, -0.5f, 2.5f}, true, true},
      {"level onto a side face", box, level, {5.0f, -0.5f, 2.0f}, {2.0f, -0.5f, 2.0f}, true, true},
      {"up onto the bottom face", box, level, {0.5f, -2.0f, 1.0f}, {0.5f, 0.0f, 1.0f}, true, true},
      {"onto an edge", box, level, {4.0f, 1.0f, 2.0f}, {2.0f, -1.0f, 2.0f}, true, false},
      {"onto a corner", box, level, {4.0f, 1.0f, 6.0f}, {2.0f, -1.0f, 4.0f}, true, false},
      {"past an edge by 2 cm", box, level, {4.0f, 1.0f, 2.0f}, {3.02f, -1.0f, 2.0f}, false, false},
      {"grazing 2 cm above the top face", box, level, {-3.0f, 0.02f, 2.0f}, {5.0f, 0.02f, 2.0f},
       false, false},
      // Bullet stops once its point is within a centimetre of the box: here, 1 cm from the edge
      // above, before it reaches the side face.
      {"grazing 1 cm under the top face", box, level, {-3.0f, -0.01f, 2.0f}, {5.0f, -0.01f, 2.0f},
       true, true, 0.01f},
      {"starting inside", box, level, {1.0f, -0.5f, 2.0f}, {1.0f, -2.0f, 2.0f}, false, false},
      {"stopping 10 cm short", box, level, {1.0f, 1.0f, 2.0f}, {1.0f, 0.1f, 2.0f}, false, false},
      {"a turned box, from above", box, turned, {1.2f, 2.0f, 1.7f}, {1.1f, -1.0f, 2.3f}, true, true},
      {"a turned box, from the side", box, turned, {6.0f, -0.4f, 2.5f}, {0.0f, -0.6f, 2.0f}, true,
       true},
      {"a thin box (its margin cut to half its thickness)", btVector3(1.0f, 0.01f, 1.0f), level,
       {1.2f, 0.5f, 2.1f}, {1.2f, -0.5f, 2.1f}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GroundRayWorld world;
    auto shape = std::make_unique<btBoxShape>(c.half);
    const float thinnest = c.half[c.half.minAxis()];
    if (thinnest < 2.0f * shape->getMargin())
      shape->setMargin(thinnest * 0.5f);
    const btRigidBody& body =
        world.Add(std::move(shape), Placed(btVector3(1.0f, -c.half.y(), 2.0f), c.turn));
    const GroundRayWorld::Hit wheel = world.Wheel(c.from, c.to);
    const GroundRayWorld::Hit bullet = world.Bullet(c.from, c.to);
    ASSERT_EQ(bullet.body != nullptr, c.hits) << "the table's own expectation, by Bullet";
    ASSERT_EQ(wheel.body != nullptr, c.hits);
    if (!c.hits)
      continue;
    EXPECT_EQ(wheel.body, &body);
    const float length = (c.to - c.from).length();
    EXPECT_NEAR(wheel.fraction * length, bullet.fraction * length, c.within);
    EXPECT_NEAR(wheel.normal.length(), 1.0f, 1e-5f);
    if (c.on_a_face) {
      EXPECT_GT(wheel.normal.dot(bullet.normal), 0.9999f)
          << "normal " << wheel.normal.x() << " " << wheel.normal.y() << " " << wheel.normal.z();
    }
    // The point met lies on the box's surface.
    const btVector3 local =
        body.getWorldTransform().invXform(c.from.lerp(c.to, wheel.fraction));
    const btVector3 inside = c.half - local.absolute();
    EXPECT_NEAR(inside[inside.minAxis()], 0.0f, 1e-4f);
  }
}

// The ground of the shipped levels is a box 2.4 km by 1.2 km. Bullet's general test meets it
// anywhere from the face to the ray's start (its simplex of corners a kilometre away loses the
// last centimetres to rounding), so a car stood centimetres high and jittered; the face test
// meets the face.
TEST(GroundRayTest, AWheelMeetsTheFaceOfAGroundKilometresWide) {
  GroundRayWorld world;
  world.Add(std::make_unique<btBoxShape>(btVector3(1200.0f, 0.5f, 600.0f)),
            Placed(btVector3(0.0f, -0.5f, 0.0f)));
  for (const btVector3& at : {btVector3(400.0f, 0.0f, -505.0f), btVector3(-100.0f, 0.0f, -150.0f),
                              btVector3(1150.0f, 0.0f, 580.0f), btVector3(0.3f, 0.0f, 0.1f)}) {
    for (float step = 0.0f; step < 20.0f; step += 1.0f) {
      const btVector3 from = at + btVector3(0.37f * step, 0.6f, 0.11f * step);
      const btVector3 to = from - btVector3(0.0f, 0.71f, 0.0f);
      const GroundRayWorld::Hit wheel = world.Wheel(from, to);
      ASSERT_NE(wheel.body, nullptr);
      EXPECT_NEAR(wheel.fraction * 0.71f, 0.6f, 1e-5f) << "at x " << from.x() << " z " << from.z();
      EXPECT_GT(wheel.normal.y(), 0.99999f);
    }
  }
}

// Shapes other than boxes are Bullet's own answers to the bit; of several bodies on the ray the
// nearest is met; the chassis and bodies without a response are never ground.
TEST(GroundRayTest, OtherShapesAreBulletsAndTheNearestBodyIsMet) {
  GroundRayWorld world;
  auto mesh_triangles = std::make_unique<btTriangleMesh>();
  mesh_triangles->addTriangle({-10.0f, 0.0f, -10.0f}, {10.0f, 0.2f, -10.0f}, {-10.0f, 0.1f, 10.0f});
  mesh_triangles->addTriangle({10.0f, 0.2f, -10.0f}, {10.0f, 0.3f, 10.0f}, {-10.0f, 0.1f, 10.0f});
  auto mesh = std::make_unique<btBvhTriangleMeshShape>(mesh_triangles.get(), true);
  const btRigidBody& road = world.Add(std::move(mesh), Placed(btVector3(0.0f, 0.0f, 0.0f)));
  const btRigidBody& sphere =
      world.Add(std::make_unique<btSphereShape>(0.5f), Placed(btVector3(3.0f, 0.7f, 3.0f)));
  const btRigidBody& crate = world.Add(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)),
                                       Placed(btVector3(-3.0f, 0.6f, -3.0f)));
  const btRigidBody& lid = world.Add(std::make_unique<btBoxShape>(btVector3(0.3f, 0.05f, 0.3f)),
                                     Placed(btVector3(-3.0f, 1.3f, -3.0f)));
  btRigidBody& ghost = world.Add(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)),
                                 Placed(btVector3(5.0f, 0.7f, -5.0f)));
  ghost.setCollisionFlags(ghost.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);

  struct Case {
    const char* name;
    btVector3 from, to;
    const btRigidBody* met;
    bool bits;  // Bullet's own test answers, so the two agree to the bit
  };
  const Case cases[] = {
      {"the road's triangles", {1.0f, 2.0f, 1.0f}, {1.0f, -1.0f, 1.0f}, &road, true},
      {"a sphere above the road", {3.1f, 2.0f, 2.9f}, {3.1f, -1.0f, 2.9f}, &sphere, true},
      {"a crate above the road", {-3.4f, 2.0f, -2.6f}, {-3.4f, -1.0f, -2.6f}, &crate, false},
      {"a lid above the crate", {-3.1f, 2.0f, -3.1f}, {-3.1f, -1.0f, -3.1f}, &lid, false},
      {"the crate beside the lid", {-2.6f, 2.0f, -3.0f}, {-2.6f, -1.0f, -3.0f},
       &crate, false},
      {"through a trigger to the road", {5.0f, 2.0f, -5.0f}, {5.0f, -1.0f, -5.0f}, &road, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GroundRayWorld::Hit wheel = world.Wheel(c.from, c.to);
    EXPECT_EQ(wheel.body, c.met);
    if (c.bits) {
      const GroundRayWorld::Hit own = world.Bullet(c.from, c.to);
      EXPECT_EQ(own.body, c.met);
      EXPECT_EQ(wheel.fraction, own.fraction);
      EXPECT_EQ(wheel.normal, own.normal);
    }
  }
}

}  // namespace
}  // namespace vd
