// The level set-up's choices on their own: the played mode and level, each mode's rules and the
// draws that place items, with a scripted random source.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "gameplay/LevelSetup.h"
#include "gameplay/scripted_random.h"
#include "platform/core/codec.h"
#include "platform/core/random.h"

namespace vorlan {
namespace {

using test::ScriptedRandom;
using testing::ElementsAre;
using testing::Pair;

TEST(LevelSetupRules, EachModeTypeHasItsRules) {
  ModeRules plain;  // Simulator and a name of no type: nothing special
  // The other two rule sets are copies of this one with a few fields changed, so a field not
  // reassigned below keeps its value here: coins still has lossNeedsOpenObjective true, while
  // endless turns it off.
  plain.coinsOnSpots = false;
  plain.endlessSegments = false;
  plain.start = StartPlacement::Authored;
  plain.lossNeedsOpenObjective = true;
  ModeRules coins = plain;
  coins.coinsOnSpots = true;
  coins.start = StartPlacement::LevelSpot;
  ModeRules endless = plain;
  endless.endlessSegments = true;
  endless.start = StartPlacement::Drawn;
  endless.lossNeedsOpenObjective = false;
  const std::vector<std::pair<std::optional<ModeTypes>, ModeRules>> cases = {
      {ModeTypes::Default, coins},
      {ModeTypes::Endless, endless},
      {ModeTypes::Simulator, plain},
      {std::nullopt, plain},
  };
  for (const auto& [mode, rules] : cases)
    EXPECT_EQ(RulesOf(mode), rules) << (mode ? vd::EnumName(*mode) : "no type");
}

TEST(LevelSetupRules, TheDebugModeIsPlayedInTheEditorOrWithoutCatalogue) {
  struct Case {
    bool editor;
    bool noCatalogue;
    const char* played;
  };
  // All four combinations of the two flags are tried. Either flag alone is enough to replace the
  // requested "Default" with the debug mode, and having both changes nothing further.
  for (const Case c : {Case{false, false, "Default"}, Case{true, false, "Endless"},
                       Case{false, true, "Endless"}, Case{true, true, "Endless"}}) {
    EXPECT_EQ(LevelSetup::PlayedModeName(c.editor, c.noCatalogue, ModeTypes::Endless, "Default"),
              c.played)
        << c.editor << c.noCatalogue;
  }
}

TEST(LevelSetupRules, TheModeIsChosenByItsTypeAndTheLevelCountsFromOne) {
  std::vector<GameModesData> catalogue(2);
  // Endless stands first and Default second, so a lookup that simply took the first entry would
  // fail below. The differing level counts, 1 and 3, also tell the entries apart.
  catalogue[0].modeType = ModeTypes::Endless;
  catalogue[0].levels.resize(1);
  catalogue[0].levels[0].levelObjective = "endless 1";
  catalogue[1].modeType = ModeTypes::Default;
  catalogue[1].levels.resize(3);
  for (int i = 0; i < 3; ++i)
    catalogue[1].levels[static_cast<std::size_t>(i)].levelObjective =
        "default " + std::to_string(i + 1);

  LevelSetup setup;
  // Choose returns a pointer to the entry inside the caller's catalogue and not to a copy, which
  // is why addresses are compared. The catalogue has to stay in place while that pointer is used.
  EXPECT_EQ(setup.Choose(catalogue, "Default"), &catalogue[1]);
  EXPECT_EQ(setup.mode(), ModeTypes::Default);
  EXPECT_EQ(setup.levels().size(), 3u);
  struct Case {
    int level;
    const char* objective;  // null: no such level
  };
  for (const Case c : {Case{1, "default 1"}, Case{3, "default 3"}, Case{0, nullptr},
                       Case{4, nullptr}, Case{-1, nullptr}}) {
    // SetLevel keeps whatever number it is given, even 0, 4 or -1; the range is applied by
    // PlayedLevel. Level 3 maps to index 2, the last of three, and level 4 would need index 3, so
    // the result is null.
    setup.SetLevel(c.level);
    EXPECT_EQ(setup.level(), c.level);
    const Level_Data* level = setup.PlayedLevel();
    if (c.objective == nullptr) {
      EXPECT_EQ(level, nullptr) << c.level;
    } else {
      // A fatal check, because the next line dereferences the pointer.
      ASSERT_NE(level, nullptr) << c.level;
      EXPECT_EQ(level->levelObjective, c.objective);
    }
  }

  LevelSetup endless;
  EXPECT_EQ(endless.Choose(catalogue, "Endless"), &catalogue[0]);
  EXPECT_EQ(endless.rules().start, StartPlacement::Drawn);

  // A type the catalogue lacks still sets the rules; a name of no type sets none.
  LevelSetup simulator;
  EXPECT_EQ(simulator.Choose(catalogue, "Simulator"), nullptr);
  EXPECT_EQ(simulator.mode(), ModeTypes::Simulator);
  EXPECT_TRUE(simulator.levels().empty());
  LevelSetup unknown;
  // "default" differs from "Default" only in case, yet it yields no entry, no mode and therefore
  // no played level.
  EXPECT_EQ(unknown.Choose(catalogue, "default"), nullptr) << "names are exact";
  EXPECT_EQ(unknown.mode(), std::nullopt);
  EXPECT_EQ(unknown.PlayedLevel(), nullptr);
}

TEST(LevelSetupRules, DrawDistinctTakesEachDrawFromWhatIsLeft) {
  const std::vector<int> list = {10, 11, 12, 13, 14};
  ScriptedRandom random({4, 0, 2});
  // Each draw is an index into the elements still left. Index 4 of 10 to 14 gives 14; index 0 of
  // 10, 11, 12, 13 gives 10; index 2 of 11, 12, 13 gives 13. The remaining elements keep their
  // order, and the exclusive upper bound asked for shrinks from 5 to 4 to 3.
  EXPECT_THAT(LevelSetup::DrawDistinct(list, 3, random), ElementsAre(14, 10, 13));
  EXPECT_THAT(random.asked(), ElementsAre(Pair(0, 5), Pair(0, 4), Pair(0, 3)));

  // No more draws than elements, none for a number of 0 or less.
  ScriptedRandom all({0, 0, 0});
  // Eight are requested but only three exist, so three draws are made. Taking index 0 each time
  // returns the list in its own order.
  EXPECT_THAT(LevelSetup::DrawDistinct(std::vector<int>{1, 2, 3}, 8, all), ElementsAre(1, 2, 3));
  for (const int number : {0, -2}) {
    ScriptedRandom none({});
    EXPECT_TRUE(LevelSetup::DrawDistinct(list, number, none).empty());
    EXPECT_TRUE(none.asked().empty());
  }
}

TEST(LevelSetupRules, AHitIsADrawOfZeroInTheChance) {
  // The -1 case shows that a hit means exactly zero: a test for "less than 1" would wrongly accept
  // it.
  for (const auto& [draw, hit] : {std::pair(0, true), std::pair(1, false), std::pair(-1, false)}) {
    ScriptedRandom random({draw});
    EXPECT_EQ(LevelSetup::DrawsHit(4, random), hit) << draw;
    EXPECT_THAT(random.asked(), ElementsAre(Pair(0, 4)));
  }
  // A real source: one in 1 or less always hits.
  vd::Random random(3);
  for (const int chance : {1, 0, -5})
    for (int i = 0; i < 20; ++i)
      EXPECT_TRUE(LevelSetup::DrawsHit(chance, random)) << chance;
}

TEST(LevelSetupRules, AnEndlessSpotDrawsItsEntryThenTheEntrysChance) {
  // The index drawn first selects one of these three entries, and the second draw then uses that
  // entry's own chance: 2 for the cone, 3 for the barrel, 0 for the entry with no template.
  const std::vector<EndlessPrefabs> prefabs = {
      {vd::TemplateRef{"Cone"}, 2}, {vd::TemplateRef{"Barrel"}, 3}, {vd::TemplateRef{}, 0}};
  struct Case {
    std::vector<int> draws;
    const char* placed;  // null: nothing
    std::vector<std::pair<int, int>> asked;
  };
  const std::vector<Case> cases = {
      {{1, 0}, "Barrel", {{0, 3}, {0, 3}}},
      {{0, 0}, "Cone", {{0, 3}, {0, 2}}},
      {{1, 2}, nullptr, {{0, 3}, {0, 3}}},  // the barrel missed its one-in-3
      {{2, 0}, nullptr, {{0, 3}, {0, 0}}},  // an entry without a template places nothing
  };
  for (const Case& c : cases) {
    ScriptedRandom random(c.draws);
    const EndlessPrefabs* entry = LevelSetup::DrawSpawnable(prefabs, random);
    if (c.placed == nullptr) {
      EXPECT_EQ(entry, nullptr);
    } else {
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->Prefab.resource, c.placed);
    }
    // The requests are compared as well as the result. The entry without a template still asks for
    // its chance, (0, 0), so every listed case makes two requests, and later spots would keep
    // their place in the sequence.
    EXPECT_EQ(random.asked(), c.asked);
  }
  ScriptedRandom none({});
  EXPECT_EQ(LevelSetup::DrawSpawnable({}, none), nullptr);
  EXPECT_TRUE(none.asked().empty()) << "no entries, no draws";
}

}  // namespace
}  // namespace vorlan
