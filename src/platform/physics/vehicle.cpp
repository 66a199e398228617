/*
 * Drives a car as a raycast vehicle in the physics world and keeps its damage. Once shown, the
 * controller turns its wheel fields into setups, hands them to the world, and registers a step
 * callback and a contact listener. The step callback reads the stored inputs and the car's speed,
 * picks a gear, and from that the rpm, the pull and the controls for each wheel. The same gearbox
 * code runs in a standalone simulation that predicts top speed. Contacts that pass the damage rule
 * wear down the nearest part. Each frame the model's wheel nodes are moved to where the world has
 * the wheels.
 */
#include "platform/physics/vehicle.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec4.hpp>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/model/model.h"
#include "platform/model/model_object.h"

namespace vd {
namespace {

// Radians in a full turn, used to turn wheel speed into rpm and to wrap a wheel's roll angle.
constexpr float kTurn = 6.28318530718f;

// Read from right to left: scale first, then rotation, then translation, so the scale acts along
// the object's own axes and does not stretch its position.
glm::mat4 Matrix(const Placement& p) {
  return glm::translate(glm::mat4(1.0f), p.position) * glm::mat4_cast(p.rotation) *
         glm::scale(glm::mat4(1.0f), p.scale);
}

// The placement of `object` in the frame of `car`, one of its ancestors (or `car` itself:
// none), by the local placements between them; its rotation in `rotation`.
glm::mat4 InCarFrame(const SceneObject& object, const SceneObject& car, glm::quat& rotation) {
  // The walk goes upwards, so each ancestor's matrix is multiplied on the left. The rotation is
  // gathered separately because the matrix also holds scale, and a rotation cannot simply be read
  // back out of it.
  glm::mat4 frame(1.0f);
  rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  for (const SceneObject* o = &object; o != nullptr && o != &car; o = o->parent()) {
    frame = Matrix(o->local()) * frame;
    rotation = o->local().rotation * rotation;
  }
  return frame;
}

// A node's placement in its model's frame (the frame of the object that shows the model), as
// the file gives it; its rotation in `rotation`.
glm::mat4 InModelFrame(const ModelAsset& model, int node, glm::quat& rotation) {
  glm::mat4 frame(1.0f);
  rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  // A parent index below 0 marks a root and ends the walk; an index past the end of the list ends
  // it too, instead of reading out of bounds.
  for (int n = node; n >= 0 && static_cast<std::size_t>(n) < model.nodes.size();
       n = model.nodes[static_cast<std::size_t>(n)].parent) {
    const Placement& local = model.nodes[static_cast<std::size_t>(n)].local;
    frame = Matrix(local) * frame;
    rotation = local.rotation * rotation;
  }
  return frame;
}

// The first object of that name at or below `car`, hidden ones too.
SceneObject* FindNodeObject(const SceneObject& car, const std::string& name) {
  SceneObject* found = nullptr;
  car.VisitSelfAndDescendants(true, [&](const SceneObject& o) {
    // The car itself is passed over, so a car that happens to share a wheel node's name is not
    // taken for the wheel.
    if (&o != &car && o.name() == name)
      found = const_cast<SceneObject*>(&o);
    return found == nullptr;
  });
  return found;
}

// NaN has to be caught before the clamp: each comparison with it is false, so std::clamp would
// hand it back unchanged. Infinities come out as -1 or 1.
float Axis(float value) {
  return std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
}

// Turns NaN and both infinities into 0, so that one bad tuning value switches its own term off
// instead of spreading through the forces.
float Finite(float value) {
  return std::isfinite(value) ? value : 0.0f;
}

// Wheels from the model: on a car that shows a Model, four or more wheels each name a node of
// it that has a mesh (its radius); a wheel naming a node needs a Model that has it.
void CheckWheelNodes(const VehicleController& car, CheckReport& report) {
  const std::string label = report.Label(&car.wheels);
  const Model* model = car.object().Get<Model>();
  const ModelAsset* asset = nullptr;
  if (model != nullptr && !model->model.empty())
    asset = car.engine().Service<ModelLibrary>().Read(model->model).model.get();
  // Counts wheels that name a node, whether or not the model has it. One misspelt name among four
  // therefore gives one error about that name and none about the count.
  int named = 0;
  for (std::size_t i = 0; i < car.wheels.size(); ++i) {
    const std::string& node = car.wheels[i].node;
    if (node.empty())
      continue;
    ++named;
    const std::string field = label + "[" + std::to_string(i) + "].node";
    if (model == nullptr) {
      report.Error(car.object(), field,
                   "the wheel names the node \"" + node + "\", but the object shows no Model");
      continue;
    }
    if (asset == nullptr)
      continue;  // the Model's own check reports a model that does not read
    const ModelNode* found = asset->FindNode(node);
    if (found == nullptr) {
      report.Error(car.object(), field, model->model.file + " has no node \"" + node + "\"");
    } else if (found->mesh < 0) {
      report.Error(car.object(), field,
                   model->model.file + ": the node \"" + node +
                       "\" has no mesh to take the wheel's radius from");
    }
  }
  // Asked only when the model could be read. A car without a Model may leave all names empty and
  // use plain positions.
  if (asset != nullptr && named < 4) {
    report.Error(car.object(), label,
                 "the vehicle shows " + model->model.file + " but names " + std::to_string(named) +
                     " of its wheel nodes; it needs four or more");
  }
}

}  // namespace

void VehiclePart::Describe(Describer<VehiclePart>& d) {
  d.name("VehiclePart")
      .field("name", &VehiclePart::name)
      .field("damage", &VehiclePart::damage)
      .field("strength", &VehiclePart::strength)
      .field("position", &VehiclePart::position);
}

void TorquePoint::Describe(Describer<TorquePoint>& d) {
  d.name("TorquePoint").field("rpm", &TorquePoint::rpm).field("torque", &TorquePoint::torque);
}

// Takes the curve's torque for the rpm and then applies the rev limiter. An empty curve or an rpm
// that is not finite gives 0, which also keeps front() and back() below valid.
float VehicleEngine::TorqueAt(float rpm) const {
  if (torqueCurve.empty() || !std::isfinite(rpm))
    return 0.0f;
  // This value stands for an rpm below the first point.
  float torque = torqueCurve.front().torque;
  if (rpm >= torqueCurve.back().rpm) {
    torque = torqueCurve.back().torque;
  } else {
    for (std::size_t i = 1; i < torqueCurve.size(); ++i) {
      const TorquePoint& a = torqueCurve[i - 1];
      const TorquePoint& b = torqueCurve[i];
      if (rpm < b.rpm) {
        if (rpm > a.rpm && b.rpm > a.rpm)
          torque = a.torque + (b.torque - a.torque) * (rpm - a.rpm) / (b.rpm - a.rpm);
        else if (rpm > a.rpm)
          torque = b.torque;
        break;
      }
    }
  }
  // With the default redline of 6800 and a band of 300, the factor is 1 up to 6500 rpm, 0.5 at
  // 6650 and 0 from 6800 on. Finite then catches a NaN that came from the curve or the redline.
  const float fade = std::clamp((redlineRpm - rpm) / kLimiterBand, 0.0f, 1.0f);
  return Finite(std::max(torque, 0.0f) * fade);
}

// The lower bounds do not replace the checks at use: the fields are public and can be set from
// code, so Gearbox still raises negative ratios and a negative idle speed to 0.
void VehicleEngine::Describe(Describer<VehicleEngine>& d) {
  d.name("VehicleEngine")
      .field("torqueCurve", &VehicleEngine::torqueCurve)
      .field("idleRpm", &VehicleEngine::idleRpm)
      .min(0)
      .field("redlineRpm", &VehicleEngine::redlineRpm)
      .min(0)
      .field("gearRatios", &VehicleEngine::gearRatios)
      .field("reverseRatio", &VehicleEngine::reverseRatio)
      .min(0)
      .field("maxReverseSpeed", &VehicleEngine::maxReverseSpeed)
      .min(0)
      .field("finalDrive", &VehicleEngine::finalDrive)
      .min(0)
      .field("shiftUpRpm", &VehicleEngine::shiftUpRpm)
      .min(0)
      .field("shiftDownRpm", &VehicleEngine::shiftDownRpm)
      .min(0)
      .field("drag", &VehicleEngine::drag)
      .min(0)
      .field("rollingResistance", &VehicleEngine::rollingResistance)
      .min(0);
}

void VehicleWheel::Describe(Describer<VehicleWheel>& d) {
  d.name("VehicleWheel")
      .field("node", &VehicleWheel::node)
      .field("position", &VehicleWheel::position)
      .field("steers", &VehicleWheel::steers)
      .field("driven", &VehicleWheel::driven);
}

// Laid out for a body box of about 1.8 x 0.8 x 4.2 m centred on the object.
std::vector<VehiclePart> VehicleController::DefaultParts() {
  // Each row is name, damage, strength, position. The order also decides ties, since NearestPart
  // keeps the first of equally near parts.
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
  // Each row is node, position, steers, driven. The empty node makes a wheel use its position and
  // the shared wheelRadius; the left wheel of each axle comes first, as +X is left.
  return {
      {"", {0.8f, -0.3f, 1.3f}, true, false},
      {"", {-0.8f, -0.3f, 1.3f}, true, false},
      {"", {0.8f, -0.3f, -1.3f}, false, true},
      {"", {-0.8f, -0.3f, -1.3f}, false, true},
  };
}

// Only stores the values; Step reads them before each physics step. The brake may be stored below
// 0, and Step then treats it as 0.
void VehicleController::SetInput(float throttle, float steer, float brake) {
  throttle_ = Axis(throttle);
  steer_ = Axis(steer);
  brake_ = Axis(brake);
}

// Looked up on each call rather than kept, so it follows components being added or removed. It can
// be null, which the callers here check.
RigidBody* VehicleController::body() const {
  return object().Get<RigidBody>();
}

float VehicleController::speed() const {
  const RigidBody* rigid = body();
  if (rigid == nullptr)
    return 0.0f;
  // Projecting on the forward axis leaves sideways sliding out: a car facing +Z with velocity (3,
  // 0, 4) has a speed of 4, not 5.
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

// Compares squared distances, which order the same as distances and need no root. A part with a
// NaN position never wins, so -1 can come back even when there are parts.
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
  // Used when the collision carries no points: the centre is then the car's own origin, which with
  // the default parts is nearest to the door.
  glm::vec3 centre = object().world_position();
  if (!collision.points.empty()) {
    centre = glm::vec3(0.0f);
    for (const glm::vec3& p : collision.points)
      centre += p;
    centre /= static_cast<float>(collision.points.size());
  }
  // Part positions are in the car's frame, so the world-space centre is brought there first. The w
  // of 1 makes the car's position count.
  const glm::vec3 local =
      glm::vec3(glm::inverse(object().world_matrix()) * glm::vec4(centre, 1.0f));
  const int index = NearestPart(local);
  // Without a part to take the damage nothing changed, so the listeners are not told either.
  if (index < 0)
    return;
  VehiclePart& part = parts[static_cast<std::size_t>(index)];
  // An impact of 12 m/s at the default 2 per m/s gives 24. A negative or non-finite product counts
  // as 0, so a collision cannot mend a part.
  const float amount = std::max(Finite(collision.impact_speed * damagePerSpeed), 0.0f);
  // With strength 100, a part at 90 that takes 24 ends at exactly 100, which is what detached()
  // tests for.
  if (std::isfinite(part.strength) && part.strength > 0.0f) {
    // A part takes no more than its strength: once off, it stays off until repaired.
    if (part.damage < part.strength)
      part.damage = std::min(part.damage + amount, part.strength);
  } else {
    // Without a positive, finite strength there is no limit to cap at, so the damage just adds up.
    part.damage += amount;
  }
  // Comes last, and the reference to the part is not used afterwards, so a listener may repair the
  // car or change the parts list.
  onDamaged.Invoke(collision);
}

int VehicleController::DamagePercentOf(const std::vector<VehiclePart>& parts) {
  if (parts.empty())
    return 0;
  double sum = 0.0;
  for (const VehiclePart& part : parts) {
    // A strength of 0 gives infinity or NaN here. Such a part adds nothing to the sum but is still
    // counted in the mean, so it pulls the result down.
    const double quotient = static_cast<double>(part.damage) / static_cast<double>(part.strength);
    if (std::isfinite(quotient))
      sum += quotient * 100.0;
  }
  const double mean = sum / static_cast<double>(parts.size());
  // Written so that NaN as well as negative means give 0.
  if (!(mean > 0.0))
    return 0;
  // Tested before the cast, so a huge mean cannot overflow the int. Since the cast truncates, 99.9
  // shows as 99 and only a mean of 100 or more shows as 100.
  if (mean >= 100.0)
    return 100;
  return static_cast<int>(mean);
}

// The parts are cleared before onRepaired is told, so listeners already see an undamaged car.
void VehicleController::Repair() {
  for (VehiclePart& part : parts)
    part.damage = 0.0f;
  onRepaired.Invoke();
}

float VehicleController::DrivenRadius() const {
  float sum = 0.0f;
  int count = 0;
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    if (!wheels[i].driven)
      continue;
    // A wheel that has no setup yet, because the car was not shown or the wheel was added since,
    // counts with the shared wheelRadius.
    sum += i < setups_.size() ? setups_[i].radius : wheelRadius;
    ++count;
  }
  return count > 0 ? sum / static_cast<float>(count) : Finite(wheelRadius);
}

