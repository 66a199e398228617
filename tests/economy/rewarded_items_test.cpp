// Rewards for watched videos: paid at once without ads, paid on every completion while shown,
// the reward last asked for kept, the record always saved; and the offer wall's one check.
#include "economy/Vorlan_RewardedItems.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "economy/Vorlan_OfferWall.h"
#include "economy_fixture.h"
#include "platform/core/log.h"
#include "platform/services/ads.h"
#include "progress/Vorlan_SaveLoad.h"
#include "session/GameManager.h"

namespace vorlan {
namespace {

using vd::AdKind;
using vd::AdSource;
using vd::LogLevel;

// What the world looked like each time an authored hook called Note: the coin balance in
// memory and on disk, and the message box's text.
class RewardProbe : public vd::Component {
 public:
  // The values are copied while the hook runs. Once the whole reward is finished, balance, file
  // and message have all changed, and their order could no longer be told.
  struct Seen {
    int coins = 0;
    int saved_coins = 0;
    std::string message;
  };
  // These two strings are how the authored AfterReward hooks find the probe, so they must match
  // the component and operation names in kRewards.
  static void Describe(vd::Describer<RewardProbe>& d) {
    d.name("RewardProbe").op("Note", &RewardProbe::Note);
  }
  // Parses the save file afresh on every call, so saved_coins is what is on disk at that moment
  // and not a copy of the record in memory. The label's path is used unchecked and must exist in
  // the loaded screen.
  void Note() {
    const auto* label = engine().FindPath("/Rewards/Box/Message")->Get<vd::TextLabel>();
    seen.push_back(
        {SaveData::Instance->Coins, vd::Json::parse(read_save())["Coins"].get<int>(), label->text});
  }
  // Must be set before the first hook runs, since calling an empty std::function throws. Load sets
  // it once the screen exists, because the probe is created from the screen file and cannot be
  // handed it earlier.
  std::function<std::string()> read_save;
  std::vector<Seen> seen;
};

// Not valid JSON until Load has replaced SHOW_ADS with true or false. The rewards cover each path:
// coins, gems, an item the inventory has, an item it lacks (Ghost), and a type that credits
// nothing (Car). The box starts hidden with the text "authored", so an untouched message can be
// recognised.
constexpr const char* kRewards = R"(
  {"name": "Probe", "components": [{"type": "RewardProbe"}]},
  {"name": "Rewards", "components": [{"type": "Vorlan_RewardedItems", "ShowAds": SHOW_ADS,
      "message": "Rewards/Box/Message", "rewards": [
        {"name": "Coins50", "type": "coins", "amount": 50, "message": "50 Coins Added",
         "AfterReward": [{"target": "Probe", "component": "RewardProbe", "operation": "Note"}]},
        {"name": "Gems3", "type": "gems", "amount": 3, "message": "3 Gems Added"},
        {"name": "Nitro", "type": "inventoryItem", "amount": 2, "message": "2 Nitro Added"},
        {"name": "Ghost", "type": "inventoryItem", "amount": 2, "message": "Ghost Added",
         "AfterReward": [{"target": "Probe", "component": "RewardProbe", "operation": "Note"}]},
        {"name": "Car", "type": "other", "amount": 9, "message": "Car Unlocked",
         "AfterReward": [{"target": "Rewards/Prize", "component": "SceneObject",
                          "operation": "SetShown", "argument": true}]}]}],
   "children": [
     {"name": "Box", "shown": false, "children": [
       {"name": "Message", "components": [{"type": "TextLabel", "text": "authored"}]}]},
     {"name": "Prize", "shown": false}]})";

class RewardedItemsTest : public EconomyFixture {
 protected:
  // The probe's type is registered before loading because the screen file refers to it by name.
  RewardedItemsTest() {
    vd::TypeRegistry::Global().Register<RewardProbe>();
    Load(true);
  }
  // The text in more is appended straight after the two objects of kRewards, so it must begin with
  // a comma. Coins are set to 120 and saved, so that memory and disk agree when a test starts.
  void Load(bool show_ads, const std::string& more = "") {
    std::string objects = kRewards;
    // The search is case-sensitive, so it passes over the key "ShowAds" and finds the
    // eight-character marker. If the marker were gone, find would return npos and replace would
    // throw.
    objects.replace(objects.find("SHOW_ADS"), 8, show_ads ? "true" : "false");
    LoadScreen(objects + more);
    ads().Initialize();
    Record().Coins = 120;
    Vorlan_SaveLoad::SaveProgress();
    Probe().read_save = [this] { return ReadSave(); };
  }

