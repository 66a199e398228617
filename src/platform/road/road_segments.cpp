/*
 * Turns authored segments into a road's control points and then stands props along the built
 * curve. Generate checks the data, settles the seed, has PlanSegmentRoad lay out the road as plain
 * values, hands the points to the Road and instantiates the placements on the rebuilt curve. The
 * planner indexes and divides without checks of its own, so FindSegmentProblem has to accept the
 * data first. One Random made from the seed feeds the drawing of segments, their mirroring and the
 * filling of spots, in that order, so an added or moved draw changes whatever is drawn after it.
 */
#include "platform/road/road_segments.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>

#include <glm/trigonometric.hpp>

#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/road/road.h"

namespace vd {
namespace {

constexpr const char* kSpawns = "Road Spawns";

float Mix(float a, float b, float t) {
  return a + (b - a) * t;
}

// How far along the road segment `index` of `count` stands, 0 (the first) to 1 (the last).
float Difficulty(int index, int count) {
  // With 10 segments, index 3 stands at 3 / 9 = 0.33. A road of one segment would divide by zero,
  // so it counts as 0 and takes the start values.
  return count > 1 ? static_cast<float>(index) / static_cast<float>(count - 1) : 0.0f;
}

// Returns the first match, or -1 for an unknown name. FindSegmentProblem refuses duplicate names,
// so in an accepted plan the match is the only one.
int FindSegment(const RoadSegments& plan, const std::string& name) {
  for (std::size_t i = 0; i < plan.segments.size(); ++i) {
    if (plan.segments[i].name == name)
      return static_cast<int>(i);
  }
  return -1;
}

// Whether a segment may be drawn at a difficulty: once its `from` is reached, and never the
// road's named first or last, which stand only at its ends.
bool OpenToDraw(const RoadSegments& plan, const RoadSegment& s, float difficulty) {
  return s.from <= difficulty && s.name != plan.first && s.name != plan.last;
}

// The segment to draw at a difficulty: by weight among those open to it.
int DrawSegment(const RoadSegments& plan, float difficulty, Random& random) {
  // Two passes over the same list: the first sums the open weights, the second walks them again to
  // find where the pick lands.
  int total = 0;
  for (const RoadSegment& s : plan.segments) {
    if (OpenToDraw(plan, s, difficulty))
      total += s.weight;
  }
  // With open weights 3, 1 and 2 the total is 6. A pick of 4 passes the first (4 - 3 = 1), passes
  // the second (1 - 1 = 0) and lands on the third, since 0 < 2.
  int pick = random.Range(0, total);
  for (std::size_t i = 0; i < plan.segments.size(); ++i) {
    const RoadSegment& s = plan.segments[i];
    // Must skip exactly what the first pass left out, or the subtraction below no longer adds up
    // to the total.
    if (!OpenToDraw(plan, s, difficulty))
      continue;
    if (pick < s.weight)
      return static_cast<int>(i);
    pick -= s.weight;
  }
  // Reached when no segment is open. PlanSegmentRoad would use -1 as an index, which is why
  // FindSegmentProblem insists on an open segment for the first draw.
  return -1;
}

// The same weighted walk as DrawSegment, without a difficulty. An empty list gives nullptr, which
// leaves the spot bare; otherwise the result points into `list` and lives no longer than it does.
const RoadSpawnable* DrawSpawnable(const std::vector<RoadSpawnable>& list, Random& random) {
  int total = 0;
  for (const RoadSpawnable& s : list)
    total += s.weight;
  int pick = random.Range(0, total);
  for (const RoadSpawnable& s : list) {
    if (pick < s.weight)
      return &s;
    pick -= s.weight;
  }
  return nullptr;
}

bool Finite(float value) {
  return std::isfinite(value);
}

// Builds one step of a field path: At("pieces", 2) gives "pieces[2]".
std::string At(const char* list, std::size_t index) {
  return std::string(list) + "[" + std::to_string(index) + "]";
}

// Which segment index is drawn first (not named by `first`), or -1 when none is drawn.
int FirstDrawn(const RoadSegments& plan) {
  for (int i = 0; i < plan.count; ++i) {
    // With a count of 1 the same index is both first and last, so naming either end leaves nothing
    // to draw.
    const bool named = (i == 0 && !plan.first.empty()) ||
                       (i == plan.count - 1 && !plan.last.empty());
    if (!named)
      return i;
  }
  return -1;
}

}  // namespace

// Stops at the first fault, going through the segments in order and then the road's own settings.
// What passes here is what PlanSegmentRoad relies on: segments that can be found, at least one
// piece in each, a step above 0 and a segment open to every draw.
std::optional<SegmentProblem> FindSegmentProblem(const RoadSegments& plan) {
  if (plan.segments.empty())
    return SegmentProblem{"segments", "names no segment"};
  std::set<std::string> names;
  for (std::size_t i = 0; i < plan.segments.size(); ++i) {
    const RoadSegment& s = plan.segments[i];
    const std::string at = At("segments", i);
    if (s.name.empty())
      return SegmentProblem{at + ".name", "must not be empty"};
    // `first` and `last` refer to segments by name, so a repeated name would be ambiguous.
    if (!names.insert(s.name).second)
      return SegmentProblem{at + ".name", "\"" + s.name + "\" names an earlier segment too"};
    if (s.pieces.empty())
      return SegmentProblem{at + ".pieces", "a segment needs at least one piece"};
    for (std::size_t k = 0; k < s.pieces.size(); ++k) {
      const SegmentPiece& p = s.pieces[k];
      const std::string piece = at + "." + At("pieces", k);
      if (!Finite(p.length) || p.length <= 0.0f)
        return SegmentProblem{piece + ".length", "must be above 0"};
      if (!Finite(p.turn) || std::abs(p.turn) > 180.0f)
        return SegmentProblem{piece + ".turn", "must be from -180 to 180 degrees"};
      if (!Finite(p.climb))
        return SegmentProblem{piece + ".climb", "is not a number"};
      if (!Finite(p.bank) || std::abs(p.bank) > 60.0f)
        return SegmentProblem{piece + ".bank", "must be from -60 to 60 degrees"};
    }
    for (std::size_t k = 0; k < s.spots.size(); ++k) {
      const SegmentSpot& spot = s.spots[k];
      const std::string where = at + "." + At("spots", k);
      if (!Finite(spot.at) || spot.at < 0.0f || spot.at > 1.0f)
        return SegmentProblem{where + ".at", "must be from 0 to 1 (of the segment's length)"};
      // Written as a negated "all above 0" so that a NaN fails too, since comparisons with it are
      // false. The sum then catches an infinite axis.
      if (!(spot.scale.x > 0.0f && spot.scale.y > 0.0f && spot.scale.z > 0.0f) ||
          !std::isfinite(spot.scale.x + spot.scale.y + spot.scale.z))
        return SegmentProblem{where + ".scale", "must be above 0 each way"};
      if (!Finite(spot.side) || !Finite(spot.height))
        return SegmentProblem{where + (Finite(spot.side) ? ".height" : ".side"), "is not a number"};
      // `kind` matters only when no template is named, so a spot with a `place` may hold any kind.
      if (spot.place.empty() && spot.kind != "hazard" && spot.kind != "reward")
        return SegmentProblem{where + ".kind", "must be hazard or reward, found \"" + spot.kind +
                                                   "\""};
    }
    if (!Finite(s.from) || s.from < 0.0f || s.from > 1.0f)
      return SegmentProblem{at + ".from", "must be from 0 to 1"};
    // At least 1, so that one open segment is enough to make DrawSegment's total positive.
    if (s.weight < 1)
      return SegmentProblem{at + ".weight", "must be at least 1"};
    if (!Finite(s.parSpeed) || s.parSpeed < 0.0f)
      return SegmentProblem{at + ".parSpeed", "must be at least 0"};
  }
  if (!Finite(plan.parSpeed) || plan.parSpeed < 0.0f)
    return SegmentProblem{"parSpeed", "must be at least 0"};
  // An empty name is accepted and means that end is drawn like the rest.
  for (auto [name, field] : {std::pair{&plan.first, "first"}, std::pair{&plan.last, "last"}}) {
    if (!name->empty() && FindSegment(plan, *name) < 0)
      return SegmentProblem{field, "names no segment: \"" + *name + "\""};
  }
  if (plan.count < 1)
    return SegmentProblem{"count", "must be at least 1"};
  if (!Finite(plan.step) || plan.step <= 0.0f)
    return SegmentProblem{"step", "must be above 0"};
  if (!Finite(plan.maxHeading) || plan.maxHeading < 0.0f || plan.maxHeading > 180.0f)
    return SegmentProblem{"maxHeading", "must be from 0 to 180 degrees"};
  for (auto [value, field] : {std::pair{plan.widthStart, "widthStart"},
                              std::pair{plan.widthEnd, "widthEnd"}}) {
    if (!Finite(value) || value <= 0.0f)
      return SegmentProblem{field, "must be above 0"};
  }
  for (auto [value, field] : {std::pair{plan.turnStart, "turnStart"},
                              std::pair{plan.turnEnd, "turnEnd"}}) {
    if (!Finite(value) || value < 0.0f)
      return SegmentProblem{field, "must be at least 0"};
  }
  for (auto [value, field] : {std::pair{plan.hazardStart, "hazardStart"},
                              std::pair{plan.hazardEnd, "hazardEnd"},
                              std::pair{plan.rewardChance, "rewardChance"}}) {
    if (!Finite(value) || value < 0.0f || value > 1.0f)
      return SegmentProblem{field, "must be from 0 to 1"};
  }
  for (auto [list, field] : {std::pair{&plan.hazards, "hazards"},
                             std::pair{&plan.rewards, "rewards"}}) {
    for (std::size_t i = 0; i < list->size(); ++i) {
      if ((*list)[i].weight < 1)
        return SegmentProblem{At(field, i) + ".weight", "must be at least 1"};
      if ((*list)[i].place.empty())
        return SegmentProblem{At(field, i) + ".place", "names no template"};
    }
  }
  // Difficulty only grows along the road, so the first drawn segment is the one least open.
  if (const int drawn = FirstDrawn(plan); drawn >= 0) {
    // With a count of 10 and `first` named, the first draw is index 1 at difficulty 1 / 9 = 0.11,
    // so some segment other than the named ends needs a `from` no higher than that.
    const float difficulty = Difficulty(drawn, plan.count);
    const bool open =
        std::any_of(plan.segments.begin(), plan.segments.end(), [&plan, difficulty](const RoadSegment& s) {
          return OpenToDraw(plan, s, difficulty);
        });
    if (!open)
      return SegmentProblem{"segments", "none is open (from) at the first draw's difficulty"};
  }
  return std::nullopt;
}

// Works in two passes: the first picks each segment and its side, the second walks them into
// points and collects the spots. Both scale turns by the same difficulty, so `turned` in the first
// matches the heading the second reaches at each segment's end.
SegmentRoad PlanSegmentRoad(const RoadSegments& plan, std::uint64_t seed) {
  Random random(seed);
  // Each segment drawn, and whether it turns the other way (mirrored, one draw each): at random,
  // unless that would take the road further round than maxHeading from its start's heading, so it
  // winds on without turning back across itself.
  std::vector<int> chosen;
  std::vector<bool> mirrored;
  float turned = 0.0f;  // degrees from the start's heading
  for (int i = 0; i < plan.count; ++i) {
    const float difficulty = Difficulty(i, plan.count);
    // Tested before `last`, so on a road of one segment with both ends named the first wins. A
    // named end takes no draw for its choice.
    if (i == 0 && !plan.first.empty())
      chosen.push_back(FindSegment(plan, plan.first));
    else if (i == plan.count - 1 && !plan.last.empty())
      chosen.push_back(FindSegment(plan, plan.last));
    else
      chosen.push_back(DrawSegment(plan, difficulty, random));
    float net = 0.0f;
    for (const SegmentPiece& piece : plan.segments[static_cast<std::size_t>(chosen.back())].pieces)
      net += piece.turn * Mix(plan.turnStart, plan.turnEnd, difficulty);
    // Drawn for every segment, named or straight ones included.
    bool flip = random.Range(0, 2) == 1;
    const float kept = std::abs(turned + (flip ? -net : net));
    const float other = std::abs(turned + (flip ? net : -net));
    // With 80 degrees turned, a net of 30 and a limit of 100, keeping left gives 110 and flipping
    // gives 50, so it flips. When both ways pass the limit the smaller result is taken, so a
    // single segment with a large net turn can still exceed it. Only the heading at the segment's
    // end is weighed, not bends within it.
    if (kept > plan.maxHeading && other < kept)
      flip = !flip;
    mirrored.push_back(flip);
    turned += flip ? -net : net;
  }

  SegmentRoad road;
  glm::vec3 position(0.0f);
  float heading = 0.0f;  // radians from +Z toward +X (left)
  // The start point goes in before the loop, and each step adds one more. `line` grows in step
  // with it, holding the same positions with their distance along the road.
  road.points.push_back(RoadPoint{position, plan.widthStart, 0.0f});
  struct Along {
    glm::vec3 position;
    float distance;
  };
  std::vector<Along> line{{position, 0.0f}};
  struct Spot {
    // Points into the plan's own segments, which stay unchanged while this function runs.
    const SegmentSpot* spot;
    glm::vec3 position;
    float difficulty;
    std::size_t segment;
    float sign;
  };
  std::vector<Spot> spots;
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    const RoadSegment& segment = plan.segments[static_cast<std::size_t>(chosen[i])];
    road.segments.push_back(segment.name);
    const float difficulty = Difficulty(static_cast<int>(i), plan.count);
    // With a count of 11, index 5 has difficulty 0.5, so widths from 12 to 8 give 10 and turn
    // multipliers from 1 to 1.5 give 1.25. Both hold for the whole segment.
    const float width = Mix(plan.widthStart, plan.widthEnd, difficulty);
    const float turn_scale = Mix(plan.turnStart, plan.turnEnd, difficulty);
    // The last point so far is shared: it ends the previous segment and starts this one.
    const std::size_t start = line.size() - 1;
    const float par_speed = segment.parSpeed > 0.0f ? segment.parSpeed : plan.parSpeed;
    for (const SegmentPiece& piece : segment.pieces) {
      // The road's own parSpeed switches timing on; a segment's value only replaces the speed.
      // `length` is measured on the level, so a piece 30 long climbing 40 counts as 50 metres, or
      // 5 seconds at 10 m/s.
      if (plan.parSpeed > 0.0f)
        road.parSeconds += std::hypot(piece.length, piece.climb) / par_speed;
      // A 25 metre piece with a step of 10 becomes 3 steps of 8.33 metres, so no step exceeds the
      // limit and the piece ends exactly at its length.
      const int steps = std::max(1, static_cast<int>(std::ceil(piece.length / plan.step)));
      const float length = piece.length / static_cast<float>(steps);
      const float sign = mirrored[i] ? -1.0f : 1.0f;
      const float turn = sign * glm::radians(piece.turn * turn_scale) / static_cast<float>(steps);
      for (int k = 0; k < steps; ++k) {
        // The chord of an arc points halfway between its headings at either end. A 90 degree turn
        // in 3 steps therefore heads 15, 45 and 75 degrees, where using the start heading would
        // lag behind the bend.
        const float middle = heading + 0.5f * turn;
        position += glm::vec3(std::sin(middle) * length, piece.climb / static_cast<float>(steps),
                              std::cos(middle) * length);
        heading += turn;
        // Mirroring swaps the bank along with the turn, so a bend banked inwards stays so on the
        // other side.
        road.points.push_back(RoadPoint{position, width, sign * piece.bank});
        line.push_back({position, line.back().distance +
                                      std::hypot(length, piece.climb / static_cast<float>(steps))});
      }
    }
    // Each spot where it stands along this segment's stretch of the line.
    const float from = line[start].distance;
    const float span = line.back().distance - from;
    for (const SegmentSpot& spot : segment.spots) {
      // Measured along the sloped line, climbs included, not by the pieces' level lengths.
      const float want = from + spot.at * span;
      // Finds the stretch holding `want`, stopping at the last one so that k + 1 stays a valid
      // index. With points at 0, 10 and 20 metres, a spot at 0.75 wants 15: k moves to 1 and t
      // becomes 0.5.
      std::size_t k = start;
      while (k + 1 < line.size() - 1 && line[k + 1].distance < want)
        ++k;
      const float piece = line[k + 1].distance - line[k].distance;
      const float t = piece > 0.0f ? std::clamp((want - line[k].distance) / piece, 0.0f, 1.0f) : 0.0f;
      spots.push_back({&spot, line[k].position + (line[k + 1].position - line[k].position) * t,
                       difficulty, i, mirrored[i] ? -1.0f : 1.0f});
    }
  }
  // The spots' draws come after the road's, so a change to what may stand on the road never
  // changes its shape.
  for (const Spot& s : spots) {
    const RoadSpawnable* drawn = nullptr;
    TemplateRef place = s.spot->place;
    // A spot that names its template is placed without using a random number.
    if (place.empty()) {
      const bool hazard = s.spot->kind == "hazard";
      const float chance = hazard ? Mix(plan.hazardStart, plan.hazardEnd, s.difficulty)
                                  : plan.rewardChance;
      // Hazard chances grow with the segment's difficulty, while the reward chance is the same
      // along the whole road.
      if (random.Value01() >= chance)
        continue;
      drawn = DrawSpawnable(hazard ? plan.hazards : plan.rewards, random);
      if (drawn == nullptr)
        continue;
      place = drawn->place;
    }
    // Only the sideways offset takes the mirror's sign; height and scale are the same either way
    // round.
    road.placements.push_back(SegmentPlacement{place, s.position, s.sign * s.spot->side,
                                               s.spot->height, s.spot->scale,
                                               road.segments[s.segment],
                                               static_cast<int>(s.segment) + 1});
  }
  return road;
}