namespace {

// rpm of a wheel of `radius` m rolling at `speed` m/s.
float WheelRpm(float speed, float radius) {
  // Speed over radius is radians per second. At 20 m/s on a 0.35 m wheel that is about 57.1 rad/s,
  // or 546 rpm.
  return radius > 0.0f ? speed / radius * 60.0f / kTurn : 0.0f;
}

// The gearbox and the engine, the same for the car in the world and for its prediction.
struct Gearbox {
  // Held by reference, so a Gearbox must not outlive the engine it was made from. Step and Predict
  // each build one on the stack for a single call.
  const VehicleEngine& e;
  float radius;  // of the driven wheels, m

  int gears() const { return static_cast<int>(e.gearRatios.size()); }
  float Ratio(int gear) const {
    // Without forward gears there is no pull forwards, while reverse still works through its own
    // ratio.
    if (gear > 0 && gears() == 0)
      return 0.0f;
    // The clamp keeps a gear picked from a longer list inside the current one. With the defaults,
    // first gear gives 3.3 x 3.7 = 12.21 overall.
    const float r =
        gear < 0 ? e.reverseRatio : e.gearRatios[static_cast<std::size_t>(std::clamp(gear, 1, gears()) - 1)];
    return std::max(Finite(r), 0.0f) * std::max(Finite(e.finalDrive), 0.0f);
  }
  // Reverse turns with the backwards speed, a forward gear with the forward speed.
  float Rpm(int gear, float forward) const {
    // A car rolling against its gear counts as standing, so the engine is at idle rather than at a
    // negative speed. The idle floor also lets it pull away from rest.
    const float along = gear < 0 ? -forward : forward;
    return std::max(WheelRpm(std::max(along, 0.0f), radius) * Ratio(gear),
                    std::max(Finite(e.idleRpm), 0.0f));
  }
  // The gear after one step at `forward` m/s: reverse from (nearly) standing when the throttle
  // is below 0, the forward gears shifting up above shiftUpRpm and down below shiftDownRpm.
  int Shift(int gear, float forward, float throttle) const {
    // At 1 m/s forwards or more, a negative throttle leaves the forward gear in. The pull that
    // Step makes from it then points backwards and slows the car until reverse can engage.
    if (throttle < 0.0f && forward < 1.0f)
      return -1;
    // Pressing forwards, or already rolling forwards faster than 1 m/s, leaves reverse. With the
    // throttle at 0 a car that stands or rolls backwards stays in it.
    if (gear < 0 && (throttle > 0.0f || forward > 1.0f))
      gear = 1;
    if (gear < 0 || gears() == 0)
      return gear < 0 ? -1 : 1;
    gear = std::clamp(gear, 1, gears());
    // Moves one gear per step. From first at 6200 rpm, second turns at about 3945, well above the
    // default shiftDownRpm, so it does not drop straight back.
    if (gear < gears() && Rpm(gear, forward) > e.shiftUpRpm)
      return gear + 1;
    // The lower gear must also stay below shiftUpRpm; otherwise, with widely spaced ratios, the
    // box would shift down and up again on alternate steps.
    if (gear > 1 && Rpm(gear, forward) < e.shiftDownRpm && Rpm(gear - 1, forward) < e.shiftUpRpm)
      return gear - 1;
    return gear;
  }
  // N at the driven wheels together at full throttle, in `gear` at `rpm` and `forward` m/s.
  float Pull(int gear, float rpm, float forward) const {
    if (!(radius > 0.0f))
      return 0.0f;
    // Torque times overall ratio over radius: 200 Nm in the default first gear on a 0.35 m wheel
    // gives about 6977 N.
    const float pull = Finite(e.TorqueAt(rpm) * Ratio(gear) / radius);
    if (gear > 0)
      return pull;
    // In reverse `forward` is negative. With a limit of 10 m/s the factor is 1 down to -9, 0.5 at
    // -9.5 and 0 from -10 on.
    return pull * std::clamp(Finite(e.maxReverseSpeed) + forward, 0.0f, 1.0f);
  }
};

}  // namespace

