// The vehicle selection screen: browses the vehicles one at a time with their ratings, works out
// which are open (configured lock, unlock conditions against the progress, bought vehicles), buys
// a locked one with coins, and loads the gameplay screen with the chosen vehicle.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/list.h"
#include "platform/core/named_enum.h"
#include "platform/core/reflection.h"
#include "platform/core/routine.h"
#include "platform/ui/ui.h"
#include "session/GameManager.h"

namespace vorlan {

VD_NAMED_ENUM(RequiredType, Level, Coins)

struct Unlock_Conditions {
  RequiredType requiredType = RequiredType::Level;
  int amount = 0;
  std::string info;

  static void Describe(vd::Describer<Unlock_Conditions>& d);
};

struct PlayerAttributes {
  std::string Name;
  vd::Ref<vd::SceneObject> PlayerObject;
  int Speed = 0;
  int Handling = 0;
  int Acceleration = 0;
  bool Locked = false;
  std::vector<Unlock_Conditions> conditions;

  static void Describe(vd::Describer<PlayerAttributes>& d);
};

struct Selection_Elements {
  vd::Ref<vd::SceneObject> LoadingScreen;
  vd::Ref<vd::Slider> FillBar;
  vd::Ref<vd::FillImage> Speed_Bar;
  vd::Ref<vd::FillImage> Handling_Bar;
  vd::Ref<vd::FillImage> Acceleration_Bar;
  vd::Ref<vd::TextLabel> TotalCoins;
  vd::Ref<vd::TextLabel> InfoText;
  vd::Ref<vd::TextLabel> NameText;  // the shown vehicle's name
  vd::Ref<vd::SceneObject> BuyPanel;
  vd::Ref<vd::TextLabel> BuyMessage;
  vd::Ref<vd::SceneObject> BuyButton;
  vd::Ref<vd::TextLabel> CoinsRequired;
  vd::Ref<vd::Button> PlayBtn;
  vd::Ref<vd::SceneObject> NextBtn;
  vd::Ref<vd::SceneObject> PrevBtn;

  static void Describe(vd::Describer<Selection_Elements>& d);
};

class Vorlan_PlayerSelection : public vd::Component {
 public:
  Scenes PreviousScene = Scenes::LevelSelection;
  Scenes NextScene = Scenes::GamePlay;
  Selection_Elements Selection_UI;
  bool ShowUnlockConditions = true;
  std::vector<PlayerAttributes> Players;

  void Previous();
  void Next();
  void Buy();
  void PlayLevel();
  void BackBtn();

  void OnStarted() override;
  void OnFrame() override;
  static void Describe(vd::Describer<Vorlan_PlayerSelection>& d);

  // For tests.
  int current_index() const { return current; }

 private:
  void InitializeGame();
  void SetPlayers();
  void GetPlayerInfo();
  void PurchaseItem(int CoinAmount);
  void ShowAds(const std::string& SceneName);
  vd::Routine LevelStart();
  PlayerAttributes* Current();

  std::shared_ptr<vd::LoadOperation> async;
  int current = 0;
  vd::List<int> unlockedPlayers;
};

}  // namespace vorlan