bool RoadSegments::Generate() {
  if (tried_)
    return generated_;
  // Set before the checks, so an attempt that fails on a missing Road or bad data is not repeated,
  // nor its error logged again.
  tried_ = true;
  Road* road = object().Get<Road>();
  if (road == nullptr) {
    Log::Error(object().path() + ": RoadSegments: needs a Road on the same object");
    return false;
  }
  if (auto problem = FindSegmentProblem(*this)) {
    Log::Error(object().path() + ": RoadSegments." + problem->field + ": " + problem->message);
    return false;
  }
  used_seed_ = seed;
  // Seed 0 asks for a fresh road. The second number is at least 1 and fits in the low 31 bits,
  // which the shifted first number leaves clear, so the result cannot be 0 again. Widening before
  // the shift keeps the high bits.
  if (used_seed_ == 0) {
    Random& run = engine().random();
    used_seed_ = (static_cast<std::uint64_t>(run.Range(0, INT_MAX)) << 31) ^
                 static_cast<std::uint64_t>(run.Range(1, INT_MAX));
  }
  const SegmentRoad plan = PlanSegmentRoad(*this, used_seed_);
  // The points must be in place before Rebuild, and the curve is read only once Rebuild has
  // succeeded.
  road->points = plan.points;
  par_seconds_ = plan.parSeconds;
  generated_ = true;
  if (!road->Rebuild())
    return false;

  const RoadCurve* curve = road->curve();
  auto& content = engine().Service<Content>();
  // Holds everything placed as children of one object below this one.
  SceneObject& spawns = engine().CreateObject(kSpawns, &object());
  for (const SegmentPlacement& p : plan.placements) {
    // A template that yields nothing costs only its own placement; the rest still go in.
    SceneObject* placed = content.Instantiate(p.place, &spawns);
    if (placed == nullptr)
      continue;
    // A template's own height is where its root stands above the ground (a knocked-away prop's
    // body centre), kept above the road's surface.
    const float own = placed->local().position.y;
    // The planned position lies on a straight run between control points, while the curve bends
    // through them. Going through the nearest distance puts the prop on the real surface, with its
    // tilt and heading.
    const RoadFrame frame = road->At(curve->NearestDistance(p.position));
    placed->SetWorldPosition(frame.Offset(p.side, p.height + own));
    placed->SetWorldRotation(frame.rotation());
    // Multiplies the template's own scale: 2 in the template and 1.5 on the spot give 3.
    placed->SetLocalScale(placed->local().scale * p.scale);
  }
  return true;
}

