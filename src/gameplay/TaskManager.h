// The level's hub of task hooks: forwards objective and loss reports to the gameplay controller,
// completes named level tasks once each, pauses and resumes the countdown, and repairs or revives
// the vehicle. Most of its operations are bound to the level's buttons and event hooks.
// Its check reports named tasks whose hooks complete one another round in a circle.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event_hook.h"
#include "platform/core/ref.h"
#include "platform/core/reflection.h"

namespace vorlan {

class Vorlan_GameController;

// A named task that counts in one level only.
struct SpecialTask {
  std::string taskName;
  int levelNo = 0;  // counted from 1
  vd::EventHook onTaskCompleted;

  static void Describe(vd::Describer<SpecialTask>& d);
};

class TaskManager : public vd::Component {
 public:
  std::vector<SpecialTask> specialTasks;

 private:
  vd::Ref<Vorlan_GameController> controller;
  std::vector<std::string> completedTasks;  // in this load of the screen
  std::vector<std::string> tasksUnderway;  // whose hooks are running now

 public:
  // One objective report.
  void TaskComplete();
  // Completes a named task once; a task of another level is neither recorded nor reported. A task
  // already complete, or whose hooks are running now, is left alone with a warning.
  void TaskComplete(std::string taskName);
  void GameLoose(int reasonIndex);
  void PauseTimer();
  void ResumeTimer();
  // Repairs the first active vehicle for 500 coins (more than 500 needed).
  void repairCar();
  // Repairs the vehicle and brings it back into the level, for nothing.
  void Revive();

  const std::vector<std::string>& completed_tasks() const { return completedTasks; }

  void OnStarted() override;
  static void Describe(vd::Describer<TaskManager>& d);

 private:
  // The controller found at start, or looked up again when it is gone; null (with an error line
  // naming the operation) when the screen has none.
  Vorlan_GameController* Controller(const char* operation);
  void TaskCompleteNamed(std::string taskName) { TaskComplete(std::move(taskName)); }
};

// The repair operation of the first active vehicle controller; false (with an error line naming
// `what`) when the screen shows none.
bool RepairFirstVehicle(vd::Engine& engine, const std::string& what);

}  // namespace vorlan
