// The level catalogue records: their defaults, the time limit, and their form in screen files.
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gameplay/LevelCatalogue.h"
#include "gameplay/Vorlan_GameController.h"
#include "platform/core/codec.h"

namespace vorlan {
namespace {

// The catalogue records are tested as plain data, with no engine running: built with their
// defaults, listed through their type descriptions, and passed through the JSON codec. FieldNames
// gives the described names in their order, and the tests compare them with literal lists, so a
// renamed, moved or added field shows up as a failure. The codec test reads several small texts
// into one and the same level, so each read also shows what the earlier ones left behind; its
// steps depend on their order.
std::vector<std::string> FieldNames(const vd::TypeInfo& type) {
  std::vector<std::string> names;
  for (const vd::FieldInfo& field : type.fields)
    names.push_back(field.name);
  return names;
}

TEST(LevelCatalogue, ANewLevelHasItsObjectiveTextAndNothingElse) {
  const Level_Data level;
  EXPECT_EQ(level.levelObjective, "Level Objective");
  EXPECT_TRUE(level.LevelObject.gone());
  EXPECT_TRUE(level.Items.empty());
  EXPECT_TRUE(level.Objectives.empty());
  EXPECT_TRUE(level.RewardLevels.empty());
  EXPECT_FALSE(level.isTimeBased);
  EXPECT_FALSE(level.GiveReward);
  // An empty value and not zero, since zero would be a real height to fall below.
  EXPECT_EQ(level.FallHeight, std::nullopt) << "no level can be fallen off unless authored so";
  EXPECT_FALSE(level.RespawnOnFall);
  EXPECT_EQ(level.TimeLimit(), 0);
  EXPECT_EQ(Reward_Info().RewardType, RewardTypes::Coins);
  EXPECT_EQ(GameModesData().modeType, ModeTypes::Default);
  EXPECT_EQ(EndlessPrefabs().Chance, 0);
}

// The parts are added as they stand: 1 minute and 75 seconds give 60 + 75 = 135, and -30 seconds
// take half a minute off. Sums outside the range of int stop at its ends, so the largest minutes
// and seconds give the largest int instead of wrapping round.
TEST(LevelCatalogue, TheTimeLimitAddsBothParts) {
  struct Case {
    int minutes;
    int seconds;
    int limit;
  };
  const int max = std::numeric_limits<int>::max();
  const int min = std::numeric_limits<int>::min();
  for (const Case c : {Case{1, 75, 135}, Case{2, 30, 150}, Case{0, 60, 60}, Case{1, -30, 30},
                       Case{max, max, max}, Case{min, 0, min}}) {
    Level_Data level;
    level.Minutes = c.minutes;
    level.Seconds = c.seconds;
    EXPECT_EQ(level.TimeLimit(), c.limit) << c.minutes << ":" << c.seconds;
  }
}

TEST(LevelCatalogue, RecordsAreReadAndWrittenFieldByField) {
  // Whole lists are compared, so the order counts as well as the names.
  EXPECT_EQ(FieldNames(vd::TypeOf<Level_Data>()),
            (std::vector<std::string>{"LevelObject", "levelObjective", "Items", "Objectives",
                                      "isTimeBased", "Minutes", "Seconds", "GiveReward",
                                      "RewardLevels", "FallHeight", "RespawnOnFall"}));
  EXPECT_EQ(FieldNames(vd::TypeOf<GameModesData>()),
            (std::vector<std::string>{"modeType", "modeObject", "modeSpawnPoints", "alertObject",
                                      "levels"}));
  EXPECT_EQ(FieldNames(vd::TypeOf<SFX_Objects>()),
            (std::vector<std::string>{"BGMusicLoops", "LevelCompleteSFX", "LevelFailedSFX",
                                      "GemCollected", "CoinCollected", "HealthCollected", "OBJ",
                                      "CountDown", "CountdownBeep", "StartBeep", "GoBeep", "EngineLoop", "TyreSqueal",
                                      "Impact"}));
  EXPECT_EQ(FieldNames(vd::TypeOf<Game_Dialogues>()).size(), 16u);
  EXPECT_EQ(FieldNames(vd::TypeOf<Player_Attributes>()),
            (std::vector<std::string>{"PlayerObject", "PlayerControls"}));

  Level_Data level;
  // Leaves out most members on purpose, to show that a partial text is enough.
  const auto text = vd::Json::parse(R"({"Minutes": 2, "Seconds": 5, "isTimeBased": true,
    "RewardLevels": [{"MinTime": 50, "MaxTime": 100,
                      "RewardInfo": [{"RewardType": "Other", "RewardAmount": 3}]}]})");
  // Read returns the error text, so an empty result means success.
  ASSERT_EQ(vd::Codec<Level_Data>::Read(text, level, nullptr), std::nullopt);
  EXPECT_EQ(level.levelObjective, "Level Objective") << "absent members keep their defaults";
  // 2 * 60 + 5.
  EXPECT_EQ(level.TimeLimit(), 125);
  ASSERT_EQ(level.RewardLevels.size(), 1u);
  EXPECT_EQ(level.RewardLevels[0].RewardInfo[0].RewardType, RewardTypes::Other);

