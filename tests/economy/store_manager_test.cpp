// The store panel: buttons filled once, purchases at the bounds of the balance, the messages,
// the log line for an unknown good, the save before the success message, and closing.
#include "economy/Vorlan_StoreManager.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "economy_fixture.h"
#include "platform/core/log.h"
#include "platform/ui/ui.h"
#include "progress/Vorlan_SaveLoad.h"

namespace vorlan {
namespace {

// A button of the store with the three children the store fills.
std::string ItemButton(const std::string& name) {
  // The name is pasted into the JSON as it stands, so it must need no escaping. The button is
  // authored without an onClick, which leaves the wiring of its press to the store.
  return R"({"name": ")" + name + R"(", "components": [{"type": "Button"}], "children": [
      {"name": "Name", "components": [{"type": "TextLabel"}]},
      {"name": "Price", "components": [{"type": "TextLabel"}]},
      {"name": "Icon", "components": [{"type": "Image"}]}]})";
}

class StoreManagerTest : public EconomyFixture {
 protected:
  // An item's position in VirtualItems is its id, so the valid ids are 0 to 3. "nitro" differs
  // from the inventory's Nitro only in letter case, and both it and Free cost 0, so a lack of
  // coins cannot be what stops them.
  StoreManagerTest() {
    // The files hold plain text instead of image data. That is enough here, since the tests
    // compare only the path of the picture.
    WriteContent("pictures/nitro.png", "png");
    WriteContent("pictures/shield.png", "png");
    LoadScreen(R"({"name": "Store", "components": [{"type": "Vorlan_StoreManager",
        "message": "Store/Box/Message", "VirtualItems": [
          {"Name": "Nitro", "CurrencyType": "coins", "CurrencyAmount": 100, "AmountToGive": 3,
           "Icon": "pictures/nitro.png", "ItemButton": "Store/Buttons/Nitro"},
          {"Name": "Shield", "CurrencyType": "gems", "CurrencyAmount": 5, "AmountToGive": 1,
           "Icon": "pictures/shield.png", "ItemButton": "Store/Buttons/Shield"},
          {"Name": "nitro", "CurrencyType": "coins", "CurrencyAmount": 0, "AmountToGive": 1,
           "ItemButton": "Store/Buttons/Lower"},
          {"Name": "Free", "CurrencyType": "coins", "CurrencyAmount": 0, "AmountToGive": 2,
           "ItemButton": "Store/Buttons/Free"}]}],
      "children": [
        {"name": "Box", "shown": false, "children": [
          {"name": "Message", "components": [{"type": "TextLabel", "text": "authored"}]}]},
        {"name": "Buttons", "children": [)" +
               ItemButton("Nitro") + ", " + ItemButton("Shield") + ", " + ItemButton("Lower") +
               ", " + ItemButton("Free") + "]}]}");
    // "Free" is bought with a price of 0: it is in the inventory too.
    Record().items.push_back({"Free", 0});
  }

  // Presses the real button instead of calling the purchase directly, so the store's wiring of
  // button to item is tested along with the purchase.
  void Buy(const std::string& button) {
    ASSERT_TRUE(Object("/Store/Buttons/" + button).Get<vd::Button>()->Press());
  }
  bool BoxShown() { return Object("/Store/Box").shown_self(); }
  std::string Message() { return Text("/Store/Box/Message"); }
  // Saves at once, so that the file matches memory and a later difference in it can only come from
  // the purchase under test.
  void SetBalances(int coins, int gems) {
    Record().Coins = coins;
    Record().Gems = gems;
    Vorlan_SaveLoad::SaveProgress();
  }
};

TEST_F(StoreManagerTest, TheButtonsAreFilledOnce) {
  EXPECT_EQ(Text("/Store/Buttons/Nitro/Name"), "Nitro");
  EXPECT_EQ(Text("/Store/Buttons/Nitro/Price"), "100");
  EXPECT_EQ(Object("/Store/Buttons/Nitro/Icon").Get<vd::Image>()->picture.file,
            "pictures/nitro.png");
  EXPECT_EQ(Text("/Store/Buttons/Shield/Name"), "Shield");
  EXPECT_EQ(Text("/Store/Buttons/Shield/Price"), "5");

  // Hidden and shown again: no second wiring, so one press buys once.
  Object("/Store").SetShown(false);
  Object("/Store").SetShown(true);
  Frames(2);
  SetBalances(1000, 0);
  Buy("Nitro");
  // One purchase gives 3 and costs 100, leaving 900. Had the second show wired the button again,
  // one press would give 6 and leave 800.
  EXPECT_EQ(Amount("Nitro"), 3);
  EXPECT_EQ(Record().Coins, 900);
}