  // Looked up on each call and not kept as a reference, because the engine is started by the
  // screen load and some tests load a second time.
  vd::AdService& ads() { return engine_->Service<vd::AdService>(); }
  Vorlan_RewardedItems& Rewards() { return *Object("/Rewards").Get<Vorlan_RewardedItems>(); }
  RewardProbe& Probe() { return *Object("/Probe").Get<RewardProbe>(); }
  std::string Message() { return Text("/Rewards/Box/Message"); }
  bool BoxShown() { return Object("/Rewards/Box").shown_self(); }
  // The reward button: as the authored hook calls it.
  void Ask(const std::string& name) {
    // Goes through the operation table by name, so the test also fails if the operation is not
    // registered or does not take a string. A fatal failure here leaves only this helper; the
    // calling test carries on.
    ASSERT_TRUE(
        vd::TypeOf<Vorlan_RewardedItems>().Call(Rewards(), "ShowRewardedVideo", vd::HookArg{name}));
  }
};

// With ShowAds false the reward is paid inside the call itself: 120 + 50 = 170, with no request
// and no ad line. The probe's snapshot fixes the order as credit and save, then the hook, then the
// message.
TEST_F(RewardedItemsTest, WithoutAdsTheRewardIsPaidAtOnce) {
  Load(false);
  Ask("Coins50");
  EXPECT_TRUE(log_.Contains(LogLevel::Info, "Rewarded Video Completed !"));
  EXPECT_FALSE(log_.Contains("Rewarded Ad:----"));
  EXPECT_TRUE(ads().requests().empty());
  EXPECT_EQ(Record().Coins, 170);
  EXPECT_EQ(Saved()["Coins"], 170);
  ASSERT_EQ(Probe().seen.size(), 1u);
  EXPECT_EQ(Probe().seen[0].saved_coins, 170) << "saved before the hook";
  EXPECT_EQ(Probe().seen[0].message, "authored") << "the hook runs before the message";
  EXPECT_TRUE(BoxShown());
  EXPECT_EQ(Message(), "50 Coins Added");
}

TEST_F(RewardedItemsTest, AVideoPaysOnlyWhenWatchedToTheEnd) {
  ads().SetReady(AdKind::Rewarded, AdSource::Default, true);
  Ask("Coins50");
  EXPECT_TRUE(log_.Contains(LogLevel::Info, "Rewarded Ad:---- game rewards"));
  EXPECT_TRUE(ads().rewarded_showing());
  EXPECT_EQ(Record().Coins, 120);
  EXPECT_FALSE(BoxShown());

  ASSERT_TRUE(ads().CloseRewarded());  // closed early: nothing
  EXPECT_EQ(Record().Coins, 120);
  EXPECT_FALSE(log_.Contains("Rewarded Video Completed !"));

  // The closed video is over, so a new one has to be requested. The single completion line and the
  // single hook call counted below both belong to this second video.
  Ask("Coins50");
  ASSERT_TRUE(ads().CompleteRewarded());
  EXPECT_EQ(log_.Count(LogLevel::Info, "Rewarded Video Completed !"), 1);
  EXPECT_EQ(Record().Coins, 170);
  ASSERT_EQ(Probe().seen.size(), 1u);
  EXPECT_EQ(Probe().seen[0].coins, 170);
  EXPECT_EQ(Probe().seen[0].saved_coins, 170);
  EXPECT_EQ(Message(), "50 Coins Added");
}

TEST_F(RewardedItemsTest, ASecondCompletionWithoutAPressPaysAgain) {
  ads().SetReady(AdKind::Rewarded, AdSource::Default, true);
  Ask("Gems3");
  ASSERT_TRUE(ads().CompleteRewarded());
  // A video asked for by another part of the screen.
  ASSERT_TRUE(ads().Show(AdKind::Rewarded));
  // No press came before this video, so the reward is found by the name kept from the first one.
  // Being paid does not clear that name: 0 + 3 + 3 = 6 gems.
  ASSERT_TRUE(ads().CompleteRewarded());
  EXPECT_EQ(Record().Gems, 6);
  EXPECT_EQ(Saved()["Gems"], 6);
  EXPECT_EQ(Rewards().current_reward(), "Gems3");
}

// With no source ready the box opens with the "not available" text and nothing is paid, but the
// name has already been stored by then.
TEST_F(RewardedItemsTest, AfterAdNotAvailableTheNameIsKept) {
  Ask("Coins50");
  EXPECT_TRUE(BoxShown());
  EXPECT_EQ(Message(), "Ad Not Available !");
  EXPECT_EQ(Record().Coins, 120);
  EXPECT_EQ(Rewards().current_reward(), "Coins50");

  ads().SetReady(AdKind::Rewarded, AdSource::Third, true);
  // Shown directly through the service, so the only place the name Coins50 can come from is the
  // earlier request that found no ad.
  ASSERT_TRUE(ads().Show(AdKind::Rewarded, AdSource::Third));
  ASSERT_TRUE(ads().CompleteRewarded());
  EXPECT_EQ(Record().Coins, 170);
  EXPECT_EQ(Message(), "50 Coins Added");
}

TEST_F(RewardedItemsTest, ANameOfNoRewardOnlyWritesTheLogLine) {
  ads().SetReady(AdKind::Rewarded, AdSource::Default, true);
  Ask("coins50");  // matching is exact
  // Read after the request and before the completion, so the comparison below covers exactly what
  // the completion does to the file.
  const std::string before = ReadSave();
  log_.Clear();
  ASSERT_TRUE(ads().CompleteRewarded());
  ASSERT_EQ(log_.lines().size(), 1u);
  EXPECT_EQ(log_.lines()[0].text, "Rewarded Video Completed !");
  EXPECT_EQ(ReadSave(), before);
  EXPECT_FALSE(BoxShown());
}

// Nitro starts at 0 in the fixture's inventory, so its reward of 2 gives 2 both in memory and on
// disk.
TEST_F(RewardedItemsTest, InventoryAndOtherRewards) {
  Load(false);
  Ask("Nitro");
  EXPECT_EQ(Amount("Nitro"), 2);
  EXPECT_EQ(SavedAmount("Nitro"), 2);
  EXPECT_EQ(Message(), "2 Nitro Added");

  // No inventory item of that name: nothing credited, but saved, and the hook and message run.
  Record().Coins = 125;
  // The 125 was set in memory only, while the file still held 120. Reading 125 inside the hook
  // therefore proves that a save took place although no item was credited.
  Ask("Ghost");
  ASSERT_EQ(Probe().seen.size(), 1u);
  EXPECT_EQ(Probe().seen[0].saved_coins, 125);
  EXPECT_EQ(Amount("Nitro"), 2);
  EXPECT_EQ(Message(), "Ghost Added");

  // A reward of type "other" ignores its amount of 9 and leaves both balances alone. Its whole
  // effect is the authored hook that shows the prize.
  Ask("Car");
  EXPECT_TRUE(Object("/Rewards/Prize").shown_self());
  EXPECT_EQ(Record().Coins, 125);
  EXPECT_EQ(Record().Gems, 0);
  EXPECT_EQ(Message(), "Car Unlocked");
}

// The file holds 120 from loading, so finding 7 shows that even an unknown name leads to a save.
// The second call then gives 7 + 50 = 57. Unlike a finished video, AddReward runs no hook and
// opens no box.
TEST_F(RewardedItemsTest, AddRewardAlwaysSaves) {
  Record().Coins = 7;
  ASSERT_TRUE(vd::TypeOf<Vorlan_RewardedItems>().Call(Rewards(), "AddReward",
                                                      vd::HookArg{std::string("nothing")}));
  EXPECT_EQ(Saved()["Coins"], 7);
  ASSERT_TRUE(vd::TypeOf<Vorlan_RewardedItems>().Call(Rewards(), "AddReward",
                                                      vd::HookArg{std::string("Coins50")}));
  EXPECT_EQ(Saved()["Coins"], 57);
  EXPECT_TRUE(Probe().seen.empty()) << "no hook";
  EXPECT_FALSE(BoxShown()) << "no message";
}

// The amount is refused with a warning but the save still happens: the file goes from 120 to the 7
// set in memory, and not to -43.
TEST_F(RewardedItemsTest, ANegativeAmountIsNeverPaid) {
  Record().Coins = 7;
  for (RewardItem& reward : Rewards().rewards)
    reward.amount = -50;
  ASSERT_TRUE(vd::TypeOf<Vorlan_RewardedItems>().Call(Rewards(), "AddReward",
                                                      vd::HookArg{std::string("Coins50")}));
  EXPECT_EQ(Record().Coins, 7);
  EXPECT_EQ(Saved()["Coins"], 7);
  EXPECT_TRUE(log_.Contains(vd::LogLevel::Warning, "negative amount"));
}

TEST_F(RewardedItemsTest, ListensOnlyWhileShown) {
  ads().SetReady(AdKind::Rewarded, AdSource::Default, true);
  Ask("Coins50");
  // Hidden while its video is still showing, the component misses the completion and the balance
  // stays at 120. The name it stored survives the hiding and is paid further down.
  Object("/Rewards").SetShown(false);
  ASSERT_TRUE(ads().CompleteRewarded());
  EXPECT_EQ(Record().Coins, 120);
  Object("/Rewards").SetShown(true);
  // A second show while already shown must not subscribe again. With two subscriptions one
  // completion would pay twice and leave 220 instead of 170.
  Object("/Rewards").SetShown(true);
  ASSERT_TRUE(ads().Show(AdKind::Rewarded));
  ASSERT_TRUE(ads().CompleteRewarded());
  EXPECT_EQ(Record().Coins, 170) << "subscribed once";
}

// The offer wall, with the rewarded items on the same screen.
class OfferWallTest : public RewardedItemsTest {
 protected:
  // The base constructor has already loaded the rewards screen by itself; this loads it again with
  // the wall added, so the tests see only the second screen.
  OfferWallTest() { LoadWall(); }
  // The extra object starts with the comma that Load needs. The button's hook passes no argument,
  // unlike the reward buttons, which name their reward.
  void LoadWall() {
    Load(true, R"(, {"name": "Wall", "components": [{"type": "Vorlan_OfferWall",
        "EnabeOfferWall": false, "OfferWall": "Wall/Panel"}], "children": [
      {"name": "Panel", "children": [{"name": "Watch", "components": [{"type": "Button",
        "onClick": [{"target": "Wall", "component": "Vorlan_OfferWall",
                     "operation": "ShowRewardedVideo"}]}]}]}]})");
  }
  // The panel is not authored as hidden, so finding it hidden at the start is the wall's own
  // doing.
  bool PanelShown() { return Object("/Wall/Panel").shown_self(); }
};

