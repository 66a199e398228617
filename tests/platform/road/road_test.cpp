// Roads in the scene: the surface they make (width, bank, UVs), its collider, walls that hold a
// fast body, placement along a road, and bad data.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "platform/model/model.h"
#include "platform/model/model_object.h"
#include "platform/physics/physics.h"
#include "platform/road/road.h"
#include "support/fixture.h"

namespace vd {
namespace {

class RoadTest : public test::EngineFixture {
 protected:
  Road& MakeRoad(std::vector<RoadPoint> points, const std::string& name = "Road") {
    SceneObject& object = engine_.CreateObject(name);
    Road& road = object.Add<Road>();
    road.points = std::move(points);
    return road;
  }

  PhysicsWorld& world() { return engine_.Service<PhysicsWorld>(); }

  // Where a thin box dropped straight down through (x, z) first meets a body.
  std::optional<glm::vec3> DownAt(glm::vec3 over) {
    const auto hits = world().BoxCast(over + glm::vec3(0, 20, 0), over - glm::vec3(0, 20, 0),
                                      glm::vec3(0.01f), glm::quat(1, 0, 0, 0));
    if (hits.empty())
      return std::nullopt;
    return hits.front().point;
  }

  // The surface primitives' corners of every chunk (two per sample: left edge, right edge).
  static std::vector<const ModelPrimitive*> Surfaces(const Road& road) {
    std::vector<const ModelPrimitive*> out;
    for (const ModelPart* part : road.object().GetAllInChildren<ModelPart>(true)) {
      const ModelMesh* mesh = part->mesh_data();
      if (mesh != nullptr && mesh->name.starts_with("surface"))
        out.push_back(&mesh->primitives.front());
    }
    return out;
  }
};

TEST_F(RoadTest, TheSurfaceHasEachControlPointsWidthAndBankAndUvsAlongItsLength) {
  Road& road = MakeRoad({{{0, 0, 0}, 6, 0}, {{0, 2, 60}, 12, 15}, {{40, 0, 90}, 9, -10}});
  road.textureLength = 5.0f;
  engine_.Frame();
  ASSERT_TRUE(road.built());
  const std::vector<const ModelPrimitive*> surfaces = Surfaces(road);
  ASSERT_FALSE(surfaces.empty());
  for (const RoadPoint& point : road.points) {
    SCOPED_TRACE(point.width);
    bool found = false;
    for (const ModelPrimitive* s : surfaces) {
      ASSERT_EQ(s->uvs.size(), s->positions.size());
      for (std::size_t i = 0; i + 1 < s->positions.size(); i += 2) {
        const glm::vec3 left = s->positions[i];
        const glm::vec3 right = s->positions[i + 1];
        if (glm::distance((left + right) * 0.5f, point.position) > 1e-3f)
          continue;
        found = true;
        EXPECT_NEAR(glm::distance(left, right), point.width, 1e-3f);
        const glm::vec3 across = left - right;
        const float flat = glm::length(glm::vec2(across.x, across.z));
        EXPECT_NEAR(glm::degrees(std::atan2(across.y, flat)), point.bank, 0.05f);
        // v in metres over the texture length: both corners at the point's distance.
        const float distance = road.NearestDistance(point.position);
        EXPECT_NEAR(s->uvs[i].y, distance / 5.0f, 1e-3f);
        EXPECT_NEAR(s->uvs[i + 1].y, distance / 5.0f, 1e-3f);
        EXPECT_EQ(s->uvs[i].x, 0.0f);
        EXPECT_EQ(s->uvs[i + 1].x, 1.0f);
      }
    }
    EXPECT_TRUE(found) << "no cross-section at the control point";
  }
}

// The markings are drawn from the markings picture: each line over its own stripe of it across
// (the edge lines' at either side of u, the dashed centre line's in the middle) and along the road
// one repeat a textureLength, blended over the surface.
TEST_F(RoadTest, EachMarkingIsLaidOverItsStripeOfTheMarkingsPicture) {
  Road& road = MakeRoad({{{0, 0, 0}, 8, 0}, {{0, 1, 50}, 10, 8}, {{30, 0, 90}, 8, 0}});
  road.textureLength = 8.0f;
  engine_.Frame();
  ASSERT_TRUE(road.built());
  const ModelPart* markings = nullptr;
  for (const ModelPart* part : road.object().GetAllInChildren<ModelPart>(true)) {
    if (part->mesh_data() != nullptr && part->mesh_data()->name == "markings")
      markings = part;
  }
  ASSERT_NE(markings, nullptr);
  const ModelPrimitive& lines = markings->mesh_data()->primitives.front();
  const ModelMaterial& paint = markings->model->materials[static_cast<std::size_t>(lines.material)];
  EXPECT_EQ(paint.texture, "textures/road_markings.png");
  EXPECT_EQ(paint.alpha_mode, ModelAlphaMode::Blend);
  ASSERT_EQ(lines.uvs.size(), lines.positions.size());
  int seen[3] = {0, 0, 0};  // left edge, centre, right edge
  for (std::size_t i = 0; i < lines.positions.size(); ++i) {
    const glm::vec3 at = lines.positions[i];
    const float along = road.NearestDistance(at);
    const RoadFrame frame = road.At(along);
    const float side = glm::dot(at - frame.position, frame.left);
    const int line = side > 1.0f ? 0 : side < -1.0f ? 2 : 1;
    const float stripe[3][2] = {{0.03f, 0.07f}, {0.48f, 0.52f}, {0.93f, 0.97f}};
    SCOPED_TRACE("line " + std::to_string(line) + " at " + std::to_string(along) + " m");
    EXPECT_GE(lines.uvs[i].x, stripe[line][0]);
    EXPECT_LE(lines.uvs[i].x, stripe[line][1]);
    EXPECT_NEAR(lines.uvs[i].y, along / 8.0f, 0.03f);  // an edge line beside a bend: a little off
    ++seen[line];
  }
  for (int count : seen)
    EXPECT_GT(count, 10);
}

TEST_F(RoadTest, ARayDownHitsTheSurfaceAlongItsLengthWithBankingAndMissesBesideIt) {
  Road& road = MakeRoad({{{0, 0, 0}, 8, 0},
                         {{0, 3, 80}, 10, 12},
                         {{60, 1, 160}, 8, -8},
                         {{140, 0, 170}, 8, 0}});
  road.chunkLength = 60.0f;  // several chunks, with seams between them
  road.object().SetLocalPosition({5, 1, -3});  // the road's object moves all of it
  engine_.RunFrames(2);
  ASSERT_TRUE(road.built());
  EXPECT_GE(road.object().GetAllInChildren<MeshCollider>(true).size(), 4u);
  int probes = 0;
  for (float d = 0.5f; d < road.length(); d += 7.0f) {
    const RoadFrame frame = road.At(d);
    for (float across : {-0.45f, 0.0f, 0.3f, 0.45f}) {
      SCOPED_TRACE("at " + std::to_string(d) + " m, " + std::to_string(across));
      const glm::vec3 expected = frame.Offset(across * frame.width);
      const std::optional<glm::vec3> hit = DownAt(expected);
      ASSERT_TRUE(hit.has_value());
      EXPECT_NEAR(hit->y, expected.y, road.tolerance + 0.02f);
      ++probes;
    }
    // Past the kerb, with no walls: nothing.
    for (float sign : {1.0f, -1.0f}) {
      const glm::vec3 beside = frame.Offset(sign * (frame.width * 0.5f + road.kerbWidth + 1.0f));
      EXPECT_FALSE(DownAt(beside).has_value()) << "beside at " << d << " m";
    }
  }
  EXPECT_GT(probes, 80);
}

TEST_F(RoadTest, WallsStopABodyDrivenAtThemAt40MetresASecond) {
  Road& road = MakeRoad({{{0, 0, 0}, 8, 0}, {{0, 0, 60}, 8, 0}, {{40, 0, 110}, 8, 0}});
  road.leftWall = true;
  road.rightWall = true;
  engine_.RunFrames(2);
  ASSERT_TRUE(road.built());
  struct Shot {
    const char* what;
    float distance;
    glm::vec3 direction;  // in the road's frame there: (left, up, forward)
  };
  const Shot shots[] = {
      {"straight at the left wall", 20.0f, {1, 0, 0}},
      {"straight at the right wall", 30.0f, {-1, 0, 0}},
      {"glancing into the bend's outer wall", 70.0f, {-0.6f, 0, 0.8f}},
      {"steeply into the bend's inner wall", 85.0f, {0.8f, 0, 0.6f}},
  };
  int n = 0;
  for (const Shot& shot : shots) {
    SCOPED_TRACE(shot.what);
    const RoadFrame frame = road.At(shot.distance);
    SceneObject& crate = engine_.CreateObject("Crate " + std::to_string(n++));
    crate.SetWorldPosition(frame.Offset(0.0f, 0.6f));
    crate.Add<BoxCollider>().size = glm::vec3(0.5f);  // smaller than a car: a harder case
    RigidBody& body = crate.Add<RigidBody>();
    body.mass = 1200.0f;
    body.useGravity = false;
    const glm::vec3 direction = glm::normalize(shot.direction.x * frame.left +
                                               shot.direction.z * frame.forward);
    body.SetVelocity(direction * 40.0f);
    engine_.RunFrames(40);
    // It met the wall: no longer flying on as it was.
    EXPECT_LT(glm::dot(body.velocity(), direction), 20.0f);
    // Still between the walls: as near the centre line as the road's half width and kerb.
    const float distance = road.NearestDistance(crate.world_position());
    const RoadFrame nearest = road.At(distance);
    const float off = glm::length(crate.world_position() - nearest.position);
    EXPECT_LT(off, nearest.width * 0.5f + road.kerbWidth) << "went through the wall";
    crate.Destroy();
    engine_.Frame();
  }
}

TEST_F(RoadTest, PlacementByDistanceAndOffsetFollowsTheRoad) {
  // Along +X: forward is +X, left is -Z.
  Road& road = MakeRoad({{{0, 0, 0}, 8, 0}, {{100, 0, 0}, 8, 0}});
  road.object().SetLocalPosition({0, 2, 10});
  struct Case {
    float distance, side, height;
    glm::vec3 expected;
  };
  const Case cases[] = {
      {0, 0, 0, {0, 2, 10}},
      {30, 2, 0, {30, 2, 8}},
      {50, -3, 1, {50, 3, 13}},
      {100, 0, 0.5f, {100, 2.5f, 10}},
  };
  std::vector<SceneObject*> placed;
  for (const Case& c : cases) {
    SceneObject& cone = engine_.CreateObject("Cone");
    OnRoad& on = cone.Add<OnRoad>();
    on.road = road.object().ref();
    on.distance = c.distance;
    on.side = c.side;
    on.height = c.height;
    placed.push_back(&cone);
  }
  engine_.Frame();
  for (std::size_t i = 0; i < placed.size(); ++i) {
    SCOPED_TRACE(i);
    const glm::vec3 at = placed[i]->world_position();
    EXPECT_NEAR(glm::distance(at, cases[i].expected), 0.0f, 1e-3f)
        << at.x << " " << at.y << " " << at.z;
    const glm::vec3 facing = placed[i]->world_rotation() * glm::vec3(0, 0, 1);
    EXPECT_NEAR(facing.x, 1.0f, 1e-4f);
  }

  // Reshaped into a banked road along +Z: everything on it moves with it.
  road.points = {{{0, 0, 0}, 8, 10}, {{0, 0, 100}, 8, 10}};
  ASSERT_TRUE(road.Rebuild());
  const float s = std::sin(glm::radians(10.0f)), c = std::cos(glm::radians(10.0f));
  const glm::vec3 second = placed[1]->world_position();  // 30 m along, 2 m left
  EXPECT_NEAR(second.x, 2.0f * c, 1e-3f);
  EXPECT_NEAR(second.y, 2.0f + 2.0f * s, 1e-3f);
  EXPECT_NEAR(second.z, 10.0f + 30.0f, 1e-3f);
  const glm::vec3 up = placed[1]->world_rotation() * glm::vec3(0, 1, 0);
  EXPECT_NEAR(up.x, -s, 1e-4f);
  // Asked where it is, the road gives the distance back.
  EXPECT_NEAR(road.NearestDistance(placed[2]->world_position()), 50.0f, 1e-3f);
}

TEST_F(RoadTest, BadDataIsOneErrorNamingTheObjectAndFieldAndNoRoad) {
  const float nan = std::nanf("");
  struct Case {
    const char* what;
    std::vector<RoadPoint> points;
    const char* field;
  };
  const Case cases[] = {
      {"one point", {{{0, 0, 0}, 8, 0}}, "Road.points: "},
      {"a zero width", {{{0, 0, 0}, 8, 0}, {{0, 0, 9}, 0, 0}}, "Road.points[1].width: "},
      {"a NaN position", {{{nan, 0, 0}, 8, 0}, {{0, 0, 9}, 8, 0}}, "Road.points[0].position: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log_.Clear();
    Road& road = MakeRoad(c.points, "Broken");
    SceneObject& cone = engine_.CreateObject("Cone");
    cone.SetWorldPosition({7, 7, 7});
    cone.Add<OnRoad>().road = road.object().ref();
    engine_.Frame();
    EXPECT_EQ(log_.Count(LogLevel::Error, ""), 1);
    EXPECT_TRUE(log_.Contains(LogLevel::Error, std::string("/Broken: ") + c.field));
    EXPECT_FALSE(road.built());
    EXPECT_EQ(road.object().child_count(), 0u);
    EXPECT_EQ(cone.world_position(), glm::vec3(7, 7, 7));
    road.object().Destroy();
    cone.Destroy();
    engine_.Frame();
  }

  // Off the end of an open road.
  log_.Clear();
  Road& road = MakeRoad({{{0, 0, 0}, 8, 0}, {{0, 0, 40}, 8, 0}});
  SceneObject& far = engine_.CreateObject("Far");
  OnRoad& on = far.Add<OnRoad>();
  on.road = road.object().ref();
  on.distance = 41.0f;
  engine_.Frame();
  EXPECT_EQ(log_.Count(LogLevel::Error, ""), 1);
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "/Far: OnRoad.distance: "));
}

TEST_F(RoadTest, ABodySlidingFastAlongTheSurfaceIsNotThrownUpByItsEdgesOrSeams) {
  // A gentle bend: many triangles, every edge between them and the seams between its chunks
  // crossed at speed.
  Road& road = MakeRoad({{{0, 0, 0}, 10, 0}, {{0, 0, 150}, 10, 0}, {{30, 0, 300}, 10, 0}});
  road.chunkLength = 40.0f;
  road.tolerance = 0.01f;
  road.kerbWidth = 0.0f;
  engine_.RunFrames(2);
  ASSERT_GT(road.curve()->samples().size(), 30u);
  ASSERT_GT(road.object().GetAllInChildren<MeshCollider>(true).size(), 3u);
  SceneObject& sled = engine_.CreateObject("Sled");
  const RoadFrame start = road.At(5.0f);
  sled.SetWorldPosition(start.Offset(-0.7f, 0.26f));
  sled.Add<BoxCollider>().size = glm::vec3(1.0f, 0.5f, 2.0f);
  RigidBody& body = sled.Add<RigidBody>();
  body.mass = 100.0f;
  body.SetVelocity(start.forward * 30.0f);
  float worst = 0.0f;
  for (int i = 0; i < 300; ++i) {
    engine_.Frame();
    worst = std::max(worst, std::fabs(body.velocity().y));
  }
  EXPECT_LT(worst, 1.5f) << "thrown up at an edge";
  EXPECT_GT(road.NearestDistance(sled.world_position()), 100.0f);
}

}  // namespace
}  // namespace vd

