/*
 * Shows one vehicle at a time, works out whether it is locked, sells it and starts the game with
 * it. On start the progress record is made ready, SetPlayers derives each vehicle's lock and
 * condition texts from it, and GetPlayerInfo draws the vehicle at current. Next and Previous move
 * current and redraw; Buy checks the conditions and hands over to PurchaseItem, which changes the
 * record, redraws and saves. PlayLevel stores the choice in the session and starts LevelStart,
 * whose load handle in async is what OnFrame reads to move the loading bar.
 */
#include "selection/Vorlan_PlayerSelection.h"

#include "economy/Vorlan_AdsManager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/saturating.h"
#include "progress/SaveData.h"
#include "progress/Vorlan_SaveLoad.h"
#include "selection/LoadBar.h"

namespace vorlan {
namespace {

void SetText(const vd::Ref<vd::TextLabel>& label, std::string text) {
  if (vd::TextLabel* live = label.get())
    live->SetText(std::move(text));
}

using vd::SetShown;

void SetLabelShown(const vd::Ref<vd::TextLabel>& label, bool shown) {
  if (vd::TextLabel* live = label.get())
    live->object().SetShown(shown);
}

// Ratings count out of 100, so 75 fills 0.75 of the bar. The cast comes before the division
// because an integer division would give 0 for every rating from 0 to 99. Nothing is clamped here.
void SetFill(const vd::Ref<vd::FillImage>& bar, int rating) {
  if (vd::FillImage* live = bar.get())
    live->SetFill(static_cast<float>(rating) / 100.0f);
}

}  // namespace

// SetPlayers overwrites info for each condition before the screen is drawn, so a text entered for
// it is not displayed.
void Unlock_Conditions::Describe(vd::Describer<Unlock_Conditions>& d) {
  d.name("Unlock_Conditions")
      .field("requiredType", &Unlock_Conditions::requiredType)
      .field("amount", &Unlock_Conditions::amount)
      .min(0)
      .field("info", &Unlock_Conditions::info);
}

void PlayerAttributes::Describe(vd::Describer<PlayerAttributes>& d) {
  d.name("PlayerAttributes")
      .field("Name", &PlayerAttributes::Name)
      .field("PlayerObject", &PlayerAttributes::PlayerObject)
      .field("Speed", &PlayerAttributes::Speed)
      .field("Handling", &PlayerAttributes::Handling)
      .field("Acceleration", &PlayerAttributes::Acceleration)
      .field("Locked", &PlayerAttributes::Locked)
      .field("conditions", &PlayerAttributes::conditions);
}

void Selection_Elements::Describe(vd::Describer<Selection_Elements>& d) {
  d.name("Selection_Elements")
      .field("LoadingScreen", &Selection_Elements::LoadingScreen)
      .field("FillBar", &Selection_Elements::FillBar)
      .field("Speed_Bar", &Selection_Elements::Speed_Bar)
      .field("Handling_Bar", &Selection_Elements::Handling_Bar)
      .field("Acceleration_Bar", &Selection_Elements::Acceleration_Bar)
      .field("TotalCoins", &Selection_Elements::TotalCoins)
      .field("InfoText", &Selection_Elements::InfoText)
      .field("NameText", &Selection_Elements::NameText)
      .field("BuyPanel", &Selection_Elements::BuyPanel)
      .field("BuyMessage", &Selection_Elements::BuyMessage)
      .field("BuyButton", &Selection_Elements::BuyButton)
      .field("CoinsRequired", &Selection_Elements::CoinsRequired)
      .field("PlayBtn", &Selection_Elements::PlayBtn)
      .field("NextBtn", &Selection_Elements::NextBtn)
      .field("PrevBtn", &Selection_Elements::PrevBtn);
}

void Vorlan_PlayerSelection::Describe(vd::Describer<Vorlan_PlayerSelection>& d) {
  d.name("Vorlan_PlayerSelection")
      .field("PreviousScene", &Vorlan_PlayerSelection::PreviousScene)
      .field("NextScene", &Vorlan_PlayerSelection::NextScene)
      .field("Selection_UI", &Vorlan_PlayerSelection::Selection_UI)
      .field("ShowUnlockConditions", &Vorlan_PlayerSelection::ShowUnlockConditions)
      .field("Players", &Vorlan_PlayerSelection::Players)
      .op("Previous", &Vorlan_PlayerSelection::Previous)
      .op("Next", &Vorlan_PlayerSelection::Next)
      .op("Buy", &Vorlan_PlayerSelection::Buy)
      .op("PlayLevel", &Vorlan_PlayerSelection::PlayLevel)
      .op("BackBtn", &Vorlan_PlayerSelection::BackBtn);
}

void Vorlan_PlayerSelection::OnStarted() {
  // Time scale and audio pause are set on the engine, not on this screen, so a pause made earlier
  // could otherwise still hold here.
  engine().clock().SetTimeScale(1);
  engine().SetAudioPaused(false);
  if (vd::Slider* bar = Selection_UI.FillBar.get())
    bar->SetValue(0);
  SetShown(Selection_UI.LoadingScreen, false);
  // Must run before SetPlayers, which uses the progress record without a null check. The flag
  // keeps a session already under way from having its record replaced by a newly loaded one.
  if (!GameManager::Instance().Initialized)
    InitializeGame();
  if (Players.empty())
    vd::Log::Error("Vorlan_PlayerSelection on " + object().path() + ": no vehicles in Players");
  SetPlayers();
  GetPlayerInfo();
}

void Vorlan_PlayerSelection::OnFrame() {
  // async stays null until LevelStart has requested the next screen, so until then the bar keeps
  // the 0 set in OnStarted.
  if (async == nullptr)
    return;
  if (vd::Slider* bar = Selection_UI.FillBar.get())
    bar->SetValue(LoadBarFill(async->progress()));
}

// This screen needs the progress record only, not the mode registry.
void Vorlan_PlayerSelection::InitializeGame() {
  SaveData::Instance = std::make_shared<SaveData>();
  Vorlan_SaveLoad::LoadProgress();
  GameManager::Instance().Initialized = true;
}

// Returns null when current is outside Players, which includes an empty list, where current is 0
// and the size is 0. Callers must check for it.
PlayerAttributes* Vorlan_PlayerSelection::Current() {
  if (current < 0 || current >= static_cast<int>(Players.size()))
    return nullptr;
  return &Players[static_cast<std::size_t>(current)];
}

// Brings the record and the vehicle list into line, then sets Locked and the info text for each
// vehicle. GetPlayerInfo and Buy rely on both.
void Vorlan_PlayerSelection::SetPlayers() {
  SaveData& record = *SaveData::Instance;
  // A bought vehicle this game no longer offers (an edited file, or content with fewer vehicles)
  // is dropped, as a level count above the content's is cut: the rest of the progress stays.
  for (auto it = record.UnlockedPlayers.begin(); it != record.UnlockedPlayers.end();) {
    if (*it >= 0 && static_cast<std::size_t>(*it) < Players.size()) {
      ++it;
      continue;
    }
    vd::Log::Warning("The save file holds vehicle " + std::to_string(*it) + ", but " +
                     std::to_string(Players.size()) + " vehicles are offered: dropped");
    // erase returns the following element, so the loop goes on without a step of its own. With
    // three vehicles, entries 5 and -1 go and 0 to 2 stay. The change is in memory until the next
    // SaveProgress.
    it = record.UnlockedPlayers.erase(it);
  }
  SetText(Selection_UI.TotalCoins, std::to_string(record.Coins));
  unlockedPlayers = record.UnlockedPlayers;
  for (std::size_t i = 0; i < Players.size(); ++i) {
    PlayerAttributes& player = Players[i];
    // Purchases are recorded by position in Players, so reordering that list would hand bought
    // vehicles to different entries.
    const bool bought = unlockedPlayers.contains(static_cast<int>(i));
    if (player.conditions.empty())
      player.Locked = false;
    for (Unlock_Conditions& condition : player.conditions) {
      // A coin condition leaves Locked as it was set in the scene; it only prepares the text. The
      // leading line break lets that text be appended beneath a level text.
      if (condition.requiredType == RequiredType::Coins) {
        condition.info = "\n" + std::to_string(condition.amount) + " Coins Required";
      } else {
        // With amount 5, a record of 4 unlocked levels locks the vehicle. A record of 5 meets the
        // condition, but does not open the vehicle unless it was bought.
        if (record.UnlockLevels < condition.amount) {
          player.Locked = true;
        } else if (bought) {
          player.Locked = false;
        }
        condition.info = "Unlock Level " + std::to_string(condition.amount);
      }
    }
    // Comes after the conditions so that a bought vehicle stays open even if a level condition is
    // unmet.
    if (bought)
      player.Locked = false;
  }
}

// Redraws everything that depends on current or on the shown vehicle's Locked, so it has to be
// called after either changes.
void Vorlan_PlayerSelection::GetPlayerInfo() {
  PlayerAttributes* shown = Current();
  if (shown == nullptr)
    return;
  for (PlayerAttributes& player : Players) {
    // Compares addresses, so exactly the current vehicle's model is shown even if two entries hold
    // equal values.
    if (vd::SceneObject* model = player.PlayerObject.get())
      model->SetShown(&player == shown);
  }
  SetText(Selection_UI.NameText, shown->Name);
  SetFill(Selection_UI.Speed_Bar, shown->Speed);
  SetFill(Selection_UI.Handling_Bar, shown->Handling);
  SetFill(Selection_UI.Acceleration_Bar, shown->Acceleration);
  vd::Button* play = Selection_UI.PlayBtn.get();
  if (shown->Locked) {
    SetShown(Selection_UI.BuyButton, true);
    SetLabelShown(Selection_UI.CoinsRequired, true);
    std::string info;
    const int levels = SaveData::Instance->UnlockLevels;
    for (const Unlock_Conditions& condition : shown->conditions) {
      const bool coins = condition.requiredType == RequiredType::Coins;
      // A level condition sets the text and a coin condition adds to it: level 5 followed by 2000
      // coins gives "Unlock Level 5" with "2000 Coins Required" on the next line.
      if (ShowUnlockConditions) {
        if (coins) {
          info += condition.info;
        } else {
          info = levels < condition.amount ? condition.info : "Level Unlocked";
        }
      }
      if (coins)
        SetText(Selection_UI.CoinsRequired, std::to_string(condition.amount));
      SetLabelShown(Selection_UI.CoinsRequired, coins);
    }
    SetText(Selection_UI.InfoText, info);
    if (play != nullptr)
      play->interactable = false;
  } else {
    SetShown(Selection_UI.BuyButton, false);
    SetLabelShown(Selection_UI.CoinsRequired, false);
    SetText(Selection_UI.InfoText, "");
    if (play != nullptr)
      play->interactable = true;
  }
  // With three vehicles, position 0 shows only the next arrow, 1 shows both and 2 only the
  // previous one; a single vehicle shows neither.
  SetShown(Selection_UI.PrevBtn, current > 0);
  SetShown(Selection_UI.NextBtn, current + 1 < static_cast<int>(Players.size()));
}

// At the ends nothing happens: the arrows are hidden there, but a hook may still call them.
void Vorlan_PlayerSelection::Previous() {
  if (current <= 0)
    return;
  --current;
  GetPlayerInfo();
}

void Vorlan_PlayerSelection::Next() {
  // Also covers an empty list: 1 >= 0 returns and current stays 0.
  if (current + 1 >= static_cast<int>(Players.size()))
    return;
  ++current;
  GetPlayerInfo();
}

// Goes through all the conditions before anything is charged; one unmet condition is enough to
// stop the purchase. The panel opens in either case, since it carries the reason for a refusal as
// well as the success text.
void Vorlan_PlayerSelection::Buy() {
  // Its button is shown for a locked vehicle only; a hook calling it for an open one must not
  // charge for it again.
  PlayerAttributes* player = Current();
  if (player == nullptr || !player->Locked)
    return;
  std::string message;
  SetShown(Selection_UI.BuyPanel, true);
  const SaveData& record = *SaveData::Instance;
  // Stays 0 for a vehicle with level conditions only, which still goes through PurchaseItem to be
  // recorded as unlocked.
  int price = 0;
  bool failed = false;
  for (const Unlock_Conditions& condition : player->conditions) {
    if (condition.requiredType == RequiredType::Coins) {
      if (record.Coins >= condition.amount) {
        if (!failed)
          price = condition.amount;
      } else {
        message += condition.info;
        failed = true;
      }
    } else if (record.UnlockLevels < condition.amount) {
      message = condition.info;
      failed = true;
    }
  }
  // Has to precede PurchaseItem, which writes its success text to the same label.
  SetText(Selection_UI.BuyMessage, message);
  if (!failed)
    PurchaseItem(price);
}

// Expects Buy to have checked the conditions and the coins; it does not check them again.
void Vorlan_PlayerSelection::PurchaseItem(int CoinAmount) {
  SaveData& record = *SaveData::Instance;
  record.Coins = vd::SaturatingSub(record.Coins, CoinAmount);
  record.UnlockPlayer(current);
  if (PlayerAttributes* player = Current())
    player->Locked = false;
  // Redrawn after Locked is cleared, so the buy button disappears and the play button becomes
  // usable at once.
  GetPlayerInfo();
  if (vd::TextLabel* label = Selection_UI.BuyMessage.get()) {
    label->color = vd::Color{0.0f, 1.0f, 0.0f, 1.0f};
    label->SetText("Purchased Successfully");
  }
  SetText(Selection_UI.TotalCoins, std::to_string(record.Coins));
  // Saved last, so the file receives the reduced coins and the new vehicle together.
  Vorlan_SaveLoad::SaveProgress();
}

void Vorlan_PlayerSelection::PlayLevel() {
  GameManager::Instance().CurrentPlayer = current;
  SetShown(Selection_UI.LoadingScreen, true);
  StartRoutine(LevelStart());
}

void Vorlan_PlayerSelection::ShowAds(const std::string& SceneName) {
  Vorlan_AdsManager::ShowInterstitial(SceneName);
}

// Asks for the ad first, waits three seconds and only then starts loading. The screen is requested
// by the name of the NextScene enumerator, so renaming an enumerator changes which screen is asked
// for.
vd::Routine Vorlan_PlayerSelection::LevelStart() {
  ShowAds("Loading Screen");
  co_await vd::Seconds(3);
  async = engine().LoadScreenAsync(vd::EnumName(NextScene));
  // The load request can yield no handle; in that case the routine ends without waiting and
  // OnFrame leaves the bar alone.
  if (async != nullptr)
    co_await vd::Until(async);
}

void Vorlan_PlayerSelection::BackBtn() {
  LoadScene(PreviousScene);
}

}  // namespace vorlan