TEST_F(OfferWallTest, ShownTwoSecondsAfterTheStartWhenAVideoIsReady) {
  EXPECT_FALSE(PanelShown()) << "hidden at the start";
  ads().SetReady(AdKind::Rewarded, AdSource::Default, true);
  // Two seconds are 120 frames at sixty frames a second, so the panel must still be hidden after
  // 119 and shown after one more.
  Frames(119);
  EXPECT_FALSE(PanelShown());
  Frames(1);
  EXPECT_TRUE(PanelShown());
  EXPECT_FALSE(log_.Contains("Rewarded Video Not Available !"));
}

TEST_F(OfferWallTest, NotShownWithoutAReadyVideoFromTheDefaultSource) {
  ads().SetReady(AdKind::Rewarded, AdSource::Second, true);  // not consulted
  ads().SetReady(AdKind::Interstitial, AdSource::Default, true);
  Frames(120);
  EXPECT_FALSE(PanelShown());
  EXPECT_EQ(log_.Count(LogLevel::Info, "Rewarded Video Not Available !"), 1);
  ads().SetReady(AdKind::Rewarded, AdSource::Default, true);
  // Ten more seconds with a video now ready. Neither the panel nor a second log line appears, so
  // the check is not repeated.
  Frames(600);
  EXPECT_FALSE(PanelShown()) << "one check only";
  EXPECT_EQ(log_.Count(LogLevel::Info, "Rewarded Video Not Available !"), 1);
}

