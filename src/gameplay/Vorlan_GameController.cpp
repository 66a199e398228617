#include "gameplay/Vorlan_GameController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <glm/geometric.hpp>

#include "economy/Vorlan_AdsManager.h"
#include "gameplay/ArrowPointer.h"
#include "gameplay/VehicleHealth.h"
#include "gameplay/Vorlan_GameControllerChecks.h"
#include "platform/audio/audio.h"
#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/saturating.h"
#include "platform/physics/physics.h"
#include "platform/physics/vehicle.h"
#include "progress/SaveData.h"
#include "progress/Vorlan_ModeManager.h"
#include "progress/Vorlan_SaveLoad.h"
#include "tutorial/LevelInstruction.h"

namespace vorlan {
namespace {

constexpr const char* kLoose = "Loose";

// Truncates toward zero; NaN is 0 and anything beyond the int range stops at its limits, since
// converting such a value to int is undefined.
int TruncateToInt(double value) {
  if (std::isnan(value))
    return 0;
  if (value >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (value <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// At least two digits with a leading zero; a negative value keeps its sign in front ("-01").
std::string TwoDigits(int value) {
  const long long magnitude = std::llabs(static_cast<long long>(value));
  std::string digits = std::to_string(magnitude);
  if (digits.size() < 2)
    digits.insert(0, "0");
  return value < 0 ? "-" + digits : digits;
}

std::string ClockText(int minutes, int seconds) {
  return TwoDigits(minutes) + ":" + TwoDigits(seconds);
}

void SetShown(const vd::Ref<vd::SceneObject>& object, bool shown) {
  if (vd::SceneObject* target = object.get())
    target->SetShown(shown);
}

Vorlan_ModeManager* Registry() {
  return Vorlan_ModeManager::Instance.get();
}

}  // namespace

void Vorlan_GameController::Describe(vd::Describer<Vorlan_GameController>& d) {
  d.name("Vorlan_GameController")
      .check(&CheckLevels)
      .field("levels_to_spawn_items", &Vorlan_GameController::levels_to_spawn_items)
      .min(0)
      .field("EndlessObjects", &Vorlan_GameController::EndlessObjects)
      .field("gameModes", &Vorlan_GameController::gameModes)
      .field("PreviousScene", &Vorlan_GameController::PreviousScene)
      .field("NextScene", &Vorlan_GameController::NextScene)
      .field("CoinPrfab", &Vorlan_GameController::CoinPrfab)
      .field("MessageObj", &Vorlan_GameController::MessageObj)
      .field("LevelReward", &Vorlan_GameController::LevelReward)
      .field("timespent", &Vorlan_GameController::timespent)
      .field("RespawnPoints", &Vorlan_GameController::RespawnPoints)
      .field("CoinsChance", &Vorlan_GameController::CoinsChance)
      .min(0)
      .field("healthbar", &Vorlan_GameController::healthbar)
      .field("HealthReductionOutOF100", &Vorlan_GameController::HealthReductionOutOF100)
      .range(0, 100)
      .field("Game_Elements", &Vorlan_GameController::Game_Elements)
      .field("SFX_Elements", &Vorlan_GameController::SFX_Elements)
      .field("PlayableLevels", &Vorlan_GameController::PlayableLevels)
      .field("ShowLevelObjective", &Vorlan_GameController::ShowLevelObjective)
      .field("ReasonBased", &Vorlan_GameController::ReasonBased)
      .field("States", &Vorlan_GameController::States)
      .field("GameWinDelay", &Vorlan_GameController::GameWinDelay)
      .min(0)
      .field("GameLooseDelay", &Vorlan_GameController::GameLooseDelay)
      .min(0)
      .field("PlayerMain", &Vorlan_GameController::PlayerMain)
      .field("Players", &Vorlan_GameController::Players)
      .field("debugMode", &Vorlan_GameController::debugMode)
      .field("currentMode", &Vorlan_GameController::currentMode)
      .field("TimerPaused", &Vorlan_GameController::TimerPaused)
      .field("StartLevel", &Vorlan_GameController::StartLevel)
      .field("ObjectivesLeft", &Vorlan_GameController::ObjectivesLeft)
      .field("LevelTime", &Vorlan_GameController::LevelTime)
      .op("respawn", &Vorlan_GameController::respawn)
      .op("ResetCar", &Vorlan_GameController::ResetCar)
      .op("ShowInstruction", &Vorlan_GameController::ShowInstruction)
      .op("OnLevelCheck", &Vorlan_GameController::OnLevelCheck)
      .op("ShowAlertObject", &Vorlan_GameController::ShowAlertObject)
      .op("PauseGame", &Vorlan_GameController::PauseGame)
      .op("ResumeGame", &Vorlan_GameController::ResumeGame)
      .op("RetryLevel", &Vorlan_GameController::RetryLevel)
      .op("NextLevel", &Vorlan_GameController::NextLevel)
      .op("MainMenu", &Vorlan_GameController::MainMenu)
      .op("playGemAudio", &Vorlan_GameController::playGemAudio)
      .op("playCoinAudio", &Vorlan_GameController::playCoinAudio)
      .op("playHealthAudio", &Vorlan_GameController::playHealthAudio)
      .op("playObjAudio", &Vorlan_GameController::playObjAudio)
      .op("ShowMessage", &Vorlan_GameController::ShowMessage);
}

// --- set-up ---

void Vorlan_GameController::OnCreated() {
  // Every vehicle of the screen gets the health rules before any of them can collide.
  for (const auto& root : engine().roots()) {
    for (vd::VehicleController* vehicle : root->GetAllInChildren<vd::VehicleController>(true))
      VehicleHealth::Attach(*vehicle);
  }
}

void Vorlan_GameController::OnStarted() {
  GameManager::Instance().GameStatus.clear();
  engine().clock().SetTimeScale(1);
  engine().SetAudioPaused(false);
  Init();
  Vorlan_AdsManager::HideBanner();
}

void Vorlan_GameController::Init() {
  GameManager& session = GameManager::Instance();
  if (!session.Initialized)
    session.InitializeGame();
  currentLevel = SpecifyCurrentLevel();
  if (!InitializeModesData())
    return;
  // A level number the mode does not have: nothing to set up.
  Level_Data* level = PlayedLevel();
  if (level == nullptr)
    return;
  InitializeLevel();
  ActivateLevel();
  LevelSpecificDecisions();

  vd::SceneObject* levelObject = level->LevelObject.get();
  if (levelObject != nullptr) {
    if (currentMode == "Default") {
      // Copied first: a coin becomes a child of its spot, not of the level.
      std::vector<vd::Ref<vd::SceneObject>> spots;
      for (const auto& child : levelObject->children())
        spots.push_back(child->ref());
      for (const auto& spot : spots) {
        if (vd::SceneObject* waypoint = spot.get())
          CreateItem(*waypoint);
      }
    } else if (currentMode == "Endless") {
      SpawnEndlessPrefabs(EndlessObjects, *levelObject);
    }
  }
  if (currentMode != "Default") {
    if (ArrowPointer* arrow = engine().FindFirst<ArrowPointer>())
      arrow->object().SetShown(false);
  }
}

int Vorlan_GameController::SpecifyCurrentLevel() {
  const GameManager& session = GameManager::Instance();
  vd::Log::Info(session.EditorSession ? "True" : "False");
  return session.CurrentLevel;
}

bool Vorlan_GameController::InitializeModesData() {
  for (const GameModesData& mode : gameModes)
    SetShown(mode.modeObject, false);
  Vorlan_ModeManager* registry = Registry();
  if (registry == nullptr || registry->modesData.empty()) {
    vd::Log::Error("No Modes are Defined in save file");
    return false;
  }
  const GameManager& session = GameManager::Instance();
  currentMode = gameModes.empty() || session.EditorSession ? std::string(vd::EnumName(debugMode))
                                                           : session.CurrentMode;
  GameModesData* mode = FindModeData(currentMode);
  if (mode == nullptr) {
    vd::Log::Error("Current mode doesnt have any data in gameplay scene");
    return false;
  }
  Levels = mode->levels;
  spawnPoints = mode->modeSpawnPoints;
  SetShown(mode->modeObject, true);
  if (const Modes_Data* entry = registry->GetMode_Data(currentMode)) {
    PlayableLevels = entry->TotalLevels;
  } else {
    // Only a debug mode the registry lacks gets here; the authored count stands.
    vd::Log::Error("The mode registry has no entry for mode " + currentMode +
                   ": playable levels stay at " + std::to_string(PlayableLevels));
  }
  return true;
}

GameModesData* Vorlan_GameController::FindModeData(const std::string& modeType) {
  for (GameModesData& mode : gameModes) {
    if (vd::EnumName(mode.modeType) == modeType)
      return &mode;
  }
  return nullptr;
}

void Vorlan_GameController::InitializeLevel() {
  Level_Data* level = PlayedLevel();
  if (level == nullptr)
    return;
  const GameManager& session = GameManager::Instance();
  engine().clock().SetTimeScale(1);
  for (const auto* panel :
       {&Game_Elements.LevelComplete, &Game_Elements.FinalComplete, &Game_Elements.LevelFailed,
        &Game_Elements.GameExit, &Game_Elements.LoadingScreen, &Game_Elements.PauseMenu,
        &Game_Elements.HelpScreen}) {
    SetShown(*panel, false);
  }
  if (ShowLevelObjective) {
    if (vd::SceneObject* panel = Game_Elements.ObjectivePanel.get()) {
      panel->SetShown(true);
      if (auto* instruction = panel->GetInChildren<LevelInstruction>())
        instruction->ShowObjective(level->levelObjective);
    }
  }
  if (!level->Objectives.empty()) {
    for (std::size_t i = 0; i < level->Objectives.size(); ++i) {
      const Objectives_Info& objective = level->Objectives[i];
      SetShown(objective.FinishPoint, false);
      if (objective.Instruction.empty()) {
        vd::Log::Warning("Please write insctruction for Level->" +
                         std::to_string(session.CurrentLevel) + " Objective->" +
                         std::to_string(i + 1) + " in the inspector !");
      }
    }
  } else {
    vd::Log::Error("No Objectives have been defined in the inspector !");
  }
  for (const ItemSpawner& spawner : level->Items)
    SpawnItem(spawner.Item, spawner.SpawnPoint.get());
  if (level->GiveReward && level->RewardLevels.empty())
    vd::Log::Error("No Rewards have been defined in the inspector !");

  PlaceChosenVehicle(session.CurrentPlayer);
  if (vd::Slider* bar = healthbar.get()) {
    bar->max = 100;
    bar->SetValue(100);
  }
  InitializeAudio(nullptr, "FX_AudioSource");
  if (vd::SceneObject* fx = engine().FindByName("FX_AudioSource"))
    FX_AudioSource = fx->ref();
}

void Vorlan_GameController::PlaceChosenVehicle(int player) {
  // A fault here stops the placement only: the health bar and the effects audio still follow.
  if (player < 0 || static_cast<std::size_t>(player) >= Players.size()) {
    vd::Log::Error("Vehicle " + std::to_string(player) + " does not exist: Players holds " +
                   std::to_string(Players.size()) + " vehicles");
    return;
  }
  PlayerMain = Players[static_cast<std::size_t>(player)];
  vd::SceneObject* vehicle = PlayerMain.get();
  if (vehicle != nullptr)
    vehicle->SetShown(true);
  if (currentMode != "Default" && currentMode != "Endless")
    return;
  vd::SceneObject* points = spawnPoints.get();
  if (points == nullptr) {
    vd::Log::Error("Mode " + currentMode + " has no modeSpawnPoints to start the vehicle at");
    return;
  }
  const int count = static_cast<int>(points->child_count());
  const int index = currentMode == "Default" ? currentLevel - 1 : engine().random().Range(0, count);
  if (index < 0 || index >= count) {
    vd::Log::Error("Spawn point " + std::to_string(index) + " does not exist: modeSpawnPoints " +
                   points->path() + " has " + std::to_string(count) + " children");
    return;
  }
  if (vehicle != nullptr)
    PlaceVehicle(*points->child(static_cast<std::size_t>(index)));
}

void Vorlan_GameController::InitializeAudio(vd::SceneObject* /*obj*/, const std::string& name) {
  vd::SceneObject* parent = engine().FindByName("SFXController");
  if (parent == nullptr) {
    vd::Log::Error("No object named SFXController to hold the " + name + " audio source");
    return;
  }
  AudioSource_Parent = parent->ref();
  vd::SceneObject& source = engine().CreateObject(name, parent);
  source.SetWorldPosition(parent->world_position());
  source.SetWorldRotation(parent->world_rotation());
  source.Add<vd::AudioSource>().priority = 128;
}

void Vorlan_GameController::ActivateLevel() {
  Level_Data* level = PlayedLevel();
  if (level == nullptr)
    return;
  for (std::size_t i = 0; i < Levels.size(); ++i) {
    vd::SceneObject* object = Levels[i].LevelObject.get();
    if (object == nullptr)
      continue;
    if (static_cast<int>(i) + 1 == currentLevel) {
      object->SetShown(true);
    } else {
      engine().Destroy(*object);
    }
  }
  const int count = static_cast<int>(level->Objectives.size());
  GameManager::Instance().Objectives = count;
  ObjectivesLeft = count;
  LevelTime = static_cast<float>(level->TimeLimit());
  totaltime = LevelTime;
}

void Vorlan_GameController::LevelSpecificDecisions() {
  Level_Data* level = PlayedLevel();
  if (level == nullptr)
    return;
  if (!level->Objectives.empty())
    ActivateFinishPoint();
  isTimerEnabled = level->isTimeBased;
  SetShown(Game_Elements.Timer, isTimerEnabled);
  if (isTimerEnabled) {
    // The first tick comes at once; a repeating timer's first call would wait for the next frame.
    GameTimer();
    Every(
        1.0, 1.0, [this] { GameTimer(); }, "GameTimer");
  }
}

void Vorlan_GameController::SpawnItem(const vd::TemplateRef& Item, vd::SceneObject* Position) {
  if (Item.empty())
    return;
  if (Position == nullptr) {
    vd::Log::Error("No spawn point for the item " + Item.resource);
    return;
  }
  engine().Service<vd::Content>().Instantiate(Item, Position->world_position(),
                                              Position->world_rotation(), Position);
}

void Vorlan_GameController::CreateItem(vd::SceneObject& Waypoint) {
  // A one-in-N chance; N of 1 or below always hits (Range gives 0 for an empty range).
  const int r = engine().random().Range(0, CoinsChance);
  if (r != 0) {
    vd::Log::Info("Nothing");
    return;
  }
  vd::Log::Info("Coins");
  engine().Service<vd::Content>().Instantiate(CoinPrfab, Waypoint.world_position(),
                                              Waypoint.world_rotation(), &Waypoint);
}

void Vorlan_GameController::SpawnEndlessPrefabs(const std::vector<EndlessPrefabs>& prefabs,
                                                vd::SceneObject& Positions) {
  std::vector<int> indices;
  for (std::size_t i = 0; i < Positions.child_count(); ++i)
    indices.push_back(static_cast<int>(i));
  const std::vector<int> chosen =
      GetRandomItemsFromList(indices, levels_to_spawn_items, engine().random());
  auto& content = engine().Service<vd::Content>();
  for (const int c : chosen) {
    vd::SceneObject* segment = Positions.child(static_cast<std::size_t>(c));
    if (segment == nullptr)
      continue;
    segment->SetShown(true);
    if (prefabs.empty())
      continue;
    std::vector<vd::Ref<vd::SceneObject>> spots;
    for (const auto& child : segment->children())
      spots.push_back(child->ref());
    for (const auto& spot_ref : spots) {
      vd::SceneObject* spot = spot_ref.get();
      if (spot == nullptr)
        continue;
      // The entry is drawn before its chance: two draws per spot.
      const EndlessPrefabs& entry = prefabs[static_cast<std::size_t>(
          engine().random().Range(0, static_cast<int>(prefabs.size())))];
      if (engine().random().Range(0, entry.Chance) == 0 && !entry.Prefab.empty())
        content.Instantiate(entry.Prefab, spot);
    }
  }
}

void Vorlan_GameController::respawn() {
  engine().clock().SetTimeScale(1);
  GameManager::Instance().GameStatus = "Revived";
  // Only a lost level comes back; a won one stays won, or its rewards and ad would come again.
  if (!levelWon)
    outcomeStarted = false;
  SetShown(PlayerMain, true);
  Level_Data* level = PlayedLevel();
  if (level == nullptr)
    return;
  for (std::size_t i = 0; i < level->Objectives.size(); ++i) {
    const vd::SceneObject* finish = level->Objectives[i].FinishPoint.get();
    if (finish == nullptr || !finish->shown_self())
      continue;
    vd::SceneObject* points = RespawnPoints.get();
    if (points == nullptr) {
      vd::Log::Error("No RespawnPoints to bring the vehicle back to");
      return;
    }
    vd::SceneObject* node = points->child(static_cast<std::size_t>(currentLevel - 1));
    if (currentLevel < 1 || node == nullptr) {
      vd::Log::Error("Respawn point " + std::to_string(currentLevel - 1) +
                     " does not exist: RespawnPoints " + points->path() + " has " +
                     std::to_string(points->child_count()) + " children");
      return;
    }
    if (i > 4) {
      if (node->child_count() == 0) {
        vd::Log::Error("Respawn point 0 does not exist: " + node->path() + " has no children");
        return;
      }
      node = node->child(0);
    }
    respawnposition = node->ref();
    break;
  }
  // With no shown finish point and no earlier respawn there is nowhere to go: stay put.
  if (vd::SceneObject* node = respawnposition.get()) {
    if (PlayerMain)
      PlaceVehicle(*node);
  }
  SetShown(Game_Elements.LevelFailed, false);
  engine().clock().SetTimeScale(1);
}

void Vorlan_GameController::ResetCar() {
  vd::SceneObject* vehicle = PlayerMain.get();
  if (vehicle == nullptr)
    return;
  const vd::RigidBody* body = vehicle->Get<vd::RigidBody>();
  if (body != nullptr && glm::length(body->velocity()) < 5.0f)
    vehicle->SetWorldRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

void Vorlan_GameController::PlaceVehicle(vd::SceneObject& node) {
  vd::SceneObject* vehicle = PlayerMain.get();
  if (vehicle == nullptr)
    return;
  vehicle->SetWorldPosition(node.world_position());
  vehicle->SetWorldRotation(node.world_rotation());
  if (auto* body = vehicle->Get<vd::RigidBody>())
    body->ZeroVelocity();
}

// --- objectives and outcome ---

void Vorlan_GameController::ActivateFinishPoint() {
  Level_Data* level = PlayedLevel();
  if (level == nullptr)
    return;
  const auto& objectives = level->Objectives;
  const int n = static_cast<int>(objectives.size());
  const int k = FinishCount;
  int next = 0;
  if (k != 0) {
    if (k - 1 >= 0 && k - 1 < n)
      SetShown(objectives[static_cast<std::size_t>(k - 1)].FinishPoint, false);
    if (k >= n)
      return;  // the last objective is done
    next = k;
  }
  if (next >= n)
    return;
  if (vd::SceneObject* finish = objectives[static_cast<std::size_t>(next)].FinishPoint.get()) {
    finish->SetShown(true);
    PointArrowAt(*finish);
  }
  ShowInstruction();
}

void Vorlan_GameController::ShowInstruction() {
  Level_Data* level = PlayedLevel();
  if (level == nullptr)
    return;
  const int n = static_cast<int>(level->Objectives.size());
  if (FinishCount < 0 || FinishCount >= n) {
    vd::Log::Error("Objective " + std::to_string(FinishCount) + " does not exist: level " +
                   std::to_string(currentLevel) + " has " + std::to_string(n) + " objectives");
    return;
  }
  if (vd::TextLabel* label = Game_Elements.InstructionText.get())
    label->SetText(level->Objectives[static_cast<std::size_t>(FinishCount)].Instruction);
  ++FinishCount;
}

void Vorlan_GameController::OnLevelCheck(int reasonIndex) {
  if (outcomeStarted)
    return;
  Level_Data* level = PlayedLevel();
  if (level == nullptr)
    return;
  const GameManager& session = GameManager::Instance();
  ObjectivesLeft = session.Objectives;
  const bool loose = session.GameStatus == kLoose;
  if (session.Objectives >= 1 && !loose) {
    if (!level->Objectives.empty()) {
      ActivateFinishPoint();
    } else {
      vd::Log::Warning("No Objectives have been defined in the inspector !");
    }
    return;
  }
  if (session.Objectives != 0) {
    DisableAudio();
    if (ReasonBased)
      SetGameOverReason(reasonIndex);
    PlayEffect(SFX_Elements.LevelFailedSFX);
  } else {
    // Won; in mode Endless a loss with nothing left to do also lands here.
    if (!level->Objectives.empty()) {
      ActivateFinishPoint();
    } else {
      vd::Log::Warning("No Objectives have been defined in the inspector !");
    }
    levelWon = true;
    if (level->GiveReward)
      GiveRewards();
    DisableAudio();
    PlayEffect(SFX_Elements.LevelCompleteSFX);
  }
  outcomeStarted = true;
  StartRoutine(OnLevelStatus());
}

vd::Routine Vorlan_GameController::OnLevelStatus() {
  LevelTime = totaltime - LevelTime;
  const int t = TruncateToInt(LevelTime);
  minutes = t / 60;
  seconds = t % 60;
  if (vd::TextLabel* label = timespent.get())
    label->SetText(ClockText(minutes, seconds));
  CancelInvoke();
  GameManager::Instance().PauseTimer();
  SetShown(SFX_Elements.CountDown, false);
  if (GameManager::Instance().GameStatus == kLoose) {
    co_await vd::Seconds(GameLooseDelay);
    SetShown(Game_Elements.LevelFailed, true);
  } else {
    engine().clock().SetTimeScale(1);
    UpdateLevel();
    co_await vd::Seconds(GameWinDelay);
    SetShown(Game_Elements.LevelComplete, true);
    if (currentLevel == PlayableLevels)
      SetShown(Game_Elements.NextButton, false);
  }
  co_await vd::Seconds(2);
  ShowAd();
}

void Vorlan_GameController::SetGameOverReason(int reasonIndex) {
  if (States.empty() || reasonIndex < 0 || static_cast<std::size_t>(reasonIndex) >= States.size()) {
    vd::Log::Error("Game over reason for index " + std::to_string(reasonIndex) +
                   " does not exist !");
    return;
  }
  const GameOver& state = States[static_cast<std::size_t>(reasonIndex)];
  SetShown(Game_Elements.ReasonObject, true);
  if (vd::Image* logo = Game_Elements.GameOverLogo.get())
    logo->picture = state.Icon;
  if (vd::TextLabel* text = Game_Elements.GameOverText.get())
    text->SetText(state.Reason);
}

void Vorlan_GameController::UpdateLevel() {
  Vorlan_ModeManager* registry = Registry();
  const Modes_Data* entry = registry != nullptr ? registry->GetMode_Data(currentMode) : nullptr;
  if (entry == nullptr) {
    vd::Log::Error("The mode registry has no entry for mode " + currentMode +
                   ": no level is unlocked");
    return;
  }
  // Only the first win of the mode's highest open level unlocks the next one.
  if (currentLevel == entry->unlockedLevels && currentLevel < PlayableLevels) {
    registry->UpdateUnlockLevels(currentMode, currentLevel + 1);
    Vorlan_SaveLoad::SaveProgress();
  }
}

void Vorlan_GameController::DisableAudio() {
  for (const auto& music : SFX_Elements.BGMusicLoops)
    SetShown(music, false);
}

void Vorlan_GameController::ShowAd() {
  Vorlan_AdsManager::ShowInterstitial("Game Play - Level : " + std::to_string(currentLevel));
}

void Vorlan_GameController::ShowAlertObject(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= gameModes.size())
    return;
  SetShown(gameModes[static_cast<std::size_t>(index)].alertObject, true);
}

void Vorlan_GameController::PauseGame() {
  engine().clock().SetTimeScale(0);
  engine().SetAudioPaused(true);
}

void Vorlan_GameController::ResumeGame() {
  engine().clock().SetTimeScale(1);
  engine().SetAudioPaused(false);
}

void Vorlan_GameController::RetryLevel() {
  engine().clock().SetTimeScale(1);
  SetShown(Game_Elements.LoadingScreen, true);
  engine().LoadScreen(engine().screen_position());
}

void Vorlan_GameController::NextLevel() {
  engine().clock().SetTimeScale(1);
  if (currentLevel == PlayableLevels)
    return;
  GameManager& session = GameManager::Instance();
  session.CurrentLevel = vd::SaturatingAdd(session.CurrentLevel, 1);
  SetShown(Game_Elements.LoadingScreen, true);
  LoadScene(NextScene);
}

void Vorlan_GameController::MainMenu() {
  engine().clock().SetTimeScale(1);
  SetShown(Game_Elements.LoadingScreen, true);
  LoadScene(PreviousScene);
}

void Vorlan_GameController::playGemAudio() {
  PlayEffect(SFX_Elements.GemCollected);
}

void Vorlan_GameController::playCoinAudio() {
  PlayEffect(SFX_Elements.CoinCollected);
}

void Vorlan_GameController::playHealthAudio() {
  PlayEffect(SFX_Elements.HealthCollected);
}

void Vorlan_GameController::playObjAudio() {
  PlayEffect(SFX_Elements.OBJ);
}

void Vorlan_GameController::ShowMessage(std::string value) {
  vd::TextLabel* label = MessageObj.get();
  if (label == nullptr)
    return;
  label->SetText(std::move(value));
  if (vd::SceneObject* panel = label->object().parent())
    panel->SetShown(true);
}

// --- countdown and rewards ---

void Vorlan_GameController::GameTimer() {
  if (TimerPaused)
    return;
  GameManager& session = GameManager::Instance();
  if (LevelTime >= 0 && session.GameStatus != kLoose && session.Objectives >= 1)
    LevelTime -= 1;
  const int t = TruncateToInt(LevelTime);
  minutes = t / 60;
  seconds = t % 60;
  time = ClockText(minutes, seconds);
  vd::TextLabel* label = Game_Elements.Timer_txt.get();
  if (label != nullptr)
    label->SetText(time);
  if (LevelTime > 0 && LevelTime <= 15) {
    if (label != nullptr)
      label->color = vd::Color{1.0f, 0.0f, 0.0f, 1.0f};
    SetShown(SFX_Elements.CountDown, true);
    if (session.Objectives <= 0)
      SetShown(SFX_Elements.CountDown, false);
  } else if (LevelTime == 0 && session.GameStatus != kLoose && session.Objectives >= 1) {
    SetShown(SFX_Elements.CountDown, false);
    session.GameLoose(0);
  }
}

int Vorlan_GameController::RewardScore(float left, int limit) {
  // A limit of 0 makes the quotient meaningless: no time can have been left of it.
  if (limit == 0)
    return 0;
  // Multiplied before dividing, in double: a whole number of seconds left gives the exact
  // truncated percentage (53 of 100 is 53, not 52.99...).
  return TruncateToInt(static_cast<double>(left) * 100.0 / static_cast<double>(limit));
}

void Vorlan_GameController::GiveRewards() {
  Level_Data* level = PlayedLevel();
  if (level == nullptr)
    return;
  if (level->RewardLevels.empty()) {
    vd::Log::Error("No rewards have been defined in the inspector !");
    return;
  }
  for (std::size_t i = 0; i < level->RewardLevels.size(); ++i)
    CalculateRewardAmount(static_cast<int>(i));
}

void Vorlan_GameController::CalculateRewardAmount(int index) {
  Level_Data* level = PlayedLevel();
  if (level == nullptr)
    return;
  if (index < 0 || static_cast<std::size_t>(index) >= level->RewardLevels.size()) {
    vd::Log::Error("Reward tier " + std::to_string(index) + " does not exist: level " +
                   std::to_string(currentLevel) + " has " +
                   std::to_string(level->RewardLevels.size()) + " tiers");
    return;
  }
  const Reward_Data& tier = level->RewardLevels[static_cast<std::size_t>(index)];
  const int limit = level->TimeLimit();
  const int score = RewardScore(LevelTime, limit);
  TimePerct = limit == 0 ? std::numeric_limits<float>::quiet_NaN()
                         : static_cast<float>(std::clamp(
                               static_cast<double>(LevelTime) * 100.0 / static_cast<double>(limit),
                               -static_cast<double>(std::numeric_limits<float>::max()),
                               static_cast<double>(std::numeric_limits<float>::max())));
  if (score < tier.MinTime || score > tier.MaxTime)
    return;
  for (std::size_t j = 0; j < tier.RewardInfo.size(); ++j) {
    const Reward_Info& info = tier.RewardInfo[j];
    reward = info.RewardAmount;
    vd::Log::Info("Reward # " + std::to_string(j) + "-> " + std::to_string(reward) + " " +
                  std::string(vd::EnumName(info.RewardType)));
    if (info.RewardType == RewardTypes::Coins) {
      if (SaveData::Instance)
        SaveData::Instance->Coins = vd::SaturatingAdd(SaveData::Instance->Coins, reward);
      if (vd::TextLabel* label = LevelReward.get())
        label->SetText(std::to_string(reward));
    }
  }
}

// --- helpers ---

Level_Data* Vorlan_GameController::PlayedLevel() {
  if (currentLevel < 1 || static_cast<std::size_t>(currentLevel) > Levels.size()) {
    vd::Log::Error("Level " + std::to_string(currentLevel) + " does not exist: mode " +
                   (currentMode.empty() ? std::string("(none)") : currentMode) + " has " +
                   std::to_string(Levels.size()) + " levels");
    return nullptr;
  }
  return &Levels[static_cast<std::size_t>(currentLevel - 1)];
}

void Vorlan_GameController::PointArrowAt(vd::SceneObject& finishPoint) {
  // Hidden outside mode Default, or none in the screen: nothing to point.
  if (ArrowPointer* arrow = engine().FindFirst<ArrowPointer>())
    arrow->Target = finishPoint.ref();
}

void Vorlan_GameController::PlayEffect(const vd::AssetPath& clip) {
  vd::SceneObject* fx = FX_AudioSource.get();
  if (fx == nullptr)
    return;
  if (auto* source = fx->Get<vd::AudioSource>())
    source->PlayOnce(clip.file);
}

}  // namespace vorlan
