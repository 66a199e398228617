#include "gameplay/Vorlan_GameController.h"

#include <optional>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "economy/Vorlan_AdsManager.h"
#include "gameplay/ArrowPointer.h"
#include "gameplay/VehicleHealth.h"
#include "gameplay/VehiclePlacement.h"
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

constexpr int kFullHealth = 100;  // the health bar's scale; HealthReductionOutOF100 is out of it
constexpr int kEffectsPriority = 128;
constexpr int kTimeUpReason = 0;  // the loss reason of a countdown that ran out
constexpr vd::Color kCountdownWarningColor{1.0f, 0.0f, 0.0f, 1.0f};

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
      .range(0, kFullHealth)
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
  GameManager::Instance().SetLevelStatus(LevelStatus::Playing);
  engine().clock().SetTimeScale(1);
  engine().SetAudioPaused(false);
  Init();
  Vorlan_AdsManager::HideBanner();
}

void Vorlan_GameController::Init() {
  GameManager& session = GameManager::Instance();
  if (!session.Initialized)
    session.InitializeGame();
  setup.SetLevel(SpecifyCurrentLevel());
  if (!InitializeModesData())
    return;
  // A level number the mode does not have: nothing to set up.
  Level_Data* level = PlayedLevel();
  if (level == nullptr)
    return;
  InitializeLevel();
  ActivateLevel();
  LevelSpecificDecisions();

  const ModeRules rules = setup.rules();
  if (vd::SceneObject* levelObject = level->LevelObject.get()) {
    if (rules.coinsOnSpots) {
      // Copied first: a coin becomes a child of its spot, not of the level.
      std::vector<vd::Ref<vd::SceneObject>> spots;
      for (const auto& child : levelObject->children())
        spots.push_back(child->ref());
      for (const auto& spot : spots) {
        if (vd::SceneObject* waypoint = spot.get())
          CreateItem(*waypoint);
      }
    } else if (rules.endlessSegments) {
      SpawnEndlessPrefabs(EndlessObjects, *levelObject);
    }
  }
  if (!rules.pointsArrow) {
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
  currentMode = LevelSetup::PlayedModeName(session.EditorSession, gameModes.empty(), debugMode,
                                          session.CurrentMode);
  GameModesData* mode = setup.Choose(gameModes, currentMode);
  if (mode == nullptr) {
    vd::Log::Error("Current mode doesnt have any data in gameplay scene");
    return false;
  }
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
    bar->max = kFullHealth;
    bar->SetValue(kFullHealth);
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
  const StartPlacement placement = setup.rules().start;
  if (placement == StartPlacement::Authored)
    return;
  vd::SceneObject* points = spawnPoints.get();
  if (points == nullptr) {
    vd::Log::Error("Mode " + currentMode + " has no modeSpawnPoints to start the vehicle at");
    return;
  }
  const int count = static_cast<int>(points->child_count());
  const int index = StartSpot(placement, setup.level(), count, engine().random());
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
  source.Add<vd::AudioSource>().priority = kEffectsPriority;
}

void Vorlan_GameController::ActivateLevel() {
  Level_Data* level = PlayedLevel();
  if (level == nullptr)
    return;
  const std::vector<Level_Data>& levels = setup.levels();
  for (std::size_t i = 0; i < levels.size(); ++i) {
    vd::SceneObject* object = levels[i].LevelObject.get();
    if (object == nullptr)
      continue;
    if (static_cast<int>(i) + 1 == setup.level()) {
      object->SetShown(true);
    } else {
      engine().Destroy(*object);
    }
  }
  const int count = static_cast<int>(level->Objectives.size());
  GameManager::Instance().Objectives = count;
  ObjectivesLeft = count;
  countdown.Start(level->TimeLimit(), level->isTimeBased);
  LevelTime = countdown.total();
}

void Vorlan_GameController::LevelSpecificDecisions() {
  Level_Data* level = PlayedLevel();
  if (level == nullptr)
    return;
  if (!level->Objectives.empty())
    ActivateFinishPoint();
  SetShown(Game_Elements.Timer, countdown.enabled());
  if (countdown.enabled()) {
    // The first tick comes at once; a repeating timer's first call would wait for the next frame.
    GameTimer();
    Every(
        Countdown::kTickSeconds, Countdown::kTickSeconds, [this] { GameTimer(); }, "GameTimer");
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
  if (!LevelSetup::DrawsHit(CoinsChance, engine().random())) {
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
      LevelSetup::DrawDistinct(indices, levels_to_spawn_items, engine().random());
  auto& content = engine().Service<vd::Content>();
  for (const int c : chosen) {
    vd::SceneObject* segment = Positions.child(static_cast<std::size_t>(c));
    if (segment == nullptr)
      continue;
    segment->SetShown(true);
    std::vector<vd::Ref<vd::SceneObject>> spots;
    for (const auto& child : segment->children())
      spots.push_back(child->ref());
    for (const auto& spot_ref : spots) {
      vd::SceneObject* spot = spot_ref.get();
      if (spot == nullptr)
        continue;
      if (const EndlessPrefabs* entry = LevelSetup::DrawSpawnable(prefabs, engine().random()))
        content.Instantiate(entry->Prefab, spot);
    }
  }
}

void Vorlan_GameController::respawn() {
  engine().clock().SetTimeScale(1);
  GameManager::Instance().SetLevelStatus(LevelStatus::Revived);
  // Only a lost level comes back; a won one stays won, or its rewards and ad would come again.
  outcome.Revive();
  SetShown(PlayerMain, true);
  Level_Data* level = PlayedLevel();
  if (level == nullptr)
    return;
  std::vector<bool> shown;
  for (const Objectives_Info& objective : level->Objectives) {
    const vd::SceneObject* finish = objective.FinishPoint.get();
    shown.push_back(finish != nullptr && finish->shown_self());
  }
  if (const std::optional<std::size_t> objective = FirstShownObjective(shown)) {
    vd::SceneObject* points = RespawnPoints.get();
    if (points == nullptr) {
      vd::Log::Error("No RespawnPoints to bring the vehicle back to");
      return;
    }
    const int played = setup.level();
    const RespawnSpot spot = RespawnSpotFor(*objective, played);
    vd::SceneObject* node = points->child(spot.point);
    if (played < 1 || node == nullptr) {
      vd::Log::Error("Respawn point " + std::to_string(played - 1) +
                     " does not exist: RespawnPoints " + points->path() + " has " +
                     std::to_string(points->child_count()) + " children");
      return;
    }
    if (spot.firstChild) {
      if (node->child_count() == 0) {
        vd::Log::Error("Respawn point 0 does not exist: " + node->path() + " has no children");
        return;
      }
      node = node->child(0);
    }
    respawnPosition = node->ref();
  }
  // With no shown finish point and no earlier respawn there is nowhere to go: stay put.
  if (vd::SceneObject* node = respawnPosition.get()) {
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
  if (body != nullptr && glm::length(body->velocity()) < kUprightBelowSpeed)
    vehicle->SetWorldRotation(glm::identity<glm::quat>());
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
                   std::to_string(setup.level()) + " has " + std::to_string(n) + " objectives");
    return;
  }
  if (vd::TextLabel* label = Game_Elements.InstructionText.get())
    label->SetText(level->Objectives[static_cast<std::size_t>(FinishCount)].Instruction);
  ++FinishCount;
}

void Vorlan_GameController::OnLevelCheck(int reasonIndex) {
  if (outcome.started())
    return;
  Level_Data* level = PlayedLevel();
  if (level == nullptr)
    return;
  const GameManager& session = GameManager::Instance();
  ObjectivesLeft = session.Objectives;
  switch (outcome.Check(session.Objectives, session.LevelLost())) {
    case LevelCheck::Ignored:
      return;
    case LevelCheck::NextObjective:
      AdvanceObjective(*level);
      return;
    case LevelCheck::Lost:
      DisableAudio();
      if (ReasonBased)
        SetGameOverReason(reasonIndex);
      PlayEffect(SFX_Elements.LevelFailedSFX);
      break;
    case LevelCheck::Won:
      AdvanceObjective(*level);
      if (level->GiveReward)
        GiveRewards();
      DisableAudio();
      PlayEffect(SFX_Elements.LevelCompleteSFX);
      break;
  }
  StartRoutine(OnLevelStatus());
}

void Vorlan_GameController::AdvanceObjective(const Level_Data& level) {
  if (!level.Objectives.empty()) {
    ActivateFinishPoint();
  } else {
    vd::Log::Warning("No Objectives have been defined in the inspector !");
  }
}

vd::Routine Vorlan_GameController::OnLevelStatus() {
  LevelTime = countdown.Spent(LevelTime);
  if (vd::TextLabel* label = timespent.get())
    label->SetText(Countdown::ClockText(LevelTime));
  CancelInvoke();
  GameManager::Instance().PauseTimer();
  SetShown(SFX_Elements.CountDown, false);
  if (GameManager::Instance().LevelLost()) {
    co_await vd::Seconds(GameLooseDelay);
    SetShown(Game_Elements.LevelFailed, true);
  } else {
    engine().clock().SetTimeScale(1);
    UpdateLevel();
    co_await vd::Seconds(GameWinDelay);
    SetShown(Game_Elements.LevelComplete, true);
    if (LevelOutcome::IsLastLevel(setup.level(), PlayableLevels))
      SetShown(Game_Elements.NextButton, false);
  }
  co_await vd::Seconds(LevelOutcome::kAdDelaySeconds);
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
  const int played = setup.level();
  if (LevelOutcome::UnlocksNextLevel(played, entry->unlockedLevels, PlayableLevels)) {
    registry->UpdateUnlockLevels(currentMode, played + 1);
    Vorlan_SaveLoad::SaveProgress();
  }
}

void Vorlan_GameController::DisableAudio() {
  for (const auto& music : SFX_Elements.BGMusicLoops)
    SetShown(music, false);
}

void Vorlan_GameController::ShowAd() {
  Vorlan_AdsManager::ShowInterstitial("Game Play - Level : " + std::to_string(setup.level()));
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
  if (LevelOutcome::IsLastLevel(setup.level(), PlayableLevels))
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
  const Countdown::Tick tick = countdown.Step(LevelTime, session.LevelLost(), session.Objectives);
  vd::TextLabel* label = Game_Elements.Timer_txt.get();
  if (label != nullptr)
    label->SetText(countdown.shown());
  if (tick.warning) {
    if (label != nullptr)
      label->color = kCountdownWarningColor;
    SetShown(SFX_Elements.CountDown, true);
    if (session.Objectives <= 0)
      SetShown(SFX_Elements.CountDown, false);
  } else if (tick.ranOut) {
    SetShown(SFX_Elements.CountDown, false);
    session.GameLoose(kTimeUpReason);
  }
}

void Vorlan_GameController::GiveRewards() {
  Level_Data* level = PlayedLevel();
  if (level == nullptr)
    return;
  if (level->RewardLevels.empty()) {
    vd::Log::Error("No rewards have been defined in the inspector !");
    return;
  }
  for (const RewardPayment& payment :
       payout.Pay(level->RewardLevels, LevelTime, level->TimeLimit())) {
    vd::Log::Info("Reward # " + std::to_string(payment.entry) + "-> " +
                  std::to_string(payment.amount) + " " + std::string(vd::EnumName(payment.type)));
    if (payment.type != RewardTypes::Coins)
      continue;
    if (SaveData::Instance)
      SaveData::Instance->Coins = vd::SaturatingAdd(SaveData::Instance->Coins, payment.amount);
    if (vd::TextLabel* label = LevelReward.get())
      label->SetText(std::to_string(payment.amount));
  }
}

// --- helpers ---

Level_Data* Vorlan_GameController::PlayedLevel() {
  Level_Data* level = setup.PlayedLevel();
  if (level == nullptr) {
    vd::Log::Error("Level " + std::to_string(setup.level()) + " does not exist: mode " +
                   (currentMode.empty() ? std::string("(none)") : currentMode) + " has " +
                   std::to_string(setup.levels().size()) + " levels");
  }
  return level;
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
