// The shipped Endless tracks: drawn from their segments by a seed (the same seed the same road,
// another seed another), harder toward their end, and driven to their finish by autodrive.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gameplay/GameplayScript.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/physics/vehicle.h"
#include "platform/road/road.h"
#include "platform/road/road_segments.h"
#include "session/GameManager.h"
#include "support/scratch_dir.h"
#include "vorlan-drive/game_types.h"
#include "vorlan-drive/level_par.h"

namespace vorlan {
namespace {

// Loads the three Endless levels from the shipped content and checks the roads their segment plans
// draw. Two tests call PlanSegmentRoad with seeds of their own and compare points, segments and
// placements without driving. The other two let AutoDrive take the car along the track built for
// the run's seed, and check how far it strays and how the time limit compares with its time. Each
// Load sets up loaded_ again, so the plan, car and controller are taken afresh after it.
const std::filesystem::path kContent = VD_CONTENT_DIR;

class ShippedEndlessTest : public ::testing::Test {
 protected:
  ShippedEndlessTest() {
    vd::Log::SetEcho(false);
    // The game's types have to be registered before LoadLevel reads content that names them.
    RegisterGameTypes();
  }
  ~ShippedEndlessTest() override {
    // The engine goes first, so none of its objects is still alive when the process-wide state is
    // reset. Without the reset that state would carry over into the next test.
    loaded_.engine.reset();
    GameManager::ResetProcessState();
  }

  // Endless level `level` set up and started on the run's `seed`, its track built.
  vd::RoadSegments& Load(int level, std::uint64_t seed = 1) {
    std::vector<vd::ContentError> errors;
    LoadLevel(loaded_, kContent, data_.path() / "data", "Endless", level, errors, 1, seed);
    // Content errors are added as non-fatal failures, so all of them are listed and not just the
    // first.
    for (const vd::ContentError& error : errors)
      ADD_FAILURE() << error.Text();
    vd::SceneObject* track =
        loaded_.engine->FindPath("/Endless Mode/Level " + std::to_string(level) + "/Track");
    EXPECT_NE(track, nullptr);
    vd::RoadSegments* segments = track != nullptr ? track->Get<vd::RoadSegments>() : nullptr;
    EXPECT_NE(segments, nullptr);
    return *segments;
  }