VehicleController::Prediction VehicleController::Predict(const VehicleEngine& engine,
                                                          float driven_radius, float mass,
                                                          float gravity, float reach) {
  Prediction out;
  // The tests are written to reject NaN too. The result is then all zeros, which is also what a
  // car without a RigidBody gets through Predicted.
  if (!(driven_radius > 0.0f) || !std::isfinite(driven_radius) || !(mass > 0.0f))
    return out;
  const Gearbox box{engine, driven_radius};
  // The share of the weight in newtons: 0.012 x 1200 kg x 9.81 is about 141 N.
  const float rolling =
      std::max(Finite(engine.rollingResistance), 0.0f) * Finite(mass) * Finite(gravity);
  const float drag = std::max(Finite(engine.drag), 0.0f);
  // Flat out from standing in the world's steps, the gearbox shifting as it does in the car,
  // until the speed settles.
  const float dt = static_cast<float>(PhysicsWorld::kStep);
  float v = 0.0f;
  int gear = 1;
  // The bound ends a run whose speed never settles; the top speed is then simply the speed reached
  // by the last step.
  for (int step = 0; step < 60 * 600; ++step) {
    gear = box.Shift(gear, v, 1.0f);
    // The gear is chosen before the rpm and the rpm before the pull, in the same order as Step, so
    // that prediction and car shift alike.
    const float force = box.Pull(gear, box.Rpm(gear, v), v) - drag * v * v - rolling;
    // Rolling resistance is subtracted even at rest, so without the floor at 0 a car too weak to
    // move would be pushed backwards.
    const float next = std::max(v + force / mass * dt, 0.0f);
    // Catches the step that crosses `reach`; step + 1 because `next` is the speed at that step's
    // end. The speed is never below 0, so a reach of 0 is never crossed and the time stays 0.
    if (next >= reach && v < reach)
      out.time_to_reach = static_cast<float>(step + 1) * dt;
    // A change under 1e-6 m/s in a step counts as settled, but not within the first 61 steps.
    const bool settled = step > 60 && std::fabs(next - v) < 1e-6f;
    v = next;
    if (settled)
      break;
  }
  out.top_speed = v;
  return out;
}

