// The vehicle selection screen: lock states from the configured flag, the conditions and the
// bought vehicles; the condition texts; buying; browsing; and the load of the level.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/json.h"
#include "selection/Vorlan_PlayerSelection.h"
#include "selection_fixture.h"

namespace vorlan {
namespace {

// `players` is pasted into the array as it is, so several vehicles must be joined with commas. The
// buttons carry authored hooks to Buy, PlayLevel, Next and Previous, so pressing one also tests
// that its operation can be found by name. The scene always has three cars; vehicles with indexes
// 0 to 2 have an object to show.
std::string VehicleScreen(const std::string& players, bool show_conditions = true) {
  return R"({"objects": [
    {"name": "Vehicles", "components": [{"type": "Vorlan_PlayerSelection",
      "PreviousScene": "LevelSelection", "NextScene": "GamePlay",
      "Selection_UI": {"LoadingScreen": "Canvas/Loading", "FillBar": "Canvas/Loading/Bar",
        "Speed_Bar": "Canvas/Speed", "Handling_Bar": "Canvas/Handling",
        "Acceleration_Bar": "Canvas/Acceleration", "TotalCoins": "Canvas/Coins",
        "InfoText": "Canvas/Info", "BuyPanel": "Canvas/Buy Panel",
        "BuyMessage": "Canvas/Buy Panel/Message", "BuyButton": "Canvas/Buy",
        "CoinsRequired": "Canvas/Price", "PlayBtn": "Canvas/Play", "NextBtn": "Canvas/Next",
        "PrevBtn": "Canvas/Previous"},
      "ShowUnlockConditions": )" +
         std::string(show_conditions ? "true" : "false") + R"(,
      "Players": [)" +
         players + R"(]}]},
    {"name": "Car 0"}, {"name": "Car 1"}, {"name": "Car 2"},
    {"name": "Canvas", "children": [
      {"name": "Loading", "children": [{"name": "Bar", "components": [{"type": "Slider"}]}]},
      {"name": "Speed", "components": [{"type": "FillImage"}]},
      {"name": "Handling", "components": [{"type": "FillImage"}]},
      {"name": "Acceleration", "components": [{"type": "FillImage"}]},
      {"name": "Coins", "components": [{"type": "TextLabel"}]},
      {"name": "Info", "components": [{"type": "TextLabel"}]},
      {"name": "Buy Panel", "shown": false, "children": [
        {"name": "Message", "components": [{"type": "TextLabel"}]}]},
      {"name": "Buy", "components": [{"type": "Button", "onClick": [
        {"target": "Vehicles", "component": "Vorlan_PlayerSelection", "operation": "Buy"}]}]},
      {"name": "Price", "components": [{"type": "TextLabel"}]},
      {"name": "Play", "components": [{"type": "Button", "onClick": [
        {"target": "Vehicles", "component": "Vorlan_PlayerSelection", "operation": "PlayLevel"}]}]},
      {"name": "Next", "components": [{"type": "Button", "onClick": [
        {"target": "Vehicles", "component": "Vorlan_PlayerSelection", "operation": "Next"}]}]},
      {"name": "Previous", "components": [{"type": "Button", "onClick": [
        {"target": "Vehicles", "component": "Vorlan_PlayerSelection", "operation": "Previous"}]}]}]}]})";
}

// `index` only picks the scene object, so it should equal the vehicle's place in the list. The
// three ratings are percentages: 50 fills a bar to 0.5, and the fixed 100 and 75 give 1.0 and
// 0.75.
std::string Vehicle(int index, bool locked, const std::string& conditions, int speed = 50) {
  return R"({"Name": "Car", "PlayerObject": "Car )" + std::to_string(index) + R"(", "Speed": )" +
         std::to_string(speed) + R"(, "Handling": 100, "Acceleration": 75, "Locked": )" +
         (locked ? "true" : "false") + R"(, "conditions": [)" + conditions + "]}";
}

// Level and Coins each give one condition object. Join them with a comma for several; their order
// affects the texts and the price display.
std::string Level(int amount) {
  return R"({"requiredType": "Level", "amount": )" + std::to_string(amount) + "}";
}
std::string Coins(int amount) {
  return R"({"requiredType": "Coins", "amount": )" + std::to_string(amount) + "}";
}

class PlayerSelectionTest : public test::SelectionFixture {
 protected:
  // One run of the screen with the given vehicles and progress.
  void Start(const std::string& players, int coins, int levels, std::vector<int> bought = {},
             bool show_conditions = true) {
    // The order of these steps matters. The old save goes before the boot, so that nothing bought
    // in an earlier case is loaded. The progress is set after the boot, when SaveData exists, and
    // before the screen opens, because lock states are worked out on opening.
    WriteContent("screens/PlayerSelection.json", VehicleScreen(players, show_conditions));
    std::filesystem::remove(SavePath());  // a new installation each time
    Boot();
    SaveData::Instance->Coins = coins;
    SaveData::Instance->UnlockLevels = levels;
    // These are vehicle indexes and are not checked against `players`, which lets a test plant one
    // that is not offered.
    for (int index : bought)
      SaveData::Instance->UnlockPlayer(index);
    Open("PlayerSelection");
    screen_ = engine_->FindPath("/Vehicles")->Get<Vorlan_PlayerSelection>();
    // Reset last, so that only saves made after the screen has opened are counted.
    saves_ = 0;
  }
  bool Playable() { return ButtonAt("/Canvas/Play").interactable; }
  bool Shown(const std::string& path) { return At(path).shown(); }

