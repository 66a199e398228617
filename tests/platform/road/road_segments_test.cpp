// Roads drawn from segments: how difficulty shapes them (tighter, narrower, segments held back),
// how they keep winding on without turning back, what they place along the road, and bad data.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "platform/content/content.h"
#include "platform/core/log.h"
#include "platform/road/road.h"
#include "platform/road/road_segments.h"
#include "support/fixture.h"

namespace vd {
namespace {

RoadSegment Bend(const std::string& name, float length, float turn, float from = 0.0f) {
  RoadSegment segment;
  segment.name = name;
  SegmentPiece piece;
  piece.length = length;
  piece.turn = turn;
  segment.pieces.push_back(piece);
  segment.from = from;
  return segment;
}

// The heading of the road's piece from point i to i+1, in degrees from +Z toward +X.
float Heading(const std::vector<RoadPoint>& points, std::size_t i) {
  const glm::vec3 d = points[i + 1].position - points[i].position;
  return glm::degrees(std::atan2(d.x, d.z));
}

class RoadSegmentsTest : public test::EngineFixture {};

TEST_F(RoadSegmentsTest, LaterSegmentsTurnTighterOnANarrowerRoad) {
  RoadSegments plan;
  plan.segments = {Bend("Bend", 40.0f, 30.0f)};
  plan.count = 9;
  plan.turnStart = 1.0f;
  plan.turnEnd = 2.0f;
  plan.widthStart = 12.0f;
  plan.widthEnd = 6.0f;
  plan.maxHeading = 180.0f;
  const SegmentRoad road = PlanSegmentRoad(plan, 3);
  // Four points a segment (40 m in steps of 10), after the start's.
  ASSERT_EQ(road.points.size(), 1u + 4u * 9u);
  const auto turned = [&](std::size_t segment) {
    const float d = Heading(road.points, 4 * segment + 3) - Heading(road.points, 4 * segment);
    return std::abs(std::remainder(d, 360.0f));
  };
  EXPECT_NEAR(turned(0), 30.0f * 0.75f, 0.01f);  // three of its four steps' turns apart
  EXPECT_NEAR(turned(8) / turned(0), 2.0f, 0.01f);
  EXPECT_NEAR(turned(4) / turned(0), 1.5f, 0.01f);
  EXPECT_FLOAT_EQ(road.points[1].width, 12.0f);
  EXPECT_FLOAT_EQ(road.points.back().width, 6.0f);
}

TEST_F(RoadSegmentsTest, ASegmentIsNotDrawnBeforeItsDifficulty) {
  RoadSegments plan;
  plan.segments = {Bend("Early", 20.0f, 0.0f), Bend("Late", 20.0f, 0.0f, 0.5f)};
  plan.segments[1].weight = 50;
  plan.count = 11;
  int late_after = 0;
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    const SegmentRoad road = PlanSegmentRoad(plan, seed);
    for (std::size_t i = 0; i < road.segments.size(); ++i) {
      if (road.segments[i] != "Late")
        continue;
      EXPECT_GE(i, 5u) << "seed " << seed;
      ++late_after;
    }
  }
  EXPECT_GT(late_after, 20 * 5 / 2) << "drawn by its weight once open";
}

TEST_F(RoadSegmentsTest, TheNamedFirstAndLastStandOnlyAtTheRoadsEnds) {
  RoadSegments plan;
  plan.segments = {Bend("Start", 20.0f, 0.0f), Bend("Middle", 20.0f, 10.0f),
                   Bend("Finish", 20.0f, 0.0f)};
  plan.segments[0].weight = 20;
  plan.segments[2].weight = 20;
  plan.first = "Start";
  plan.last = "Finish";
  plan.count = 8;
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    const SegmentRoad road = PlanSegmentRoad(plan, seed);
    ASSERT_EQ(road.segments.size(), 8u);
    EXPECT_EQ(road.segments.front(), "Start") << "seed " << seed;
    EXPECT_EQ(road.segments.back(), "Finish") << "seed " << seed;
    for (std::size_t i = 1; i + 1 < road.segments.size(); ++i)
      EXPECT_EQ(road.segments[i], "Middle") << "seed " << seed << ", segment " << i;
  }
  // With nothing but the ends to draw from, the road between them cannot be drawn.
  plan.segments.erase(plan.segments.begin() + 1);
  const auto problem = FindSegmentProblem(plan);
  ASSERT_TRUE(problem.has_value());
  EXPECT_EQ(problem->field, "segments");
}

TEST_F(RoadSegmentsTest, TheRoadNeverWindsRoundFurtherThanItsMaxHeading) {
  RoadSegments plan;
  plan.segments = {Bend("Corner", 30.0f, 60.0f)};
  plan.count = 30;
  plan.maxHeading = 90.0f;
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    const SegmentRoad road = PlanSegmentRoad(plan, seed);
    float widest = 0.0f;
    for (std::size_t i = 0; i + 1 < road.points.size(); ++i)
      widest = std::max(widest, std::abs(Heading(road.points, i)));
    // Each segment ends within 90 degrees; its steps on the way may reach 90 + 60 * 7 / 8.
    EXPECT_LE(widest, 90.0f + 60.0f * 7.0f / 8.0f + 0.01f) << "seed " << seed;
    // Far along +Z however it turned: it never came back toward its start.
    EXPECT_GT(road.points.back().position.z, 100.0f) << "seed " << seed;
  }
}

