#include "platform/view/view.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "platform/physics/physics.h"
#include "platform/ui/input.h"
#include "platform/ui/ui.h"
#include "platform/view/shortcut.h"
#include "support/fixture.h"

namespace vd {
namespace {

using Json = nlohmann::ordered_json;

void ExpectNear(glm::vec3 have, glm::vec3 want) {
  EXPECT_NEAR(have.x, want.x, 1e-4f);
  EXPECT_NEAR(have.y, want.y, 1e-4f);
  EXPECT_NEAR(have.z, want.z, 1e-4f);
}

class ViewTest : public test::EngineFixture {
 protected:
  ViewTest() {
    RegisterViewTypes();
    engine_.RegisterScreen("Level", [this](Engine& engine) {
      car_ = &engine.CreateObject("Car");
      car_->SetLocalPosition({10.0f, 0.0f, 5.0f});
      // Facing +X: a quarter turn about +Y.
      car_->SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
      SceneObject& eye = engine.CreateObject("Camera");
      eye.SetLocalPosition({0.0f, 2.0f, 0.0f});
      camera_ = &eye.Add<Camera>();
      camera_->target = car_->ref();
      camera_->followDistance = 8.0f;
      camera_->followHeight = 3.0f;
      camera_->followSharpness = 5.0f;
    });
    engine_.LoadFirstScreen();
  }

  SceneObject* car_ = nullptr;
  Camera* camera_ = nullptr;
};

TEST_F(ViewTest, TheCameraStartsBehindItsTargetAndEasesAfterIt) {
  engine_.RunFrames(1);
  // Behind the car along its forward axis (+X now), above it, looking at it.
  ExpectNear(camera_->eye(), {2.0f, 3.0f, 5.0f});
  ExpectNear(camera_->look_at(), {10.0f, 1.0f, 5.0f});

  car_->SetLocalPosition({20.0f, 0.0f, 5.0f});
  engine_.RunFrames(1);
  // One frame of 1/60 s covers 1 - e^(-5/60) of the way, neither snapping nor standing still.
  const float part = 1.0f - std::exp(-5.0f / 60.0f);
  ExpectNear(camera_->eye(), {2.0f + 10.0f * part, 3.0f, 5.0f});
  ExpectNear(camera_->look_at(), {20.0f, 1.0f, 5.0f});
  engine_.RunFrames(600);
  ExpectNear(camera_->eye(), {12.0f, 3.0f, 5.0f});
}

// A wall between the car and where the camera would trail it: the eye stays on the car's side,
// on the line from the point looked at, clear of the wall by its clearance. The car's own body and
// a trigger on the way are never in the way; when the wall is gone the camera eases back out.
TEST_F(ViewTest, TheCameraStopsShortOfAWallBehindItsTarget) {
  const auto box = [this](const char* name, glm::vec3 at, glm::vec3 size, bool trigger) {
    SceneObject& object = engine_.CreateObject(name);
    object.SetLocalPosition(at);
    auto& collider = object.Add<BoxCollider>();
    collider.size = size;
    collider.isTrigger = trigger;
    return &object;
  };
  car_->Add<BoxCollider>().size = {2.0f, 1.0f, 4.0f};
  // A spoiler high at the back, across the camera's way (world x 6.8..7.2, y 1.3..1.7).
  auto& spoiler = car_->Add<BoxCollider>();
  spoiler.size = {2.0f, 0.4f, 0.4f};
  spoiler.center = {0.0f, 1.5f, -3.0f};
  SceneObject* wall = box("Wall", {6.0f, 0.0f, 5.0f}, {1.0f, 20.0f, 20.0f}, false);  // x 5.5..6.5
  box("Gate", {8.0f, 0.0f, 5.0f}, {0.5f, 20.0f, 20.0f}, true);
  camera_->clearance = 0.3f;
  engine_.RunFrames(2);
  camera_->SnapToTarget();

  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    const glm::vec3 eye = camera_->eye();
    EXPECT_GT(eye.x, 6.5f + 0.3f - 0.01f);
    EXPECT_LT(eye.x, 7.0f);
    // On the way from the look point (10, 1, 5) to the wanted eye (2, 3, 5).
    EXPECT_NEAR(eye.y, 1.0f + 2.0f * (10.0f - eye.x) / 8.0f, 1e-3f);
    EXPECT_NEAR(eye.z, 5.0f, 1e-3f);
    engine_.RunFrames(1);
  }
  // Eased from far behind, the eye never passes through the wall either.
  camera_->followSharpness = 5.0f;
  car_->SetLocalPosition({14.0f, 0.0f, 5.0f});
  for (int frame = 0; frame < 30; ++frame) {
    engine_.RunFrames(1);
    ASSERT_GT(camera_->eye().x, 6.5f + 0.25f) << frame;
  }

