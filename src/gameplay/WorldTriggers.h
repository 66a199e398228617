// The trigger components placed in the levels, fed by the physics world's trigger contacts:
// Objective pays coins, repairs the vehicle or reports a reached objective; CheckPoint reports a
// reached objective on every entry; Bottom only logs; PlayerTrigger fires its hooks on entry and
// exit.
//
// The first three react to a collider whose root (topmost ancestor) is tagged "Player", so any
// collider of the vehicle counts; PlayerTrigger compares the tag of the collider's own object.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/event_hook.h"
#include "platform/core/ref.h"
#include "platform/core/reflection.h"

namespace vd {
class VehicleController;
}

namespace vorlan {

class TaskManager;
class Vorlan_GameController;

// The contact rule of Objective, CheckPoint and Bottom.
bool IsPlayerContact(vd::Collider& other);

// What an objective asks of the car besides touching its trigger, checked every frame while it
// is inside: at most `maxSpeed` m/s either way (below 0: any speed), `wholly` inside the
// trigger's box (every wheel, seen from above), having come in `reversing` (backwards), all of
// it for `holdSeconds` on end. The defaults ask nothing: the objective reports on entry.
struct ObjectiveCondition {
  float maxSpeed = -1.0f;
  float holdSeconds = 0.0f;
  bool wholly = false;
  bool reversing = false;

  bool asks() const { return maxSpeed >= 0.0f || holdSeconds > 0.0f || wholly || reversing; }
  static void Describe(vd::Describer<ObjectiveCondition>& d);
};

// By the tag of its own object: "Health" repairs the vehicle, "Coin50", "Coin100" and "Coin200"
// pay coins and save (both then destroy the parent object: a pickup is a parent holding the
// trigger object); any other tag is an objective, which pays 10 coins when the object has
// children and reports one objective to the first shown TaskManager. The checker warns of a Model
// on a plain objective: its nodes would become such children. An objective with a `condition`
// reports once the condition has held, once per entry.
class Objective : public vd::Component {
 public:
  ObjectiveCondition condition;

 private:
  vd::Ref<Vorlan_GameController> controller;
  vd::Ref<vd::VehicleController> car;
  // A pickup goes at the end of the frame; until then further contacts (a second collider of
  // the vehicle in the same step) take nothing more.
  bool taken = false;

 public:
  void OnStarted() override;
  void OnFrame() override;
  void OnHidden() override;
  void OnTriggerEntered(vd::Collider& other) override;
  void OnTriggerLeft(vd::Collider& other) override;
  static void Describe(vd::Describer<Objective>& d);

  // Whether the car in the trigger meets the condition this frame (the time held aside).
  bool ConditionMet() const;

 private:
  void FindReferences();
  void PayCoins(int amount);
  void Reached();

  // The car's colliders inside the trigger, how it came in, how long the condition has held, and
  // whether this entry has reported.
  int inside_ = 0;
  bool came_reversing_ = false;
  double held_ = 0.0;
  bool reported_ = false;
};

class CheckPoint : public vd::Component {
 private:
  vd::Ref<TaskManager> taskManager;

 public:
  void OnStarted() override;
  void OnTriggerEntered(vd::Collider& other) override;
  static void Describe(vd::Describer<CheckPoint>& d);
};

class Bottom : public vd::Component {
 public:
  void OnTriggerEntered(vd::Collider& other) override;
  static void Describe(vd::Describer<Bottom>& d);
};

class PlayerTrigger : public vd::Component {
 public:
  std::string PlayerTag = "Player";
  vd::EventHook afterEvent;          // on entry
  vd::EventHook onTriggerExitEvent;  // on exit

  void OnTriggerEntered(vd::Collider& other) override;
  void OnTriggerLeft(vd::Collider& other) override;
  static void Describe(vd::Describer<PlayerTrigger>& d);
};

}  // namespace vorlan