TEST_F(RoadSegmentsTest, ItBuildsItsRoadAndPlacesWhatTheSpotsCallFor) {
  // The road fixture's content, for its template "Pole".
  const auto content_dir =
      std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "content" / "road";
  for (const ContentError& error : engine_.Service<Content>().Open(content_dir))
    ADD_FAILURE() << error.Text();
  SceneObject& track = engine_.CreateObject("Track");
  track.SetLocalPosition({10.0f, 0.0f, 5.0f});
  Road& road = track.Add<Road>();
  auto& plan = track.Add<RoadSegments>();
  RoadSegment straight = Bend("Straight", 40.0f, 0.0f);
  SegmentSpot post;
  post.at = 0.5f;
  post.side = 3.0f;
  post.place = TemplateRef{"Pole"};
  straight.spots.push_back(post);
  plan.segments = {straight};
  plan.count = 2;
  plan.seed = 5;
  SceneObject& finish = engine_.CreateObject("Finish");
  auto& on = finish.Add<OnRoad>();
  on.road = track.ref();
  on.distance = 10.0f;
  on.fromEnd = true;
  engine_.Frame();
  ASSERT_TRUE(plan.generated());
  ASSERT_TRUE(road.built());
  EXPECT_NEAR(road.length(), 80.0f, 0.01f);
  EXPECT_EQ(road.points.size(), 9u);
  // The finish 10 m before the end, in the world.
  EXPECT_NEAR(glm::distance(finish.world_position(), glm::vec3(10.0f, 0.0f, 75.0f)), 0.0f, 0.01f);
  // A pole at the middle of each segment, 3 m to one side (the side a mirrored segment mirrors).
  SceneObject* spawns = track.FindChild("Road Spawns");
  ASSERT_NE(spawns, nullptr);
  ASSERT_EQ(spawns->child_count(), 2u) << (log_.lines().empty() ? "" : log_.lines().back().text);
  for (std::size_t i = 0; i < 2; ++i) {
    const glm::vec3 at = spawns->child(i)->world_position();
    EXPECT_NEAR(std::abs(at.x - 10.0f), 3.0f, 0.01f);
    EXPECT_NEAR(at.y, 0.0f, 0.01f);
    EXPECT_NEAR(at.z, i == 0 ? 25.0f : 65.0f, 0.01f);
  }
}

// The par time: each drawn segment's length (a climb along its slope) at its own par speed, else
// the road's; none without the road's.
TEST_F(RoadSegmentsTest, ItsParTimeIsEachDrawnSegmentsLengthAtItsParSpeed) {
  RoadSegments plan;
  RoadSegment slow = Bend("Slow", 40.0f, 20.0f);
  slow.parSpeed = 5.0f;
  RoadSegment hill = Bend("Hill", 30.0f, 0.0f);
  hill.pieces[0].climb = 40.0f;  // 50 m up its slope
  plan.segments = {slow, hill, Bend("Plain", 60.0f, 0.0f)};
  plan.first = "Slow";
  plan.maxHeading = 180.0f;
  plan.count = 6;
  EXPECT_EQ(PlanSegmentRoad(plan, 9).parSeconds, 0.0) << "no par speed, no par time";
  plan.parSpeed = 10.0f;
  for (std::uint64_t seed = 1; seed <= 5; ++seed) {
    const SegmentRoad road = PlanSegmentRoad(plan, seed);
    double expected = 0.0;
    for (const std::string& name : road.segments)
      expected += name == "Slow" ? 40.0 / 5.0 : name == "Hill" ? 50.0 / 10.0 : 60.0 / 10.0;
    EXPECT_NEAR(road.parSeconds, expected, 1e-3) << "seed " << seed;
  }
}

TEST_F(RoadSegmentsTest, BadSegmentsAreOneErrorNamingTheObjectAndFieldAndNoRoad) {
  struct Case {
    const char* name;
    void (*spoil)(RoadSegments&);
    const char* field;
  };
  const Case cases[] = {
      {"no segments", [](RoadSegments& p) { p.segments.clear(); }, "RoadSegments.segments"},
      {"a piece of no length", [](RoadSegments& p) { p.segments[0].pieces[0].length = 0.0f; },
       "RoadSegments.segments[0].pieces[0].length"},
      {"a spot past its segment", [](RoadSegments& p) { p.segments[0].spots[0].at = 1.5f; },
       "RoadSegments.segments[0].spots[0].at"},
      {"an unknown kind", [](RoadSegments& p) { p.segments[0].spots[0].kind = "treasure"; },
       "RoadSegments.segments[0].spots[0].kind"},
      {"a first naming no segment", [](RoadSegments& p) { p.first = "Nowhere"; },
       "RoadSegments.first"},
      {"a width of 0", [](RoadSegments& p) { p.widthEnd = 0.0f; }, "RoadSegments.widthEnd"},
      {"none open at first", [](RoadSegments& p) { p.segments[0].from = 0.5f; },
       "RoadSegments.segments"},
      {"a par speed below 0", [](RoadSegments& p) { p.parSpeed = -1.0f; },
       "RoadSegments.parSpeed"},
      {"a segment's par speed below 0", [](RoadSegments& p) { p.segments[0].parSpeed = -2.0f; },
       "RoadSegments.segments[0].parSpeed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& track = engine_.CreateObject(std::string("Track ") + c.name);
    Road& road = track.Add<Road>();
    auto& plan = track.Add<RoadSegments>();
    RoadSegment segment = Bend("Straight", 40.0f, 0.0f);
    segment.spots.push_back(SegmentSpot{});
    plan.segments = {segment};
    c.spoil(plan);
    log_.Clear();
    engine_.Frame();
    EXPECT_FALSE(road.built());
    std::vector<std::string> errors;
    for (const LogLine& line : log_.lines()) {
      if (line.level == LogLevel::Error)
        errors.push_back(line.text);
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(track.path() + ": " + c.field + ": "), std::string::npos) << errors[0];
  }
}

}  // namespace
}  // namespace vd