  engine_.Destroy(*wall);
  engine_.RunFrames(600);
  ExpectNear(camera_->eye(), {6.0f, 3.0f, 5.0f});
}

// Driven along +X at 20 m/s, the view widens by half its widening and trails straight; turning
// left, the eye swings out to the car's right by the turn it looks ahead, so it looks into the
// turn; at rest again the view is as authored.
TEST_F(ViewTest, TheCameraWidensWithSpeedAndLooksIntoATurn) {
  camera_->fieldOfView = 60.0f;
  camera_->wideningDegrees = 10.0f;
  camera_->wideningSpeed = 40.0f;
  camera_->lookAhead = 0.5f;
  camera_->followSharpness = 0.0f;
  engine_.RunFrames(1);
  EXPECT_FLOAT_EQ(camera_->vertical_fov_degrees(), 60.0f);
  for (int frame = 1; frame <= 300; ++frame) {
    car_->SetLocalPosition({10.0f + 20.0f * static_cast<float>(frame) / 60.0f, 0.0f, 5.0f});
    engine_.RunFrames(1);
  }
  EXPECT_NEAR(camera_->vertical_fov_degrees(), 65.0f, 0.05f);
  EXPECT_NEAR(camera_->eye().z, 5.0f, 1e-3f);

  // A left turn of 0.4 rad/s: the trail turns by 0.2 rad, the eye out to the car's right.
  const glm::vec3 at = car_->world_position();
  float heading = glm::radians(90.0f);
  for (int frame = 0; frame < 300; ++frame) {
    heading += 0.4f / 60.0f;
    car_->SetLocalRotation(glm::angleAxis(heading, glm::vec3(0, 1, 0)));
    engine_.RunFrames(1);
  }
  const glm::vec3 forward = car_->world_rotation() * glm::vec3(0, 0, 1);
  const glm::vec3 right = glm::cross(forward, glm::vec3(0, 1, 0));
  const glm::vec3 back = camera_->eye() - at;
  const float swing = std::atan2(glm::dot(back, right), -glm::dot(back, forward));
  EXPECT_NEAR(swing, 0.2f, 0.01f);
  // At rest again, the view narrows back.
  engine_.RunFrames(600);
  EXPECT_NEAR(camera_->vertical_fov_degrees(), 60.0f, 0.05f);
}

// C switches to the far view and back; a camera without a target has no far view.
TEST_F(ViewTest, TheViewKeySwitchesToTheFarViewAndBack) {
  camera_->followSharpness = 0.0f;
  camera_->farDistance = 14.0f;
  camera_->farHeight = 6.0f;
  Input& input = engine_.Service<Input>();
  const struct {
    bool far;
    glm::vec3 eye;
  } steps[] = {{true, {-4.0f, 6.0f, 5.0f}}, {false, {2.0f, 3.0f, 5.0f}}};
  for (const auto& step : steps) {
    input.SetKey(Key::C, true);
    engine_.RunFrames(1);
    input.SetKey(Key::C, false);
    engine_.RunFrames(1);
    EXPECT_EQ(camera_->far_view(), step.far);
    ExpectNear(camera_->eye(), step.eye);
  }
  engine_.Destroy(*car_);
  engine_.RunFrames(1);
  input.SetKey(Key::C, true);
  engine_.RunFrames(1);
  EXPECT_FALSE(camera_->far_view());
}

// The ears go with the eye: positional sound is heard from the first shown camera.
TEST_F(ViewTest, TheListenerStandsAtTheCameraLookingWhereItLooks) {
  auto heard = std::make_shared<NullAudioBackend>();
  const std::shared_ptr<AudioBackend> before = SetAudioBackend(heard);
  SceneObject& second = engine_.CreateObject("Second");
  second.SetLocalPosition({50.0f, 50.0f, 50.0f});
  second.Add<Camera>();
  engine_.RunFrames(1);
  ExpectNear(heard->listener().position, camera_->eye());
  ExpectNear(heard->listener().forward, glm::normalize(camera_->look_at() - camera_->eye()));
  ExpectNear(heard->listener().up, {0.0f, 1.0f, 0.0f});
  SetAudioBackend(before);
}

TEST_F(ViewTest, WithoutATargetTheCameraIsItsObject) {
  engine_.Destroy(*car_);
  engine_.RunFrames(2);
  ExpectNear(camera_->eye(), {0.0f, 2.0f, 0.0f});
  ExpectNear(camera_->look_at(), {0.0f, 2.0f, 1.0f});
}

// The gameplay screen has every vehicle and shows the played one: the camera goes by the tag.
TEST_F(ViewTest, ATargetTagFollowsTheShownObjectSoTagged) {
  camera_->target = {};
  camera_->targetTag = "Player";
  SceneObject& parked = engine_.CreateObject("Parked");
  parked.SetTag("Player");
  parked.SetShown(false);
  car_->SetTag("Player");
  camera_->SnapToTarget();
  ExpectNear(camera_->eye(), {2.0f, 3.0f, 5.0f});

  camera_->followSharpness = 0.0f;
  car_->SetShown(false);
  parked.SetLocalPosition({0.0f, 0.0f, 30.0f});
  parked.SetShown(true);
  engine_.RunFrames(1);
  ExpectNear(camera_->eye(), {0.0f, 3.0f, 22.0f});
  ExpectNear(camera_->look_at(), {0.0f, 1.0f, 30.0f});
}

TEST(CameraPlanes, UnusableValuesFallBackToUsableOnes) {
  struct Case {
    float fov, near_clip, far_clip;
    float want_fov, want_near, want_far;
  };
  const Case cases[] = {
      {60.0f, 0.1f, 500.0f, 60.0f, 0.1f, 500.0f},     {0.0f, 0.0f, 0.0f, 1.0f, 0.1f, 100.0f},
      {400.0f, -1.0f, 50.0f, 179.0f, 0.1f, 50.0f},    {NAN, 2.0f, 1.0f, 60.0f, 2.0f, 2000.0f},
      {INFINITY, INFINITY, NAN, 60.0f, 0.1f, 100.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fov) + " " + std::to_string(c.near_clip) + " " +
                 std::to_string(c.far_clip));
    Camera camera;
    camera.fieldOfView = c.fov;
    camera.nearClip = c.near_clip;
    camera.farClip = c.far_clip;
    EXPECT_FLOAT_EQ(camera.vertical_fov_degrees(), c.want_fov);
    EXPECT_FLOAT_EQ(camera.near_plane(), c.want_near);
    EXPECT_FLOAT_EQ(camera.far_plane(), c.want_far);
  }
}