  const vd::Json written = vd::Codec<Level_Data>::Write(level);
  // The enum goes out under its name, not its number, so the written form does not depend on the
  // order of the enum.
  EXPECT_EQ(written["RewardLevels"][0]["RewardInfo"][0]["RewardType"], "Other");
  // An empty object reference is written as null; the member is not dropped.
  EXPECT_EQ(written["LevelObject"], nullptr);

  EXPECT_EQ(written["FallHeight"], nullptr) << "no fall height";

  // A fall height is a number, or null for none; anything else is refused and changes nothing.
  ASSERT_EQ(vd::Codec<Level_Data>::Read(vd::Json::parse(R"({"FallHeight": -7.5})"), level, nullptr),
            std::nullopt);
  EXPECT_EQ(level.FallHeight, -7.5f);
  // -7.5 has an exact float form, so the exact comparison with the written number holds.
  EXPECT_EQ(vd::Codec<Level_Data>::Write(level)["FallHeight"], -7.5);
  ASSERT_EQ(vd::Codec<Level_Data>::Read(vd::Json::parse(R"({"Minutes": 3})"), level, nullptr),
            std::nullopt);
  // Leaving the member out and giving null differ: the first keeps the old height, the second,
  // tested below, clears it.
  EXPECT_EQ(level.FallHeight, -7.5f) << "left out, it stays";
  const std::optional<std::string> error =
      vd::Codec<Level_Data>::Read(vd::Json::parse(R"({"FallHeight": "low"})"), level, nullptr);
  ASSERT_TRUE(error.has_value());
  // The message starts with the member's name, so the faulty place in a text can be found.
  EXPECT_EQ(*error, "FallHeight: expected a number, found text");
  EXPECT_EQ(level.FallHeight, -7.5f);
  ASSERT_EQ(vd::Codec<Level_Data>::Read(vd::Json::parse(R"({"FallHeight": null})"), level, nullptr),
            std::nullopt);
  EXPECT_EQ(level.FallHeight, std::nullopt);

  // An unknown enum name is an error; it does not fall back to the default.
  Reward_Info info;
  EXPECT_TRUE(
      vd::Codec<Reward_Info>::Read(vd::Json::parse(R"({"RewardType": "Gems"})"), info, nullptr)
          .has_value())
      << "only the two members";
}

// Pins the first and last described fields and looks up each operation by its name, so renaming
// one of these methods in the description fails here.
TEST(LevelCatalogue, TheControllerDescribesItsFieldsInOrderAndItsOperations) {
  const vd::TypeInfo& type = vd::TypeOf<Vorlan_GameController>();
  EXPECT_EQ(type.name, "Vorlan_GameController");
  const std::vector<std::string> names = FieldNames(type);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "levels_to_spawn_items");
  EXPECT_EQ(names.back(), "LevelTime");
  for (const char* op : {"RetryLevel", "NextLevel", "MainMenu", "PauseGame", "ResumeGame",
                         "playGemAudio", "playCoinAudio", "playHealthAudio", "playObjAudio",
                         "respawn", "ResetCar", "OnLevelCheck", "ShowMessage"}) {
    EXPECT_NE(type.FindOp(op), nullptr) << op;
  }
  // Stops the test if the operation is missing, since the next line reads through the pointer.
  ASSERT_NE(type.FindOp("ShowAlertObject"), nullptr);
  EXPECT_EQ(type.FindOp("ShowAlertObject")->arg, vd::ArgKind::Int) << "the mode registry's call";
  // Built without an engine or a screen, so these are the defaults of the class itself and not
  // values from the fixture content.
  const Vorlan_GameController controller;
  EXPECT_EQ(controller.levels_to_spawn_items, 8);
  EXPECT_EQ(controller.CoinsChance, 1);
  EXPECT_EQ(controller.HealthReductionOutOF100, 10);
  EXPECT_EQ(controller.PlayableLevels, 6);
  EXPECT_TRUE(controller.ShowLevelObjective);
  EXPECT_EQ(controller.StartLevel, 1);
  EXPECT_EQ(controller.PreviousScene, Scenes::SplashScreen);
  // The constructor's argument is the level the controller reports before any set-up.
  EXPECT_EQ(Vorlan_GameController(4).current_level(), 4);
}

}  // namespace
}  // namespace vorlan
