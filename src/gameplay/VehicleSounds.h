// What a driven vehicle sounds like: its engine, looping at a pitch that follows the revs and a
// volume that follows the throttle; its tyres squealing by how much they slip; a crash by the
// impact speed of each damaging collision. Each from a positional source on a child of the car
// ("EngineSound", "TyreSound", "ImpactSound"), so it is heard from where the car is. The gameplay
// controller adds it to every vehicle with the clips of its SFX_Elements.
#pragma once

#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/core/ref.h"

namespace vd {
class AudioSource;
class VehicleController;
struct CollisionInfo;
}  // namespace vd

namespace vorlan {

class VehicleSounds : public vd::Component {
 public:
  vd::AssetPath EngineClip;
  vd::AssetPath SquealClip;
  vd::AssetPath ImpactClip;

  // The engine's playback rate at revs 0..1 (the loop sounds at its own pitch at 1).
  static constexpr float kIdlePitch = 0.6f;
  static constexpr float kTopPitch = 2.0f;

  static float EnginePitch(float revs);
  // Quiet at idle, loud on the throttle, a little louder high in the revs.
  static float EngineVolume(float revs, float throttle);
  // Silent below a slip speed a car has in a firm turn, full when sliding.
  static float SquealVolume(float slip_speed);
  // Silent below the damage threshold never reaches here: a light knock is quiet, a crash loud.
  static float ImpactVolume(float impact_speed);

  // 0..1 of the engine's range for the vehicle as it is now.
  float Revs(const vd::VehicleController& vehicle) const;
  // m/s of the fastest slide of a wheel on the ground: sideways across its tyre, and along it by
  // the grip it lost (wheelspin, locked brakes).
  float SlipSpeed(const vd::VehicleController& vehicle) const;

  vd::AudioSource* engine_source() const;
  vd::AudioSource* tyre_source() const;
  vd::AudioSource* impact_source() const;

  void OnStarted() override;
  void OnFrame() override;

  static void Describe(vd::Describer<VehicleSounds>& d);

 private:
  vd::AudioSource* MakeSource(const char* name, const vd::AssetPath& clip, bool loop);
  void OnDamaged(const vd::CollisionInfo& collision);

  vd::Ref<vd::SceneObject> engine_;
  vd::Ref<vd::SceneObject> tyre_;
  vd::Ref<vd::SceneObject> impact_;
  bool listening_ = false;
};

}  // namespace vorlan
