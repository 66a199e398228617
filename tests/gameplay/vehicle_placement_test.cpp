// Vehicle placement on its own: the start spot of each placement and the respawn spot.
#include <optional>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "gameplay/VehiclePlacement.h"
#include "gameplay/scripted_random.h"

namespace vorlan {
namespace {

using test::ScriptedRandom;
using testing::ElementsAre;
using testing::Pair;

TEST(VehiclePlacement, StartSpot) {
  // With no draws listed, a call to Range would throw, so these placements are also shown to need
  // no random source.
  ScriptedRandom none({});
  EXPECT_EQ(StartSpot(StartPlacement::LevelSpot, 3, 5, none), 2);
  // Levels count from 1 and spots from 0, so level 7 gives 6 although there are only 5 spots. The
  // index is not clamped; the caller has to check it.
  EXPECT_EQ(StartSpot(StartPlacement::LevelSpot, 7, 5, none), 6) << "the caller reports it";
  EXPECT_EQ(StartSpot(StartPlacement::Authored, 3, 5, none), -1);
  EXPECT_TRUE(none.asked().empty()) << "only a drawn placement draws";

  ScriptedRandom random({4});
  // The drawn number is the spot itself, over 0 to 5, and the level plays no part.
  EXPECT_EQ(StartSpot(StartPlacement::Drawn, 1, 6, random), 4);
  EXPECT_THAT(random.asked(), ElementsAre(Pair(0, 6)));
}

TEST(VehiclePlacement, TheRespawnSpotFollowsTheLevelAndTheCurrentObjective) {
  struct Case {
    std::size_t objective;
    int level;
    RespawnSpot spot;
  };
  // The spot is the level less one. Objectives 4 and 5 of the same level differ only in the flag,
  // which marks where it turns true.
  const std::vector<Case> cases = {
      {0, 1, {0, false}},
      {4, 2, {1, false}},
      {5, 2, {1, true}},
      {9, 3, {2, true}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RespawnSpotFor(c.objective, c.level), c.spot)
        << "objective " << c.objective << " of level " << c.level;
  }
}

TEST(VehiclePlacement, TheFirstShownObjective) {
  // With nothing shown there is no index to return, so an empty optional comes back instead of 0,
  // which is a valid objective.
  EXPECT_EQ(FirstShownObjective({}), std::nullopt);
  EXPECT_EQ(FirstShownObjective({false, false}), std::nullopt);
  EXPECT_EQ(FirstShownObjective({true, true}), 0u);
  EXPECT_EQ(FirstShownObjective({false, true, true}), 1u);
}

}  // namespace
}  // namespace vorlan
