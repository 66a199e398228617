// The gameplay controller's level in play: the vehicle's placement and revival, the objectives,
// the countdown, the outcome and its rewards.
#include "gameplay/Vorlan_GameController.h"

#include <optional>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "gameplay/TaskManager.h"
#include "gameplay/VehiclePlacement.h"
#include "gameplay/VehicleSounds.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/saturating.h"
#include "platform/physics/physics.h"
#include "platform/physics/vehicle.h"
#include "progress/SaveData.h"
#include "progress/Vorlan_ModeManager.h"
#include "progress/Vorlan_SaveLoad.h"

namespace vorlan {
namespace {

constexpr int kTimeUpReason = 0;  // the loss reason of a countdown that ran out
constexpr vd::Color kCountdownWarningColor{1.0f, 0.0f, 0.0f, 1.0f};
constexpr double kGoSeconds = 0.8;
constexpr int kFullScore = 100;                 // how long "Go!" stays

using vd::SetShown;

}  // namespace

// --- placement and revival ---

void Vorlan_GameController::PlaceChosenVehicle(int player) {
  // A fault here stops the placement only: the health bar and the effects audio still follow.
  if (player < 0 || static_cast<std::size_t>(player) >= Players.size()) {
    vd::Log::Error("Vehicle " + std::to_string(player) + " does not exist: Players holds " +
                   std::to_string(Players.size()) + " vehicles");
    return;
  }
  PlayerMain = Players[static_cast<std::size_t>(player)];
  vd::SceneObject* vehicle = PlayerMain.get();
  if (vehicle != nullptr) {
    vehicle->SetShown(true);
    GiveSounds(*vehicle);
  }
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

void Vorlan_GameController::GiveSounds(vd::SceneObject& vehicle) {
  for (vd::VehicleController* controller : vehicle.GetAllInChildren<vd::VehicleController>(true)) {
    vd::SceneObject& car = controller->object();
    if (car.Get<VehicleSounds>() != nullptr)
      continue;
    auto& sounds = car.Add<VehicleSounds>();
    sounds.EngineClip = SFX_Elements.EngineLoop;
    sounds.SquealClip = SFX_Elements.TyreSqueal;
    sounds.ImpactClip = SFX_Elements.Impact;
  }
}

void Vorlan_GameController::respawn() {
  engine().clock().SetTimeScale(kNormalTimeScale);
  GameManager::Instance().SetLevelStatus(LevelStatus::Revived);
  // Only a lost level comes back; a won one stays won, or its rewards and ad would come again.
  if (outcome.Revive())
    ReviveCountdown();
  SetShown(PlayerMain, true);
  Level_Data* level = PlayedLevel();
  if (level == nullptr || !FindRespawnPoint(*level))
    return;
  // With no shown finish point and no earlier respawn there is nowhere to go: stay put.
  if (vd::SceneObject* node = respawnPosition.get()) {
    if (PlayerMain)
      PlaceVehicle(*node);
  }
  SetShown(Game_Elements.LevelFailed, false);
  engine().clock().SetTimeScale(kNormalTimeScale);
}

bool Vorlan_GameController::FindRespawnPoint(const Level_Data& level) {
  std::vector<bool> shown;
  for (const Objectives_Info& objective : level.Objectives) {
    const vd::SceneObject* finish = objective.FinishPoint.get();
    shown.push_back(finish != nullptr && finish->shown_self());
  }
  if (const std::optional<std::size_t> objective = FirstShownObjective(shown)) {
    vd::SceneObject* points = RespawnPoints.get();
    if (points == nullptr) {
      vd::Log::Error("No RespawnPoints to bring the vehicle back to");
      return false;
    }
    const int played = setup.level();
    const RespawnSpot spot = RespawnSpotFor(*objective, played);
    vd::SceneObject* node = points->child(spot.point);
    if (played < 1 || node == nullptr) {
      vd::Log::Error("Respawn point " + std::to_string(played - 1) +
                     " does not exist: RespawnPoints " + points->path() + " has " +
                     std::to_string(points->child_count()) + " children");
      return false;
    }
    if (spot.firstChild) {
      if (node->child_count() == 0) {
        vd::Log::Error("Respawn point 0 does not exist: " + node->path() + " has no children");
        return false;
      }
      node = node->child(0);
    }
    respawnPosition = node->ref();
  }
  return true;
}

void Vorlan_GameController::ResetCar() {
  vd::SceneObject* vehicle = PlayerMain.get();
  if (vehicle == nullptr)
    return;
  const vd::RigidBody* body = vehicle->Get<vd::RigidBody>();
  if (body != nullptr && glm::length(body->velocity()) < kUprightBelowSpeed)
    vehicle->SetWorldRotation(glm::identity<glm::quat>());
}

void Vorlan_GameController::PlaceVehicle(const vd::SceneObject& node) {
  PlaceVehicle(node.world_position(), node.world_rotation());
}

void Vorlan_GameController::PlaceVehicle(glm::vec3 position, glm::quat rotation) {
  vd::SceneObject* vehicle = PlayerMain.get();
  if (vehicle == nullptr)
    return;
  vehicle->SetWorldPosition(position);
  vehicle->SetWorldRotation(rotation);
  if (auto* body = vehicle->Get<vd::RigidBody>()) {
    body->ZeroVelocity();
    body->ZeroAngularVelocity();
  }
}

void Vorlan_GameController::OnFrame() {
  if (holdingStart)
    HoldVehicle();
  if (runClockStarted && !outcome.started())
    drivenSeconds += engine().clock().delta();
  WatchFall();
}

vd::VehicleController* Vorlan_GameController::played_vehicle() const {
  vd::SceneObject* vehicle = PlayerMain.get();
  return vehicle != nullptr ? vehicle->GetInChildren<vd::VehicleController>() : nullptr;
}

void Vorlan_GameController::HoldVehicle() {
  // Each frame, so that a vehicle placed during the count is held too.
  if (vd::VehicleController* vehicle = played_vehicle())
    vehicle->SetHeld(true);
}

vd::Routine Vorlan_GameController::StartSequence() {
  holdingStart = true;
  HoldVehicle();
  if (vd::TextLabel* label = StartText.get())
    label->object().SetShown(true);
  for (int left = StartCount; left > 0; --left) {
    if (vd::TextLabel* label = StartText.get())
      label->SetText(std::to_string(left));
    if (!SFX_Elements.StartBeep.file.empty())
      PlayEffect(SFX_Elements.StartBeep);
    co_await vd::Seconds(1.0);
  }
  holdingStart = false;
  // The input given meanwhile drives from now on.
  if (vd::VehicleController* vehicle = played_vehicle())
    vehicle->SetHeld(false);
  if (vd::TextLabel* label = StartText.get())
    label->SetText("Go!");
  if (!SFX_Elements.GoBeep.file.empty())
    PlayEffect(SFX_Elements.GoBeep);
  if (!outcome.started())
    StartClock();
  co_await vd::Seconds(kGoSeconds);
  if (vd::TextLabel* label = StartText.get())
    label->object().SetShown(false);
}

void Vorlan_GameController::WatchFall() {
  vd::SceneObject* vehicle = PlayerMain.get();
  // Quietly: a level number the mode lacks was reported at set-up.
  const Level_Data* level = setup.PlayedLevel();
  if (vehicle == nullptr || level == nullptr || !vehicle->shown())
    return;
  switch (outcome.Fall(level->FallHeight, level->RespawnOnFall, vehicle->world_position().y)) {
    case FallCheck::Stays:
      return;
    case FallCheck::Respawns:
      if (RespawnAfterFall(*level))
        return;
      break;  // nowhere to go back to: lost after all
    case FallCheck::Lost:
      break;
  }
  // The same report as a wreck: the mode's rule of what may still be lost applies to it too.
  if (auto* manager = engine().FindFirst<TaskManager>()) {
    manager->GameLoose(FallReason);
  } else {
    vd::Log::Error("The vehicle " + vehicle->path() +
                   " fell off the level but no TaskManager is shown to report the loss to");
  }
}

bool Vorlan_GameController::RespawnAfterFall(const Level_Data& level) {
  if (reachedPlacement) {
    PlaceVehicle(reachedPlacement->position, reachedPlacement->rotation);
    return true;
  }
  const vd::SceneObject* node = FindRespawnPoint(level) ? respawnPosition.get() : nullptr;
  if (node == nullptr) {
    vd::Log::Error("The vehicle fell off level " + std::to_string(setup.level()) +
                   " and there is nowhere to bring it back to");
    return false;
  }
  PlaceVehicle(*node);
  return true;
}

// --- objectives and outcome ---

vd::SceneObject* Vorlan_GameController::current_finish() const {
  const int level = current_level();
  if (level < 1 || static_cast<std::size_t>(level) > levels().size())
    return nullptr;
  for (const Objectives_Info& objective : levels()[static_cast<std::size_t>(level - 1)].Objectives) {
    vd::SceneObject* finish = objective.FinishPoint.get();
    if (finish != nullptr && finish->shown())
      return finish;
  }
  return nullptr;
}

void Vorlan_GameController::ActivateFinishPoint() {
  Level_Data* level = PlayedLevel();
  if (level == nullptr)
    return;
  const auto& objectives = level->Objectives;
  const int n = static_cast<int>(objectives.size());
  const int k = FinishCount;
  int next = 0;
  if (k != 0) {
    if (k - 1 >= 0 && k - 1 < n) {
      // Reached: a fall comes back to where it stands now (the arrow may move it later).
      if (vd::SceneObject* reached = objectives[static_cast<std::size_t>(k - 1)].FinishPoint.get())
        reachedPlacement = vd::Placement{reached->world_position(), reached->world_rotation()};
      SetShown(objectives[static_cast<std::size_t>(k - 1)].FinishPoint, false);
    }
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
  const float left = LevelTime;
  LevelTime = countdown.Stop(LevelTime);
  if (vd::TextLabel* label = timespent.get())
    label->SetText(Countdown::ClockText(seconds_taken()));
  CancelInvoke();
  GameManager::Instance().PauseTimer();
  SetShown(SFX_Elements.CountDown, false);
  const bool lost = GameManager::Instance().LevelLost();
  if (!lost) {
    engine().clock().SetTimeScale(kNormalTimeScale);
    // Before the unlock, whose save then keeps the best result too.
    RecordBest(left);
    UpdateLevel();
  }
  // A win's coins (also an Endless loss with nothing open, which pays the tiers) and the next
  // level's unlock are kept by one save here, before any panel: a player who quits on the panel
  // keeps them.
  if (outcome.won())
    Vorlan_SaveLoad::SaveProgress();
  // A revive before the loss panel or its ad ends this outcome: the level goes on.
  const int revives = outcome.revives();
  if (lost) {
    co_await vd::Seconds(GameLooseDelay);
    if (outcome.revives() != revives)
      co_return;
    SetShown(Game_Elements.LevelFailed, true);
  } else {
    co_await vd::Seconds(GameWinDelay);
    SetShown(Game_Elements.LevelComplete, true);
    // Next leads on to the closing panel after the last level; without one it has nowhere to go.
    if (LevelOutcome::IsLastLevel(setup.level(), PlayableLevels) && !Game_Elements.FinalComplete)
      SetShown(Game_Elements.NextButton, false);
  }
  co_await vd::Seconds(LevelOutcome::kAdDelaySeconds);
  if (outcome.revives() != revives)
    co_return;
  ShowAd();
}

std::string Vorlan_GameController::StarsLine(int stars) {
  std::string line;
  for (int i = 0; i < 3; ++i)
    line += i < stars ? "\xE2\x98\x85" : "\xE2\x98\x86";  // a filled and a hollow star
  return line;
}

void Vorlan_GameController::RecordBest(float left) {
  SaveData* record = SaveData::Instance.get();
  if (record == nullptr)
    return;
  // A level without a countdown has no limit to score against: a win is all its stars.
  const bool timed = countdown.enabled();
  const int stars =
      StarsFor(timed ? RewardScore(left, static_cast<int>(countdown.total())) : kFullScore);
  const int seconds = static_cast<int>(seconds_taken());
  record->RecordWin(currentMode, setup.level(), seconds, stars);
  if (vd::TextLabel* label = StarsText.get())
    label->SetText(StarsLine(stars));
  const LevelRecord* best = record->FindLevelRecord(currentMode, setup.level());
  if (vd::TextLabel* label = BestTimeText.get()) {
    label->SetText(best != nullptr && best->BestSeconds > 0
                       ? Countdown::ClockText(static_cast<float>(best->BestSeconds))
                       : std::string("--:--"));
  }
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
  Vorlan_ModeManager* registry = Vorlan_ModeManager::Instance.get();
  const Modes_Data* entry = registry != nullptr ? registry->GetMode_Data(currentMode) : nullptr;
  if (entry == nullptr) {
    vd::Log::Error("The mode registry has no entry for mode " + currentMode +
                   ": no level is unlocked");
    return;
  }
  const int played = setup.level();
  // The outcome routine saves the record after this.
  if (LevelOutcome::UnlocksNextLevel(played, entry->unlockedLevels, PlayableLevels))
    registry->UpdateUnlockLevels(currentMode, played + 1);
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
    if (session.Objectives > 0 && !SFX_Elements.CountdownBeep.file.empty())
      PlayEffect(SFX_Elements.CountdownBeep);
    if (session.Objectives <= 0)
      SetShown(SFX_Elements.CountDown, false);
  } else if (tick.ranOut) {
    SetShown(SFX_Elements.CountDown, false);
    session.GameLoose(kTimeUpReason);
  }
}

float Vorlan_GameController::seconds_taken() const {
  // LevelTime holds the seconds spent once the outcome stopped the countdown.
  return countdown.enabled() ? LevelTime : static_cast<float>(drivenSeconds);
}

void Vorlan_GameController::StartClock() {
  runClockStarted = true;
  if (!countdown.enabled())
    return;
  // The first tick comes at once; a repeating timer's first call would wait for the next frame.
  GameTimer();
  RunCountdown();
}

void Vorlan_GameController::RunCountdown() {
  Every(
      Countdown::kTickSeconds, Countdown::kTickSeconds, [this] { GameTimer(); }, "GameTimer");
}

void Vorlan_GameController::ReviveCountdown() {
  if (!countdown.enabled())
    return;
  const Countdown::Revival revival = countdown.Revive(ReviveSeconds);
  // The outcome left the seconds spent here; a later win scores by the seconds left.
  LevelTime = revival.left;
  if (!revival.runs)
    return;
  TimerPaused = false;
  if (vd::TextLabel* label = Game_Elements.Timer_txt.get()) {
    label->SetText(Countdown::ClockText(LevelTime));
    label->color = timerColor;
  }
  RunCountdown();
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

}  // namespace vorlan