// FindSegmentProblem spells these field names by hand in its paths, so a rename here has to be
// made there too.
void SegmentPiece::Describe(Describer<SegmentPiece>& d) {
  d.name("SegmentPiece")
      .field("length", &SegmentPiece::length)
      .field("turn", &SegmentPiece::turn)
      .field("climb", &SegmentPiece::climb)
      .field("bank", &SegmentPiece::bank);
}

void SegmentSpot::Describe(Describer<SegmentSpot>& d) {
  d.name("SegmentSpot")
      .field("at", &SegmentSpot::at)
      .field("side", &SegmentSpot::side)
      .field("height", &SegmentSpot::height)
      .field("kind", &SegmentSpot::kind)
      .field("place", &SegmentSpot::place)
      .field("scale", &SegmentSpot::scale);
}

void RoadSegment::Describe(Describer<RoadSegment>& d) {
  d.name("RoadSegment")
      .field("name", &RoadSegment::name)
      .field("pieces", &RoadSegment::pieces)
      .field("spots", &RoadSegment::spots)
      .field("from", &RoadSegment::from)
      .field("weight", &RoadSegment::weight)
      .field("parSpeed", &RoadSegment::parSpeed);
}

void RoadSpawnable::Describe(Describer<RoadSpawnable>& d) {
  d.name("RoadSpawnable")
      .field("place", &RoadSpawnable::place)
      .field("weight", &RoadSpawnable::weight);
}

