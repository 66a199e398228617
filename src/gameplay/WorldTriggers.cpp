#include "gameplay/WorldTriggers.h"

#include <string_view>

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

// The coin pickups by the tag of their trigger object, and what each pays.
struct CoinPickup {
  std::string_view tag;
  int coins;
};
constexpr CoinPickup kCoinPickups[] = {{"Coin50", 50}, {"Coin100", 100}, {"Coin200", 200}};

// What a pickup of that tag pays; 0 for any other tag.
int PickupCoins(std::string_view tag) {
  for (const CoinPickup& pickup : kCoinPickups) {
    if (tag == pickup.tag)
      return pickup.coins;
  }
  return 0;
}

bool IsPickup(std::string_view tag) {
  return tag == "Health" || PickupCoins(tag) > 0;
}

// A model shown on an objective makes its nodes the objective's children when it starts, which
// turns a plain objective into one that pays on every entry.
void CheckObjective(const Objective& objective, vd::CheckReport& report) {
  const vd::SceneObject& object = objective.object();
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

bool IsPlayerContact(vd::Collider& other) {
  return other.object().root().tag() == "Player";
}

// --- Objective ---

void Objective::Describe(vd::Describer<Objective>& d) {
  d.name("Objective").check(&CheckObjective);
}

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

void Objective::PayCoins(int amount) {
  if (SaveData* progress = SaveData::Instance.get()) {
    progress->Coins = vd::SaturatingAdd(progress->Coins, amount);
    Vorlan_SaveLoad::SaveProgress();
  }
}

void Objective::OnTriggerEntered(vd::Collider& other) {
  if (taken || !IsPlayerContact(other))
    return;
  FindReferences();
  Vorlan_GameController* game = controller.get();
  const std::string& tag = object().tag();
  const int coins = PickupCoins(tag);
  if (IsPickup(tag)) {
    taken = true;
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

// --- CheckPoint ---

void CheckPoint::Describe(vd::Describer<CheckPoint>& d) {
  d.name("CheckPoint");
}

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

void PlayerTrigger::OnTriggerEntered(vd::Collider& other) {
  if (other.object().tag() == PlayerTag)
    afterEvent.Invoke();
}

void PlayerTrigger::OnTriggerLeft(vd::Collider& other) {
  if (other.object().tag() == PlayerTag)
    onTriggerExitEvent.Invoke();
}

}  // namespace vorlan