TEST_F(OfferWallTest, NeverShownOnceTheSessionHadItsVideo) {
  GameManager::Instance().SessionAd = true;
  // The wall made by the fixture started while the flag was still false, so the screen is loaded
  // again to start one with the flag set. The two frames that follow load the screen and then
  // start its components.
  engine_->LoadScreen("MainMenu");
  Frames(2);
  ads().SetReady(AdKind::Rewarded, AdSource::Default, true);
  Frames(300);
  EXPECT_FALSE(PanelShown());
  EXPECT_FALSE(log_.Contains("Rewarded Video Not Available !"));
}

TEST_F(OfferWallTest, WatchingAVideoMarksTheSessionAndHidesThePanel) {
  ads().SetReady(AdKind::Rewarded, AdSource::Default, true);
  Frames(120);
  ASSERT_TRUE(PanelShown());
  ASSERT_TRUE(Object("/Wall/Panel/Watch").Get<vd::Button>()->Press());
  // The wall uses its own label, which tells its request apart from the "game rewards" label of
  // the rewarded items.
  EXPECT_TRUE(log_.Contains(LogLevel::Info, "Rewarded Ad:---- Rewarded Video"));
  ASSERT_TRUE(ads().CloseRewarded());  // closed early: the panel stays
  EXPECT_TRUE(PanelShown());
  EXPECT_FALSE(GameManager::Instance().SessionAd);

  ASSERT_TRUE(Object("/Wall/Panel/Watch").Get<vd::Button>()->Press());
  // Only a completed video sets the session flag and hides the panel. The completion also calls
  // HideBanner, which shows here through its log line.
  ASSERT_TRUE(ads().CompleteRewarded());
  EXPECT_TRUE(GameManager::Instance().SessionAd);
  EXPECT_FALSE(PanelShown());
  EXPECT_TRUE(log_.Contains(LogLevel::Info, "Hide Banner Called ---------->"));
}