VehicleController::Prediction VehicleController::Predicted(float reach) const {
  const RigidBody* rigid = body();
  const PhysicsWorld* world = engine().FindService<PhysicsWorld>();
  // Without a physics world, standard gravity stands in, so a prediction can still be made.
  const float g = world != nullptr ? glm::length(world->gravity()) : 9.81f;
  return Predict(powertrain, DrivenRadius(), rigid != nullptr ? rigid->mass : 0.0f, g, reach);
}

std::vector<RaycastWheelControl> VehicleController::Step() {
  const Gearbox box{powertrain, DrivenRadius()};
  const float forward = speed();
  // Being held hides the throttle from the gearbox as well, so a car waiting with negative
  // throttle does not engage reverse before its release.
  const float throttle = held_ ? 0.0f : throttle_;
  gear_ = box.Shift(gear_, forward, throttle);
  rpm_ = box.Rpm(gear_, forward);

  std::vector<RaycastWheelControl> controls(wheels.size());
  const float braking = held_ ? 1.0f : std::max(brake_, 0.0f);
  // The pull is shared evenly: 6977 N over two driven wheels is about 3489 N each. The count may
  // be 0, which is tested before the division.
  const auto driven =
      std::count_if(wheels.begin(), wheels.end(), [](const VehicleWheel& w) { return w.driven; });
  // While braking the engine does not pull: Bullet lets a pulling wheel ignore its brake. The
  // throttle's sign picks the way: reverse pulls backwards.
  const float pull = braking > 0.0f || driven == 0
                         ? 0.0f
                         : throttle * box.Pull(gear_, rpm_, forward) / static_cast<float>(driven) *
                               (throttle > 0.0f ? boost_ : 1.0f);
  // The wheels ease toward the input: away from straight at steerRate, back at steerReturnRate.
  const float dt = static_cast<float>(PhysicsWorld::kStep);
  // The second test covers steering across the middle: going from full right to full left, the
  // wheels move at the return rate until they pass straight and at steerRate from there.
  const bool returning = std::fabs(steer_) < std::fabs(steering_) || steer_ * steering_ < 0.0f;
  // The most the steering may change in this step. It must not be negative, or the bounds of the
  // clamp below would be the wrong way round.
  const float rate = std::max(Finite(returning ? steerReturnRate : steerRate), 0.0f) * dt;
  // Limiting the difference rather than the result lets the steering land exactly on the input
  // without overshooting.
  steering_ += std::clamp(steer_ - steering_, -rate, rate);
  // At the default 30 m/s the factor is 0.5, so 30 degrees of lock become 15. A steerFadeSpeed of
  // 0 turns the fade off. steering_ itself stays unfaded, so steering() still reports a share of
  // the lock.
  const float fade = steerFadeSpeed > 0.0f ? 1.0f / (1.0f + std::fabs(forward) / steerFadeSpeed)
                                           : 1.0f;
  // Bullet steers positive to the left; our positive steer is to the right.
  const float steering = -steering_ * Finite(fade) * glm::radians(Finite(maxSteerAngle));
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    // A held wheel loses its pull, and its share does not pass to the others. With the default
    // rear drive, the handbrake therefore cuts the pull altogether.
    const bool held = handbrake_ && !wheels[i].steers;
    controls[i].engine_force = wheels[i].driven && !held ? pull : 0.0f;
    // The two brakes add up: with the defaults, full brake and handbrake together give 9000 N on a
    // wheel that does not steer.
    controls[i].brake_force =
        braking * Finite(brakeForce) + (held ? std::max(Finite(handbrakeForce), 0.0f) : 0.0f);
    controls[i].steering = wheels[i].steers ? steering : 0.0f;
  }
  return controls;
}

