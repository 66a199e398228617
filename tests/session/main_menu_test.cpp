// The main menu: its start sequence, the daily reward claims, the reset, the store pages and the
// back key.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/json.h"
#include "platform/services/ads.h"
#include "platform/services/app_services.h"
#include "platform/services/daily_calendar.h"
#include "platform/services/settings_store.h"
#include "platform/services/storage.h"
#include "platform/ui/input.h"
#include "platform/ui/ui.h"
#include "progress/SaveData.h"
#include "progress/Vorlan_InventoryManager.h"
#include "progress/Vorlan_ModeManager.h"
#include "progress/Vorlan_SaveLoad.h"
#include "session/Vorlan_MainMenu.h"
#include "support/game_fixture.h"

namespace vorlan {
namespace {

constexpr const char* kSettings = R"({"applicationId": "com.vorlan.test",
  "privacyPolicyAddress": "https://vorlan.example/privacy",
  "storeDetailsAddress": "https://store.example/details",
  "makerPageAddress": "https://store.example/maker?dev=Vorlan"})";

class MainMenuTest : public vd::test::GameFixture {
 protected:
  MainMenuTest() {
    WriteContent("settings.json", kSettings);
    WriteContent("resources/Runtime Prefabs/Inventory.json", R"({"object": {
      "name": "Inventory", "components": [{"type": "Vorlan_InventoryManager",
        "items": [{"ItemIdentifier": "Bullets", "Amount": 10}]}]}})");
    WriteContent("screens/menu.json", R"({"objects": [
      {"name": "Menu", "components": [{"type": "Vorlan_MainMenu", "NextScene": "ModeSelection",
        "HelpScreen": "Canvas/Help", "ExitDialogue": "Canvas/Exit"}]},
      {"name": "Canvas", "children": [
        {"name": "Help"},
        {"name": "Exit"},
        {"name": "Rewards", "shown": false, "children": [
          {"name": "Calendar", "components": [{"type": "DailyCalendar"}]}]}]}]})");
    WriteContent("screens/modes.json", R"({"objects": [{"name": "Modes"}]})");
    WriteContent("build.json", R"({"screens": [
      {"name": "MainMenu", "file": "screens/menu.json"},
      {"name": "ModeSelection", "file": "screens/modes.json"}]})");
    Boot();
  }

  void Boot(vd::PlatformKind platform = vd::PlatformKind::Desktop) {
    engine_.reset();
    vd::EngineOptions options;
    options.data_dir = data_dir_.path();
    options.platform = platform;
    engine_.emplace(options);
    vd::OpenDataFolder(*engine_);
    for (const auto& error : engine_->Service<vd::Content>().Open(content_dir_.path()))
      ADD_FAILURE() << error.Text();
    // As the executable applies the build settings.
    const vd::BuildSettings& settings = engine_->Service<vd::Content>().settings();
    if (!settings.applicationId.empty())
      engine_->Service<vd::AppServices>().SetApplicationId(settings.applicationId);
    engine_->Service<vd::AdService>().Initialize();
    engine_->Service<vd::AdService>().SetReady(vd::AdKind::Interstitial, vd::AdSource::Default,
                                               true);
    engine_->Service<vd::AppServices>().SetAddressOpener(
        [this](std::string_view address) { opened_.emplace_back(address); });
    engine_->Service<vd::Storage>().SetWriteFault([this](std::size_t written) {
      if (written == 0)
        ++saves_;
      return false;
    });
    ASSERT_TRUE(engine_->LoadFirstScreen());
    engine_->Frame();
    menu_ = engine_->FindPath("/Menu")->Get<Vorlan_MainMenu>();
  }

  bool Shown(const char* path) { return engine_->FindPath(path)->shown(); }

  Vorlan_MainMenu* menu_ = nullptr;
  std::vector<std::string> opened_;
  int saves_ = 0;
};

