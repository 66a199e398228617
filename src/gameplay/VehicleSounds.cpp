/*
 * Drives three audio sources from the state of the vehicle on the same object. OnStarted creates a
 * child source for each clip that is set and listens for damage; OnFrame then turns revs, throttle
 * and wheel slip into pitch and volume, while crashes arrive through the damage listener. The
 * static functions hold the sound curves, and Revs and SlipSpeed supply their inputs. A clip left
 * empty gets no source, and the code that would play it skips it.
 */
#include "gameplay/VehicleSounds.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/physics/physics.h"
#include "platform/physics/vehicle.h"

namespace vorlan {
namespace {

// NaN is caught first because clamp would pass it through to the volume or pitch.
float Unit(float v) {
  return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

float VehicleSounds::EnginePitch(float revs) {
  // Linear between the two pitches: revs of 0.5 give 0.6 + 1.4 * 0.5 = 1.3.
  return kIdlePitch + (kTopPitch - kIdlePitch) * Unit(revs);
}

float VehicleSounds::EngineVolume(float revs, float throttle) {
  // The weights add up to 1 at full throttle and top revs, and 0.3 remains at idle. Reverse
  // throttle counts as much as forward.
  return 0.3f + 0.5f * Unit(std::fabs(throttle)) + 0.2f * Unit(revs);
}

float VehicleSounds::SquealVolume(float slip_speed) {
  // Up to 2 m/s is silent, 5 m/s gives 0.5, and 8 m/s or more is full.
  return Unit((slip_speed - 2.0f) / 6.0f);
}

float VehicleSounds::ImpactVolume(float impact_speed) {
  // An impact at 10 m/s gives 0.7; from 16 m/s on the volume stays at 1.
  return Unit(0.2f + impact_speed / 20.0f);
}

float VehicleSounds::Revs(const vd::VehicleController& vehicle) const {
  // The engine's own revs: 0 at idle, 1 at the redline (so the pitch drops as a gear goes up).
  const vd::VehicleEngine& engine = vehicle.powertrain;
  const float span = engine.redlineRpm - engine.idleRpm;
  // Equal or reversed rpm limits would divide by zero or flip the scale, so they count as idle.
  return span > 0.0f ? Unit((vehicle.rpm() - engine.idleRpm) / span) : 0.0f;
}

float VehicleSounds::SlipSpeed(const vd::VehicleController& vehicle) const {
  const vd::PhysicsWorld* world = engine().FindService<vd::PhysicsWorld>();
  const vd::RigidBody* body = vehicle.body();
  if (world == nullptr || body == nullptr)
    return 0.0f;
  const std::vector<vd::RaycastWheelState> wheels = world->VehicleWheels(vehicle.object());
  const glm::quat turn = vehicle.object().world_rotation();
  const glm::vec3 velocity = body->velocity();
  float fastest = 0.0f;
  for (const vd::RaycastWheelState& wheel : wheels) {
    if (!wheel.on_ground)
      continue;
    // The tyre's own axes: the car's turned by the wheel's steering about its up.
    const glm::vec3 forward =
        turn * glm::vec3(std::sin(wheel.steering), 0.0f, std::cos(wheel.steering));
    const glm::vec3 across =
        turn * glm::vec3(std::cos(wheel.steering), 0.0f, -std::sin(wheel.steering));
    const float sideways = glm::dot(velocity, across);
    // A spinning or locked wheel slides along by the share of grip it lost.
    const float lengthways = (1.0f - Unit(wheel.grip)) * glm::dot(velocity, forward);
    // With 3 m/s sideways, 8 m/s forward and a grip of 0.5, the slide is sqrt(9 + 16) = 5 m/s.
    fastest = std::max(fastest, std::sqrt(sideways * sideways + lengthways * lengthways));
  }
  return fastest;
}

vd::AudioSource* VehicleSounds::MakeSource(const char* name, const vd::AssetPath& clip, bool loop) {
  auto batch = engine().Batch();
  vd::SceneObject& child = engine().CreateObject(name, &object());
  auto& source = child.Add<vd::AudioSource>();
  source.clip = clip;
  source.loop = loop;
  source.positional = true;
  // Silent until OnFrame or a crash sets a volume.
  source.volume = 0.0f;
  return &source;
}

vd::AudioSource* VehicleSounds::engine_source() const {
  vd::SceneObject* o = engine_.get();
  return o != nullptr ? o->Get<vd::AudioSource>() : nullptr;
}

vd::AudioSource* VehicleSounds::tyre_source() const {
  vd::SceneObject* o = tyre_.get();
  return o != nullptr ? o->Get<vd::AudioSource>() : nullptr;
}

vd::AudioSource* VehicleSounds::impact_source() const {
  vd::SceneObject* o = impact_.get();
  return o != nullptr ? o->Get<vd::AudioSource>() : nullptr;
}

void VehicleSounds::OnStarted() {
  // Each child is made only while its reference is gone, so starting again does not double the
  // sounds.
  if (!EngineClip.file.empty() && engine_.gone())
    engine_ = MakeSource("EngineSound", EngineClip, true)->object().ref();
  if (!SquealClip.file.empty() && tyre_.gone())
    tyre_ = MakeSource("TyreSound", SquealClip, true)->object().ref();
  if (!ImpactClip.file.empty() && impact_.gone())
    impact_ = MakeSource("ImpactSound", ImpactClip, false)->object().ref();
  auto* vehicle = object().Get<vd::VehicleController>();
  if (vehicle != nullptr && !listening_) {
    // Set once and never cleared, so a later start adds no second listener and a crash is not
    // played twice.
    listening_ = true;
    const vd::Ref<VehicleSounds> self = RefAs<VehicleSounds>();
    vehicle->onDamaged.Add([self](const vd::CollisionInfo& collision) {
      if (VehicleSounds* sounds = self.get())
        sounds->OnDamaged(collision);
    });
  }
}

void VehicleSounds::OnFrame() {
  const auto* vehicle = object().Get<vd::VehicleController>();
  if (vehicle == nullptr)
    return;
  if (vd::AudioSource* source = engine_source()) {
    const float revs = Revs(*vehicle);
    source->SetPitch(EnginePitch(revs));
    source->SetVolume(EngineVolume(revs, vehicle->throttle()));
    if (!source->playing())
      source->Play();
  }
  const float squeal = SquealVolume(SlipSpeed(*vehicle));
  if (vd::AudioSource* source = tyre_source()) {
    source->SetVolume(squeal);
    // The exact comparison with zero below works because Unit clamps low slip to exactly 0.
    // Between the two cases the loop is left running and only its volume changes.
    if (squeal > 0.0f && !source->playing())
      source->Play();
    else if (squeal == 0.0f && source->playing())
      source->Stop();
  }
}

void VehicleSounds::OnDamaged(const vd::CollisionInfo& collision) {
  if (vd::AudioSource* source = impact_source()) {
    // The volume goes in before the clip starts, so the crash begins at its own loudness.
    source->SetVolume(ImpactVolume(collision.impact_speed));
    source->PlayOnce(ImpactClip.file);
  }
}

void VehicleSounds::Describe(vd::Describer<VehicleSounds>& d) {
  d.name("VehicleSounds")
      .field("EngineClip", &VehicleSounds::EngineClip)
      .field("SquealClip", &VehicleSounds::SquealClip)
      .field("ImpactClip", &VehicleSounds::ImpactClip);
}

}  // namespace vorlan