  Vorlan_PlayerSelection* screen_ = nullptr;
};

TEST_F(PlayerSelectionTest, LockStateAndConditionTexts) {
  // `levels` and `bought` are the progress going in; the fields from `locked` on are what the
  // screen must show.
  struct Case {
    const char* what;
    std::string vehicle;
    int levels;
    std::vector<int> bought;
    bool locked;
    std::string info;
    bool price_shown;
    std::string price;
  };
  // The configured flag does not decide alone. A vehicle without conditions is open even when
  // configured locked, and an unmet level locks one configured open. A price does not lock an open
  // vehicle, and meeting a level does not open a locked one. Having bought it overrides
  // everything. Order counts too: a level after a price replaces the price text and hides the
  // price label, which still holds "500".
  const Case cases[] = {
      {"no conditions", Vehicle(0, true, ""), 1, {}, false, "", false, ""},
      {"an unmet level", Vehicle(0, false, Level(5)), 1, {}, true, "Unlock Level 5", false, ""},
      {"a price",
       Vehicle(0, true, Coins(1000)),
       1,
       {},
       true,
       "\n1000 Coins Required",
       true,
       "1000"},
      {"level then price",
       Vehicle(0, true, Level(3) + "," + Coins(500)),
       3,
       {},
       true,
       "Level Unlocked\n500 Coins Required",
       true,
       "500"},
      {"price then level",
       Vehicle(0, true, Coins(500) + "," + Level(3)),
       3,
       {},
       true,
       "Level Unlocked",
       false,
       "500"},
      {"bought", Vehicle(0, true, Level(99) + "," + Coins(5)), 1, {0}, false, "", false, ""},
      {"open with a price", Vehicle(0, false, Coins(1000)), 1, {}, false, "", false, ""},
      {"a level met exactly, configured open",
       Vehicle(0, false, Level(3)),
       3,
       {},
       false,
       "",
       false,
       ""},
      {"a met level, never bought",
       Vehicle(0, true, Level(3)),
       3,
       {},
       true,
       "Level Unlocked",
       false,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case has 1500 coins, more than any price in the table, so the locked ones show that
    // being able to pay does not open a vehicle.
    Start(c.vehicle, 1500, c.levels, c.bought);
    EXPECT_EQ(Playable(), !c.locked);
    // The buy button is the opposite of Play: shown exactly while the vehicle is locked.
    EXPECT_EQ(Shown("/Canvas/Buy"), c.locked);
    EXPECT_EQ(TextAt("/Canvas/Info"), c.info);
    EXPECT_EQ(Shown("/Canvas/Price"), c.price_shown);
    EXPECT_EQ(TextAt("/Canvas/Price"), c.price);
    EXPECT_EQ(TextAt("/Canvas/Coins"), "1500");
  }
}

// The field hides the condition texts only: the lock and the price stay as they are.
// A bought vehicle beyond the ones offered is dropped with a warning; the others stay bought.
TEST_F(PlayerSelectionTest, ABoughtVehicleThatIsNotOfferedIsDropped) {
  // Two vehicles make 0 and 1 the valid indexes. The 2 tests the edge, just past the last one, and
  // the 7 a value far beyond it.
  Start(Vehicle(0, true, Coins(100)) + "," + Vehicle(1, true, Coins(100)), 0, 1, {1, 2, 7});
  EXPECT_EQ(std::vector<int>(SaveData::Instance->UnlockedPlayers.begin(),
                             SaveData::Instance->UnlockedPlayers.end()),
            std::vector<int>({1}));
  EXPECT_TRUE(log_.Contains(vd::LogLevel::Warning,
                            "The save file holds vehicle 2, but 2 vehicles are offered: dropped"));
  EXPECT_TRUE(log_.Contains(vd::LogLevel::Warning,
                            "The save file holds vehicle 7, but 2 vehicles are offered: dropped"));
  // Both vehicles were configured locked, so the false here comes from the purchase that was kept.
  EXPECT_FALSE(screen_->Players[1].Locked);
  EXPECT_TRUE(screen_->Players[0].Locked);
}

TEST_F(PlayerSelectionTest, UnlockConditionsHiddenByTheField) {
  for (const bool show : {true, false}) {
    SCOPED_TRACE(show ? "shown" : "hidden");
    // The level is unmet and the price is affordable, so both kinds of condition have a text to
    // hide.
    Start(Vehicle(0, true, Level(5) + "," + Coins(1000)), 1500, 1, {}, show);
    // The text is empty exactly when the field is off; the checks below hold for both settings.
    EXPECT_EQ(TextAt("/Canvas/Info").empty(), !show);
    EXPECT_FALSE(Playable());
    EXPECT_TRUE(Shown("/Canvas/Buy"));
    EXPECT_TRUE(Shown("/Canvas/Price"));
    EXPECT_EQ(TextAt("/Canvas/Price"), "1000");
  }
}

TEST_F(PlayerSelectionTest, AStartAfterAPausedGameSetsTimeAndAudioGoingAndHidesTheLoadingPanel) {
  WriteContent("screens/PlayerSelection.json", VehicleScreen(Vehicle(0, false, "")));
  // One open vehicle is enough for the shared check, which looks at the start of the screen and
  // needs the file in place first.
  ExpectAFreshStart("PlayerSelection");
}

TEST_F(PlayerSelectionTest, BuyingWithCoins) {
  struct Case {
    const char* what;
    std::string vehicle;
    int coins, levels;
    bool bought;
    int coins_after;
    std::string message;
  };
  // A purchase needs every condition met and is charged as a whole or not at all. With a level met
  // and a price of 400, 1500 coins become 1100; a met level alone costs nothing. With prices of
  // 2000 and 100, the affordable 100 is not taken either and 1500 remain. When a price and a later
  // level both fail, the message names the level.
  const Case cases[] = {
      {"enough coins", Vehicle(0, true, Coins(1000)), 1500, 1, true, 500, "Purchased Successfully"},
      {"too few coins", Vehicle(0, true, Coins(1000)), 300, 1, false, 300, "\n1000 Coins Required"},
      {"an unmet level", Vehicle(0, false, Level(5)), 1500, 1, false, 1500, "Unlock Level 5"},
      {"a met level, for nothing", Vehicle(0, true, Level(3)), 1500, 3, true, 1500,
       "Purchased Successfully"},
      {"a met level and a price", Vehicle(0, true, Level(3) + "," + Coins(400)), 1500, 3, true,
       1100, "Purchased Successfully"},
      {"a price, then an unmet level", Vehicle(0, true, Coins(2000) + "," + Level(5)), 1500, 1,
       false, 1500, "Unlock Level 5"},
      {"two prices, one too high", Vehicle(0, true, Coins(2000) + "," + Coins(100)), 1500, 1, false,
       1500, "\n2000 Coins Required"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(c.vehicle, c.coins, c.levels);
    // Read before the press, because a refused purchase must leave the message colour as it was,
    // while a successful one turns it opaque green.
    const vd::Color before = At("/Canvas/Buy Panel/Message").Get<vd::TextLabel>()->color;
    ButtonAt("/Canvas/Buy").Press();
    // The panel starts hidden and must open for a refusal as well as for a success.
    EXPECT_TRUE(Shown("/Canvas/Buy Panel"));
    EXPECT_EQ(TextAt("/Canvas/Buy Panel/Message"), c.message);
    EXPECT_EQ(SaveData::Instance->Coins, c.coins_after);
    EXPECT_EQ(SaveData::Instance->UnlockedPlayers.contains(0), c.bought);
    // A bought vehicle becomes playable at once, without opening the screen again.
    EXPECT_EQ(Playable(), c.bought);
    // One save per purchase and none for a refusal.
    EXPECT_EQ(saves_, c.bought ? 1 : 0);
    EXPECT_EQ(TextAt("/Canvas/Coins"), std::to_string(c.coins_after));
    const vd::Color after = At("/Canvas/Buy Panel/Message").Get<vd::TextLabel>()->color;
    EXPECT_EQ(after, c.bought ? (vd::Color{0, 1, 0, 1}) : before);
    if (c.bought) {
      // Saved, and open in the next run whatever its conditions.
      const vd::Json saved = vd::Json::parse(ReadSave());
      // Read back from the save file, so the check covers what was written and not just the state
      // in memory.
      EXPECT_EQ(saved["Coins"], c.coins_after);
      EXPECT_EQ(saved["UnlockedPlayers"], vd::Json::array({0}));
      // A hook that calls Buy again on the open vehicle charges nothing.
      screen_->Buy();
      EXPECT_EQ(SaveData::Instance->Coins, c.coins_after);
      EXPECT_EQ(SaveData::Instance->UnlockedPlayers.size(), 1u);
    }
  }
}

TEST_F(PlayerSelectionTest, BrowsingShowsOneVehicleWithItsBarsAndStopsAtTheEnds) {
  // The speeds 100, 50 and 0 cover both ends of the bar and its middle. Vehicle 1 is locked
  // because its price has not been paid.
  Start(Vehicle(0, false, "", 100) + "," + Vehicle(1, true, Coins(10), 50) + "," +
            Vehicle(2, false, "", 0),
        0, 1);
  struct Step {
    char move;  // 'n' Next, 'p' Previous, 0 none
    int index;
    float speed;
  };
  // The first step checks the state on opening. Previous at index 0 and the second Next at index 2
  // must change nothing, so browsing stops at the ends and does not wrap round.
  const Step steps[] = {{0, 0, 1.0f},   {'p', 0, 1.0f}, {'n', 1, 0.5f},
                        {'n', 2, 0.0f}, {'n', 2, 0.0f}, {'p', 1, 0.5f}};
  for (const Step& step : steps) {
    if (step.move == 'n')
      screen_->Next();
    if (step.move == 'p')
      screen_->Previous();
    SCOPED_TRACE(step.index);
    EXPECT_EQ(screen_->current_index(), step.index);
    // Exactly one car may be visible; this also catches the previous one being left on.
    for (int car = 0; car < 3; ++car)
      EXPECT_EQ(Shown("/Car " + std::to_string(car)), car == step.index);
    EXPECT_FLOAT_EQ(At("/Canvas/Speed").Get<vd::FillImage>()->fill, step.speed);
    EXPECT_FLOAT_EQ(At("/Canvas/Handling").Get<vd::FillImage>()->fill, 1.0f);
    EXPECT_FLOAT_EQ(At("/Canvas/Acceleration").Get<vd::FillImage>()->fill, 0.75f);
    EXPECT_EQ(Shown("/Canvas/Previous"), step.index > 0);
    // The last index of three vehicles is 2, where Next disappears; Previous disappears at 0.
    EXPECT_EQ(Shown("/Canvas/Next"), step.index < 2);
    // Only the vehicle in the middle is locked, so Play has to be updated on every move in both
    // directions.
    EXPECT_EQ(Playable(), step.index != 1);
  }
  // A single vehicle is first and last at once, so neither arrow is shown.
  Start(Vehicle(0, false, ""), 0, 1);
  EXPECT_FALSE(Shown("/Canvas/Previous"));
  EXPECT_FALSE(Shown("/Canvas/Next"));
}

TEST_F(PlayerSelectionTest, PlayingLoadsTheLevelWithTheChosenVehicle) {
  Start(Vehicle(0, false, "") + "," + Vehicle(1, false, "") + "," + Vehicle(2, false, ""), 0, 1);
  // Two moves from index 0 reach vehicle 2, which is the number the game must receive.
  screen_->Next();
  screen_->Next();
  ASSERT_TRUE(ButtonAt("/Canvas/Play").Press());
  EXPECT_EQ(GameManager::Instance().CurrentPlayer, 2);
  // No frame has run since the press, so the panel and the single ad request must come from the
  // press itself and not wait for the load.
  EXPECT_TRUE(Shown("/Canvas/Loading"));
  EXPECT_TRUE(log_.Contains(vd::LogLevel::Info, "Init Ad:---- Loading Screen"));
  EXPECT_EQ(engine_->Service<vd::AdService>().requests().size(), 1u);
  // 180 frames at 60 a second are the 3 seconds that pass before the screen may change.
  engine_->RunFrames(180);
  EXPECT_EQ(engine_->screen_name(), "PlayerSelection") << "3 s of game time first";
  // The reader is passed in because the bar on this screen is a Slider, whose position is `value`,
  // whereas other bars are fill images.
  const std::vector<float> bar =
      BarUntilLeft("PlayerSelection", "/Canvas/Loading/Bar",
                   [](vd::SceneObject& found) { return found.Get<vd::Slider>()->value; });
  EXPECT_EQ(engine_->screen_name(), "GamePlay");
  EXPECT_GT(bar.back(), 0.0f) << "the bar follows the load";
  ExpectFollowsTheLoad(bar);
}

// Every value the bar takes while the next screen loads: rising with the load, and full once
// the load has reached nine tenths, before it is done.
TEST_F(PlayerSelectionTest, TheLoadingBarIsFullFromNineTenthsOfTheLoad) {
  Start(Vehicle(0, false, ""), 0, 1);
  vd::Slider& bar = *At("/Canvas/Loading/Bar").Get<vd::Slider>();
  std::vector<float> values;
  // Listening catches every change, even several within one frame. The listener holds references
  // to `bar` and `values`, and `bar` belongs to the screen, so after the loop only the recorded
  // values are used.
  bar.onValueChanged.AddListener([&values, &bar] { values.push_back(bar.value); });
  ASSERT_TRUE(ButtonAt("/Canvas/Play").Press());
  // The limit of 300 frames covers the 3 second wait and leaves 120 for the load; it also ends the
  // test if the screen never changes.
  for (int i = 0; i < 300 && engine_->screen_name() == "PlayerSelection"; ++i)
    engine_->Frame();
  ASSERT_EQ(engine_->screen_name(), "GamePlay");
  ASSERT_GE(values.size(), 3u) << "the bar moves over several frames";
  EXPECT_FLOAT_EQ(values.back(), 1.0f);
  // The last value is left out because it must be 1. Each one before it must be above its
  // predecessor, the first above 0, and all below 0.9. So 0.3, 0.6, 1.0 passes, while 0.3, 0.95,
  // 1.0 fails, as does reporting 1.0 twice.
  for (std::size_t i = 0; i + 1 < values.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(values[i], i == 0 ? 0.0f : values[i - 1]);
    EXPECT_LT(values[i], 0.9f);
  }
}

TEST_F(PlayerSelectionTest, AsTheFirstScreenItLoadsTheProgressItself) {
  WriteContent("screens/PlayerSelection.json", VehicleScreen(Vehicle(0, false, "")));
  // With no session started beforehand, the screen has to set up the game and the save data by
  // itself; the checks below look for both.
  Boot("PlayerSelection", vd::PlatformKind::Desktop, /*start_session=*/false);
  EXPECT_TRUE(GameManager::Instance().Initialized);
  ASSERT_NE(SaveData::Instance, nullptr);
  // There is no save file to read in this run, so loading the progress ends in creating a new
  // game.
  EXPECT_TRUE(log_.Contains(vd::LogLevel::Info, "New Game Creation Successful --> "));
  EXPECT_TRUE(Vorlan_ModeManager::Instance.gone()) << "this screen needs no mode registry";
}

}  // namespace
}  // namespace vorlan