TEST_F(MainMenuTest, StartSequenceAndEveryReturnToTheMenu) {
  EXPECT_TRUE(GameManager::Instance().Initialized) << "the menu can be the first screen";
  ASSERT_NE(SaveData::Instance, nullptr);
  EXPECT_FALSE(Shown("/Canvas/Help"));
  EXPECT_FALSE(Shown("/Canvas/Exit"));
  const auto& requests = engine_->Service<vd::AdService>().requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(std::get<vd::AdShowRequest>(requests[0]).kind, vd::AdKind::Interstitial);
  EXPECT_EQ(std::get<vd::AdBannerRequest>(requests[1]).position, vd::BannerPosition::Top);
  EXPECT_TRUE(log_.Contains(vd::LogLevel::Info, "Init Ad:---- Main Menu"));
  EXPECT_TRUE(log_.Contains(vd::LogLevel::Info, "Banner Ad:---- Main Menu"));

  menu_->PlayBtn();
  engine_->Frame();
  EXPECT_EQ(engine_->screen_name(), "ModeSelection");
  engine_->clock().SetTimeScale(0);
  engine_->SetAudioPaused(true);
  engine_->LoadScreen("MainMenu");
  engine_->RunFrames(2);
  EXPECT_EQ(engine_->screen_name(), "MainMenu");
  EXPECT_DOUBLE_EQ(engine_->clock().time_scale(), 1.0);
  EXPECT_FALSE(engine_->audio_paused());
  EXPECT_FALSE(Shown("/Canvas/Help"));
  EXPECT_FALSE(Shown("/Canvas/Exit"));
  EXPECT_EQ(requests.size(), 4u) << "another interstitial and banner";
}

