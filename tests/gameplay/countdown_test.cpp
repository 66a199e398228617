// The countdown on its own: what one tick does to the seconds left and what it asks the screen
// to show.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gameplay/Countdown.h"

namespace vorlan {
namespace {

TEST(Countdown, OneTick) {
  struct Case {
    float left;
    bool lost;
    int open;
    float after;
    const char* shown;
    bool warning;
    bool ranOut;
  };
  const std::vector<Case> cases = {
      {60.0f, false, 1, 59.0f, "00:59", false, false},
      {16.0f, false, 3, 15.0f, "00:15", true, false},  // the first warning
      {17.0f, false, 1, 16.0f, "00:16", false, false},
      {2.0f, false, 1, 1.0f, "00:01", true, false},
      {1.0f, false, 1, 0.0f, "00:00", false, true},     // runs out
      {0.0f, false, 1, -1.0f, "00:-01", false, false},  // a limit of 0 goes below and is never lost
      {-1.0f, false, 1, -1.0f, "00:-01", false, false},
      {10.0f, true, 1, 10.0f, "00:10", true, false},  // lost: stands, still warns
      {1.0f, true, 1, 1.0f, "00:01", true, false},
      {0.0f, true, 1, 0.0f, "00:00", false, false},    // a lost level is not lost again
      {10.0f, false, 0, 10.0f, "00:10", true, false},  // nothing open: stands
      {0.0f, false, 0, 0.0f, "00:00", false, false},
      {0.0f, false, -1, 0.0f, "00:00", false, false},
      {75.5f, false, 2, 74.5f, "01:14", false, false},
      {15.5f, false, 1, 14.5f, "00:14", true, false},
      {0.5f, false, 1, -0.5f, "00:00", false, false},  // past 0 between whole seconds: not lost
      {6001.0f, false, 1, 6000.0f, "100:00", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << " lost " << c.lost << " open " << c.open);
    Countdown countdown;
    countdown.Start(60, true);
    float left = c.left;
    const Countdown::Tick tick = countdown.Step(left, c.lost, c.open);
    EXPECT_EQ(left, c.after);
    EXPECT_EQ(countdown.shown(), c.shown);
    EXPECT_EQ(tick.warning, c.warning);
    EXPECT_EQ(tick.ranOut, c.ranOut);
  }
}

TEST(Countdown, ARevivalRunsAgainWithExtraTimeOnlyAfterRunningOut) {
  Countdown countdown;
  countdown.Start(60, true);
  float left = 1.0f;
  ASSERT_TRUE(countdown.Step(left, false, 1).ranOut);
  EXPECT_FLOAT_EQ(countdown.Stop(left), 60.0f) << "the seconds spent";
  const Countdown::Revival first = countdown.Revive(30.0f);
  EXPECT_FLOAT_EQ(first.left, 30.0f);
  EXPECT_TRUE(first.runs);

  // Stopped by another loss with 12 seconds left: those stay, and the clock stays stopped.
  left = 13.0f;
  ASSERT_FALSE(countdown.Step(left, false, 1).ranOut);
  EXPECT_FLOAT_EQ(countdown.Stop(left), 78.0f) << "of the 60 and the 30 added";
  const Countdown::Revival second = countdown.Revive(30.0f);
  EXPECT_FLOAT_EQ(second.left, 12.0f);
  EXPECT_FALSE(second.runs);

  countdown.Start(60, true);
  countdown.Stop(0.0f);
  EXPECT_FALSE(countdown.Revive(30.0f).runs) << "a new start forgets an earlier run-out";

  // A short level gets back at most its limit, so a win after the revive scores at most 100.
  countdown.Start(20, true);
  left = 1.0f;
  ASSERT_TRUE(countdown.Step(left, false, 1).ranOut);
  countdown.Stop(left);
  EXPECT_FLOAT_EQ(countdown.Revive(30.0f).left, 20.0f);
  EXPECT_FLOAT_EQ(countdown.Spent(20.0f), 20.0f) << "the 20 of the limit spent, 20 added";
}

TEST(Countdown, ASixtySecondLimitRunsOutOnTheSixtiethTick) {
  Countdown countdown;
  countdown.Start(60, true);
  float left = countdown.total();
  int ticks = 0;
  int warnings = 0;
  bool ranOut = false;
  while (!ranOut && ticks < 100) {
    const Countdown::Tick tick = countdown.Step(left, false, 1);
    ++ticks;
    warnings += tick.warning ? 1 : 0;
    ranOut = tick.ranOut;
  }
  EXPECT_EQ(ticks, 60);
  EXPECT_EQ(warnings, 15) << "15 down to 1";
  EXPECT_EQ(countdown.Spent(left), 60.0f);
}

TEST(Countdown, StartAndSpent) {
  Countdown countdown;
  EXPECT_FALSE(countdown.enabled());
  countdown.Start(90, true);
  EXPECT_TRUE(countdown.enabled());
  EXPECT_EQ(countdown.total(), 90.0f);
  EXPECT_EQ(countdown.Spent(30.0f), 60.0f);
  EXPECT_EQ(countdown.Spent(-1.0f), 91.0f);
  countdown.Start(0, false);
  EXPECT_FALSE(countdown.enabled());
  EXPECT_EQ(countdown.total(), 0.0f);
}

TEST(Countdown, ClockText) {
  const float huge = std::numeric_limits<float>::max();
  const std::vector<std::pair<float, std::string>> cases = {
      {0.0f, "00:00"},          {59.9f, "00:59"},         {60.0f, "01:00"},    {61.0f, "01:01"},
      {600.0f, "10:00"},        {-1.0f, "00:-01"},        {-61.0f, "-01:-01"}, {-0.9f, "00:00"},
      {3599.0f, "59:59"},       {huge, "35791394:07"},  // stops at the int limit
      {-huge, "-35791394:-08"}, {std::nanf(""), "00:00"},
  };
  for (const auto& [seconds, text] : cases)
    EXPECT_EQ(Countdown::ClockText(seconds), text) << seconds;
}

}  // namespace
}  // namespace vorlan