void RoadSegments::Describe(Describer<RoadSegments>& d) {
  d.name("RoadSegments")
      .field("segments", &RoadSegments::segments)
      .field("first", &RoadSegments::first)
      .field("last", &RoadSegments::last)
      .field("count", &RoadSegments::count)
      .field("seed", &RoadSegments::seed)
      .field("step", &RoadSegments::step)
      .field("maxHeading", &RoadSegments::maxHeading)
      .field("widthStart", &RoadSegments::widthStart)
      .field("widthEnd", &RoadSegments::widthEnd)
      .field("turnStart", &RoadSegments::turnStart)
      .field("turnEnd", &RoadSegments::turnEnd)
      .field("hazardStart", &RoadSegments::hazardStart)
      .field("hazardEnd", &RoadSegments::hazardEnd)
      .field("rewardChance", &RoadSegments::rewardChance)
      .field("parSpeed", &RoadSegments::parSpeed)
      .field("hazards", &RoadSegments::hazards)
      .field("rewards", &RoadSegments::rewards)
      .check([](const RoadSegments& plan, CheckReport& report) {
        // Applies the same two conditions as Generate, so bad data can be reported without
        // generating the road. It stops after a missing Road and otherwise reports just the first
        // fault found.
        if (plan.object().Get<Road>() == nullptr) {
          report.Error(plan.object(), "RoadSegments", "needs a Road on the same object");
          return;
        }
        if (auto problem = FindSegmentProblem(plan))
          report.Error(plan.object(), "RoadSegments." + problem->field, problem->message);
      });
}

}  // namespace vd
