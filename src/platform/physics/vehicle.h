// The vehicle controller: a raycast vehicle on its object's RigidBody (the object needs a dynamic
// RigidBody and a solid collider, a box for the body), driven by throttle, steering and brake, with
// a damage model of detachable parts that collisions wear down and Repair restores.
//
// The car's local frame: +Y up, +Z forward, +X to its left. The wheel and suspension fields are
// read when the controller is shown; the driving and damage fields at each use.
//
// Wheels from a model: a wheel that names a `node` of the Model on the car's object takes its
// place and radius from that node (its origin at the hub, its mesh round about the axle, X): the
// suspension is fixed above the hub by as much as it gives under the car's weight, so a car at
// rest stands as modelled. Every frame the node objects follow their wheels: the spin about the
// axle, the steering angle about +Y and the suspension's travel.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/listener_list.h"
#include "platform/core/reflection.h"
#include "platform/physics/physics.h"

namespace vd {

// One detachable part. It counts as detached once its damage reaches its strength.
struct VehiclePart {
  std::string name;
  float damage = 0.0f;
  float strength = 100.0f;
  glm::vec3 position{0.0f};  // on the car, local

  bool detached() const { return strength > 0.0f && damage >= strength; }

  static void Describe(Describer<VehiclePart>& d);
  friend bool operator==(const VehiclePart&, const VehiclePart&) = default;
};

// One point of the engine's torque curve: Nm at full throttle at an engine speed in rpm.
struct TorquePoint {
  float rpm = 0.0f;
  float torque = 0.0f;

  static void Describe(Describer<TorquePoint>& d);
  friend bool operator==(const TorquePoint&, const TorquePoint&) = default;
};

// What moves the car along: the engine, its gears and what holds the car back. The top speed
// follows from these (VehicleController::Predict).
struct VehicleEngine {
  // Straight lines between the points, sorted by rpm; flat beyond the ends.
  std::vector<TorquePoint> torqueCurve = {
      {1000.0f, 175.0f}, {3000.0f, 195.0f}, {4500.0f, 200.0f}, {6000.0f, 180.0f},
      {6800.0f, 160.0f}};
  float idleRpm = 900.0f;
  // The rev limiter: the torque fades to nothing over the last kLimiterBand rpm up to it.
  float redlineRpm = 6800.0f;
  std::vector<float> gearRatios = {3.3f, 2.1f, 1.5f, 1.15f, 0.92f};  // first gear first
  float reverseRatio = 3.2f;
  // Backwards the pull fades to nothing over the last m/s up to this speed.
  float maxReverseSpeed = 10.0f;
  float finalDrive = 3.7f;
  // Automatic shifting: up above shiftUpRpm, down below shiftDownRpm.
  float shiftUpRpm = 6200.0f;
  float shiftDownRpm = 2800.0f;
  // Air drag in N per (m/s)^2 of speed: half the air's density x drag coefficient x frontal area.
  float drag = 0.8f;
  // Rolling resistance as a share of the car's weight.
  float rollingResistance = 0.012f;

  static constexpr float kLimiterBand = 300.0f;

  // Nm at full throttle at `rpm`, the rev limiter's fade included; 0 without a curve.
  float TorqueAt(float rpm) const;
  static void Describe(Describer<VehicleEngine>& d);
};

struct VehicleWheel {
  // A node of the object's Model ("wheel_front_left"); empty: `position` and the wheelRadius.
  std::string node;
  glm::vec3 position{0.0f};  // where the suspension meets the car, local
  bool steers = false;
  bool driven = false;

  static void Describe(Describer<VehicleWheel>& d);
};

class VehicleController : public Component {
 public:
  // Driving.
  VehicleEngine powertrain;
  float brakeForce = 3000.0f;   // N per wheel at full brake
  float handbrakeForce = 6000.0f;  // N per wheel that does not steer, while the handbrake is on
  float maxSteerAngle = 30.0f;  // degrees, at full steering, standing
  // The wheels turn toward the steering input at steerRate and back toward straight at
  // steerReturnRate, in full locks per second, so a tap of a key still turns them a little.
  float steerRate = 5.0f;
  float steerReturnRate = 7.0f;
  // Less lock at speed: at steerFadeSpeed m/s the wheels turn half as far.
  float steerFadeSpeed = 30.0f;
  std::vector<VehicleWheel> wheels = DefaultWheels();
  float wheelRadius = 0.35f;  // of the wheels without a node
  float suspensionRestLength = 0.3f;
  float suspensionStiffness = 20.0f;
  float suspensionDamping = 4.5f;      // while the spring extends
  float suspensionCompression = 2.7f;  // while it compresses
  float frictionSlip = 2.0f;
  float rollInfluence = 0.1f;
  // Anti-roll bars, per kg of the car's mass like suspensionStiffness: the force by which a wheel
  // pressed in further than its partner on the axle holds its side up and pulls the other down.
  float antiRoll = 0.0f;

  // Damage.
  bool damageEnabled = true;
  // The layers of the objects whose collisions may damage the car; empty lets every layer pass.
  std::vector<int> damageLayers;
  // How hard a collision hits is its impact speed (CollisionInfo::impact_speed): the speed the car
  // loses along the contact's normal as the contact begins, once per contact. A scrape along a
  // wall hits with little of the car's speed, a light prop with next to none.
  float minimumDamageSpeed = 5.0f;  // m/s of impact speed; a collision at it counts
  float damagePerSpeed = 2.0f;      // damage per m/s of impact speed
  std::vector<VehiclePart> parts = DefaultParts();