void VehicleController::OnCollision(const CollisionInfo& collision) {
  if (CountsAsDamage(collision))
    ApplyDamage(collision);
}

std::vector<RaycastWheelSetup> VehicleController::Setups() {
  std::vector<RaycastWheelSetup> setups;
  // Starts afresh with one empty entry per wheel, so index i means the same wheel in wheels,
  // setups_ and wheel_nodes_.
  wheel_nodes_.assign(wheels.size(), WheelNode{});
  Model* model = object().Get<Model>();
  const ModelAsset* asset = model != nullptr && model->Build() ? model->asset().get() : nullptr;
  // How far the springs give under the car's weight: each pushes with stiffness x compression
  // per kg of the car, so together they carry it at g / (wheels x stiffness).
  const float rest = std::fabs(Finite(suspensionRestLength));
  const float stiffness = Finite(suspensionStiffness);
  const float g = glm::length(engine().Service<PhysicsWorld>().gravity());
  // With four wheels and a stiffness of 20, 9.81 / 80 gives about 0.123 m.
  float sag = stiffness > 0.0f && !wheels.empty()
                  ? g / (static_cast<float>(wheels.size()) * stiffness)
                  : 0.0f;
  // A spring cannot give more than its own length, so the sag stays within the rest length.
  sag = std::isfinite(sag) ? std::clamp(sag, 0.0f, rest) : 0.0f;
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    const VehicleWheel& wheel = wheels[i];
    // The setup from the wheel's own fields. It also stays in use when the named node cannot be
    // used: the error is logged and the car still gets all its wheels.
    RaycastWheelSetup setup{wheel.position, wheelRadius, wheel.steers};
    if (!wheel.node.empty()) {
      const ModelNode* data = asset != nullptr ? asset->FindNode(wheel.node) : nullptr;
      // Both are needed: the model's node gives the authored placement and mesh, the scene object
      // is what gets moved each frame.
      SceneObject* node = data != nullptr ? FindNodeObject(object(), wheel.node) : nullptr;
      if (node == nullptr || data->mesh < 0) {
        Log::Error(object().path() + ": VehicleController: wheels[" + std::to_string(i) +
                   "].node: the model has no node \"" + wheel.node + "\" with a mesh");
      } else {
        // As the file places it: the node object itself may have been turned and sprung since.
        glm::quat rotation;
        // InModelFrame walks by index, so the node's index is worked out from its address within
        // the model's node list.
        const glm::mat4 frame =
            InModelFrame(*asset, static_cast<int>(data - asset->nodes.data()), rotation);
        const glm::vec3 hub(frame[3]);
        // The wheel's radius: its mesh's farthest reach from the axle.
        float radius = 0.0f;
        // X is dropped because the axle runs along it, and the w of 0 leaves out the hub's
        // position, so only rotation and scale apply. Unscaled, a vertex at y 0.21 and z 0.28
        // gives a radius of 0.35.
        for (const ModelPrimitive& primitive :
             asset->meshes[static_cast<std::size_t>(data->mesh)].primitives) {
          for (const glm::vec3& p : primitive.positions)
            radius = std::max(radius, glm::length(glm::vec3(frame * glm::vec4(0, p.y, p.z, 0))));
        }
        // With a rest length of 0.3 and a sag of 0.123 the mount sits 0.177 above the hub. The
        // loaded spring is that long at rest, which brings the wheel back to where it was
        // modelled.
        setup.connection = hub + glm::vec3(0.0f, rest - sag, 0.0f);
        setup.radius = radius;
        wheel_nodes_[i] = WheelNode{node->ref(), rotation};
      }
    }
    setups.push_back(setup);
  }
  return setups;
}

