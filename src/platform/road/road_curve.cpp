/*
 * Turns control points into a smooth centre line and a table of samples along it, close enough
 * together for straight pieces to stand in for the curve. A place on the curve is a parameter
 * whose whole part picks the segment and whose fraction is the way through it. The constructor
 * fills samples_ in rising order; queries in metres search that table for a parameter and then
 * evaluate the curve there. FindRoadProblem has to pass first, since the constructor does not
 * check its points and the segment arithmetic needs at least two distinct ones.
 */
#include "platform/road/road_curve.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

namespace vd {

namespace {

// Closer than this, two consecutive points are one.
constexpr float kSamePoint = 1e-3f;
// The curve's knots are spaced by the square root of the distance between points (centripetal).
constexpr float kAlpha = 0.5f;

bool Finite(glm::vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Compares with the last point kept, not the last one seen, so a slow creep of tiny steps still
// yields a point once it adds up to more than kSamePoint. A dropped point's width and bank go with
// it.
std::vector<RoadPoint> Distinct(const std::vector<RoadPoint>& points, bool closed) {
  std::vector<RoadPoint> kept;
  for (const RoadPoint& p : points) {
    if (kept.empty() || glm::distance(kept.back().position, p.position) > kSamePoint)
      kept.push_back(p);
  }
  // A closed curve joins its last point to its first by itself; a repeated first point would add a
  // segment of almost no length.
  if (closed && kept.size() > 2 &&
      glm::distance(kept.back().position, kept.front().position) <= kSamePoint)
    kept.pop_back();
  return kept;
}

// Points 4 m apart get knots 2 apart, points 100 m apart get 10. The floor keeps knots from
// coinciding, as CatmullRom divides by their differences.
float Knot(glm::vec3 a, glm::vec3 b) {
  return std::max(std::pow(glm::distance(a, b), kAlpha), 1e-4f);
}

// Barry and Goldman's pyramid for the curve from p1 to p2, at u in [0, 1].
glm::vec3 CatmullRom(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, float u) {
  const float t0 = 0.0f;
  const float t1 = t0 + Knot(p0, p1);
  const float t2 = t1 + Knot(p1, p2);
  const float t3 = t2 + Knot(p2, p3);
  // u = 0 gives t1 and so exactly p1, u = 1 gives t2 and so p2: neighbouring segments meet at
  // their shared point.
  const float t = t1 + u * (t2 - t1);
  const glm::vec3 a1 = ((t1 - t) * p0 + (t - t0) * p1) / (t1 - t0);
  const glm::vec3 a2 = ((t2 - t) * p1 + (t - t1) * p2) / (t2 - t1);
  const glm::vec3 a3 = ((t3 - t) * p2 + (t - t2) * p3) / (t3 - t2);
  const glm::vec3 b1 = ((t2 - t) * a1 + (t - t0) * a2) / (t2 - t0);
  const glm::vec3 b2 = ((t3 - t) * a2 + (t - t1) * a3) / (t3 - t1);
  return ((t2 - t) * b1 + (t - t1) * b2) / (t2 - t1);
}

// How far along the chord from a to b its point nearest to p lies, 0 to 1.
float ChordFraction(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
  const glm::vec3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  // A chord of no length has no direction to project on, so its start is taken.
  return len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
}

float PointToChord(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
  return glm::distance(p, glm::mix(a, b, ChordFraction(p, a, b)));
}

}  // namespace

void RoadPoint::Describe(Describer<RoadPoint>& d) {
  d.name("RoadPoint")
      .field("position", &RoadPoint::position)
      .field("width", &RoadPoint::width)
      .field("bank", &RoadPoint::bank)
      .range(-60, 60);
}

glm::quat RoadFrame::rotation() const {
  // The columns are where the X, Y and Z axes end up, so an object turned by this has +X to the
  // left and +Z along the road.
  return glm::normalize(glm::quat_cast(glm::mat3(left, up, forward)));
}

glm::vec3 RoadFrame::Offset(float side, float height) const {
  return position + left * side + up * height;
}

std::optional<RoadProblem> FindRoadProblem(const std::vector<RoadPoint>& points, bool closed,
                                           float tolerance) {
  if (!std::isfinite(tolerance) || tolerance <= 0.0f)
    return RoadProblem{"tolerance", "must be above 0"};
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::string at = "points[" + std::to_string(i) + "]";
    const RoadPoint& p = points[i];
    // Tested before Distinct runs, because a comparison with a NaN distance is false and would
    // drop the point silently instead of naming it.
    if (!Finite(p.position))
      return RoadProblem{at + ".position", "is not a number"};
    if (!std::isfinite(p.width) || p.width <= 0.0f)
      return RoadProblem{at + ".width", "must be above 0"};
    if (!std::isfinite(p.bank) || std::fabs(p.bank) > 60.0f)
      return RoadProblem{at + ".bank", "must be a number of degrees from -60 to 60"};
  }
  const std::size_t distinct = Distinct(points, closed).size();
  if (distinct < 2 || (closed && distinct < 3)) {
    return RoadProblem{"points", std::string("needs at least ") + (closed ? "three" : "two") +
                                     " distinct points, found " + std::to_string(distinct)};
  }
  return std::nullopt;
}

RoadCurve::RoadCurve(const std::vector<RoadPoint>& points, bool closed, float tolerance,
                     float longest)
    : points_(Distinct(points, closed)),
      closed_(closed),
      tolerance_(std::max(tolerance, 1e-4f)),
      longest_(std::max(longest, 0.1f)) {
  // Sample measures each distance from samples_.back(), so the start has to be in the table before
  // the first call.
  samples_.push_back(RoadSample{0.0, FrameAt(0.0)});
  // Splitting starts afresh at each segment, so every kept control point gets a sample of its own.
  for (std::size_t segment = 0; segment < segment_count(); ++segment)
    Sample(segment, static_cast<double>(segment), static_cast<double>(segment + 1), 0);
}

glm::vec3 RoadCurve::PositionAt(double parameter) const {
  const std::size_t n = points_.size();
  const std::size_t segments = segment_count();
  parameter = std::clamp(parameter, 0.0, static_cast<double>(segments));
  // The very end belongs to the last segment: with 4 segments, parameter 4.0 becomes segment 3
  // with u = 1.
  std::size_t segment = std::min(static_cast<std::size_t>(parameter), segments - 1);
  const float u = static_cast<float>(parameter - static_cast<double>(segment));
  // Adding n first keeps the remainder from going negative: with 4 points, index -1 is point 3 and
  // index 5 is point 1.
  auto at = [&](std::ptrdiff_t i) {
    return points_[static_cast<std::size_t>((i + static_cast<std::ptrdiff_t>(n)) %
                                            static_cast<std::ptrdiff_t>(n))]
        .position;
  };
  const auto s = static_cast<std::ptrdiff_t>(segment);
  const glm::vec3 p1 = at(s);
  const glm::vec3 p2 = at(s + 1);
  // An open end continues straight (the neighbour mirrored), so it neither curls nor overshoots.
  const glm::vec3 p0 = closed_ || segment > 0 ? at(s - 1) : 2.0f * p1 - p2;
  const glm::vec3 p3 = closed_ || segment + 2 < n ? at(s + 2) : 2.0f * p2 - p1;
  return CatmullRom(p0, p1, p2, p3, u);
}

// Leaves the frame's distance alone, since that comes from the samples: Sample and At fill it in.
RoadFrame RoadCurve::FrameAt(double parameter) const {
  const std::size_t n = points_.size();
  const double end = static_cast<double>(segment_count());
  parameter = std::clamp(parameter, 0.0, end);
  RoadFrame frame;
  frame.position = PositionAt(parameter);
  // The direction from a short step either way (one-sided at an open end).
  constexpr double kStep = 1e-3;
  double before = parameter - kStep;
  double after = parameter + kStep;
  if (!closed_) {
    before = std::max(before, 0.0);
    after = std::min(after, end);
  }
  auto wrap = [&](double p) { return closed_ ? std::fmod(p + end, end) : p; };
  glm::vec3 forward = PositionAt(wrap(after)) - PositionAt(wrap(before));
  if (closed_ && (after > end || before < 0.0)) {
    // Across the seam of a closed curve: the two halves of the step each side of it.
    forward = (PositionAt(wrap(after)) - PositionAt(0.0)) + (PositionAt(end) - PositionAt(wrap(before)));
  }
  frame.forward = glm::length(forward) > 0.0f ? glm::normalize(forward) : glm::vec3(0, 0, 1);
  const glm::vec3 world_up(0.0f, 1.0f, 0.0f);
  // Level left, before banking. Where the road runs straight up or down the cross product
  // vanishes, and +X stands in.
  glm::vec3 left = glm::cross(world_up, frame.forward);
  left = glm::length(left) > 1e-6f ? glm::normalize(left) : glm::vec3(1, 0, 0);
  glm::vec3 up = glm::cross(frame.forward, left);

  const std::size_t segment = std::min(static_cast<std::size_t>(parameter), segment_count() - 1);
  const float u = static_cast<float>(parameter - static_cast<double>(segment));
  const RoadPoint& a = points_[segment];
  // The remainder brings the last segment of a closed curve back to point 0.
  const RoadPoint& b = points_[(segment + 1) % n];
  frame.width = a.width + (b.width - a.width) * u;
  frame.bank = a.bank + (b.bank - a.bank) * u;
  // A positive bank raises the left edge: at 30 degrees on a level road 10 m wide, it rises 5 *
  // sin 30 = 2.5 m above the centre.
  const glm::quat bank = glm::angleAxis(glm::radians(frame.bank), frame.forward);
  frame.left = glm::normalize(bank * left);
  frame.up = glm::normalize(bank * up);
  return frame;
}

// Looks at three places along the piece, because an S-shaped stretch can cross its chord in the
// middle and seem straight there.
float RoadCurve::ChordError(double from, double to) const {
  const RoadFrame a = FrameAt(from);
  const RoadFrame b = FrameAt(to);
  float worst = 0.0f;
  // The centre and both edges: a turn widens the outer edge's error, banking moves the edges.
  for (double k : {0.25, 0.5, 0.75}) {
    const RoadFrame m = FrameAt(from + (to - from) * k);
    for (float side : {0.0f, 0.5f, -0.5f}) {
      worst = std::max(worst, PointToChord(m.Offset(side * m.width), a.Offset(side * a.width),
                                           b.Offset(side * b.width)));
    }
  }
  return worst;
}

// Halves the stretch until its chord fits, first half before second, so samples are appended in
// rising order. Only the end is added, as the start is already the last sample. The depth limit
// ends the recursion even if the tolerance cannot be met, at no more than 65536 pieces a segment.
void RoadCurve::Sample(std::size_t segment, double from, double to, int depth) {
  constexpr int kDeepest = 16;
  const bool too_long = glm::distance(PositionAt(from), PositionAt(to)) > longest_;
  if (depth < kDeepest && (too_long || ChordError(from, to) > tolerance_)) {
    const double middle = (from + to) * 0.5;
    Sample(segment, from, middle, depth + 1);
    Sample(segment, middle, to, depth + 1);
    return;
  }
  RoadSample sample{to, FrameAt(to)};
  const RoadSample& last = samples_.back();
  // Distance is the sum of the chords, a little under the true arc length; ParameterAt and
  // NearestDistance measure the same way.
  sample.frame.distance =
      last.frame.distance + glm::distance(last.frame.position, sample.frame.position);
  samples_.push_back(sample);
}

double RoadCurve::ParameterAt(float distance) const {
  const float total = length();
  if (closed_ && total > 0.0f) {
    distance = std::fmod(distance, total);
    // fmod keeps the sign of its first argument: on a 400 m loop, -10 stays -10 and becomes 390
    // here.
    if (distance < 0.0f)
      distance += total;
  }
  distance = std::clamp(distance, 0.0f, total);
  // The binary search relies on distances never falling from one sample to the next.
  auto it = std::lower_bound(samples_.begin(), samples_.end(), distance,
                             [](const RoadSample& s, float d) { return s.frame.distance < d; });
  if (it == samples_.begin())
    return it->parameter;
  if (it == samples_.end())
    return samples_.back().parameter;
  const RoadSample& b = *it;
  const RoadSample& a = *(it - 1);
  const float span = b.frame.distance - a.frame.distance;
  // Between samples at 100 m (parameter 2.0) and 120 m (2.5), a distance of 105 m gives k = 0.25
  // and parameter 2.125.
  const double k = span > 0.0f ? (distance - a.frame.distance) / span : 0.0;
  return a.parameter + (b.parameter - a.parameter) * k;
}

RoadFrame RoadCurve::At(float distance) const {
  // Evaluates the curve itself, so the position may lie off the sampled chord by about the
  // tolerance.
  RoadFrame frame = FrameAt(ParameterAt(distance));
  // The second fmod brings negative distances into range; on a closed road, the full length comes
  // out as 0.
  frame.distance = closed_ ? std::fmod(std::fmod(distance, length()) + length(), length())
                           : std::clamp(distance, 0.0f, length());
  return frame;
}

// Walks all the chords, so its cost grows with the number of samples. Height counts in the
// nearness too. On a tie the earlier stretch wins, and a point beyond an open end gets that end's
// distance.
float RoadCurve::NearestDistance(glm::vec3 point) const {
  float best = std::numeric_limits<float>::max();
  float best_distance = 0.0f;
  for (std::size_t i = 1; i < samples_.size(); ++i) {
    const glm::vec3 a = samples_[i - 1].frame.position;
    const glm::vec3 b = samples_[i].frame.position;
    const float k = ChordFraction(point, a, b);
    const float d = glm::distance(point, glm::mix(a, b, k));
    if (d < best) {
      best = d;
      best_distance = samples_[i - 1].frame.distance + k * glm::distance(a, b);
    }
  }
  return best_distance;
}

}  // namespace vd
