#include "gameplay/AutoSteer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace vorlan {
namespace {

// A round obstacle seen from above, in the car's frame: x to the left, z ahead, metres.
struct Post {
  float x = 0.0f;
  float z = 0.0f;
  float radius = 0.5f;
};

// What the car senses along each probed heading: the free way up to the first post, widened by
// half the car's width.
std::vector<SteerProbe> Sense(float target_angle, const std::vector<Post>& posts) {
  constexpr float kHalfCar = 1.25f;
  std::vector<SteerProbe> probes;
  for (const float heading : ProbeHeadings(target_angle)) {
    const float dx = std::sin(heading);
    const float dz = std::cos(heading);
    float room = kLookAhead;
    for (const Post& post : posts) {
      const float along = post.x * dx + post.z * dz;
      const float across = std::abs(post.x * dz - post.z * dx);
      const float reach = post.radius + kHalfCar;
      if (along > 0.0f && across < reach)
        room = std::min(room, along - std::sqrt(reach * reach - across * across));
    }
    probes.push_back({heading, std::max(room, 0.0f)});
  }
  return probes;
}

TEST(AutoSteerTest, ProbesFanOutFromTheTargetWithinReach) {
  const std::vector<float> ahead = ProbeHeadings(0.0f);
  ASSERT_FALSE(ahead.empty());
  EXPECT_EQ(ahead.front(), 0.0f);
  const std::vector<float> behind = ProbeHeadings(3.0f);
  EXPECT_FLOAT_EQ(behind.front(), kMaxHeading);
  for (const auto* list : {&ahead, &behind}) {
    for (const float heading : *list)
      EXPECT_LE(std::abs(heading), kMaxHeading + 1e-6f);
  }
  // Both sides of a target ahead are looked at, as far as either edge.
  EXPECT_LT(*std::min_element(ahead.begin(), ahead.end()), -1.0f);
  EXPECT_GT(*std::max_element(ahead.begin(), ahead.end()), 1.0f);
}

TEST(AutoSteerTest, SteersAroundWhatIsInTheWayAndStraightAtAClearTarget) {
  enum class Way { Straight, Left, Right };
  struct Case {
    const char* name;
    float target_angle;
    float target_distance;
    std::vector<Post> posts;
    Way way;          // the side of the target's heading taken
    float min_speed;  // m/s, at least
    float max_speed;  // m/s, at most
  };
  const Case cases[] = {
      {"nothing in the way", 0.0f, 60.0f, {}, Way::Straight, kTopSpeed, kTopSpeed},
      {"nothing in the way of a target to the left",
       0.3f,
       60.0f,
       {},
       Way::Straight,
       8.0f,
       kTopSpeed},
      {"a barrel ahead, a little to the left",
       0.0f,
       60.0f,
       {{0.4f, 12.0f}},
       Way::Right,
       8.0f,
       kTopSpeed},
      {"a barrel ahead, a little to the right",
       0.0f,
       60.0f,
       {{-0.4f, 12.0f}},
       Way::Left,
       8.0f,
       kTopSpeed},
      {"a barrel off to the side",
       0.0f,
       60.0f,
       {{4.0f, 10.0f}},
       Way::Straight,
       kTopSpeed,
       kTopSpeed},
      {"a wall behind the target",
       0.0f,
       8.0f,
       {{0.0f, 14.0f, 3.0f}},
       Way::Straight,
       kTopSpeed,
       kTopSpeed},
      {"a block close ahead, more room on the left",
       0.0f,
       60.0f,
       {{-0.6f, 5.0f, 1.0f}, {-4.0f, 6.0f, 2.0f}},
       Way::Left,
       0.0f,
       kTopSpeed},
  };
  for (const Case& c : cases) {
    const SteerChoice choice =
        ChooseSteering(c.target_angle, c.target_distance, Sense(c.target_angle, c.posts));
    const float off = choice.heading - c.target_angle;
    switch (c.way) {
      case Way::Straight:
        EXPECT_NEAR(off, 0.0f, 1e-4f) << c.name;
        break;
      case Way::Left:
        EXPECT_GT(off, 0.05f) << c.name;
        EXPECT_LT(choice.steer, 0.0f) << c.name;  // a negative input turns left
        break;
      case Way::Right:
        EXPECT_LT(off, -0.05f) << c.name;
        EXPECT_GT(choice.steer, 0.0f) << c.name;
        break;
    }
    EXPECT_GE(choice.speed, c.min_speed - 1e-4f) << c.name;
    EXPECT_LE(choice.speed, c.max_speed + 1e-4f) << c.name;
    // Where some way is clear as far as needed, the way taken is one of them.
    const float need = std::min(c.target_distance, kLookAhead);
    bool any_clear = false;
    float taken_room = -1.0f;
    for (const SteerProbe& probe : Sense(c.target_angle, c.posts)) {
      any_clear = any_clear || probe.room >= need;
      if (probe.angle == choice.heading)
        taken_room = probe.room;
    }
    if (any_clear) {
      EXPECT_GE(taken_room, need) << c.name;
    }
  }
}

TEST(AutoSteerTest, ATargetBehindGivesFullLockTowardItsSideAtACrawl) {
  struct Case {
    const char* name;
    float target_angle;
    float steer;
  };
  const Case cases[] = {
      {"behind, over the left shoulder", 2.8f, -1.0f},
      {"behind, over the right shoulder", -2.8f, 1.0f},
      {"square to the left", 1.6f, -1.0f},
  };
  for (const Case& c : cases) {
    const SteerChoice choice = ChooseSteering(c.target_angle, 30.0f, Sense(c.target_angle, {}));
    EXPECT_EQ(choice.steer, c.steer) << c.name;
    EXPECT_LT(choice.speed, 0.5f * kTopSpeed) << c.name;
  }
}

TEST(AutoSteerTest, HemmedInItTakesTheGapRatherThanTheShortWayAhead) {
  // A ring of posts 5 m round the car, with one wide gap to the front right.
  std::vector<Post> posts;
  for (int i = -7; i <= 7; ++i) {
    if (i >= -5 && i <= -2)
      continue;
    const float a = 0.22f * static_cast<float>(i);
    posts.push_back({5.0f * std::sin(a), 5.0f * std::cos(a), 0.6f});
  }
  const SteerChoice choice = ChooseSteering(0.0f, 60.0f, Sense(0.0f, posts));
  EXPECT_LT(choice.heading, -0.4f);
  EXPECT_GT(choice.heading, -1.1f);
  EXPECT_GT(choice.steer, 0.0f);
}

TEST(AutoSteerTest, AShortWayEverywhereSlowsTheCarDown) {
  const std::vector<Post> wall = {{0.0f, 6.0f, 8.0f}};  // wider than any heading probed
  const SteerChoice choice = ChooseSteering(0.0f, 60.0f, Sense(0.0f, wall));
  EXPECT_LE(choice.speed, 4.0f);
}

TEST(AutoSteerTest, WithoutProbesTheTargetsHeadingIsFree) {
  const SteerChoice choice = ChooseSteering(-0.2f, 50.0f, {});
  EXPECT_FLOAT_EQ(choice.heading, -0.2f);
  EXPECT_FLOAT_EQ(choice.steer, 0.4f);
}

}  // namespace
}  // namespace vorlan