void VehicleController::PlaceWheelNodes() {
  // Cars without wheel nodes leave here and never ask the world for wheel states.
  if (std::none_of(wheel_nodes_.begin(), wheel_nodes_.end(),
                   [](const WheelNode& n) { return n.object.get() != nullptr; }))
    return;
  const PhysicsWorld* world = engine().FindService<PhysicsWorld>();
  if (world == nullptr)
    return;
  const std::vector<RaycastWheelState> states = world->VehicleWheels(object());
  // The three lists are read by the same index below, so nothing is moved while they differ in
  // length, as when the world has no states for this car.
  if (states.size() != setups_.size() || states.size() != wheel_nodes_.size())
    return;
  for (std::size_t i = 0; i < states.size(); ++i) {
    SceneObject* node = wheel_nodes_[i].object.get();
    if (node == nullptr)
      continue;
    const RaycastWheelState& state = states[i];
    // The mount is fixed to the car and the wheel hangs below it by the spring's current length.
    const glm::vec3 hub = setups_[i].connection - glm::vec3(0.0f, state.suspension_length, 0.0f);
    // Only the angle within one turn matters; wrapping it keeps the argument small however far the
    // wheel has rolled.
    const glm::quat spin = glm::angleAxis(std::fmod(state.rotation, kTurn), glm::vec3(1, 0, 0));
    const glm::quat steer = glm::angleAxis(state.steering, glm::vec3(0, 1, 0));
    // Applied from right to left: the authored rotation, then the roll about the axle, then the
    // steering. Steering before rolling would make a turned wheel tumble about the car's X instead
    // of its own axle.
    const glm::quat turned = steer * spin * wheel_nodes_[i].rest_rotation;
    SceneObject* parent = node->parent();
    if (parent == &object()) {
      node->SetLocalPosition(hub);
      node->SetLocalRotation(turned);
    } else if (parent != nullptr) {
      glm::quat parent_rotation;
      // The hub and rotation are in the car's frame, but the node is placed relative to its
      // parent. Undoing the parent's placement keeps the wheel right under intermediate nodes,
      // even when those have moved.
      const glm::mat4 parent_frame = InCarFrame(*parent, object(), parent_rotation);
      node->SetLocalPosition(glm::vec3(glm::inverse(parent_frame) * glm::vec4(hub, 1.0f)));
      node->SetLocalRotation(glm::inverse(parent_rotation) * turned);
    }
  }
}

