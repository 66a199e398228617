#include "platform/physics/vehicle.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec4.hpp>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"

namespace vd {
namespace {

float Axis(float value) {
  return std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
}

float Finite(float value) {
  return std::isfinite(value) ? value : 0.0f;
}

}  // namespace

void VehiclePart::Describe(Describer<VehiclePart>& d) {
  d.name("VehiclePart")
      .field("name", &VehiclePart::name)
      .field("damage", &VehiclePart::damage)
      .field("strength", &VehiclePart::strength)
      .field("position", &VehiclePart::position);
}

void VehicleWheel::Describe(Describer<VehicleWheel>& d) {
  d.name("VehicleWheel")
      .field("position", &VehicleWheel::position)
      .field("steers", &VehicleWheel::steers)
      .field("driven", &VehicleWheel::driven);
}

// Laid out for a body box of about 1.8 x 0.8 x 4.2 m centred on the object.
std::vector<VehiclePart> VehicleController::DefaultParts() {
  return {
      {"hood", 0.0f, 100.0f, {0.0f, 0.3f, 1.4f}},
      {"trunk", 0.0f, 100.0f, {0.0f, 0.3f, -1.6f}},
      {"door", 0.0f, 100.0f, {0.9f, 0.0f, 0.0f}},
      {"front bumper", 0.0f, 100.0f, {0.0f, -0.1f, 2.1f}},
      {"rear bumper", 0.0f, 100.0f, {0.0f, -0.1f, -2.1f}},
  };
}

// Front wheels steer, rear wheels drive.
std::vector<VehicleWheel> VehicleController::DefaultWheels() {
  return {
      {{0.8f, -0.3f, 1.3f}, true, false},
      {{-0.8f, -0.3f, 1.3f}, true, false},
      {{0.8f, -0.3f, -1.3f}, false, true},
      {{-0.8f, -0.3f, -1.3f}, false, true},
  };
}

void VehicleController::SetInput(float throttle, float steer, float brake) {
  throttle_ = Axis(throttle);
  steer_ = Axis(steer);
  brake_ = Axis(brake);
}

RigidBody* VehicleController::body() const {
  return object().Get<RigidBody>();
}

float VehicleController::speed() const {
  const RigidBody* rigid = body();
  if (rigid == nullptr)
    return 0.0f;
  const glm::vec3 forward = object().world_rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
  return glm::dot(rigid->velocity(), forward);
}

int VehicleController::WheelsOnGround() const {
  const PhysicsWorld* world = engine().FindService<PhysicsWorld>();
  if (world == nullptr)
    return 0;
  const auto states = world->VehicleWheels(object());
  return static_cast<int>(std::count_if(states.begin(), states.end(),
                                        [](const RaycastWheelState& w) { return w.on_ground; }));
}

bool VehicleController::CountsAsDamage(const CollisionInfo& collision) const {
  if (!damageEnabled || collision.contact_count() == 0)
    return false;
  // Written so that a NaN speed or threshold never counts.
  if (!(collision.impact_speed >= minimumDamageSpeed))
    return false;
  return damageLayers.empty() || std::find(damageLayers.begin(), damageLayers.end(),
                                           collision.other_layer) != damageLayers.end();
}

int VehicleController::NearestPart(glm::vec3 local_point) const {
  int nearest = -1;
  float nearest_distance = std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const glm::vec3 d = parts[i].position - local_point;
    const float distance = glm::dot(d, d);
    if (distance < nearest_distance) {
      nearest = static_cast<int>(i);
      nearest_distance = distance;
    }
  }
  return nearest;
}

void VehicleController::ApplyDamage(const CollisionInfo& collision) {
  glm::vec3 centre = object().world_position();
  if (!collision.points.empty()) {
    centre = glm::vec3(0.0f);
    for (const glm::vec3& p : collision.points)
      centre += p;
    centre /= static_cast<float>(collision.points.size());
  }
  const glm::vec3 local =
      glm::vec3(glm::inverse(object().world_matrix()) * glm::vec4(centre, 1.0f));
  const int index = NearestPart(local);
  if (index < 0)
    return;
  VehiclePart& part = parts[static_cast<std::size_t>(index)];
  const float amount = std::max(Finite(collision.impact_speed * damagePerSpeed), 0.0f);
  if (std::isfinite(part.strength) && part.strength > 0.0f) {
    // A part takes no more than its strength: once off, it stays off until repaired.
    if (part.damage < part.strength)
      part.damage = std::min(part.damage + amount, part.strength);
  } else {
    part.damage += amount;
  }
  onDamaged.Invoke(collision);
}

int VehicleController::DamagePercentOf(const std::vector<VehiclePart>& parts) {
  if (parts.empty())
    return 0;
  double sum = 0.0;
  for (const VehiclePart& part : parts) {
    const double quotient = static_cast<double>(part.damage) / static_cast<double>(part.strength);
    if (std::isfinite(quotient))
      sum += quotient * 100.0;
  }
  const double mean = sum / static_cast<double>(parts.size());
  if (!(mean > 0.0))
    return 0;
  if (mean >= 100.0)
    return 100;
  return static_cast<int>(mean);
}

