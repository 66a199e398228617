/*
 * Spends nitro, bullets and shields from the inventory during a run and shows what is left.
 * OnFrame turns the N and F keys into UseNitro and Fire, then counts down boostLeft and
 * shotShownLeft to end the boost and hide the tracer and flash; ShieldTakes instead finds the
 * component through the engine. In each use UseOne is the last condition tested, so a refusal for
 * another reason costs no item.
 */
#include "gameplay/RunGoods.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "gameplay/Vorlan_GameController.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/physics/vehicle.h"
#include "platform/ui/input.h"
#include "platform/view/view.h"
#include "progress/Vorlan_InventoryManager.h"

namespace vorlan {
namespace {

constexpr float kShotRadius = 0.15f;  // m: a bullet's clearance, so a thin pole is still met
constexpr float kKickUp = 0.3f;       // the share of the kick that lifts what is hit

// Without an inventory manager the count reads 0, and UseOne below fails in the same way, so no
// good can be used.
int Owned(const std::string& item) {
  const Vorlan_InventoryManager* lookup = Vorlan_InventoryManager::instance.get();
  return lookup != nullptr ? lookup->Owned(item) : 0;
}

bool UseOne(const std::string& item) {
  Vorlan_InventoryManager* lookup = Vorlan_InventoryManager::instance.get();
  return lookup != nullptr && lookup->UseOne(item);
}

// The dynamic body that moves `object`: its own or an ancestor's.
vd::RigidBody* LooseBodyOf(vd::SceneObject* object) {
  for (; object != nullptr; object = object->parent()) {
    // The nearest body decides: if it is not dynamic the search ends with null, rather than going
    // on to a dynamic body further up.
    if (vd::RigidBody* body = object->Get<vd::RigidBody>())
      return body->dynamic() ? body : nullptr;
  }
  return nullptr;
}

}  // namespace

void RunGoods::Describe(vd::Describer<RunGoods>& d) {
  d.name("RunGoods")
      .field("nitroGood", &RunGoods::nitroGood).uses("good")
      .field("shieldGood", &RunGoods::shieldGood).uses("good")
      .field("bulletGood", &RunGoods::bulletGood).uses("good")
      .field("nitroText", &RunGoods::nitroText)
      .field("shieldText", &RunGoods::shieldText)
      .field("bulletsText", &RunGoods::bulletsText)
      .field("nitroSeconds", &RunGoods::nitroSeconds).min(0)
      .field("nitroBoost", &RunGoods::nitroBoost).min(0)
      .field("muzzle", &RunGoods::muzzle)
      .field("shotRange", &RunGoods::shotRange).min(0)
      .field("shotKick", &RunGoods::shotKick).min(0)
      .field("shotSound", &RunGoods::shotSound)
      .field("tracer", &RunGoods::tracer)
      .field("flash", &RunGoods::flash)
      .field("tracerSeconds", &RunGoods::tracerSeconds).min(0)
      .op("Fire", &RunGoods::FireButton);
}

vd::VehicleController* RunGoods::Vehicle() const {
  const Vorlan_GameController* game = controller.get();
  return game != nullptr ? game->played_vehicle() : nullptr;
}

void RunGoods::ShowFlame(bool shown) {
  vd::VehicleController* vehicle = boosted.get();
  if (vehicle == nullptr)
    return;
  if (vd::SceneObject* flame = vehicle->object().FindChild("Flame"))
    flame->SetShown(shown);
}

bool RunGoods::UseNitro() {
  vd::VehicleController* vehicle = Vehicle();
  // Refusing while a boost runs keeps a second press from spending another nitro.
  if (vehicle == nullptr || boosting() || !UseOne(nitroGood))
    return false;
  // Set before ShowFlame, which looks for the flame on this vehicle.
  boosted = vehicle->RefAs<vd::VehicleController>();
  vehicle->SetBoost(nitroBoost);
  // A negative or NaN duration becomes 0.
  boostLeft = nitroSeconds > 0.0f ? nitroSeconds : 0.0f;
  ShowFlame(true);
  vd::Log::Info("Nitro");
  Refresh();
  return true;
}

void RunGoods::StopBoost() {
  // Goes through boosted rather than Vehicle(), so the vehicle that got the boost is the one reset
  // even if another is played by now. With no boost running this does nothing harmful, as OnHidden
  // relies on.
  if (vd::VehicleController* vehicle = boosted.get())
    vehicle->SetBoost(1.0f);
  // Must come before boosted is cleared, or the flame could no longer be found and would stay lit.
  ShowFlame(false);
  boosted = {};
  boostLeft = 0.0f;
}

bool RunGoods::Fire() {
  vd::VehicleController* vehicle = Vehicle();
  const vd::PhysicsWorld* world = engine().FindService<vd::PhysicsWorld>();
  if (vehicle == nullptr || world == nullptr || !UseOne(bulletGood))
    return false;
  const vd::SceneObject& car = vehicle->object();
  const glm::quat heading = car.world_rotation();
  // Level, whatever the car's pitch, so that a shot flies at the height of what stands ahead.
  glm::vec3 along = heading * glm::vec3(0.0f, 0.0f, 1.0f);
  along.y = 0.0f;
  // A car pointing almost straight up or down leaves nearly no level part, and normalizing that
  // would divide by about zero; world +Z stands in.
  along = glm::length(along) > 1e-4f ? glm::normalize(along) : glm::vec3(0.0f, 0.0f, 1.0f);
  Shot shot;
  // The muzzle offset turns with the whole car, pitch included; only the flight from there is
  // level.
  shot.from = car.world_position() + heading * muzzle;
  shot.to = shot.from + along * shotRange;
  const std::vector<vd::CastHit> hits = world->SphereCast(shot.from, shot.to, kShotRadius, &car);
  if (!hits.empty()) {
    const vd::CastHit& hit = hits.front();
    // Cuts the shot at the first hit: with a range of 50 and a hit at distance 12, the tracer ends
    // 12 m out.
    shot.to = shot.from + along * hit.distance;
    if (vd::Collider* collider = hit.collider.get()) {
      shot.struck = collider->object().ref();
      if (vd::RigidBody* body = LooseBodyOf(&collider->object())) {
        // Added to the velocity directly, so the body's mass makes no difference: a shotKick of 10
        // adds 10 along the shot and 3 upward.
        body->SetVelocity(body->velocity() + shotKick * (along + glm::vec3(0.0f, kKickUp, 0.0f)));
        shot.knocked = body->object().ref();
      }
    }
  }
  if (auto* source = object().Get<vd::AudioSource>(); source != nullptr && !shotSound.empty())
    source->PlayOnce(shotSound.file);
  vd::Log::Info(shot.struck.get() != nullptr ? "Shot hit " + shot.struck->path() : "Shot");
  ShowShot(shot);
  lastShot = shot;
  Refresh();
  return true;
}

void RunGoods::ShowShot(const Shot& shot) {
  const glm::vec3 path = shot.to - shot.from;
  const float length = glm::length(path);
  // The length test guards the divisions below; a shot blocked right at the muzzle gets a flash
  // but no new tracer.
  if (vd::SceneObject* line = tracer.get(); line != nullptr && length > 1e-3f) {
    // Placed at the midpoint because the mesh is stretched along its Z to the full length,
    // reaching half of it each way.
    line->SetWorldPosition(shot.from + path * 0.5f);
    glm::vec3 up(0.0f, 1.0f, 0.0f);
    // A look rotation needs an up that is not parallel to the direction, so a vertical path takes
    // world Z instead.
    if (glm::length(glm::cross(up, path / length)) < 1e-6f)
      up = glm::vec3(0.0f, 0.0f, 1.0f);
    line->SetWorldRotation(glm::quatLookAtLH(path / length, up));  // its +Z along the shot
    if (vd::Mesh* mesh = line->Get<vd::Mesh>())
      mesh->size.z = length;
    line->SetShown(true);
  }
  if (vd::SceneObject* burst = flash.get()) {
    burst->SetWorldPosition(shot.to);
    burst->SetShown(true);
  }
  // Firing again while a shot still shows restarts its time.
  shotShownLeft = tracerSeconds;
}

bool RunGoods::ShieldTakes(vd::Engine& engine) {
  const RunGoods* goods = engine.FindFirst<RunGoods>();
  if (goods == nullptr || !UseOne(goods->shieldGood))
    return false;
  vd::Log::Info("Shield took the hit");
  return true;
}

void RunGoods::OnStarted() {
  if (auto* found = engine().FindFirst<Vorlan_GameController>())
    controller = found->RefAs<Vorlan_GameController>();
  else
    vd::Log::Error("RunGoods on " + object().path() + ": no gameplay controller in the screen");
  vd::SetShown(tracer, false);
  vd::SetShown(flash, false);
  Refresh();
}

void RunGoods::OnFrame() {
  const vd::Input& input = engine().Service<vd::Input>();
  if (input.Pressed(vd::Key::N))
    UseNitro();
  if (input.Pressed(vd::Key::F))
    Fire();
  if (boosting()) {
    boostLeft -= static_cast<float>(engine().clock().delta());
    // Also ends the boost when the boosted vehicle no longer exists.
    if (!boosting() || boosted.gone())
      StopBoost();
  }
  if (shotShownLeft > 0.0f) {
    shotShownLeft -= static_cast<float>(engine().clock().delta());
    // Tested inside the countdown, so the hiding happens once, on the frame the time runs out.
    if (!(shotShownLeft > 0.0f)) {
      vd::SetShown(tracer, false);
      vd::SetShown(flash, false);
    }
  }
  // Repeated each frame because counts can change without a Refresh of their own, as when
  // ShieldTakes spends a shield.
  Refresh();
}

void RunGoods::OnHidden() {
  // Gives the vehicle its normal drive back at once, whatever boost time was left.
  StopBoost();
}

void RunGoods::Refresh() {
  // While boosting, the label shows the state in place of the count.
  if (vd::TextLabel* label = nitroText.get())
    label->SetText(boosting() ? "Nitro!" : "Nitro " + std::to_string(Owned(nitroGood)));
  if (vd::TextLabel* label = shieldText.get())
    label->SetText("Shield " + std::to_string(Owned(shieldGood)));
  if (vd::TextLabel* label = bulletsText.get())
    label->SetText("Bullets " + std::to_string(Owned(bulletGood)));
}

}  // namespace vorlan