void VehicleController::Attach() {
  // The flag pairs Attach with Detach, so the vehicle and its listener are registered at most once
  // at a time.
  if (attached_)
    return;
  PhysicsWorld& world = engine().Service<PhysicsWorld>();
  RaycastVehicleSetup setup;
  // Kept as a member besides the copy given to the world, because DrivenRadius and PlaceWheelNodes
  // need the same radii and mounts later.
  setups_ = Setups();
  setup.wheels = setups_;
  setup.suspension_rest_length = suspensionRestLength;
  setup.suspension_stiffness = suspensionStiffness;
  setup.suspension_relaxation = suspensionDamping;
  setup.suspension_compression = suspensionCompression;
  setup.friction_slip = frictionSlip;
  setup.roll_influence = rollInfluence;
  setup.anti_roll = antiRoll;
  setup.drag = powertrain.drag;
  const RigidBody* rigid = body();
  // Turned from a share of the weight into newtons once, here. A later change of mass or gravity
  // has no effect on it until the car is attached again.
  setup.rolling_resistance = powertrain.rollingResistance * (rigid != nullptr ? rigid->mass : 0.0f) *
                             glm::length(world.gravity());
  // The callbacks hold a Ref instead of `this`, so a call that comes after the controller is gone
  // finds null and does nothing.
  const Ref<VehicleController> self = RefAs<VehicleController>();
  world.AttachVehicle(object(), std::move(setup), [self]() -> std::vector<RaycastWheelControl> {
    if (VehicleController* controller = self.get())
      return controller->Step();
    return {};
  });
  // The id is kept because Detach needs it to remove this listener.
  contact_listener_ = world.AddContactListener(object(), [self](const CollisionInfo& collision) {
    if (VehicleController* controller = self.get())
      controller->OnCollision(collision);
  });
  attached_ = true;
}

