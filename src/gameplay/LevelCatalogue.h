// The level catalogue of the gameplay screen: plain records authored with the screen as fields of
// the gameplay controller. No code changes them and none is saved.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/named_enum.h"
#include "platform/core/reflection.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui.h"
#include "progress/Vorlan_ModeManager.h"

namespace vorlan {

VD_NAMED_ENUM(RewardTypes, Coins, Other)

struct ItemSpawner {
  vd::TemplateRef Item;  // none: the spawner is skipped
  vd::Ref<vd::SceneObject> SpawnPoint;

  static void Describe(vd::Describer<ItemSpawner>& d);
};

struct Objectives_Info {
  vd::Ref<vd::SceneObject> FinishPoint;  // may be absent for an objective met by other means
  std::string Instruction;

  static void Describe(vd::Describer<Objectives_Info>& d);
};

struct Reward_Info {
  RewardTypes RewardType = RewardTypes::Coins;
  int RewardAmount = 0;

  static void Describe(vd::Describer<Reward_Info>& d);
};

// One reward tier. The bounds are whole percentages of the time limit still left at the win, both
// inclusive, not seconds.
struct Reward_Data {
  int MinTime = 0;
  int MaxTime = 0;
  std::vector<Reward_Info> RewardInfo;

  static void Describe(vd::Describer<Reward_Data>& d);
};

struct Level_Data {
  vd::Ref<vd::SceneObject> LevelObject;
  std::string levelObjective = "Level Objective";
  std::vector<ItemSpawner> Items;
  std::vector<Objectives_Info> Objectives;
  bool isTimeBased = false;
  int Minutes = 0;
  int Seconds = 0;
  bool GiveReward = false;
  std::vector<Reward_Data> RewardLevels;
  // The height below which the driven vehicle has fallen off the level; none: it cannot fall.
  std::optional<float> FallHeight;
  // A fall brings the vehicle back to the last reached objective instead of losing the level.
  bool RespawnOnFall = false;

  // Minutes x 60 + Seconds; an authored value too large for an int stops at the int limits.
  int TimeLimit() const;

  static void Describe(vd::Describer<Level_Data>& d);
};

struct GameModesData {
  ModeTypes modeType = ModeTypes::Default;
  vd::Ref<vd::SceneObject> modeObject;
  vd::Ref<vd::SceneObject> modeSpawnPoints;  // one child per start placement
  vd::Ref<vd::SceneObject> alertObject;
  std::vector<Level_Data> levels;  // entry n-1 is level n

  static void Describe(vd::Describer<GameModesData>& d);
};

// One reason a level can be lost, indexed by the loss reason.
struct GameOver {
  vd::AssetPath Icon;
  std::string Reason;

  static void Describe(vd::Describer<GameOver>& d);
};

struct EndlessPrefabs {
  vd::TemplateRef Prefab;
  int Chance = 0;  // one in Chance; 1 or below: always

  static void Describe(vd::Describer<EndlessPrefabs>& d);
};

struct SFX_Objects {
  std::vector<vd::Ref<vd::SceneObject>> BGMusicLoops;
  vd::AssetPath LevelCompleteSFX;
  vd::AssetPath LevelFailedSFX;
  vd::AssetPath GemCollected;
  vd::AssetPath CoinCollected;
  vd::AssetPath HealthCollected;
  vd::AssetPath OBJ;
  vd::Ref<vd::SceneObject> CountDown;
  vd::AssetPath CountdownBeep;  // each second of the countdown's warning
  vd::AssetPath StartBeep;      // each number of the start count (3, 2, 1)
  vd::AssetPath GoBeep;         // the start count's "Go!"
  // The driven vehicle's (VehicleSounds).
  vd::AssetPath EngineLoop;
  vd::AssetPath TyreSqueal;
  vd::AssetPath Impact;

  static void Describe(vd::Describer<SFX_Objects>& d);
};

struct Game_Dialogues {
  vd::Ref<vd::SceneObject> LevelComplete;
  vd::Ref<vd::SceneObject> NextButton;
  vd::Ref<vd::SceneObject> FinalComplete;
  vd::Ref<vd::SceneObject> LevelFailed;
  vd::Ref<vd::SceneObject> Rewardpanel;
  vd::Ref<vd::SceneObject> ReasonObject;
  vd::Ref<vd::Image> GameOverLogo;
  vd::Ref<vd::TextLabel> GameOverText;
  vd::Ref<vd::SceneObject> GameExit;
  vd::Ref<vd::SceneObject> PauseMenu;
  vd::Ref<vd::SceneObject> HelpScreen;
  vd::Ref<vd::SceneObject> LoadingScreen;
  vd::Ref<vd::SceneObject> ObjectivePanel;
  vd::Ref<vd::SceneObject> Timer;
  vd::Ref<vd::TextLabel> Timer_txt;
  vd::Ref<vd::TextLabel> InstructionText;

  static void Describe(vd::Describer<Game_Dialogues>& d);
};

// Authored for reference only: the controller keeps its vehicles as a plain list.
struct Player_Attributes {
  vd::Ref<vd::SceneObject> PlayerObject;
  vd::Ref<vd::UIGroup> PlayerControls;

  static void Describe(vd::Describer<Player_Attributes>& d);
};

}  // namespace vorlan
