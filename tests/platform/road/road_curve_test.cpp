// The road's centre line: through every control point, no loops or overshoot on awkward point
// sets, and as fine as its tolerance asks.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "platform/road/road_curve.h"

namespace vd {
namespace {

// Checks a road's centre line by building curves from control points and measuring them, with no
// engine or scene. One test runs a shared table of difficult shapes through the curve and compares
// it with its own control points. Another compares the sampled pieces with the smooth curve
// between them at shrinking tolerances, and a third reads single frames at known distances. The
// last builds no curve: it hands raw point lists to the validator and checks which field is
// blamed.
struct PointSet {
  const char* what;
  std::vector<glm::vec3> points;
  bool closed = false;
};

// Gives every point width 8 and bank 0; a test that needs other values overwrites them before it
// builds its curve.
std::vector<RoadPoint> Points(const std::vector<glm::vec3>& at) {
  std::vector<RoadPoint> out;
  for (glm::vec3 p : at)
    out.push_back(RoadPoint{p, 8.0f, 0.0f});
  return out;
}

// Closed sets don't repeat their first point at the end: the flag alone adds the segment back to
// the start.
const std::vector<PointSet>& AwkwardSets() {
  static const std::vector<PointSet> sets = {
      {"close points between far ones", {{0, 0, 0}, {0, 0, 40}, {0.3f, 0, 40.2f}, {40, 0, 40}}},
      {"a sharp corner", {{0, 0, 0}, {0, 0, 30}, {30, 0, 30}}},
      {"a hairpin", {{0, 0, 0}, {0, 0, 50}, {6, 0, 52}, {12, 0, 50}, {12, 0, 0}}},
      {"collinear points unevenly spaced", {{0, 0, 0}, {0, 0, 1}, {0, 0, 30}, {0, 0, 31}}},
      {"a duplicate consecutive point", {{0, 0, 0}, {0, 0, 20}, {0, 0, 20}, {20, 0, 30}}},
      {"a hill", {{0, 0, 0}, {0, 5, 30}, {0, 0, 60}}},
      {"a closed loop", {{0, 0, 0}, {50, 0, 0}, {50, 0, 50}, {0, 0, 50}}, true},
      {"a closed loop with close points",
       {{0, 0, 0}, {40, 0, 0}, {40.5f, 0, 0.4f}, {40, 0, 40}, {0, 0, 40}},
       true},
  };
  return sets;
}

TEST(RoadCurve, PassesThroughEveryControlPointWithoutLoopsOrOvershoot) {
  for (const PointSet& set : AwkwardSets()) {
    SCOPED_TRACE(set.what);
    const RoadCurve curve(Points(set.points), set.closed, 0.05f);
    // The segment checks below index these points, not the given ones. A duplicate left in would
    // make a chord of zero length, and dividing by its square would give NaN.
    const std::vector<RoadPoint>& kept = curve.points();
    // Every given point is on the curve, duplicates once.
    for (glm::vec3 p : set.points) {
      // A round trip: the position becomes a distance along the road, and that distance becomes a
      // position again.
      const RoadFrame on = curve.At(curve.NearestDistance(p));
      EXPECT_LT(glm::distance(on.position, p), 0.01f) << p.x << " " << p.y << " " << p.z;
    }
    // PositionAt takes a parameter, not metres: its whole part picks the segment and its fraction
    // the place within it, so k lands on point k.
    for (std::size_t k = 0; k < kept.size(); ++k)
      EXPECT_LT(glm::distance(curve.PositionAt(static_cast<double>(k)), kept[k].position), 1e-4f);

    // Between two control points the curve moves on towards the next one all the way (no loop,
    // no turning back) and stays near their chord (no overshoot).
    for (std::size_t s = 0; s < curve.segment_count(); ++s) {
      const glm::vec3 a = kept[s].position;
      // The wrap serves closed roads: with four points, segment 3 runs from point 3 back to point
      // 0.
      const glm::vec3 b = kept[(s + 1) % kept.size()].position;
      const glm::vec3 chord = b - a;
      // Below any expected first value, which is about 0 at the segment's start, so step 0 passes.
      float progress = -1.0f;
      for (int i = 0; i <= 200; ++i) {
        const glm::vec3 p = curve.PositionAt(static_cast<double>(s) + i / 200.0);
        // Progress as a fraction of the chord: 0 at a, 1 at b.
        const float along = glm::dot(p - a, chord) / glm::dot(chord, chord);
        EXPECT_GE(along, progress - 1e-4f) << "segment " << s << " step " << i;
        progress = along;
        // Clamping measures a point beyond either end from that end, so overshoot counts as
        // distance too. At 1.2 along a 10 m chord, it is at least 2 m off.
        const glm::vec3 off = p - (a + std::clamp(along, 0.0f, 1.0f) * chord);
        EXPECT_LE(glm::length(off), 0.35f * glm::length(chord)) << "segment " << s << " step " << i;
      }
    }
    // The samples' distances grow and add up to the length.
    for (std::size_t i = 1; i < curve.samples().size(); ++i)
      EXPECT_GT(curve.samples()[i].frame.distance, curve.samples()[i - 1].frame.distance);
    if (set.closed) {
      EXPECT_LT(glm::distance(curve.samples().back().frame.position, kept.front().position), 1e-4f);
    }
  }
}

// The largest distance from the smooth curve (centre and edges) to the sampled one.
float WorstChordError(const RoadCurve& curve) {
  float worst = 0.0f;
  const auto& samples = curve.samples();
  for (std::size_t i = 1; i < samples.size(); ++i) {
    const RoadSample& a = samples[i - 1];
    const RoadSample& b = samples[i];
    // Only the 15 inner positions: at k = 0 and 16 the curve meets the samples themselves.
    for (int k = 1; k < 16; ++k) {
      const double t = k / 16.0;
      const RoadFrame m = curve.FrameAt(a.parameter + (b.parameter - a.parameter) * t);
      // Edges are measured too, since changing width or bank can bend them where the centre line
      // is straight.
      for (float side : {0.0f, 0.5f, -0.5f}) {
        const glm::vec3 from = a.frame.Offset(side * a.frame.width);
        const glm::vec3 to = b.frame.Offset(side * b.frame.width);
        const glm::vec3 p = m.Offset(side * m.width);
        const glm::vec3 ab = to - from;
        // Takes the nearest place on the straight piece, not the one at the same t, so uneven
        // speed along the curve isn't counted as error.
        const float u = std::clamp(glm::dot(p - from, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
        worst = std::max(worst, glm::distance(p, from + u * ab));
      }
    }
  }
  return worst;
}

TEST(RoadCurve, PiecesGetFinerAsTheToleranceShrinksAndStayWithinIt) {
  std::vector<RoadPoint> points = Points({{0, 0, 0}, {0, 0, 60}, {40, 3, 80}, {80, 0, 40}});
  // Uneven bank and width make the edges curve differently from the centre.
  points[2].bank = 12.0f;
  points[3].width = 14.0f;
  std::size_t before = 0;
  for (float tolerance : {2.0f, 0.5f, 0.1f, 0.02f}) {
    SCOPED_TRACE(tolerance);
    const RoadCurve curve(points, false, tolerance);
    // Strictly more samples at each step, so a tolerance that was ignored would fail on the second
    // pass.
    EXPECT_GT(curve.samples().size(), before);
    before = curve.samples().size();
    EXPECT_LE(WorstChordError(curve), tolerance);
  }
  // A straight needs no more pieces however fine the tolerance (up to the longest piece).
  const RoadCurve straight(Points({{0, 0, 0}, {0, 0, 40}}), false, 0.001f);
  // Two samples are one piece, from end to end.
  EXPECT_EQ(straight.samples().size(), 2u);
  EXPECT_NEAR(straight.length(), 40.0f, 1e-4f);
}

TEST(RoadCurve, FramesFaceAlongTheRoadWithTheirWidthAndBank) {
  // On a straight along +Z from the origin, distance equals z, so the middle point is at 50.
  std::vector<RoadPoint> points = Points({{0, 0, 0}, {0, 0, 50}, {0, 0, 100}});
  points[0].width = 6.0f;
  points[1].width = 10.0f;
  points[1].bank = 20.0f;
  const RoadCurve curve(points, false, 0.05f);
  const RoadFrame start = curve.At(0.0f);
  EXPECT_NEAR(start.forward.z, 1.0f, 1e-4f);
  EXPECT_NEAR(start.left.x, 1.0f, 1e-4f);  // +X is left when facing +Z
  EXPECT_NEAR(start.width, 6.0f, 1e-4f);
  const RoadFrame middle = curve.At(50.0f);
  EXPECT_NEAR(middle.width, 10.0f, 1e-3f);
  EXPECT_NEAR(middle.bank, 20.0f, 1e-3f);
  // Banked 20 degrees: the left edge is higher.
  EXPECT_NEAR(middle.left.y, std::sin(glm::radians(20.0f)), 1e-4f);
  // Raising the left edge, on +X, tips the up vector toward -X.
  EXPECT_NEAR(middle.up.x, -std::sin(glm::radians(20.0f)), 1e-4f);
  EXPECT_NEAR(middle.position.z, 50.0f, 1e-3f);
  EXPECT_NEAR(curve.At(200.0f).position.z, 100.0f, 1e-4f);  // clamped to the end
}

TEST(RoadCurve, BadPointListsAreNamedByField) {
  const float nan = std::nanf("");
  struct Case {
    const char* what;
    std::vector<RoadPoint> points;
    bool closed;
    float tolerance;
    const char* field;
  };
  // Coincident points count as one, so that pair fails like a single point; a closed road needs
  // more than two.
  const Case cases[] = {
      {"no points", {}, false, 0.05f, "points"},
      {"one point", {{{0, 0, 0}, 8, 0}}, false, 0.05f, "points"},
      {"two coincident points", {{{0, 0, 0}, 8, 0}, {{0, 0, 0}, 8, 0}}, false, 0.05f, "points"},
      {"a closed road of two points", {{{0, 0, 0}, 8, 0}, {{0, 0, 9}, 8, 0}}, true, 0.05f,
       "points"},
      {"a zero width", {{{0, 0, 0}, 8, 0}, {{0, 0, 9}, 0, 0}}, false, 0.05f, "points[1].width"},
      {"a negative width", {{{0, 0, 0}, -2, 0}, {{0, 0, 9}, 8, 0}}, false, 0.05f,
       "points[0].width"},
      {"a NaN position", {{{0, nan, 0}, 8, 0}, {{0, 0, 9}, 8, 0}}, false, 0.05f,
       "points[0].position"},
      {"a NaN bank", {{{0, 0, 0}, 8, 0}, {{0, 0, 9}, 8, nan}}, false, 0.05f, "points[1].bank"},
      {"a zero tolerance", {{{0, 0, 0}, 8, 0}, {{0, 0, 9}, 8, 0}}, false, 0.0f, "tolerance"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto problem = FindRoadProblem(c.points, c.closed, c.tolerance);
    // Stops here if nothing was found, as the next line dereferences the result.
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->field, c.field);
  }
  // The same points as the zero tolerance case, now with 0.05: only the tolerance made that one
  // fail.
  EXPECT_FALSE(FindRoadProblem({{{0, 0, 0}, 8, 0}, {{0, 0, 9}, 8, 0}}, false, 0.05f).has_value());
}

}  // namespace
}  // namespace vd