TEST_F(StoreManagerTest, ThePriceAtTheBoundsOfTheBalance) {
  // coins and gems are the balances before the press; amount_after is the expected count of item
  // afterwards, whether or not it was bought.
  struct Case {
    const char* button;
    int coins, gems;
    bool bought;
    const char* message;
    const char* item;
    int amount_after;
  };
  // Each price is tried at the exact balance and one below: 100 coins against 100 and 99, 5 gems
  // against 5 and 4. The refused cases hold plenty of the other currency, which must not count.
  // Free shows that a price of 0 is met by a balance of 0.
  const Case cases[] = {
      {"Nitro", 100, 0, true, "Nitro Added Successfully", "Nitro", 3},
      {"Nitro", 99, 50, false, "Not Enough Coins to buy Nitro", "Nitro", 0},
      {"Shield", 500, 5, true, "Shield Added Successfully", "Shield", 3},
      {"Shield", 500, 4, false, "Not Enough Gems to buy Shield", "Shield", 2},
      {"Free", 0, 0, true, "Free Added Successfully", "Free", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " on " + std::to_string(c.coins) + " coins, " +
                 std::to_string(c.gems) + " gems");
    // The cases share one record, so earlier purchases have to be undone. This comes before
    // SetBalances so that its save includes the reset amounts.
    Record().FindItem("Nitro")->Amount = 0;
    Record().FindItem("Shield")->Amount = 2;
    Record().FindItem("Free")->Amount = 0;
    SetBalances(c.coins, c.gems);
    // A box left open by the previous case would make the BoxShown check pass without this
    // purchase opening it.
    Object("/Store/Box").SetShown(false);
    const std::string before = ReadSave();
    log_.Clear();

    Buy(c.button);
    EXPECT_TRUE(BoxShown());
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(Amount(c.item), c.amount_after);
    if (c.bought) {
      // The prices repeat those in the constructor's JSON and have to be changed together with
      // them.
      const int price = std::string(c.button) == "Nitro"    ? 100
                        : std::string(c.button) == "Shield" ? 5
                                                            : 0;
      // Only Shield is paid for in gems. With 500 coins and 5 gems it leaves 500 and 0, so the
      // currency not used is checked as well.
      const bool in_gems = std::string(c.button) == "Shield";
      EXPECT_EQ(Record().Coins, in_gems ? c.coins : c.coins - price);
      EXPECT_EQ(Record().Gems, in_gems ? c.gems - price : c.gems);
      EXPECT_EQ(Saved()["Coins"], Record().Coins);
      EXPECT_EQ(Saved()["Gems"], Record().Gems);
      EXPECT_EQ(SavedAmount(c.item), c.amount_after);
    } else {
      EXPECT_EQ(Record().Coins, c.coins);
      EXPECT_EQ(Record().Gems, c.gems);
      EXPECT_EQ(ReadSave(), before) << "nothing saved";
    }
    // Neither a success nor a refusal for lack of funds writes to the log; both speak through the
    // message box alone.
    EXPECT_TRUE(log_.lines().empty());
  }
}

// The balance may be spent in full: 100 - 100 = 0, and the zero has to reach the file too.
TEST_F(StoreManagerTest, APriceEqualToTheBalanceLeavesZero) {
  SetBalances(100, 0);
  Buy("Nitro");
  EXPECT_EQ(Record().Coins, 0);
  EXPECT_EQ(Saved()["Coins"], 0);
  EXPECT_EQ(Message(), "Nitro Added Successfully");
}

TEST_F(StoreManagerTest, ANameInOtherLetterCaseIsNotFound) {
  SetBalances(100, 0);
  const std::string before = ReadSave();
  // This item costs 0, so the refusal can only come from the inventory lookup, which is exact
  // about letter case. It ends in one log line, with the box, the balance and the file untouched.
  Buy("Lower");
  EXPECT_EQ(log_.lines().size(), 1u);
  EXPECT_TRUE(log_.Contains(vd::LogLevel::Info, "Inventory Item nitro not found"));
  EXPECT_FALSE(BoxShown());
  EXPECT_EQ(Message(), "authored");
  EXPECT_EQ(Amount("Nitro"), 0);
  EXPECT_EQ(Record().Coins, 100);
  EXPECT_EQ(ReadSave(), before);
}

