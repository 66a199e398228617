// The shipped props and scenery are drawn by their models, and what collides is where the model
// stands: every template under resources/Props and resources/Scenery, and every prop of the
// levels that the car can knock away.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/model/model.h"
#include "platform/model/model_object.h"
#include "platform/physics/physics.h"
#include "platform/services/settings_store.h"
#include "platform/view/view.h"
#include "session/GameManager.h"
#include "support/shipped_fixture.h"
#include "vorlan-drive/game_types.h"

namespace vorlan {
namespace {

const std::filesystem::path kContent = VD_CONTENT_DIR;
constexpr float kTolerance = 0.03f;  // m

struct Box {
  glm::vec3 min{std::numeric_limits<float>::max()};
  glm::vec3 max{std::numeric_limits<float>::lowest()};
  bool empty() const { return min.x > max.x; }
  void Add(glm::vec3 p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  void Add(const Box& other) {
    if (!other.empty()) {
      Add(other.min);
      Add(other.max);
    }
  }
};

std::ostream& operator<<(std::ostream& out, const Box& box) {
  return out << "[" << box.min.x << " " << box.min.y << " " << box.min.z << "] .. [" << box.max.x
             << " " << box.max.y << " " << box.max.z << "]";
}

Box Transformed(const vd::ModelTriangles& triangles, const glm::mat4& world, glm::vec3 offset) {
  Box box;
  for (const glm::vec3& p : triangles.positions)
    box.Add(glm::vec3(world * glm::vec4(p + offset, 1.0f)));
  return box;
}

// Both boxes are taken in the prop's own frame: a prop turned along a road has a round model
// whose world box is not its collider's.
glm::mat4 OwnFrame(const vd::SceneObject& prop) {
  return glm::inverse(prop.world_matrix());
}

// Around every triangle the models under `root` draw, in the world or in another `frame`.
Box DrawnBox(const vd::SceneObject& root, const glm::mat4& frame = glm::mat4(1.0f)) {
  Box box;
  for (const vd::ModelPart* part : root.GetAllInChildren<vd::ModelPart>(true)) {
    vd::ModelTriangles triangles;
    const vd::ModelMesh* mesh = part->mesh_data();
    if (mesh != nullptr && vd::CollectTriangles(*part->model, mesh->name, triangles))
      box.Add(Transformed(triangles, frame * part->object().world_matrix(), glm::vec3(0.0f)));
  }
  return box;
}

// Around a solid collider's shape, in the world or in another `frame`: a mesh collider's own
// triangles, a primitive's box.
Box ColliderBox(const vd::Collider& collider, const glm::mat4& frame = glm::mat4(1.0f)) {
  const glm::mat4 placed = frame * collider.object().world_matrix();
  if (const auto* mesh = dynamic_cast<const vd::MeshCollider*>(&collider)) {
    vd::ModelTriangles triangles;
    const auto source = mesh->Source();
    if (source == nullptr || !vd::CollectTriangles(*source, mesh->mesh, triangles))
      return {};
    return Transformed(triangles, placed, collider.center);
  }
  const glm::vec3 half = collider.LocalHalfExtents();
  Box box;
  for (int corner = 0; corner < 8; ++corner) {
    const glm::vec3 sign((corner & 1) != 0 ? 1.0f : -1.0f, (corner & 2) != 0 ? 1.0f : -1.0f,
                         (corner & 4) != 0 ? 1.0f : -1.0f);
    box.Add(glm::vec3(placed * glm::vec4(collider.center + half * sign, 1.0f)));
  }
  return box;
}

bool Within(const Box& inner, const Box& outer, float tolerance) {
  return glm::all(glm::greaterThanEqual(inner.min, outer.min - tolerance)) &&
         glm::all(glm::lessThanEqual(inner.max, outer.max + tolerance));
}

class ShippedPropsTest : public vd::test::ShippedContentFixture {
 protected:
  // Builds the nodes of every model under `root`, shown or not.
  static void BuildModels(vd::SceneObject& root) {
    for (vd::Model* model : root.GetAllInChildren<vd::Model>(true))
      EXPECT_TRUE(model->Build()) << model->object().path() << " " << model->model.file;
  }
};

std::vector<std::string> Templates(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(kContent / "resources" / folder)) {
    if (entry.path().extension() == ".json")
      names.push_back(folder + "/" + entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Each template, placed on the ground as the game places it, is drawn by its model alone, on the
// ground (a pickup floating at its trigger's centre). A body the car knocks away collides as the
// box the model fills; a static thing collides within the model, standing on the same ground;
// a junction cover, laid over two roads that carry the car, does not collide at all.
TEST_F(ShippedPropsTest, EveryTemplateIsDrawnByItsModelAndCollidesWhereItStands) {
  std::vector<std::string> names = Templates("Props");
  const std::vector<std::string> scenery = Templates("Scenery");
  names.insert(names.end(), scenery.begin(), scenery.end());
  ASSERT_GE(names.size(), 18u);
  auto& content = engine_->Service<vd::Content>();
  float x = 0.0f;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    x += 40.0f;
    const glm::vec3 spot(x, 0.0f, 0.0f);
    // Under a spot on the ground, keeping the template's own placement, as the endless track
    // spawns its props.
    vd::SceneObject& holder = engine_->CreateObject("Spot " + name);
    holder.SetWorldPosition(spot);
    vd::SceneObject* root = content.Instantiate(vd::TemplateRef{name}, &holder);
    ASSERT_NE(root, nullptr);
    BuildModels(*root);
    EXPECT_TRUE(root->GetAllInChildren<vd::Mesh>(true).empty()) << "a primitive is drawn";
    const Box drawn = DrawnBox(*root);
    ASSERT_FALSE(drawn.empty()) << "no model is drawn";

    const auto colliders = root->GetAllInChildren<vd::Collider>(true);
    if (name == "Scenery/Crossing" || name == "Scenery/TJunction") {
      EXPECT_TRUE(colliders.empty()) << "a junction cover is solid";
      EXPECT_NEAR(drawn.min.y, spot.y, kTolerance) << "the cover lies on the ground " << drawn;
      continue;
    }
    ASSERT_FALSE(colliders.empty());
    bool solid = false;
    for (const vd::Collider* collider : colliders) {
      const Box shape = ColliderBox(*collider);
      ASSERT_FALSE(shape.empty()) << collider->object().path();
      if (collider->isTrigger) {
        // A pickup: the model floats at the trigger's centre.
        const glm::vec3 middle = (drawn.min + drawn.max) * 0.5f;
        EXPECT_LT(glm::length(middle - collider->WorldCenter()), 0.1f) << drawn;
        continue;
      }
      solid = true;
      EXPECT_NEAR(drawn.min.y, spot.y, kTolerance) << "the model stands on the ground " << drawn;
      EXPECT_NEAR(shape.min.y, drawn.min.y, kTolerance) << "so does the collider " << shape;
      const vd::RigidBody* body = collider->object().Get<vd::RigidBody>();
      if (body != nullptr && body->dynamic()) {
        EXPECT_LE(body->mass, 50.0f) << "a prop the car knocks away is light";
        EXPECT_TRUE(Within(shape, drawn, kTolerance) && Within(drawn, shape, kTolerance))
            << "collides as the box it is drawn in: " << shape << " drawn " << drawn;
      } else {
        EXPECT_TRUE(Within(shape, drawn, kTolerance))
            << "collides within what is drawn: " << shape << " drawn " << drawn;
      }
    }
    const bool pickup = root->GetAllInChildren<vd::RigidBody>(true).empty() &&
                        std::all_of(colliders.begin(), colliders.end(),
                                    [](const vd::Collider* c) { return c->isTrigger; });
    EXPECT_TRUE(solid || pickup);
  }
}

// A prop the car knocks away, set down on the ground, rests there as set: its collider is the
// shape it is drawn in, so it neither sinks, nor hops, nor topples.
TEST_F(ShippedPropsTest, EveryKnockablePropRestsWhereItIsSetDown) {
  vd::SceneObject& ground = engine_->CreateObject("Ground");
  ground.SetWorldPosition({0.0f, -0.5f, 0.0f});
  ground.Add<vd::BoxCollider>().size = {400.0f, 1.0f, 40.0f};
  auto& content = engine_->Service<vd::Content>();
  struct Placed {
    std::string name;
    vd::SceneObject* root;
    glm::vec3 position;
  };
  std::vector<Placed> placed;
  float x = -150.0f;
  for (const std::string& name : Templates("Props")) {
    x += 10.0f;
    vd::SceneObject& holder = engine_->CreateObject("Spot " + name);
    holder.SetWorldPosition({x, 0.0f, 0.0f});
    vd::SceneObject* root = content.Instantiate(vd::TemplateRef{name}, &holder);
    ASSERT_NE(root, nullptr) << name;
    const vd::RigidBody* body = root->Get<vd::RigidBody>();
    if (body != nullptr && body->dynamic())
      placed.push_back({name, root, root->world_position()});
  }
  ASSERT_GE(placed.size(), 4u);
  engine_->RunFrames(120);
  for (const Placed& p : placed) {
    SCOPED_TRACE(p.name);
    EXPECT_LT(glm::length(p.root->world_position() - p.position), 0.02f);
    const glm::vec3 up = p.root->world_rotation() * glm::vec3(0.0f, 1.0f, 0.0f);
    EXPECT_GT(up.y, std::cos(glm::radians(2.0f)));
  }
}

// The props of the levels that the car knocks away are drawn by models that fill their colliders:
// the cones and crates, which keep the colliders they had before they were drawn by models (so
// play is unchanged), and the template instances among them.
TEST_F(ShippedPropsTest, TheLevelsKnockablePropsAreDrawnTheSizeOfTheirColliders) {
  engine_->LoadScreen("GamePlay");
  engine_->Frame();
  int props = 0;
  for (const char* mode : {"/Default Mode", "/Endless Mode", "/Simulator Mode"}) {
    vd::SceneObject* holder = engine_->FindPath(mode);
    ASSERT_NE(holder, nullptr) << mode;
    BuildModels(*holder);
    for (const vd::RigidBody* body : holder->GetAllInChildren<vd::RigidBody>(true)) {
      const vd::SceneObject& prop = body->object();
      SCOPED_TRACE(prop.path());
      const vd::Collider* collider = prop.Get<vd::Collider>();
      ASSERT_NE(collider, nullptr);
      EXPECT_EQ(prop.Get<vd::Mesh>(), nullptr) << "a primitive is drawn";
      const Box drawn = DrawnBox(prop, OwnFrame(prop));
      const Box shape = ColliderBox(*collider, OwnFrame(prop));
      EXPECT_TRUE(Within(shape, drawn, kTolerance) && Within(drawn, shape, kTolerance))
          << "collides as the box it is drawn in: " << shape << " drawn " << drawn;
      ++props;
    }
  }
  EXPECT_GE(props, 20);
}

}  // namespace
}  // namespace vorlan
