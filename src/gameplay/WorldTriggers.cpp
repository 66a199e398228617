/*
 * Acts on the player's contacts with trigger boxes in a level. For an Objective, the tag of its
 * own object decides the path: a pickup is taken at once and removed, an objective without a
 * condition is reached on contact, and one with a condition is followed from frame to frame until
 * the condition has held. Both objective paths end in Reached, which rewards the player and tells
 * the TaskManager. The checks run on content use the same tag and condition rules as the running
 * game, so a change to one side has to be made on the other.
 */
#include "gameplay/WorldTriggers.h"

#include <cmath>
#include <string_view>

#include <glm/mat4x4.hpp>

#include "gameplay/TaskManager.h"
#include "gameplay/Vorlan_GameController.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/saturating.h"
#include "platform/model/model_object.h"
#include "platform/physics/physics.h"
#include "platform/physics/vehicle.h"
#include "progress/SaveData.h"
#include "progress/Vorlan_SaveLoad.h"

namespace vorlan {
namespace {

constexpr int kObjectiveGemCoins = 10;
// Compared strictly and with the sign turned: a speed of -0.3 counts as reversing, -0.1 does not.
constexpr float kReversingSpeed = 0.2f;  // m/s backwards that counts as coming in reversing

// The coin pickups by the tag of their trigger object, and what each pays.
struct CoinPickup {
  std::string_view tag;
  int coins;
};
// A row here makes its tag a pickup for the checker and the game alike. The coins must be above 0,
// because IsPickup takes 0 to mean that the tag is no coin pickup.
constexpr CoinPickup kCoinPickups[] = {{"Coin50", 50}, {"Coin100", 100}, {"Coin200", 200}};

// What a pickup of that tag pays; 0 for any other tag.
int PickupCoins(std::string_view tag) {
  for (const CoinPickup& pickup : kCoinPickups) {
    if (tag == pickup.tag)
      return pickup.coins;
  }
  return 0;
}

// "Health" is tested by name because it pays nothing, so PickupCoins gives 0 for it.
bool IsPickup(std::string_view tag) {
  return tag == "Health" || PickupCoins(tag) > 0;
}

// What is wrong with an objective's condition ("Objective.condition.field: why"), or "".
std::string ConditionProblem(const Objective& objective) {
  const ObjectiveCondition& c = objective.condition;
  if (!c.asks())
    return {};
  const vd::SceneObject& object = objective.object();
  // OnTriggerEntered deals with pickups before it looks at the condition, so a condition on one
  // would have no effect.
  if (IsPickup(object.tag()))
    return "Objective.condition: a pickup (tag " + object.tag() + ") is taken on contact and "
           "asks nothing";
  // Infinity is refused here as well as NaN; to leave the speed open, maxSpeed is set below 0.
  if (!std::isfinite(c.maxSpeed))
    return "Objective.condition.maxSpeed: is not a number";
  const auto* box = object.Get<vd::BoxCollider>();
  // ConditionMet measures the wheels against this box and fails without one, so the objective
  // could not be reached.
  if (c.wholly && (box == nullptr || !box->isTrigger))
    return "Objective.condition.wholly: needs a trigger BoxCollider on the same object, the box "
           "the car must be inside";
  return {};
}

// A model shown on an objective makes its nodes the objective's children when it starts, which
// turns a plain objective into one that pays on every entry.
void CheckObjective(const Objective& objective, vd::CheckReport& report) {
  const vd::SceneObject& object = objective.object();
  if (const std::string problem = ConditionProblem(objective); !problem.empty()) {
    // Cuts at the first ": ", so "Objective.condition.wholly: needs a trigger" gives the field
    // "Objective.condition.wholly" and the reason "needs a trigger"; the 2 skips the colon and the
    // space. Every text from ConditionProblem has to contain that separator.
    const std::size_t colon = problem.find(": ");
    report.Error(object, problem.substr(0, colon), problem.substr(colon + 2));
  }
  // A pickup's pay does not depend on children, and an objective that already has children pays on
  // entry with or without the model.
  if (IsPickup(object.tag()) || object.child_count() > 0 || object.Get<vd::Model>() == nullptr)
    return;
  report.Warning(object, "Model.model",
                 "the model's nodes become children of this objective when it starts, so it "
                 "pays " + std::to_string(kObjectiveGemCoins) +
                     " coins on every entry: show the model on an object beside it");
}

// The first shown TaskManager; null, with an error line naming the reporter, when there is none.
TaskManager* FindTaskManager(const vd::Component& reporter) {
  auto* manager = reporter.engine().FindFirst<TaskManager>();
  if (manager == nullptr) {
    vd::Log::Error(reporter.type().name + " on " + reporter.object().path() +
                   ": no TaskManager shown in the screen to report to");
  }
  return manager;
}

}  // namespace

// Several colliders can share the car's root, so one car may pass this test more than once on its
// way in; Objective allows for that with `taken` and `inside_`.
bool IsPlayerContact(vd::Collider& other) {
  return other.object().root().tag() == "Player";
}

// --- Objective ---

void ObjectiveCondition::Describe(vd::Describer<ObjectiveCondition>& d) {
  d.name("ObjectiveCondition")
      .field("maxSpeed", &ObjectiveCondition::maxSpeed)
      .field("holdSeconds", &ObjectiveCondition::holdSeconds)
      .min(0)
      .field("wholly", &ObjectiveCondition::wholly)
      .field("reversing", &ObjectiveCondition::reversing);
}

void Objective::Describe(vd::Describer<Objective>& d) {
  d.name("Objective").field("condition", &Objective::condition).check(&CheckObjective);
}

// Looks up only what is gone. A search that finds nothing leaves the reference as it was, so the
// next call tries again.
void Objective::FindReferences() {
  if (controller.gone()) {
    if (auto* found = engine().FindFirst<Vorlan_GameController>())
      controller = found->RefAs<Vorlan_GameController>();
  }
  if (car.gone()) {
    if (auto* found = engine().FindFirst<vd::VehicleController>())
      car = found->RefAs<vd::VehicleController>();
  }
}

void Objective::OnStarted() {
  FindReferences();
}

// The sum stops at the limit of the type instead of wrapping round. Progress is saved with each
// payment; without a SaveData instance nothing is paid or saved.
void Objective::PayCoins(int amount) {
  if (SaveData* progress = SaveData::Instance.get()) {
    progress->Coins = vd::SaturatingAdd(progress->Coins, amount);
    Vorlan_SaveLoad::SaveProgress();
  }
}

void Objective::OnTriggerEntered(vd::Collider& other) {
  if (taken || !IsPlayerContact(other))
    return;
  // Looked up again on entry, since the controller or the car may have appeared or been replaced
  // after this object started.
  FindReferences();
  Vorlan_GameController* game = controller.get();
  const std::string& tag = object().tag();
  const int coins = PickupCoins(tag);
  if (IsPickup(tag)) {
    taken = true;
    // With no vehicle to repair the pickup is still used up: the error is logged, the sound plays
    // and the object goes.
    if (tag == "Health") {
      if (vd::VehicleController* vehicle = car.get()) {
        vehicle->Repair();
      } else {
        vd::Log::Error("Objective on " + object().path() + ": no vehicle shown to repair");
      }
      if (game != nullptr)
        game->playHealthAudio();
    } else {
      PayCoins(coins);
      if (game != nullptr)
        game->playCoinAudio();
    }
    // The pickup is the parent; a trigger authored as a root takes itself away.
    vd::SceneObject* parent = object().parent();
    engine().Destroy(parent != nullptr ? *parent : object());
    return;
  }
  if (condition.asks()) {
    // Judged from frame to frame while the car is inside; its way in is taken now.
    if (inside_++ == 0) {
      // Only the first collider in, which takes the count from 0 to 1, samples the speed. A car
      // that enters at -0.5 m/s keeps came_reversing_ even if it then drives forwards inside.
      vd::VehicleController* vehicle = car.get();
      came_reversing_ = vehicle != nullptr && vehicle->speed() < -kReversingSpeed;
      held_ = 0.0;
      reported_ = false;
    }
    return;
  }
  Reached();
}

// The children decide the reward: with any, the gem sound and the coins; with none, the objective
// sound alone. The task is reported last, after the coins are saved, and also when no controller
// is found.
void Objective::Reached() {
  Vorlan_GameController* game = controller.get();
  // An objective: it stays, and reports again on every entry.
  if (object().child_count() > 0) {
    if (game != nullptr)
      game->playGemAudio();
    PayCoins(kObjectiveGemCoins);
  } else if (game != nullptr) {
    game->playObjAudio();
  }
  if (TaskManager* manager = FindTaskManager(*this))
    manager->TaskComplete();
}

void Objective::OnTriggerLeft(vd::Collider& other) {
  // A leave that arrives after OnHidden has zeroed the count is ignored; at -1 the next entry
  // would not be seen as the first and would not sample the speed.
  if (!condition.asks() || !IsPlayerContact(other) || inside_ == 0)
    return;
  // With two colliders inside, the first to leave takes the count from 2 to 1 and the time held
  // goes on.
  if (--inside_ == 0)
    held_ = 0.0;
}

// The colliders counted so far are forgotten, so the next entry starts at 0. reported_ can stay as
// it is, because that entry clears it.
void Objective::OnHidden() {
  inside_ = 0;
  held_ = 0.0;
}

bool Objective::ConditionMet() const {
  const vd::VehicleController* vehicle = car.get();
  if (vehicle == nullptr || inside_ == 0)
    return false;
  // The limit itself passes: with maxSpeed 2, speeds of 2 and -2 are fine and -2.5 is not.
  if (condition.maxSpeed >= 0.0f && std::abs(vehicle->speed()) > condition.maxSpeed)
    return false;
  if (condition.reversing && !came_reversing_)
    return false;
  if (condition.wholly) {
    const auto* box = object().Get<vd::BoxCollider>();
    if (box == nullptr)
      return false;
    // Every wheel inside the box, seen from above: in the box's own frame, across and along.
    const glm::mat4 to_box = glm::inverse(object().world_matrix());
    const glm::mat4 from_car = vehicle->object().world_matrix();
    // The box reaches half its size to either side of its center: a size of 3 across and 6 along
    // allows x from -1.5 to 1.5 and z from -3 to 3.
    const glm::vec3 half = box->size * 0.5f;
    for (const vd::RaycastWheelSetup& wheel : vehicle->wheel_setups()) {
      // Read from the right: the wheel's connection point goes from the car's space to the world,
      // then into this object's space, and taking off the center puts the middle of the box at 0.
      // The 1.0f lets the translations take part. It is the connection point that is tested, not
      // the edge of the tyre.
      const glm::vec3 at =
          glm::vec3(to_box * (from_car * glm::vec4(wheel.connection, 1.0f))) - box->center;
      if (std::abs(at.x) > half.x || std::abs(at.z) > half.z)
        return false;
    }
  }
  return true;
}

void Objective::OnFrame() {
  if (!condition.asks() || inside_ == 0 || reported_)
    return;
  if (!ConditionMet()) {
    // One failing frame starts the hold over: with holdSeconds at 1, a car that breaks the
    // condition after 0.6 s needs a full second again.
    held_ = 0.0;
    return;
  }
  held_ += engine().clock().delta();
  // The epsilon makes up for rounding, as many small frame times can add up to slightly less than
  // the seconds asked. With holdSeconds 0 the first frame that meets the condition reports.
  if (held_ + vd::Clock::kEpsilon >= condition.holdSeconds) {
    reported_ = true;
    Reached();
  }
}

// --- CheckPoint ---

void CheckPoint::Describe(vd::Describer<CheckPoint>& d) {
  d.name("CheckPoint");
}

// Finding no TaskManager is passed over quietly here; OnTriggerEntered looks again and logs the
// error only when there is something to report.
void CheckPoint::OnStarted() {
  if (auto* found = engine().FindFirst<TaskManager>())
    taskManager = found->RefAs<TaskManager>();
}

void CheckPoint::OnTriggerEntered(vd::Collider& other) {
  if (!IsPlayerContact(other))
    return;
  if (taskManager.gone()) {
    if (TaskManager* found = FindTaskManager(*this))
      taskManager = found->RefAs<TaskManager>();
  }
  if (TaskManager* manager = taskManager.get())
    manager->TaskComplete();
}

// --- Bottom ---

void Bottom::Describe(vd::Describer<Bottom>& d) {
  d.name("Bottom");
}

void Bottom::OnTriggerEntered(vd::Collider& other) {
  if (IsPlayerContact(other))
    vd::Log::Info("Failed");
}

// --- PlayerTrigger ---

void PlayerTrigger::Describe(vd::Describer<PlayerTrigger>& d) {
  d.name("PlayerTrigger")
      .field("PlayerTag", &PlayerTrigger::PlayerTag)
      .field("afterEvent", &PlayerTrigger::afterEvent)
      .field("onTriggerExitEvent", &PlayerTrigger::onTriggerExitEvent);
}

// Nothing is counted here, unlike in Objective: each matching collider fires the hook for itself,
// on entry and on exit.
void PlayerTrigger::OnTriggerEntered(vd::Collider& other) {
  if (other.object().tag() == PlayerTag)
    afterEvent.Invoke();
}

void PlayerTrigger::OnTriggerLeft(vd::Collider& other) {
  if (other.object().tag() == PlayerTag)
    onTriggerExitEvent.Invoke();
}

}  // namespace vorlan