// Reached from both OnHidden and OnDestroyed; the flag makes the second call do nothing. setups_
// is left as it was, so wheel_setups() still answers for a hidden car.
void VehicleController::Detach() {
  if (!attached_)
    return;
  attached_ = false;
  // FindService rather than Service, since the world may already be gone, and then there is
  // nothing to undo.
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
  // A trigger collider or one no longer alive does not count as the body.
  const bool has_solid =
      std::any_of(object().components().begin(), object().components().end(), [](const auto& c) {
        const auto* collider = dynamic_cast<const Collider*>(c.get());
        return collider != nullptr && c->alive() && !collider->isTrigger;
      });
  // Only logs: the vehicle stays attached, as OnShown has set it up.
  if (rigid == nullptr || !rigid->dynamic() || !has_solid) {
    Log::Error("The vehicle " + object().path() +
               " needs a RigidBody with mass and a solid collider on the same object");
  }
}

// Runs per frame, while Step runs per physics step, so the nodes show the states of the latest
// step.
void VehicleController::OnFrame() {
  PlaceWheelNodes();
}

void VehicleController::OnHidden() {
  Detach();
}

void VehicleController::OnDestroyed() {
  Detach();
}

// Only the tuning fields and parts are listed. The inputs, gear, steering and wheel setups are
// running state and stay out, as do the two listener lists.
void VehicleController::Describe(Describer<VehicleController>& d) {
  d.name("VehicleController")
      .field("powertrain", &VehicleController::powertrain)
      .field("brakeForce", &VehicleController::brakeForce)
      .field("handbrakeForce", &VehicleController::handbrakeForce)
      .min(0)
      .field("maxSteerAngle", &VehicleController::maxSteerAngle)
      .field("steerRate", &VehicleController::steerRate)
      .min(0)
      .field("steerReturnRate", &VehicleController::steerReturnRate)
      .min(0)
      .field("steerFadeSpeed", &VehicleController::steerFadeSpeed)
      .min(0)
      .field("wheels", &VehicleController::wheels)
      .field("wheelRadius", &VehicleController::wheelRadius)
      .field("suspensionRestLength", &VehicleController::suspensionRestLength)
      .field("suspensionStiffness", &VehicleController::suspensionStiffness)
      .field("suspensionDamping", &VehicleController::suspensionDamping)
      .field("suspensionCompression", &VehicleController::suspensionCompression)
      .field("frictionSlip", &VehicleController::frictionSlip)
      .field("rollInfluence", &VehicleController::rollInfluence)
      .field("antiRoll", &VehicleController::antiRoll)
      .min(0)
      .field("damageEnabled", &VehicleController::damageEnabled)
      .field("damageLayers", &VehicleController::damageLayers)
      .field("minimumDamageSpeed", &VehicleController::minimumDamageSpeed)
      .field("damagePerSpeed", &VehicleController::damagePerSpeed)
      .field("parts", &VehicleController::parts)
      .check(&CheckWheelNodes)
      .op("Repair", &VehicleController::Repair);
}

}  // namespace vd