TEST(MeshFields, ContentNamesTheShapeAndItsSize) {
  RegisterViewTypes();
  Mesh mesh;
  const TypeInfo& type = TypeOf<Mesh>();
  EXPECT_FALSE(type.FindField("shape")->read(&mesh, Json("Capsule"), nullptr));
  EXPECT_FALSE(type.FindField("size")->read(&mesh, Json::parse("[1, 2.5, 1]"), nullptr));
  EXPECT_EQ(mesh.shape, MeshShape::Capsule);
  EXPECT_EQ(mesh.size, glm::vec3(1.0f, 2.5f, 1.0f));
  const ReadError error = type.FindField("shape")->read(&mesh, Json("Cone"), nullptr);
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("Cone"), std::string::npos) << *error;
  EXPECT_EQ(mesh.shape, MeshShape::Capsule);
  EXPECT_NE(TypeRegistry::Global().Find("Camera"), nullptr);
  EXPECT_NE(TypeRegistry::Global().Find("DirectionalLight"), nullptr);
}

class ShortcutTest : public test::EngineFixture {
 protected:
  ShortcutTest() {
    RegisterViewTypes();
    engine_.RegisterScreen("Menu", [this](Engine& engine) {
      SceneObject& pause = engine.CreateObject("Pause");
      button_ = &pause.Add<Button>();
      button_->onClick.AddListener([this] { ++clicks_; });
      pause.Add<ButtonShortcut>().key = Key::P;
    });
    engine_.LoadFirstScreen();
  }

  void Key(vd::Key key, bool down) {
    engine_.Post([this, key, down] { engine_.Service<Input>().SetKey(key, down); });
    engine_.RunFrames(1);
  }

  Button* button_ = nullptr;
  int clicks_ = 0;
};

TEST_F(ShortcutTest, TheKeyPressesTheButtonOnceAPress) {
  Key(Key::R, true);
  EXPECT_EQ(clicks_, 0);
  Key(Key::P, true);
  EXPECT_EQ(clicks_, 1);
  engine_.RunFrames(3);  // held, not pressed again
  EXPECT_EQ(clicks_, 1);
  Key(Key::P, false);
  Key(Key::P, true);
  EXPECT_EQ(clicks_, 2);
}

TEST_F(ShortcutTest, ANotInteractableOrHiddenButtonIsNotPressed) {
  button_->interactable = false;
  Key(Key::P, true);
  Key(Key::P, false);
  button_->interactable = true;
  button_->object().SetShown(false);
  Key(Key::P, true);
  EXPECT_EQ(clicks_, 0);
}

}  // namespace
}  // namespace vd
