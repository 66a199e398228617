// autodrive on the fixture's level 3: from its start at [40, 1, 0], facing +Z, to the finish 30 m
// straight ahead, with a crate put in the way; and round a walled hairpin laid over the level.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "gameplay/AutoSteer.h"
#include "gameplay/GameplayScript.h"
#include "gameplay/LevelMap.h"
#include "gameplay_fixture.h"
#include "platform/road/road.h"
#include "platform/script/script_runner.h"

namespace vorlan {
namespace {

class AutoDriveTest : public test::GameplayFixture {};

TEST_F(AutoDriveTest, ItSteersAroundACrateInTheWayWithoutTouchingIt) {
  struct Case {
    const char* name;
    float crate_x;  // on the line to the finish at x = 40; the car's left is +X
    int side;       // the side the car passes on: +1 at a greater x, -1 at a smaller, 0 either
  };
  const Case cases[] = {
      {"dead ahead", 40.0f, 0},
      {"a little to the left", 40.5f, -1},
      {"a little to the right", 39.5f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vorlan_GameController& controller = Play("Default", 3);
    vd::SceneObject& crate = engine_->CreateObject("Crate");
    crate.SetWorldPosition({c.crate_x, 0.75f, 15.0f});
    crate.Add<vd::BoxCollider>().size = glm::vec3(1.5f);
    int touches = 0;
    engine_->Service<vd::PhysicsWorld>().AddContactListener(
        crate, [&touches](const vd::CollisionInfo&) { ++touches; });

    std::ostringstream out;
    vd::ScriptRunner runner(*engine_, out);
    RegisterGameplayScript(runner.commands());
    vd::SceneObject* car = controller.PlayerMain.get();
    ASSERT_NE(car, nullptr);
    float passed_at = 0.0f;
    bool passed = false;
    for (int step = 0; step < 200 && !controller.outcome_started(); ++step) {
      ASSERT_EQ(runner.RunText("autodrive 0.1\n"), 0) << out.str();
      if (!passed && car->world_position().z > crate.world_position().z) {
        passed = true;
        passed_at = car->world_position().x;
      }
    }
    EXPECT_TRUE(controller.outcome_started()) << "the finish reached";
    EXPECT_EQ(GameManager::Instance().Objectives, 0);
    EXPECT_EQ(touches, 0);
    ASSERT_TRUE(passed);
    // Clear of the crate: its half size, the car's half width and a little more.
    EXPECT_GT(std::abs(passed_at - c.crate_x), 0.75f + 1.0f + 0.1f) << passed_at;
    if (c.side != 0) {
      EXPECT_EQ(passed_at > c.crate_x ? 1 : -1, c.side) << passed_at;
    }
    RestartGame();
  }
}

// A hairpin in the air: up the start's lane to z = 40, round to the right (toward -X, the car's
// right) on a 7 m radius and back down a lane 14 m over, with nothing under it and beside it but
// a fall. The finish is moved to the end of the way back.
vd::Road& LayHairpin(vd::Engine& engine) {
  vd::SceneObject& object = engine.CreateObject("Hairpin");
  auto& road = object.Add<vd::Road>();
  const float y = 0.02f;
  for (const glm::vec3 p : {glm::vec3(40, y, -6), glm::vec3(40, y, 40), glm::vec3(37.95f, y, 44.95f),
                            glm::vec3(33, y, 47), glm::vec3(28.05f, y, 44.95f),
                            glm::vec3(26, y, 40), glm::vec3(26, y, 4)}) {
    vd::RoadPoint point;
    point.position = p;
    point.width = 8.0f;
    road.points.push_back(point);
  }
  return road;
}

TEST_F(AutoDriveTest, RoundAHairpinItFollowsTheRoadWhereStraightAtTheFinishGetsNowhere) {
  struct Case {
    const char* name;
    bool follow_roads;
  };
  for (const Case c : {Case{"straight at the finish", false}, Case{"along the road", true}}) {
    SCOPED_TRACE(c.name);
    // The fixture's ground taken away; a car below 5 m under the road has fallen off.
    Vorlan_GameController& controller = Play("Default", 3, 0, [this](Vorlan_GameController& set) {
      set.gameModes[0].levels[2].FallHeight = -5.0f;
      engine_->FindPath("/Road")->SetShown(false);
    });
    vd::Road& road = LayHairpin(*engine_);
    vd::SceneObject* finish = controller.levels()[2].Objectives[0].FinishPoint.get();
    ASSERT_NE(finish, nullptr);
    finish->SetWorldPosition({26.0f, 1.0f, 10.0f});
    engine_->Frame();  // the road starts and builds
    ASSERT_TRUE(road.built());
    vd::SceneObject* car = controller.PlayerMain.get();
    ASSERT_NE(car, nullptr);

    AutoDriveOptions options;
    options.seconds = 60.0;
    options.follow_roads = c.follow_roads;
    float widest = 0.0f;  // the car's centre from the centre line, seen from above
    const AutoDriveRun run = AutoDrive(*engine_, options, [&] {
      engine_->Frame();
      const glm::vec3 at = car->world_position();
      const glm::vec3 on = road.At(road.NearestDistance(at)).position;
      widest = std::max(widest, std::hypot(at.x - on.x, at.z - on.z));
    });
    EXPECT_TRUE(run.expected.empty()) << run.expected << " / " << run.found;
    if (c.follow_roads) {
      EXPECT_TRUE(run.won);
      EXPECT_LT(widest, 3.0f) << "kept on its 8 m road";
      EXPECT_EQ(GameManager::Instance().Objectives, 0);
      // Round the bend at its own pace: longer than a straight run, well within the minute.
      EXPECT_LT(run.seconds, 30.0);
    } else {
      EXPECT_TRUE(run.ended);
      EXPECT_FALSE(run.won) << "the finish reached across the gap";
      EXPECT_LT(car->world_position().y, -5.0f) << "lost by falling off";
      EXPECT_LT(run.seconds, 10.0) << "off at once, across the gap";
    }
    RestartGame();
  }
}

// The aim along a road: ahead on the centre line toward the finish, the finish itself once near,
// slower before the bend than on the straight, and nothing when the finish is off the road.
TEST_F(AutoDriveTest, TheAimAlongARoadLooksAheadAndSlowsForTheBend) {
  vd::Road& road = LayHairpin(*engine_);
  engine_->Frame();
  ASSERT_TRUE(road.built());
  const glm::vec3 finish(26.0f, 1.0f, 10.0f);

  const auto start = AimAlongRoad(road, {40.0f, 1.0f, 0.0f}, finish, 5.0f);
  ASSERT_TRUE(start.has_value());
  EXPECT_NEAR(start->target.x, 40.0f, 0.3f);
  EXPECT_NEAR(start->target.z, RoadLookAhead(5.0f), 0.5f);
  EXPECT_FLOAT_EQ(start->speed, kTopSpeed) << "the bend is beyond braking reach";

  // Braking before the bend, slowest in it: about sqrt(grip x radius) for a 7 m radius.
  const auto before_bend = AimAlongRoad(road, {40.0f, 1.0f, 36.0f}, finish, 10.0f);
  ASSERT_TRUE(before_bend.has_value());
  EXPECT_LT(before_bend->speed, 0.8f * kTopSpeed);
  EXPECT_LT(before_bend->target.x, 40.0f) << "into the bend";
  const auto in_bend = AimAlongRoad(road, {33.0f, 1.0f, 48.0f}, finish, 5.0f);
  ASSERT_TRUE(in_bend.has_value());
  EXPECT_LT(in_bend->speed, before_bend->speed);
  EXPECT_GT(in_bend->speed, std::sqrt(kRoadGrip * 4.0f));
  EXPECT_LT(in_bend->speed, std::sqrt(kRoadGrip * 10.0f));

  // Driven the other way round, from the far lane back to the start's.
  const auto back = AimAlongRoad(road, {26.0f, 1.0f, 10.0f}, {40.0f, 1.0f, 2.0f}, 5.0f);
  ASSERT_TRUE(back.has_value());
  EXPECT_NEAR(back->target.z, 10.0f + RoadLookAhead(5.0f), 0.5f);

  const auto near = AimAlongRoad(road, {26.0f, 1.0f, 14.0f}, finish, 5.0f);
  ASSERT_TRUE(near.has_value());
  EXPECT_EQ(near->target, finish);

  EXPECT_FALSE(AimAlongRoad(road, {40.0f, 1.0f, 0.0f}, {60.0f, 1.0f, 10.0f}, 5.0f).has_value())
      << "a finish off the road";
  EXPECT_FALSE(AimAlongRoad(road, {90.0f, 1.0f, 0.0f}, finish, 5.0f).has_value())
      << "a car far off the road";
}

// A finish beside the centre line (a gate): the way keeps to the side the finish before it stood
// on, moves over to the finish's side before it and runs along that line into it, slowing for
// the move; a finish on the centre line is driven to along the centre line at full speed.
TEST_F(AutoDriveTest, TheAimMovesOverToAFinishBesideTheCentreLineInTimeAndSlowsForIt) {
  vd::Road& road = LayHairpin(*engine_);  // its first leg runs along +Z near x = 40
  engine_->Frame();
  ASSERT_TRUE(road.built());
  // A gate 2.5 m left of the centre line (+X), 30 m along the first leg.
  const float gate_at = road.NearestDistance({40.0f, 0.0f, 30.0f});
  const glm::vec3 gate = road.At(gate_at).Offset(2.5f, 1.0f);
  struct Case {
    const char* name;
    float car_at;     // m along the road
    float from_side;  // the side of the finish before it
    float aim_side;   // where the aim lies across the road, about
  };
  const Case cases[] = {
      {"far before it, from the centre", gate_at - 30.0f, 0.0f, 0.0f},
      {"far before it, from the last gate's right", gate_at - 30.0f, -2.5f, -2.5f},
      {"lined up with it", gate_at - 10.0f, -2.5f, 2.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto aim = AimAlongRoad(road, road.At(c.car_at).Offset(0.0f, 1.0f), gate, 5.0f,
                                  c.from_side);
    ASSERT_TRUE(aim.has_value());
    EXPECT_NEAR(aim->finish_side, 2.5f, 0.05f);
    const glm::vec3 expected = road.At(c.car_at + RoadLookAhead(5.0f)).Offset(c.aim_side);
    EXPECT_NEAR(aim->target.x, expected.x, 0.3f);
    EXPECT_NEAR(aim->target.z, expected.z, 0.3f);
  }
  const glm::vec3 car = road.At(gate_at - 30.0f).Offset(0.0f, 1.0f);
  const auto shifting = AimAlongRoad(road, car, gate, 5.0f, -2.5f);
  const auto centred = AimAlongRoad(road, car, road.At(gate_at).Offset(0.0f, 1.0f), 5.0f);
  ASSERT_TRUE(shifting.has_value() && centred.has_value());
  EXPECT_GT(centred->speed, 0.9f * kTopSpeed);
  EXPECT_LT(shifting->speed, 0.8f * kTopSpeed) << "slower for the move across";
}

// The level's map with the hairpin laid over level 3: the road where it runs, the ground between
// its lanes, the finish and the vehicle on their spots, +X to the left and +Z up the picture.
TEST_F(AutoDriveTest, TheLevelMapShowsTheRoadTheFinishAndTheVehicleWhereTheyAre) {
  Vorlan_GameController& controller = Play("Default", 3);
  vd::Road& road = LayHairpin(*engine_);
  controller.levels()[2].Objectives[0].FinishPoint.get()->SetWorldPosition({26.0f, 1.0f, 10.0f});
  engine_->Frame();
  const vd::MapImage map = DrawLevelMap(*engine_, controller);
  const auto colour = [](vd::Color c) {
    return glm::ivec3(glm::round(glm::vec3(c.r, c.g, c.b) * 255.0f));
  };
  struct Spot {
    const char* what;
    glm::vec3 at;
    vd::Color colour;
  };
  const Spot spots[] = {
      {"the start's lane", {42.0f, 0.0f, 20.0f}, kMapRoad},
      {"the way back", {24.0f, 0.0f, 25.0f}, kMapRoad},
      {"the bend", {33.0f, 0.0f, 45.5f}, kMapRoad},
      {"between the lanes", {33.0f, 0.0f, 20.0f}, kMapGround},
      {"beyond the bend", {33.0f, 0.0f, 55.0f}, kMapGround},
      {"the centre line", road.At(20.0f).position, kMapRoadLine},
      {"the finish", {26.0f, 0.0f, 10.0f}, kMapFinish},
      {"the vehicle", {40.0f, 0.0f, 0.0f}, kMapVehicle},
      {"its heading, +Z", {40.0f, 0.0f, 3.0f}, kMapVehicle},
  };
  for (const Spot& spot : spots)
    EXPECT_EQ(map.At(spot.at), colour(spot.colour)) << spot.what;
  // Seen from above: the start's lane (x = 40) left of the way back (x = 26), the bend at the top.
  EXPECT_LT(map.PixelOf({40.0f, 0.0f, 0.0f}).x, map.PixelOf({26.0f, 0.0f, 0.0f}).x);
  EXPECT_LT(map.PixelOf({33.0f, 0.0f, 47.0f}).y, map.PixelOf({33.0f, 0.0f, 0.0f}).y);
  // The ground round it all: the lanes' outer kerbs (x = 44.5 and 21.5, a little more where the
  // curve leaves the straight for the bend) and the bend's top (z = 51.5), with the margin.
  const float across = (44.5f - 21.5f + 2.0f * kMapMargin) * kMapResolution;
  EXPECT_GE(static_cast<float>(map.width()), across);
  EXPECT_LE(static_cast<float>(map.width()), across + 2.0f * kMapResolution);
  EXPECT_NEAR(static_cast<float>(map.PixelOf({33.0f, 0.0f, 51.5f}).y), kMapMargin * kMapResolution,
              2.0f);
}

}  // namespace
}  // namespace vorlan
