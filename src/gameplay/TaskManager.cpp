#include "gameplay/TaskManager.h"

#include <algorithm>

#include "gameplay/Vorlan_GameController.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/vehicle.h"
#include "progress/SaveData.h"
#include "progress/Vorlan_SaveLoad.h"
#include "session/GameManager.h"

namespace vorlan {
namespace {

constexpr int kRepairPrice = 500;
constexpr int kObjectiveReportReason = 0;  // an objective report carries no loss reason

}  // namespace

void SpecialTask::Describe(vd::Describer<SpecialTask>& d) {
  d.name("SpecialTask")
      .field("taskName", &SpecialTask::taskName)
      .field("levelNo", &SpecialTask::levelNo)
      .field("onTaskCompleted", &SpecialTask::onTaskCompleted);
}

void TaskManager::Describe(vd::Describer<TaskManager>& d) {
  d.name("TaskManager")
      .field("specialTasks", &TaskManager::specialTasks)
      .op("TaskComplete", static_cast<void (TaskManager::*)()>(&TaskManager::TaskComplete))
      .op("TaskComplete", &TaskManager::TaskCompleteNamed)
      .op("GameLoose", &TaskManager::GameLoose)
      .op("PauseTimer", &TaskManager::PauseTimer)
      .op("ResumeTimer", &TaskManager::ResumeTimer)
      .op("repairCar", &TaskManager::repairCar)
      .op("Revive", &TaskManager::Revive);
}

void TaskManager::OnStarted() {
  if (auto* found = engine().FindFirst<Vorlan_GameController>())
    controller = found->RefAs<Vorlan_GameController>();
}

Vorlan_GameController* TaskManager::Controller(const char* operation) {
  if (controller.gone()) {
    if (auto* found = engine().FindFirst<Vorlan_GameController>())
      controller = found->RefAs<Vorlan_GameController>();
  }
  Vorlan_GameController* found = controller.get();
  if (found == nullptr) {
    vd::Log::Error(std::string("TaskManager.") + operation + " on " + object().path() +
                   ": no gameplay controller in the screen");
  }
  return found;
}

void TaskManager::TaskComplete() {
  GameManager& session = GameManager::Instance();
  if (session.Objectives > 0)
    --session.Objectives;
  if (Vorlan_GameController* game = Controller("TaskComplete"))
    game->OnLevelCheck(kObjectiveReportReason);
}

void TaskManager::TaskComplete(std::string taskName) {
  if (std::find(completedTasks.begin(), completedTasks.end(), taskName) != completedTasks.end())
    return;
  Vorlan_GameController* game = Controller("TaskComplete");
  if (game == nullptr)
    return;
  for (const SpecialTask& task : specialTasks) {
    if (task.taskName != taskName)
      continue;
    // A task of another level ends it here, even if a later entry of the name is this level's.
    if (task.levelNo != game->SpecifyCurrentLevel())
      return;
    task.onTaskCompleted.Invoke();
  }
  completedTasks.push_back(std::move(taskName));
  TaskComplete();
}

void TaskManager::GameLoose(int reasonIndex) {
  Vorlan_GameController* game = Controller("GameLoose");
  if (game == nullptr)
    return;
  GameManager& session = GameManager::Instance();
  if (!game->mode_rules().lossNeedsOpenObjective) {
    if (session.LevelLost())
      return;
  } else {
    // A level whose objectives are all done cannot be lost.
    if (session.Objectives <= 0)
      return;
    vd::Log::Info(session.GameStatus);
    if (session.LevelLost()) {
      vd::Log::Warning("Game loose being called multiple times !");
      return;
    }
  }
  session.SetLevelStatus(LevelStatus::Lost);
  game->OnLevelCheck(reasonIndex);
}

void TaskManager::PauseTimer() {
  if (Vorlan_GameController* game = Controller("PauseTimer"))
    game->TimerPaused = true;
}

void TaskManager::ResumeTimer() {
  if (Vorlan_GameController* game = Controller("ResumeTimer"))
    game->TimerPaused = false;
}

void TaskManager::repairCar() {
  Vorlan_GameController* game = Controller("repairCar");
  if (game == nullptr)
    return;
  // Nothing is charged for a repair that cannot happen.
  if (engine().FindFirst<vd::VehicleController>() == nullptr) {
    vd::Log::Warning("TaskManager.repairCar: no vehicle shown to repair");
    game->ShowMessage("Nothing to repair");
    return;
  }
  SaveData* progress = SaveData::Instance.get();
  if (progress == nullptr || progress->Coins <= kRepairPrice) {
    game->ShowMessage("Not Enough Coins");
    return;
  }
  progress->Coins -= kRepairPrice;
  Vorlan_SaveLoad::SaveProgress();
  RepairFirstVehicle(engine(), "TaskManager.repairCar");
  game->ShowMessage("Repaired: -500$ Deducted");
}

void TaskManager::Revive() {
  Vorlan_GameController* game = Controller("Revive");
  RepairFirstVehicle(engine(), "TaskManager.Revive");
  if (game != nullptr)
    game->respawn();
}

bool RepairFirstVehicle(vd::Engine& engine, const std::string& what) {
  auto* vehicle = engine.FindFirst<vd::VehicleController>();
  if (vehicle == nullptr) {
    vd::Log::Error(what + ": no vehicle shown to repair");
    return false;
  }
  vehicle->Repair();
  return true;
}

}  // namespace vorlan