void VehicleController::Repair() {
  for (VehiclePart& part : parts)
    part.damage = 0.0f;
  onRepaired.Invoke();
}

std::vector<RaycastWheelControl> VehicleController::Controls() const {
  std::vector<RaycastWheelControl> controls(wheels.size());
  const float braking = std::max(brake_, 0.0f);
  const auto driven =
      std::count_if(wheels.begin(), wheels.end(), [](const VehicleWheel& w) { return w.driven; });
  // While braking the engine does not pull: Bullet lets a pulling wheel ignore its brake.
  const float pull = braking > 0.0f || driven == 0
                         ? 0.0f
                         : throttle_ * Finite(engineForce) / static_cast<float>(driven);
  // Bullet steers positive to the left; our positive steer is to the right.
  const float steering = -steer_ * glm::radians(Finite(maxSteerAngle));
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    controls[i].engine_force = wheels[i].driven ? pull : 0.0f;
    controls[i].brake_force = braking * Finite(brakeForce);
    controls[i].steering = wheels[i].steers ? steering : 0.0f;
  }
  return controls;
}

void VehicleController::OnCollision(const CollisionInfo& collision) {
  if (CountsAsDamage(collision))
    ApplyDamage(collision);
}

void VehicleController::Attach() {
  if (attached_)
    return;
  PhysicsWorld& world = engine().Service<PhysicsWorld>();
  RaycastVehicleSetup setup;
  for (const VehicleWheel& wheel : wheels)
    setup.wheels.push_back(RaycastWheelSetup{wheel.position, wheel.steers});
  setup.wheel_radius = wheelRadius;
  setup.suspension_rest_length = suspensionRestLength;
  setup.suspension_stiffness = suspensionStiffness;
  setup.suspension_relaxation = suspensionDamping;
  setup.suspension_compression = suspensionCompression;
  setup.friction_slip = frictionSlip;
  setup.roll_influence = rollInfluence;
  const Ref<VehicleController> self = RefAs<VehicleController>();
  world.AttachVehicle(object(), std::move(setup), [self]() -> std::vector<RaycastWheelControl> {
    if (const VehicleController* controller = self.get())
      return controller->Controls();
    return {};
  });
  contact_listener_ = world.AddContactListener(object(), [self](const CollisionInfo& collision) {
    if (VehicleController* controller = self.get())
      controller->OnCollision(collision);
  });
  attached_ = true;
}

void VehicleController::Detach() {
  if (!attached_)
    return;
  attached_ = false;
  if (PhysicsWorld* world = engine().FindService<PhysicsWorld>()) {
    world->DetachVehicle(object());
    world->RemoveContactListener(contact_listener_);
  }
  contact_listener_ = 0;
}

void VehicleController::OnShown() {
  Attach();
}

void VehicleController::OnStarted() {
  // Checked here rather than when shown, so that the parts may be added in any order.
  const RigidBody* rigid = body();
  const bool has_solid =
      std::any_of(object().components().begin(), object().components().end(), [](const auto& c) {
        const auto* collider = dynamic_cast<const Collider*>(c.get());
        return collider != nullptr && c->alive() && !collider->isTrigger;
      });
  if (rigid == nullptr || !rigid->dynamic() || !has_solid) {
    Log::Error("The vehicle " + object().path() +
               " needs a RigidBody with mass and a solid collider on the same object");
  }
}

void VehicleController::OnHidden() {
  Detach();
}

void VehicleController::OnDestroyed() {
  Detach();
}

void VehicleController::Describe(Describer<VehicleController>& d) {
  d.name("VehicleController")
      .field("engineForce", &VehicleController::engineForce)
      .field("brakeForce", &VehicleController::brakeForce)
      .field("maxSteerAngle", &VehicleController::maxSteerAngle)
      .field("wheels", &VehicleController::wheels)
      .field("wheelRadius", &VehicleController::wheelRadius)
      .field("suspensionRestLength", &VehicleController::suspensionRestLength)
      .field("suspensionStiffness", &VehicleController::suspensionStiffness)
      .field("suspensionDamping", &VehicleController::suspensionDamping)
      .field("suspensionCompression", &VehicleController::suspensionCompression)
      .field("frictionSlip", &VehicleController::frictionSlip)
      .field("rollInfluence", &VehicleController::rollInfluence)
      .field("damageEnabled", &VehicleController::damageEnabled)
      .field("damageLayers", &VehicleController::damageLayers)
      .field("minimumDamageSpeed", &VehicleController::minimumDamageSpeed)
      .field("damagePerSpeed", &VehicleController::damagePerSpeed)
      .field("parts", &VehicleController::parts)
      .op("Repair", &VehicleController::Repair);
}

}  // namespace vd