  // Told after a collision was applied as damage (the parts already show it).
  ListenerList<const CollisionInfo&> onDamaged;
  // Told after Repair.
  ListenerList<> onRepaired;

  // Each clamped to -1..1, NaN taken as 0, kept until changed. Negative throttle drives backwards;
  // a brake below 0 brakes nothing; while braking the engine does not pull.
  void SetInput(float throttle, float steer, float brake);
  float throttle() const { return throttle_; }
  float steer() const { return steer_; }
  float brake() const { return brake_; }
  // On: the wheels that do not steer brake by handbrakeForce and do not pull. Kept until changed.
  void SetHandbrake(bool on) { handbrake_ = on; }
  bool handbrake() const { return handbrake_; }
  // Held: fully braked and not pulling whatever the input, which is kept and drives once released
  // (a start count). Kept until changed.
  void SetHeld(bool held) { held_ = held; }
  bool held() const { return held_; }
  // A multiplier on the engine's forward pull (a boost); 1 is none, below 1 or NaN counts 1.
  // Kept until changed.
  void SetBoost(float factor) { boost_ = std::isfinite(factor) && factor > 1.0f ? factor : 1.0f; }
  float boost() const { return boost_; }

  // m/s along the car's forward axis: positive forwards, negative backwards.
  float speed() const;
  // The gear engaged as of the last step: 1 is first, -1 reverse.
  int gear() const { return gear_; }
  // The engine's speed as of the last step, from idleRpm up to about redlineRpm.
  float rpm() const { return rpm_; }
  // The front wheels' steering as of the last step, -1..1 of maxSteerAngle (positive right).
  float steering() const { return steering_; }
  // A run flat out from standing on level ground by the powertrain's numbers alone (no tyres,
  // no suspension), for a car of `mass` kg under `gravity` m/s^2 with driven wheels of
  // `driven_radius` m, shifting as the car does: where the speed settles, where the engine's
  // pull no longer beats drag and rolling resistance or the rev limiter holds it, and the
  // seconds it takes to reach `reach` m/s (0 when it never does).
  struct Prediction {
    float top_speed = 0.0f;
    float time_to_reach = 0.0f;
  };
  static Prediction Predict(const VehicleEngine& engine, float driven_radius, float mass,
                            float gravity, float reach);
  // The prediction for this car: its mass, the world's gravity and its driven wheels as set up.
  Prediction Predicted(float reach = 0.0f) const;
  RigidBody* body() const;
  // How many wheels touch the ground as of the last step.
  int WheelsOnGround() const;

  // The damage rule: at least one contact point, damage on, an impact speed of at least
  // minimumDamageSpeed, and the other object's layer in damageLayers (or damageLayers empty).
  bool CountsAsDamage(const CollisionInfo& collision) const;
  // Adds impact speed x damagePerSpeed to the part nearest the centre of the contact points (the
  // first of equals), up to its strength, then tells onDamaged. Whether it counts is not asked
  // here; collisions from the world go through CountsAsDamage first.
  void ApplyDamage(const CollisionInfo& collision);
  // The index of the part nearest a point on the car (local), or -1 without parts.
  int NearestPart(glm::vec3 local_point) const;

  // The mean of damage / strength over the parts, x 100, truncated, within 0..100. A part whose
  // quotient is not a finite number (strength 0, NaN) counts 0. No parts: 0.
  int DamagePercent() const { return DamagePercentOf(parts); }
  static int DamagePercentOf(const std::vector<VehiclePart>& parts);
  // Every part back to no damage, then onRepaired.
  void Repair();

  // Each wheel as the physics world was given it when the controller was last shown.
  const std::vector<RaycastWheelSetup>& wheel_setups() const { return setups_; }

  void OnShown() override;
  void OnStarted() override;
  void OnFrame() override;
  void OnHidden() override;
  void OnDestroyed() override;

  static std::vector<VehiclePart> DefaultParts();
  static std::vector<VehicleWheel> DefaultWheels();
  static void Describe(Describer<VehicleController>& d);

 private:
  void Attach();
  void Detach();
  void OnCollision(const CollisionInfo& collision);
  // Runs once before every physics step: shifts gears, finds the rpm, makes the wheel controls.
  std::vector<RaycastWheelControl> Step();
  // The driven wheels' mean radius as set up (wheelRadius before the first setup).
  float DrivenRadius() const;
  // The wheels as set up for the world; finds the wheel nodes.
  std::vector<RaycastWheelSetup> Setups();
  // The wheel nodes to where their wheels are now.
  void PlaceWheelNodes();

  // A wheel's node object and its placement as authored, in the car's frame.
  struct WheelNode {
    Ref<SceneObject> object;
    glm::quat rest_rotation{1.0f, 0.0f, 0.0f, 0.0f};
  };

  float throttle_ = 0.0f;
  float steer_ = 0.0f;
  float brake_ = 0.0f;
  int gear_ = 1;
  float rpm_ = 0.0f;
  float steering_ = 0.0f;
  bool handbrake_ = false;
  bool held_ = false;
  float boost_ = 1.0f;
  bool attached_ = false;
  std::vector<RaycastWheelSetup> setups_;
  std::vector<WheelNode> wheel_nodes_;  // one per wheel; empty refs for wheels without a node
  PhysicsWorld::ListenerId contact_listener_ = 0;
};

}  // namespace vd