TEST_F(MainMenuTest, ClaimsPayByUnitAndAlwaysSaveOnce) {
  struct Case {
    const char* unit;
    int amount;
    bool bullets_entry;
    int coins, gems, bullets;
    bool not_found;
  };
  const Case cases[] = {
      {"Coins", 100, true, 100, 0, 10, false}, {"Gems", 7, true, 0, 7, 10, false},
      {"Bullets", 5, true, 0, 0, 15, false},   {"Bullets", 5, false, 0, 0, -1, false},
      {"coins", 100, true, 0, 0, 10, true},    {"", 100, true, 0, 0, 10, true},
      {"Nitro", 3, true, 0, 0, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    SaveData::Instance = std::make_shared<SaveData>();
    if (c.bullets_entry)
      SaveData::Instance->items = vd::List<InventoryItem>::Make({{"Bullets", 10}});
    engine_->Service<vd::DailyRewards>().Set({{"Coins", 1}, {c.unit, c.amount}});
    log_.Clear();
    saves_ = 0;
    // Through the calendar of the screen, which sits in a panel hidden when the menu started.
    engine_->FindPath("/Canvas/Rewards/Calendar")->Get<vd::DailyCalendar>()->Claim(2);
    EXPECT_TRUE(log_.Contains(vd::LogLevel::Info, "Rewarded"));
    EXPECT_EQ(log_.Contains(vd::LogLevel::Info, "Item Not Found"), c.not_found);
    EXPECT_EQ(SaveData::Instance->Coins, c.coins);
    EXPECT_EQ(SaveData::Instance->Gems, c.gems);
    const InventoryItem* bullets = SaveData::Instance->FindItem("Bullets");
    EXPECT_EQ(bullets != nullptr ? bullets->Amount : -1, c.bullets);
    // One save, which writes nothing when the file holds the same record already (a claim that
    // pays what the case before paid).
    EXPECT_LE(saves_, 1);
    const vd::Json saved = vd::Json::parse(ReadSave());
    EXPECT_EQ(saved["Coins"], c.coins);
    EXPECT_EQ(saved["Gems"], c.gems);
  }
  // A day the calendar has no reward for: nothing paid, nothing written.
  saves_ = 0;
  menu_->OnClaimPrizeDailyRewards(9);
  EXPECT_TRUE(log_.Contains(vd::LogLevel::Info, "Item Not Found"));
  EXPECT_EQ(saves_, 0);
}

// --- a claim of the screen's calendar, as the player makes it ---

class MenuClaimTest : public MainMenuTest {
 protected:
  static constexpr vd::CalendarDate kToday = 20513;

  // The engine as the next start makes it: the day, the rewards, the menu's calendar.
  vd::DailyCalendar& Calendar() {
    engine_->Service<vd::DailyClock>().Set(kToday);
    engine_->Service<vd::DailyRewards>().Set({{"Coins", 100}, {"Gems", 5}});
    return *engine_->FindPath("/Canvas/Rewards/Calendar")->Get<vd::DailyCalendar>();
  }
  // The process ends and the game starts again on the same data folder.
  void NextRun() {
    Restart();
    Boot();
  }
};

// The day's state and the coins it pays go in one write: whichever write the disk fails, the
// next start finds the day claimed and paid, or neither.
TEST_F(MenuClaimTest, AClaimAndItsPayLandTogetherOrNotAtAll) {
  for (int kept_writes = 0; kept_writes <= 2; ++kept_writes) {
    SCOPED_TRACE(std::to_string(kept_writes) + " writes before the disk fails");
    std::filesystem::remove_all(data_dir_.path());
    NextRun();
    int writes = 0;
    engine_->Service<vd::Storage>().SetWriteFault([&](std::size_t written) {
      if (written == 0)
        ++writes;
      return writes > kept_writes;
    });
    log_.Clear();
    Calendar().ClaimDay(1);
    const bool kept = kept_writes > 0;
    EXPECT_EQ(log_.Contains(vd::LogLevel::Info, "Daily reward: Day 1: 100 Coins claimed"), kept);
    EXPECT_EQ(log_.Contains(vd::LogLevel::Info,
                            "Daily reward: Day 1 could not be claimed: the calendar could not be "
                            "saved"),
              !kept);
    EXPECT_EQ(SaveData::Instance->Coins, kept ? 100 : 0) << "nothing paid for a refused claim";
    EXPECT_EQ(writes, 1) << "one write for the claim and its pay";

    NextRun();
    EXPECT_EQ(SaveData::Instance->Coins, kept ? 100 : 0);
    EXPECT_EQ(Calendar().State(), (kept ? vd::DailyClaimState{1, kToday} : vd::DailyClaimState{}));
    // Once the disk takes writes, a refused day is there to claim.
    Calendar().ClaimDay(1);
    EXPECT_EQ(SaveData::Instance->Coins, 100);
  }
}

// The claimed day is in the record under its digest: what becomes of the settings file opens
// no day again.
TEST_F(MenuClaimTest, TheSettingsReopenNoClaimedDay) {
  const std::vector<std::pair<const char*, std::function<void()>>> edits = {
      {"settings deleted", [this] { std::filesystem::remove(data_dir_.path() / "settings.json"); }},
      {"the calendar's keys set to none",
       [this] {
         ASSERT_TRUE(engine_->Service<vd::SettingsStore>()
                         .SetInts({{"dailyRewardsClaimed", 0}, {"dailyRewardsDate", 0}})
                         .ok);
       }},
  };
  Calendar().ClaimDay(1);
  ASSERT_EQ(SaveData::Instance->Coins, 100);
  for (const auto& [what, edit] : edits) {
    SCOPED_TRACE(what);
    edit();
    NextRun();
    log_.Clear();
    Calendar().ClaimDay(1);
    EXPECT_TRUE(log_.Contains(vd::LogLevel::Info, "Daily reward: Day 1 is already claimed"));
    EXPECT_EQ(SaveData::Instance->Coins, 100);
  }
  EXPECT_FALSE(log_.Contains(vd::LogLevel::Warning, "modification"));
}

// A reset starts the progress over but not the calendar: the day claimed today stays claimed,
// in memory and in the file the next start reads, so a reset never pays a day twice.
TEST_F(MenuClaimTest, AResetKeepsTheClaimedDays) {
  Calendar().ClaimDay(1);
  ASSERT_EQ(SaveData::Instance->Coins, 100);
  menu_->ResetSaveData();
  EXPECT_EQ(SaveData::Instance->Coins, 0);
  EXPECT_EQ(Calendar().State(), (vd::DailyClaimState{1, kToday}));
  NextRun();
  EXPECT_EQ(Calendar().State(), (vd::DailyClaimState{1, kToday}));
  log_.Clear();
  Calendar().ClaimDay(1);
  EXPECT_TRUE(log_.Contains(vd::LogLevel::Info, "Daily reward: Day 1 is already claimed"));
  EXPECT_EQ(SaveData::Instance->Coins, 0);
  EXPECT_FALSE(log_.Contains(vd::LogLevel::Warning, "modification"));
}

// An author who also binds the calendar's hook to the payout: each claim still pays once, the
// menu's own payment, whichever way it is reported; the hook's call is refused with a warning.
// A calendar the menu does not listen to is paid by its hook alone.
TEST_F(MenuClaimTest, AHookBoundToThePayoutAsWellPaysNothingMore) {
  vd::DailyCalendar& calendar = Calendar();
  const vd::HookEntry payout{engine_->FindPath("/Menu")->ref(), "Vorlan_MainMenu",
                             "OnClaimPrizeDailyRewards", vd::HookArg(1)};
  calendar.onClaim.entries.push_back(payout);
  log_.Clear();
  calendar.ClaimDay(1);
  EXPECT_EQ(SaveData::Instance->Coins, 100) << "paid twice";
  EXPECT_EQ(log_.Count(vd::LogLevel::Warning, "Daily reward of day 1 is paid by the menu"), 1);
  // As the playtest command reports a claim: day 2's gems, and not day 1's coins of the hook.
  calendar.Claim(2);
  EXPECT_EQ(SaveData::Instance->Coins, 100);
  EXPECT_EQ(SaveData::Instance->Gems, 5);

  vd::SceneObject& later = engine_->CreateObject("Later Calendar");
  vd::DailyCalendar& unheard = later.Add<vd::DailyCalendar>();
  unheard.onClaim.entries.push_back(payout);
  engine_->Frame();
  unheard.Claim(2);
  EXPECT_EQ(SaveData::Instance->Coins, 200) << "the hook's own day, once";
  EXPECT_EQ(SaveData::Instance->Gems, 5);
  // After a claim, a call of the payout pays as before.
  menu_->OnClaimPrizeDailyRewards(2);
  EXPECT_EQ(SaveData::Instance->Gems, 10);
  EXPECT_EQ(log_.Count(vd::LogLevel::Warning, "is paid by the menu"), 2);
}

TEST_F(MainMenuTest, ResetStartsANewGameWithTheModesAndTheInventoryWhole) {
  auto* content = engine_->FindService<vd::Content>();
  content->Instantiate(vd::TemplateRef{"Runtime Prefabs/Inventory"});
  ASSERT_NE(Vorlan_InventoryManager::instance.get(), nullptr);
  auto old = SaveData::Instance;
  old->Coins = 500;
  old->Gems = 4;
  old->UnlockPlayer(2);
  old->items[0].Amount = 1;
  old->modesData[0].unlockedLevels = 3;
  log_.Clear();

  menu_->ResetSaveData();
  ASSERT_NE(SaveData::Instance, nullptr);
  EXPECT_NE(SaveData::Instance, old) << "a new record, not the old one edited";
  const SaveData& fresh = *SaveData::Instance;
  EXPECT_EQ(fresh.Coins, 0);
  EXPECT_EQ(fresh.Gems, 0);
  EXPECT_TRUE(fresh.UnlockedPlayers.empty());
  EXPECT_TRUE(log_.Contains(vd::LogLevel::Info, "New Game Creation Successful --> "));
  ASSERT_EQ(fresh.items.size(), 1u);
  EXPECT_EQ(fresh.items[0].Amount, 10) << "the configured starting inventory";
  EXPECT_TRUE(fresh.items.SameAs(Vorlan_InventoryManager::instance->items));
  ASSERT_EQ(fresh.modesData.size(), 3u) << "the mode list is whole without a restart";
  EXPECT_EQ(fresh.modesData[0].unlockedLevels, 1);
  EXPECT_TRUE(fresh.modesData.SameAs(Vorlan_ModeManager::Instance->modesData));

  // The file holds the new record.
  const vd::Json saved = vd::Json::parse(ReadSave());
  EXPECT_EQ(saved["Coins"], 0);
  EXPECT_EQ(saved["UnlockedPlayers"], vd::Json::array());
  EXPECT_EQ(saved["items"][0]["Amount"], 10);
  EXPECT_EQ(saved["modesData"].size(), 3u);
  // And the next run reads it back as intact.
  Restart();
  Boot();
  EXPECT_FALSE(log_.Contains(vd::LogLevel::Warning, "Save file modification detected"));
  EXPECT_EQ(SaveData::Instance->modesData.size(), 3u);
}

// The old record on disk, the coins raised, the menu's reset pressed.
class MainMenuResetTest : public MainMenuTest {
 protected:
  std::string SaveOldProgress() {
    SaveData::Instance->Coins = 500;
    SaveData::Instance->UnlockPlayer(2);
    EXPECT_TRUE(Vorlan_SaveLoad::SaveProgress());
    return ReadSave();
  }
  std::string Notice() const {
    vd::SceneObject* message = engine_->FindPath("/Progress Notice/Message");
    return message != nullptr && message->shown() ? message->Get<vd::TextLabel>()->text : "";
  }
};

// A file that cannot be removed (every delete refused) is written over, as every save is: the
// next start has the new game, and the old coins never come back.
TEST_F(MainMenuResetTest, AResetWritesOverAFileThatCannotBeDeleted) {
  SaveOldProgress();
  std::vector<std::string> deletes;
  engine_->Service<vd::Storage>().SetDeleteFault([&deletes](const std::filesystem::path& path) {
    deletes.push_back(path.string());
    return true;
  });
  menu_->ResetSaveData();
  EXPECT_EQ(SaveData::Instance->Coins, 0);
  EXPECT_EQ(Notice(), "") << "nothing to tell: the reset landed";
  EXPECT_EQ(vd::Json::parse(ReadSave())["Coins"], 0);
  EXPECT_TRUE(deletes.empty()) << "the reset deleted " << deletes.front();

  Restart();
  Boot();
  EXPECT_EQ(SaveData::Instance->Coins, 0) << "the old coins came back";
  EXPECT_TRUE(SaveData::Instance->UnlockedPlayers.empty());
  EXPECT_FALSE(log_.Contains(vd::LogLevel::Warning, "Save file modification detected"));
  EXPECT_EQ(SaveData::Instance->modesData.size(), 3u);
}

// A reset whose write fails leaves the old file whole, and the player is told on screen.
TEST_F(MainMenuResetTest, AResetThatCannotBeWrittenIsToldOnScreen) {
  const std::string before = SaveOldProgress();
  engine_->Service<vd::Storage>().SetWriteFault([](std::size_t) { return true; });
  menu_->ResetSaveData();
  EXPECT_EQ(Notice(), "The progress was not reset: cannot write " + SavePath().string() + ": " +
                          std::strerror(ENOSPC) + ". The saved game is still the old one.");
  EXPECT_EQ(ReadSave(), before);
  EXPECT_TRUE(log_.Contains(vd::LogLevel::Error, "cannot write " + SavePath().string()));
  // Closed, and a later reset that fails is told again: it is the player's own request.
  ASSERT_TRUE(engine_->FindPath("/Progress Notice/OK")->Get<vd::Button>()->Press());
  engine_->Frame();
  EXPECT_EQ(Notice(), "");
  menu_->ResetSaveData();
  EXPECT_NE(Notice(), "");
  // Once it can write, the reset lands.
  engine_->Service<vd::Storage>().SetWriteFault(nullptr);
  menu_->ResetSaveData();
  EXPECT_EQ(vd::Json::parse(ReadSave())["Coins"], 0);
}

TEST_F(MainMenuTest, StorePagesComeFromTheSettings) {
  menu_->ShowRateUs();
  menu_->MoreFunBtn();
  // An identifier with characters a query value cannot carry as they are.
  engine_->Service<vd::AppServices>().SetApplicationId("com.vorlan test&x=1/ü");
  menu_->ShowRateUs();
  EXPECT_EQ(opened_, (std::vector<std::string>{
                         "https://store.example/details?id=com.vorlan.test",
                         "https://store.example/maker?dev=Vorlan",
                         "https://store.example/details?id=com.vorlan%20test%26x%3D1%2F%C3%BC"}));
}

// The identifier is a further query value of an address that already has a query.
TEST_F(MainMenuTest, TheRateAddressJoinsTheIdentifierToItsQuery) {
  struct Case {
    const char* details;
    const char* opened;
  };
  const Case cases[] = {
      {"https://store.example/details", "https://store.example/details?id=com.vorlan.test"},
      {"https://store.example/details?hl=en",
       "https://store.example/details?hl=en&id=com.vorlan.test"},
      {"https://store.example/details?hl=en&gl=de",
       "https://store.example/details?hl=en&gl=de&id=com.vorlan.test"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.details);
    std::string settings = kSettings;
    const std::string authored = "https://store.example/details\"";
    settings.replace(settings.find(authored), authored.size(), c.details + std::string("\""));
    WriteContent("settings.json", settings);
    Restart();
    Boot();
    opened_.clear();
    menu_->ShowRateUs();
    EXPECT_EQ(opened_, std::vector<std::string>{c.opened});
  }
}

TEST_F(MainMenuTest, WithoutAddressesNothingIsOpened) {
  std::filesystem::remove(content_dir_.path() / "settings.json");
  Boot();
  log_.Clear();
  menu_->ShowRateUs();
  menu_->MoreFunBtn();
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(log_.Count(vd::LogLevel::Error, "No http(s) address"), 2);
}

TEST_F(MainMenuTest, TheBackKeyOpensTheExitDialogOnAndroidOnly) {
  for (const auto platform : {vd::PlatformKind::Desktop, vd::PlatformKind::Android}) {
    const bool android = platform == vd::PlatformKind::Android;
    SCOPED_TRACE(android ? "android" : "desktop");
    Restart();
    Boot(platform);
    engine_->Service<vd::Input>().SetKey(vd::Key::Escape, true);
    engine_->RunFrames(2);
    EXPECT_EQ(Shown("/Canvas/Exit"), android);
    engine_->Service<vd::Input>().SetKey(vd::Key::Escape, false);
    engine_->RunFrames(2);
    EXPECT_EQ(Shown("/Canvas/Exit"), android) << "the key never hides it";
  }
  menu_->Exit();
  EXPECT_TRUE(engine_->quit_requested());
}

}  // namespace
}  // namespace vorlan
