// Colliders from models: the triangles themselves on static bodies, their hull on dynamic ones.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/model/model.h"
#include "platform/physics/physics.h"
#include "support/fixture.h"
#include "support/glb_builder.h"

namespace vd {
namespace {

using test::GlbBuilder;

class MeshColliderTest : public test::EngineFixture {
 protected:
  MeshColliderTest() {
    engine_.Service<ModelLibrary>().SetFolder(data_dir_.path());
    GlbBuilder shapes;
    // One triangle on the ground: its bounding box covers (3, 3), the triangle does not.
    const int triangle =
        shapes.Mesh("triangle", {{{0, 0, 0}, {0, 0, 4}, {4, 0, 0}}, {}, {}, {}, -1});
    // A ramp rising 2 m over 4 m of z, 2 m wide.
    const int ramp = shapes.Mesh(
        "ramp", {{{-1, 0, 0}, {1, 0, 0}, {1, 2, 4}, {-1, 2, 4}}, {}, {}, {0, 2, 1, 0, 3, 2}, -1});
    // A cube of 1 m, twelve triangles.
    const int cube = shapes.Mesh("cube", {{{-.5f, -.5f, -.5f},
                                           {.5f, -.5f, -.5f},
                                           {.5f, .5f, -.5f},
                                           {-.5f, .5f, -.5f},
                                           {-.5f, -.5f, .5f},
                                           {.5f, -.5f, .5f},
                                           {.5f, .5f, .5f},
                                           {-.5f, .5f, .5f}},
                                          {},
                                          {},
                                          {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                           3, 6, 2, 3, 7, 6, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5},
                                          -1});
    // The ramp's node stands 10 m along x: the whole model is placed by its nodes.
    const int ramp_node =
        shapes.Node({{"name", "ramp"}, {"mesh", ramp}, {"translation", {10, 0, 0}}});
    const int triangle_node = shapes.Node({{"name", "triangle"}, {"mesh", triangle}});
    shapes.Node({{"name", "cube"}, {"mesh", cube}});
    shapes.Scene({ramp_node, triangle_node});
    Write("models/shapes.glb", shapes.Glb());
  }

  void Write(const std::string& file, const std::string& bytes) {
    std::filesystem::create_directories((data_dir_.path() / file).parent_path());
    std::ofstream(data_dir_.path() / file, std::ios::binary) << bytes;
  }

  PhysicsWorld& world() { return engine_.Service<PhysicsWorld>(); }

  SceneObject& Mesh(const std::string& name, const std::string& mesh, glm::vec3 position,
                    const std::string& file = "models/shapes.glb") {
    SceneObject& object = engine_.CreateObject(name);
    object.SetLocalPosition(position);
    auto& collider = object.Add<MeshCollider>();
    collider.model = AssetPath{file};
    collider.mesh = mesh;
    return object;
  }

  // Where a thin box falling straight down onto (x, z) from 20 m first meets a body.
  std::optional<glm::vec3> DownAt(float x, float z) {
    const auto hits =
        world().BoxCast({x, 20, z}, {x, -20, z}, glm::vec3(0.01f), glm::quat(1, 0, 0, 0));
    if (hits.empty())
      return std::nullopt;
    return hits.front().point;
  }
};

TEST_F(MeshColliderTest, AStaticMeshCollidesWithItsTrianglesNotItsBox) {
  Mesh("Triangle", "triangle", {0, 1, 0});
  SceneObject& ramp = Mesh("Ramp", "ramp", {20, 0, 0});
  ramp.SetLocalScale({1, 2, 1});  // steeper: 4 m over 4 m
  engine_.Frame();

  struct Probe {
    const char* what;
    float x, z;
    std::optional<float> height;
  };
  const Probe probes[] = {
      {"inside the triangle", 1, 1, 1.0f},
      {"near its corner", 0.2f, 3.5f, 1.0f},
      {"in its bounding box, outside the triangle", 3, 3, std::nullopt},
      {"beside everything", -2, -2, std::nullopt},
      {"the foot of the ramp", 20, 0.5f, 0.5f},
      {"the middle of the ramp", 20.5f, 2, 2.0f},
      {"the top of the ramp", 19.5f, 3.5f, 3.5f},
      {"beside the ramp", 21.5f, 2, std::nullopt},
  };
  for (const Probe& probe : probes) {
    SCOPED_TRACE(probe.what);
    const std::optional<glm::vec3> hit = DownAt(probe.x, probe.z);
    ASSERT_EQ(hit.has_value(), probe.height.has_value());
    if (hit) {
      EXPECT_NEAR(hit->y, *probe.height, 0.05f);
    }
  }
}

TEST_F(MeshColliderTest, WithoutAMeshNameEveryNodeOfTheSceneCollidesWhereItStands) {
  Mesh("Scenery", "", {0, 5, 0});
  engine_.Frame();
  // The triangle at the model's origin, the ramp 10 m along x; the cube is in no scene.
  ASSERT_TRUE(DownAt(1, 1).has_value());
  EXPECT_NEAR(DownAt(1, 1)->y, 5.0f, 0.05f);
  ASSERT_TRUE(DownAt(10, 2).has_value());
  EXPECT_NEAR(DownAt(10, 2)->y, 6.0f, 0.05f);
  EXPECT_FALSE(DownAt(0, -1).has_value());
}

TEST_F(MeshColliderTest, ADynamicBodyTakesTheHullAndComesToRestOnAStaticMesh) {
  // The ground: the triangle, 40 m on its sides.
  SceneObject& ground = Mesh("Ground", "triangle", {-1, 0, -1});
  ground.SetLocalScale({10, 1, 10});
  SceneObject& crate = Mesh("Crate", "cube", {1, 3, 1});
  crate.Add<RigidBody>().mass = 5.0f;
  engine_.RunFrames(180);
  // A triangle mesh cannot move; a hull rests on its face, half a metre up (and Bullet's margin).
  EXPECT_NEAR(crate.world_position().y, 0.5f, 0.06f);
  EXPECT_NEAR(crate.world_position().x, 1.0f, 0.05f);
  EXPECT_NEAR(crate.Get<RigidBody>()->velocity().y, 0.0f, 0.05f);
}

TEST_F(MeshColliderTest, AModelThatCannotBeReadOrAMissingMeshCollidesWithNothing) {
  Write("models/bad.glb", "glTF not really");
  Mesh("Bad", "", {0, 0, 0}, "models/bad.glb");
  Mesh("Lacking", "wheel", {0, 0, 0});
  engine_.Frame();
  EXPECT_FALSE(DownAt(1, 1).has_value());
  EXPECT_EQ(log_.Count(LogLevel::Error, "models/bad.glb: "), 1);
  EXPECT_EQ(log_.Count(LogLevel::Error,
                       "/Lacking: MeshCollider: models/shapes.glb has no mesh \"wheel\""),
            1);
}

}  // namespace
}  // namespace vd
