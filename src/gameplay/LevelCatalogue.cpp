/*
 * Works out a level's time limit and describes the catalogue's records to the reflection layer.
 * Each Describe names its record and then chains its fields, where a limit such as min, range or
 * required belongs to the field just before it. The records nest, from a mode through its levels
 * down to their items, objectives and reward tiers, and each describes only its own fields.
 */
#include "gameplay/LevelCatalogue.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vorlan {

int Level_Data::TimeLimit() const {
  // The sum is made in 64 bits because minutes times 60 can exceed an int: 40000000 minutes are
  // 2400000000 seconds, which stops at 2147483647. Seconds may go past 59, so 1 minute and 90
  // seconds give 150.
  const std::int64_t total = std::int64_t{Minutes} * 60 + std::int64_t{Seconds};
  return static_cast<int>(std::clamp<std::int64_t>(total, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

// The text name and the member pointer are separate arguments, so the compiler does not notice
// when only one of them is renamed.
void ItemSpawner::Describe(vd::Describer<ItemSpawner>& d) {
  d.name("ItemSpawner")
      .field("Item", &ItemSpawner::Item)
      .field("SpawnPoint", &ItemSpawner::SpawnPoint);
}

// Only the instruction is required; the finish point is left without a rule because an objective
// may do without one.
void Objectives_Info::Describe(vd::Describer<Objectives_Info>& d) {
  d.name("Objectives_Info")
      .field("FinishPoint", &Objectives_Info::FinishPoint)
      .field("Instruction", &Objectives_Info::Instruction)
      .required("the instruction is empty");
}

void Reward_Info::Describe(vd::Describer<Reward_Info>& d) {
  d.name("Reward_Info")
      .field("RewardType", &Reward_Info::RewardType)
      .field("RewardAmount", &Reward_Info::RewardAmount)
      .min(0);
}

// Both bounds are percentages, hence 0 to 100 on each. With a limit of 120 s, a tier from 50 to
// 100 begins at 60 s left.
void Reward_Data::Describe(vd::Describer<Reward_Data>& d) {
  d.name("Reward_Data")
      .field("MinTime", &Reward_Data::MinTime)
      .range(0, 100)
      .field("MaxTime", &Reward_Data::MaxTime)
      .range(0, 100)
      .field("RewardInfo", &Reward_Data::RewardInfo);
}

// Minutes and Seconds each have a lower limit only, and TimeLimit handles large values. FallHeight
// has no limit, as a level may lie below zero. GhostRun hashes this record as text, so a change to
// a level can make its kept ghosts unusable.
void Level_Data::Describe(vd::Describer<Level_Data>& d) {
  d.name("Level_Data")
      .field("LevelObject", &Level_Data::LevelObject)
      .field("levelObjective", &Level_Data::levelObjective)
      .field("Items", &Level_Data::Items)
      .field("Objectives", &Level_Data::Objectives)
      .field("isTimeBased", &Level_Data::isTimeBased)
      .field("Minutes", &Level_Data::Minutes)
      .min(0)
      .field("Seconds", &Level_Data::Seconds)
      .min(0)
      .field("GiveReward", &Level_Data::GiveReward)
      .field("RewardLevels", &Level_Data::RewardLevels)
      .field("FallHeight", &Level_Data::FallHeight)
      .field("RespawnOnFall", &Level_Data::RespawnOnFall);
}

// The order of levels carries meaning: GhostRun reads entry n-1 for level n, so inserting a level
// in the middle renumbers those after it.
void GameModesData::Describe(vd::Describer<GameModesData>& d) {
  d.name("GameModesData")
      .field("modeType", &GameModesData::modeType)
      .field("modeObject", &GameModesData::modeObject)
      .field("modeSpawnPoints", &GameModesData::modeSpawnPoints)
      .field("alertObject", &GameModesData::alertObject)
      .field("levels", &GameModesData::levels);
}

void GameOver::Describe(vd::Describer<GameOver>& d) {
  d.name("GameOver").field("Icon", &GameOver::Icon).field("Reason", &GameOver::Reason);
}

// The minimum is 0 rather than 1 because 0 is a valid way to say that the prefab always comes; 4
// means one in four.
void EndlessPrefabs::Describe(vd::Describer<EndlessPrefabs>& d) {
  d.name("EndlessPrefabs")
      .field("Prefab", &EndlessPrefabs::Prefab)
      .field("Chance", &EndlessPrefabs::Chance)
      .min(0);
}

// References to scene objects and paths to sound assets are mixed here, so a field's kind has to
// be looked up in the struct. None of them carries a limit or is required.
void SFX_Objects::Describe(vd::Describer<SFX_Objects>& d) {
  d.name("SFX_Objects")
      .field("BGMusicLoops", &SFX_Objects::BGMusicLoops)
      .field("LevelCompleteSFX", &SFX_Objects::LevelCompleteSFX)
      .field("LevelFailedSFX", &SFX_Objects::LevelFailedSFX)
      .field("GemCollected", &SFX_Objects::GemCollected)
      .field("CoinCollected", &SFX_Objects::CoinCollected)
      .field("HealthCollected", &SFX_Objects::HealthCollected)
      .field("OBJ", &SFX_Objects::OBJ)
      .field("CountDown", &SFX_Objects::CountDown)
      .field("CountdownBeep", &SFX_Objects::CountdownBeep)
      .field("StartBeep", &SFX_Objects::StartBeep)
      .field("GoBeep", &SFX_Objects::GoBeep)
      .field("EngineLoop", &SFX_Objects::EngineLoop)
      .field("TyreSqueal", &SFX_Objects::TyreSqueal)
      .field("Impact", &SFX_Objects::Impact);
}

// GameOverLogo is a reference to an image, and the three texts are references to labels; the
// others refer to whole scene objects.
void Game_Dialogues::Describe(vd::Describer<Game_Dialogues>& d) {
  d.name("Game_Dialogues")
      .field("LevelComplete", &Game_Dialogues::LevelComplete)
      .field("NextButton", &Game_Dialogues::NextButton)
      .field("FinalComplete", &Game_Dialogues::FinalComplete)
      .field("LevelFailed", &Game_Dialogues::LevelFailed)
      .field("Rewardpanel", &Game_Dialogues::Rewardpanel)
      .field("ReasonObject", &Game_Dialogues::ReasonObject)
      .field("GameOverLogo", &Game_Dialogues::GameOverLogo)
      .field("GameOverText", &Game_Dialogues::GameOverText)
      .field("GameExit", &Game_Dialogues::GameExit)
      .field("PauseMenu", &Game_Dialogues::PauseMenu)
      .field("HelpScreen", &Game_Dialogues::HelpScreen)
      .field("LoadingScreen", &Game_Dialogues::LoadingScreen)
      .field("ObjectivePanel", &Game_Dialogues::ObjectivePanel)
      .field("Timer", &Game_Dialogues::Timer)
      .field("Timer_txt", &Game_Dialogues::Timer_txt)
      .field("InstructionText", &Game_Dialogues::InstructionText);
}

void Player_Attributes::Describe(vd::Describer<Player_Attributes>& d) {
  d.name("Player_Attributes")
      .field("PlayerObject", &Player_Attributes::PlayerObject)
      .field("PlayerControls", &Player_Attributes::PlayerControls);
}

}  // namespace vorlan