  // Declared before loaded_ and therefore destroyed after it, so the folder outlives the engine
  // that uses it.
  vd::test::ScratchDir data_;
  LoadedLevel loaded_;
};

// Leaves only the positions, so whole roads can be compared with ==. The comparison is exact: the
// same seed must give identical floats, not merely close ones.
std::vector<glm::vec3> Positions(const vd::SegmentRoad& road) {
  std::vector<glm::vec3> out;
  for (const vd::RoadPoint& p : road.points)
    out.push_back(p.position);
  return out;
}

// The sharpest turn, in degrees per metre, between consecutive control points over a stretch.
float Sharpest(const std::vector<vd::RoadPoint>& points, std::size_t from, std::size_t to) {
  float sharpest = 0.0f;
  // A turn needs a point on either side, so point 0 is skipped and the last one used is to - 1. A
  // stretch with no such point gives 0.
  for (std::size_t i = std::max<std::size_t>(from, 1); i + 1 < to; ++i) {
    const glm::vec3 a = points[i].position - points[i - 1].position;
    const glm::vec3 b = points[i + 1].position - points[i].position;
    // The angle is taken in the ground plane, leaving out height. Rounding can push the cosine
    // just past 1, where acos gives NaN, hence the clamp. Neighbouring points must differ in x or
    // z, or the division is by zero.
    const float turn = std::acos(std::clamp(
        (a.x * b.x + a.z * b.z) / (std::hypot(a.x, a.z) * std::hypot(b.x, b.z)), -1.0f, 1.0f));
    // Divided by the length of the piece after the bend: 10 degrees followed by 5 m counts as 2
    // degrees per metre.
    sharpest = std::max(sharpest, glm::degrees(turn) / std::hypot(b.x, b.z));
  }
  return sharpest;
}

TEST_F(ShippedEndlessTest, TheSameSeedDrawsTheSameRoadAndAnotherSeedAnother) {
  for (int level = 1; level <= 3; ++level) {
    SCOPED_TRACE("Endless " + std::to_string(level));
    const vd::RoadSegments& plan = Load(level);
    ASSERT_FALSE(vd::FindSegmentProblem(plan)) << vd::FindSegmentProblem(plan)->field;
    const vd::SegmentRoad a = vd::PlanSegmentRoad(plan, 7);
    const vd::SegmentRoad again = vd::PlanSegmentRoad(plan, 7);
    EXPECT_EQ(Positions(a), Positions(again));
    EXPECT_EQ(a.segments, again.segments);
    // Stops the test on unequal sizes, since the loop indexes both lists by the length of the
    // first.
    ASSERT_EQ(a.placements.size(), again.placements.size());
    for (std::size_t i = 0; i < a.placements.size(); ++i)
      EXPECT_EQ(a.placements[i].place, again.placements[i].place);
    // Of ten other seeds, every one draws another road.
    for (std::uint64_t seed = 100; seed < 110; ++seed)
      EXPECT_NE(Positions(vd::PlanSegmentRoad(plan, seed)), Positions(a)) << "seed " << seed;
    // The count includes the fixed first and last segments.
    EXPECT_EQ(static_cast<int>(a.segments.size()), plan.count);
    EXPECT_EQ(a.segments.front(), plan.first);
    EXPECT_EQ(a.segments.back(), plan.last);
  }
}

TEST_F(ShippedEndlessTest, TheRoadGetsHarderTowardItsEnd) {
  // Over many seeds: the last third against the first, each drawn road counted alike.
  const vd::RoadSegments& plan = Load(3);
  float first_width = 0.0f, last_width = 0.0f, first_turn = 0.0f, last_turn = 0.0f;
  int first_hazards = 0, last_hazards = 0;
  const std::vector<std::string> hazards = {"Props/Cone", "Props/Barrel", "Props/Crate"};
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    const vd::SegmentRoad road = vd::PlanSegmentRoad(plan, seed);
    const std::size_t n = road.points.size();
    // Samples the middle of the first third and its mirror from the end: of 60 points, number 10
    // and number 49.
    first_width += road.points[n / 6].width;
    last_width += road.points[n - 1 - n / 6].width;
    first_turn += Sharpest(road.points, 0, n / 3);
    last_turn += Sharpest(road.points, n - n / 3, n);
    for (const vd::SegmentPlacement& p : road.placements) {
      // Other placements are passed over, so only these three props count as hazards.
      if (std::find(hazards.begin(), hazards.end(), p.place.resource) == hazards.end())
        continue;
      // With a count of 12, indexes up to 4 fall in the first part, those above 8 in the last, and
      // 5 to 8 in neither.
      if (p.index <= plan.count / 3)
        ++first_hazards;
      else if (p.index > plan.count - plan.count / 3)
        ++last_hazards;
    }
  }
  EXPECT_LT(last_width, first_width * 0.85f) << "narrower";
  EXPECT_GT(last_turn, first_turn * 1.3f) << "tighter bends";
  // Integer arithmetic rounds the bound down: 21 early hazards give 31, so at least 32 late ones
  // are needed.
  EXPECT_GT(last_hazards, first_hazards * 3 / 2) << "more hazards";
}

TEST_F(ShippedEndlessTest, AutodriveFollowsEachTrackToItsFinish) {
  for (int level = 1; level <= 3; ++level) {
    SCOPED_TRACE("Endless " + std::to_string(level));
    vd::RoadSegments& plan = Load(level);
    ASSERT_TRUE(plan.generated());
    const vd::Road* road = plan.object().Get<vd::Road>();
    ASSERT_NE(road, nullptr);
    ASSERT_TRUE(road->built());
    vd::Engine& engine = *loaded_.engine;
    vd::SceneObject* car = loaded_.controller->PlayerMain.get();
    ASSERT_NE(car, nullptr);
    float widest = 0.0f;
    float furthest = 0.0f;
    AutoDriveOptions options;
    options.seconds = 400.0;
    // The callback itself advances the game by a frame, then measures, so the position read is the
    // one that frame produced.
    const AutoDriveRun run = AutoDrive(engine, options, [&] {
      engine.Frame();
      const glm::vec3 at = car->world_position();
      const float along = road->NearestDistance(at);
      const glm::vec3 on = road->At(along).position;
      // Only the horizontal distance from the nearest point of the road counts, so the car's
      // height above the surface does not add to it.
      widest = std::max(widest, std::hypot(at.x - on.x, at.z - on.z));
      furthest = std::max(furthest, along);
    });
    EXPECT_TRUE(run.won) << "after " << run.seconds << " s, " << furthest << " m of "
                         << road->length() << " m";
    // The car's centre is measured, against half the width the road has at its start.
    EXPECT_LT(widest, 0.5f * road->At(0.0f).width) << "kept on the road";
  }
}

// Each track is timed by its own par: the limit follows the road a seed draws, and autodrive wins
// within 1.2 to 1.6 times it, on tracks of other lengths alike.
TEST_F(ShippedEndlessTest, EachTracksLimitIsItsParTimeWithinTheBandOnEverySeed) {
  for (int level = 1; level <= 3; ++level) {
    std::vector<double> limits;
    for (const std::uint64_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE("Endless " + std::to_string(level) + ", seed " + std::to_string(seed));
      vd::RoadSegments& plan = Load(level, seed);
      ASSERT_TRUE(plan.generated());
      Vorlan_GameController& controller = *loaded_.controller;
      ASSERT_TRUE(controller.timer_enabled());
      ASSERT_GT(plan.par_seconds(), 0.0);
      // The limit is the par rounded up to a whole second: a par of 83.2 gives 84.
      EXPECT_EQ(controller.total_time(), std::ceil(plan.par_seconds()));
      limits.push_back(controller.total_time());
      vd::Engine& engine = *loaded_.engine;
      AutoDriveOptions options;
      // Follows the level's own limit, since roads from different seeds take different times to
      // drive.
      options.seconds = controller.total_time() + 30.0;
      const AutoDriveRun run = AutoDrive(engine, options, [&engine] { engine.Frame(); });
      ASSERT_TRUE(run.won) << run.seconds << " s";
      // A drive won in 100 s needs a limit between 120 and 160 s to stay in the band.
      EXPECT_GE(controller.total_time(), kParLeast * run.seconds) << run.seconds << " s";
      EXPECT_LE(controller.total_time(), kParMost * run.seconds) << run.seconds << " s";
    }
    // The smallest and largest differ as soon as one of the three limits does; two seeds may still
    // share a value.
    EXPECT_NE(*std::min_element(limits.begin(), limits.end()),
              *std::max_element(limits.begin(), limits.end()))
        << "each seed's own track, its own limit";
  }
}

}  // namespace
}  // namespace vorlan