// Both components hear the same completion: the rewarded items pay 120 + 50 = 170, and the wall
// sets the session flag and hides although its own button was never pressed.
TEST_F(OfferWallTest, ARewardedItemsVideoAlsoCountsForTheWall) {
  ads().SetReady(AdKind::Rewarded, AdSource::Default, true);
  Frames(120);
  ASSERT_TRUE(PanelShown());
  Ask("Coins50");
  ASSERT_TRUE(ads().CompleteRewarded());
  EXPECT_EQ(Record().Coins, 170);
  EXPECT_TRUE(GameManager::Instance().SessionAd);
  EXPECT_FALSE(PanelShown());
}

TEST_F(OfferWallTest, TheWatchButtonWithNothingReadyChangesNothing) {
  ads().SetReady(AdKind::Rewarded, AdSource::Default, true);
  Frames(120);
  // Readiness is withdrawn after the panel has appeared, which is the one way for the button to be
  // on screen with no video to show.
  ads().SetReady(AdKind::Rewarded, AdSource::Default, false);
  ASSERT_TRUE(Object("/Wall/Panel/Watch").Get<vd::Button>()->Press());
  EXPECT_TRUE(ads().requests().empty());
  EXPECT_TRUE(PanelShown());
  EXPECT_FALSE(BoxShown()) << "no message from the wall";
}

}  // namespace
}  // namespace vorlan
