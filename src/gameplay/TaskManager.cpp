#include "gameplay/TaskManager.h"

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "gameplay/Vorlan_GameController.h"
#include "platform/core/codec.h"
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

// The entries that completing `name` runs, in order: those of the name before the first one of
// another level, so all of the first one's level.
std::vector<std::size_t> EntriesRun(const TaskManager& tasks, const std::string& name) {
  std::vector<std::size_t> run;
  for (std::size_t i = 0; i < tasks.specialTasks.size(); ++i) {
    const SpecialTask& task = tasks.specialTasks[i];
    if (task.taskName != name)
      continue;
    if (!run.empty() && task.levelNo != tasks.specialTasks[run.front()].levelNo)
      break;
    run.push_back(i);
  }
  return run;
}

// Completing a named task of one task manager, as it leads to others through task hooks.
struct TaskNode {
  const TaskManager* tasks;
  std::string name;
  bool operator==(const TaskNode&) const = default;
};

// One step of a chain of task hooks: the task, and its entry whose hook completes the next task.
struct TaskStep {
  TaskNode node;
  std::size_t entry;
  bool operator==(const TaskStep&) const = default;
};

// Finds the chains of task hooks that come back to where they started. Each is reported once, by
// the task manager that holds its first entry by object path and position, at that entry's hook.
class TaskCycles {
 public:
  TaskCycles(const TaskManager& tasks, vd::CheckReport& report) : tasks_(tasks), report_(report) {}

  void Run() {
    for (const SpecialTask& task : tasks_.specialTasks) {
      TaskNode start{&tasks_, task.taskName};
      if (std::find(visited_.begin(), visited_.end(), start) == visited_.end())
        Visit(start);
    }
  }

 private:
  void Visit(const TaskNode& node) {
    visited_.push_back(node);
    const std::vector<std::size_t> entries = EntriesRun(*node.tasks, node.name);
    for (const std::size_t entry : entries) {
      const SpecialTask& task = node.tasks->specialTasks[entry];
      path_.push_back(TaskStep{node, entry});
      for (const vd::HookEntry& hook : task.onTaskCompleted.entries) {
        std::optional<TaskNode> next = Completed(hook, task.levelNo);
        if (!next)
          continue;
        const auto on_path = std::find_if(path_.begin(), path_.end(),
                                          [&](const TaskStep& step) { return step.node == *next; });
        if (on_path != path_.end())
          Found(std::vector<TaskStep>(on_path, path_.end()));
        else if (std::find(visited_.begin(), visited_.end(), *next) == visited_.end())
          Visit(*next);
      }
      path_.pop_back();
    }
  }

  // The task a hook completes, when it is a named task that runs hooks in the same level.
  static std::optional<TaskNode> Completed(const vd::HookEntry& hook, int level) {
    const std::string* name = std::get_if<std::string>(&hook.argument);
    const vd::SceneObject* target = hook.target.get();
    if (name == nullptr || target == nullptr || hook.component != vd::TypeOf<TaskManager>().name ||
        hook.operation != "TaskComplete") {
      return std::nullopt;
    }
    const TaskManager* other = target->Get<TaskManager>();
    if (other == nullptr)
      return std::nullopt;
    const std::vector<std::size_t> run = EntriesRun(*other, *name);
    if (run.empty() || other->specialTasks[run.front()].levelNo != level)
      return std::nullopt;
    return TaskNode{other, *name};
  }

  void Found(std::vector<TaskStep> cycle) {
    const auto order = [](const TaskStep& step) {
      return std::make_tuple(step.node.tasks->object().path(), step.entry);
    };
    std::rotate(cycle.begin(),
                std::min_element(cycle.begin(), cycle.end(),
                                 [&](const TaskStep& a, const TaskStep& b) {
                                   return order(a) < order(b);
                                 }),
                cycle.end());
    if (cycle.front().node.tasks != &tasks_ ||
        std::find(reported_.begin(), reported_.end(), cycle) != reported_.end()) {
      return;
    }
    std::string text = "completing " + Named(cycle.front().node);
    for (std::size_t k = 1; k <= cycle.size(); ++k) {
      text += (k == 1 ? " completes " : ", which completes ") + Named(cycle[k % cycle.size()].node);
    }
    const SpecialTask& task = tasks_.specialTasks[cycle.front().entry];
    report_.Error(tasks_.object(),
                  report_.Label(&tasks_.specialTasks) + "[" +
                      std::to_string(cycle.front().entry) + "]." +
                      vd::FieldName(task, task.onTaskCompleted),
                  text + " again: a cycle of task hooks");
    reported_.push_back(std::move(cycle));
  }

  // The task by name, and by its task manager's object when that is another one.
  std::string Named(const TaskNode& node) const {
    std::string named = "\"" + node.name + "\"";
    if (node.tasks != &tasks_)
      named += " of " + node.tasks->object().path().substr(1);
    return named;
  }

  const TaskManager& tasks_;
  vd::CheckReport& report_;
  std::vector<TaskNode> visited_;
  std::vector<TaskStep> path_;
  std::vector<std::vector<TaskStep>> reported_;
};

void CheckTaskHooks(const TaskManager& tasks, vd::CheckReport& report) {
  TaskCycles(tasks, report).Run();
}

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
      .op("Revive", &TaskManager::Revive)
      .check(&CheckTaskHooks);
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
  const auto holds = [&taskName](const std::vector<std::string>& names) {
    return std::find(names.begin(), names.end(), taskName) != names.end();
  };
  if (holds(completedTasks) || holds(tasksUnderway)) {
    vd::Log::Warning("TaskManager.TaskComplete on " + object().path() + ": the task \"" +
                     taskName + "\" is " +
                     (holds(completedTasks) ? "already complete" : "being completed"));
    return;
  }
  Vorlan_GameController* game = Controller("TaskComplete");
  if (game == nullptr)
    return;
  // Marked while its hooks run, so that a hook completing it again cannot recurse.
  tasksUnderway.push_back(taskName);
  bool counts = true;
  for (const SpecialTask& task : specialTasks) {
    if (task.taskName != taskName)
      continue;
    // A task of another level ends it here, even if a later entry of the name is this level's.
    if (task.levelNo != game->SpecifyCurrentLevel()) {
      counts = false;
      break;
    }
    task.onTaskCompleted.Invoke();
  }
  std::erase(tasksUnderway, taskName);
  if (!counts)
    return;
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