// The balance goes 250, 150, 50, and the file is checked after each step and not only at the end.
// The third press fails because 50 is less than 100, and it leaves the 6 items already bought.
TEST_F(StoreManagerTest, TwoPurchasesInARowAreEachSaved) {
  SetBalances(250, 0);
  Buy("Nitro");
  EXPECT_EQ(Saved()["Coins"], 150);
  EXPECT_EQ(SavedAmount("Nitro"), 3);
  Buy("Nitro");
  EXPECT_EQ(Saved()["Coins"], 50);
  EXPECT_EQ(SavedAmount("Nitro"), 6);
  Buy("Nitro");
  EXPECT_EQ(Message(), "Not Enough Coins to buy Nitro");
  EXPECT_EQ(Saved()["Coins"], 50);
  EXPECT_EQ(Amount("Nitro"), 6);
}

// The record on disk already holds the purchase when the message box shows: a listener on the
// box's shown state reads the file at that moment.
class SaveWatch : public vd::Component {
 public:
  static void Describe(vd::Describer<SaveWatch>& d) { d.name("SaveWatch"); }
  // Runs at the moment the box becomes visible. The reader in file must be set by then, since
  // calling it empty would throw.
  void OnShown() override { seen = file(); }
  std::function<std::string()> file;
  std::string seen;
};

TEST_F(StoreManagerTest, TheSaveComesBeforeTheSuccessMessage) {
  SetBalances(120, 0);
  // Added while the box is still hidden, which leaves time to set the reader before the purchase
  // shows the box.
  SaveWatch& watch = Object("/Store/Box").Add<SaveWatch>();
  watch.file = [this] { return ReadSave(); };
  Buy("Nitro");
  // An empty text means the box was never shown or the file was empty. Stopping here gives a clear
  // failure before the parse, which then finds 120 - 100 = 20.
  ASSERT_FALSE(watch.seen.empty());
  EXPECT_EQ(vd::Json::parse(watch.seen)["Coins"], 20);
}

// The list holds four items, so 4 is the first id past the end and -1 the last one before the
// start. Both balances are large, so money cannot be the reason for the refusal.
TEST_F(StoreManagerTest, AnIdOutsideTheListIsAnErrorLine) {
  SetBalances(1000, 1000);
  const std::string before = ReadSave();
  auto& store = *Object("/Store").Get<Vorlan_StoreManager>();
  store.PurchaseVirtualItem(4);
  store.PurchaseVirtualItem(-1);
  EXPECT_EQ(log_.Count(vd::LogLevel::Error, "there is no item"), 2);
  EXPECT_EQ(ReadSave(), before);
}

TEST_F(StoreManagerTest, ANegativePriceOrAmountIsRefused) {
  SetBalances(10, 10);
  const std::string before = ReadSave();
  auto& store = *Object("/Store").Get<Vorlan_StoreManager>();
  // Taken at face value, a price of -100 would raise the balance from 10 to 110. The item is
  // edited after its button was wired, so the purchase has to read the current values.
  store.VirtualItems[0].CurrencyAmount = -100;
  Buy("Nitro");
  // A price of 1 is valid and affordable with 10 coins, which leaves the negative amount as the
  // only ground for the second refusal.
  store.VirtualItems[0].CurrencyAmount = 1;
  store.VirtualItems[0].AmountToGive = -1;
  Buy("Nitro");
  EXPECT_EQ(log_.Count(vd::LogLevel::Error,
                       "/Store: VirtualItems[0] (Nitro): CurrencyAmount and "
                       "AmountToGive must not be negative"),
            2);
  EXPECT_EQ(Record().Coins, 10);
  EXPECT_EQ(Amount("Nitro"), 0);
  EXPECT_EQ(ReadSave(), before);
  EXPECT_FALSE(BoxShown());
}

TEST_F(StoreManagerTest, ClosingRestoresTimeAndAudio) {
  // Time and audio are stopped first, so the checks below can tell that closing restored them and
  // did not merely find them running.
  engine_->clock().SetTimeScale(0);
  engine_->SetAudioPaused(true);
  // Called by its registered name, as an authored hook would do it, so the test also fails if the
  // operation is not registered.
  ASSERT_TRUE(vd::TypeOf<Vorlan_StoreManager>().Call(*Object("/Store").Get<Vorlan_StoreManager>(),
                                                     "CloseStore"));
  EXPECT_DOUBLE_EQ(engine_->clock().time_scale(), 1.0);
  EXPECT_FALSE(engine_->audio_paused());
  EXPECT_FALSE(Object("/Store").shown_self());
}

}  // namespace
}  // namespace vorlan