namespace vd {
namespace {

// Two roads meet at one height: a crossing (B runs through A) or a T-piece (B ends on A's centre
// line). A body sliding fast over the joint, along either road, is not thrown up by the other
// road's edges, its end, or the overlap of the two surfaces.
TEST_F(RoadTest, ABodySlidingAcrossAJunctionIsNotThrownUp) {
  struct Case {
    const char* name;
    float b_start_z;  // road B runs along X at z = 60, from x = b_start to x = 60
    float b_start_x;
    bool along_a;     // the sled slides along A (else along B toward A)
  };
  const Case cases[] = {
      {"crossing, along A", 60.0f, -60.0f, true},
      {"crossing, along B", 60.0f, -60.0f, false},
      {"T-piece, along A past B's end", 60.0f, 0.0f, true},
      {"T-piece, along B onto A", 60.0f, 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Road& a = MakeRoad({{{0, 0, 0}, 10, 0}, {{0, 0, 120}, 10, 0}}, "A");
    Road& b = MakeRoad({{{60, 0, c.b_start_z}, 10, 0}, {{c.b_start_x, 0, c.b_start_z}, 10, 0}}, "B");
    a.kerbWidth = 0.0f;
    b.kerbWidth = 0.0f;
    engine_.RunFrames(2);
    Road& along = c.along_a ? a : b;
    SceneObject& sled = engine_.CreateObject("Sled");
    const RoadFrame start = along.At(20.0f);
    sled.SetWorldPosition(start.Offset(0.0f, 0.26f));
    sled.SetWorldRotation(start.rotation());
    sled.Add<BoxCollider>().size = glm::vec3(1.0f, 0.5f, 2.0f);
    RigidBody& body = sled.Add<RigidBody>();
    body.mass = 100.0f;
    body.SetVelocity(start.forward * 30.0f);
    const glm::vec3 joint(0.0f, 0.0f, 60.0f);
    float worst = 0.0f;
    bool crossed = false;
    for (int i = 0; i < 240; ++i) {
      engine_.Frame();
      const glm::vec3 at = sled.world_position();
      // Along B onto A the sled leaves A at its far edge: measured until it is near it.
      if (!c.along_a && at.x < joint.x - 3.0f)
        break;
      worst = std::max(worst, std::fabs(body.velocity().y));
      crossed = crossed || std::hypot(at.x - joint.x, at.z - joint.z) < 1.0f;
    }
    EXPECT_TRUE(crossed) << "the sled never reached the joint";
    EXPECT_LT(worst, 1.0f) << "thrown up at the joint";
    engine_.DestroyNow(sled);
    engine_.DestroyNow(a.object());
    engine_.DestroyNow(b.object());
  }
}

// A probe placed on a road (a coin spot, a pickup) measures how deep it reaches into the road's
// triangles, as into any solid: sunk into the surface, level with it, or above it.
TEST_F(RoadTest, AProbeMeasuresHowDeepItReachesIntoTheRoadsTriangles) {
  Road& road = MakeRoad({{{0, 0, 0}, 8, 0}, {{0, 0, 60}, 8, 0}});
  engine_.RunFrames(2);
  ASSERT_TRUE(road.built());
  SceneObject& probe = engine_.CreateObject("Probe");
  probe.Add<BoxCollider>().size = {1, 1, 1};
  engine_.RunFrames(1);
  const std::vector<MeshCollider*> surfaces = road.object().GetAllInChildren<MeshCollider>(true);
  ASSERT_FALSE(surfaces.empty());
  const Collider& box = *probe.Get<Collider>();
  const std::optional<glm::vec3> hit = DownAt({0, 0, 30});
  ASSERT_TRUE(hit.has_value());
  const float top = hit->y;  // the surface stands a little above the road's points
  struct Case {
    float centre_y;  // above the surface
    float depth;
  };
  for (const Case c : {Case{0.3f, 0.2f}, Case{0.45f, 0.05f}, Case{1.0f, 0.0f}}) {
    SCOPED_TRACE("box centre at " + std::to_string(c.centre_y) + " m");
    float deepest = 0.0f;
    for (const MeshCollider* surface : surfaces) {
      deepest = std::max(deepest, ShapeOverlap(box, {0, top + c.centre_y, 30},
                                               glm::quat(1, 0, 0, 0), *surface));
      // Either way round.
      probe.SetLocalPosition({0, top + c.centre_y, 30});
      EXPECT_NEAR(ShapeOverlap(*surface, box), ShapeOverlap(box, *surface), 1e-4f);
    }
    EXPECT_NEAR(deepest, c.depth, 0.02f);
  }
  probe.SetLocalPosition({0, top + 0.2f, 30});
  const std::vector<Collider*> reached = world().SolidsReached(probe, 0.1f);
  EXPECT_FALSE(reached.empty()) << "a box sunk 0.3 m into the road reaches it";
}

}  // namespace
}  // namespace vd
