/*
 * Handles the vehicle commands with free functions that look up the vehicle and the trigger afresh
 * on each call. The handlers and the dump key share one State through a shared_ptr captured by
 * their lambdas. Touch and Leave follow the same path: FindTarget, a check of its fail, Place, one
 * frame through the runner, then the PhysicsWorld's word on the contact. Touch records the
 * vehicle's spot under the PATH before moving it, and Leave uses up that record. Both hold the
 * trigger and the vehicle as Refs across the frame, because either may be gone after it.
 */
#include "platform/script/commands.h"

#include <map>
#include <memory>
#include <optional>
#include <utility>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/physics/vehicle.h"
#include "platform/script/script_runner.h"

namespace vd {
namespace {

// How far past a trigger's bounds `leave` puts the vehicle.
constexpr float kClearance = 0.5f;

struct Spot {
  glm::vec3 position{0.0f};
  // glm's constructor takes w first, so this is the identity rotation.
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct State {
  std::string tag;
  // A repeated touch of the same PATH overwrites its entry, and a leave that gets past its checks
  // erases it. The key is the text as typed.
  std::map<std::string, Spot> before_touch;  // by the PATH of the touch
};

// A shown tagged root wins over a tagged object deeper in the tree, even one under an earlier
// root. Callers must check the result for null.
SceneObject* FindVehicle(Engine& engine, const std::string& tag) {
  for (const auto& root : engine.roots()) {
    if (root->shown() && root->tag() == tag)
      return root.get();
  }
  return engine.FindByTag(tag);
}

// Looks at the object's own components, not at its children's. The first live trigger in component
// order wins.
Collider* FindTrigger(const SceneObject& object) {
  for (const auto& c : object.components()) {
    auto* collider = dynamic_cast<Collider*>(c.get());
    if (collider != nullptr && c->alive() && collider->isTrigger)
      return collider;
  }
  return nullptr;
}

// A contact may come from a collider on a child of the vehicle, so descendants count as the
// vehicle too.
bool PartOf(const SceneObject& vehicle, const SceneObject& object) {
  return &object == &vehicle || vehicle.IsAncestorOf(object);
}

// A box around the vehicle's solid colliders, relative to its origin.
Bounds SolidBounds(const SceneObject& vehicle) {
  // Measuring from the origin lets Leave try a spot by adding it, without moving anything. With
  // the origin at x 10 and colliders from 9 to 12, the box runs from -1 to 2.
  const glm::vec3 origin = vehicle.world_position();
  std::optional<Bounds> bounds;
  for (const Collider* collider : vehicle.GetAllInChildren<Collider>()) {
    // A trigger carried by the vehicle would widen the box beyond its solid body.
    if (collider->isTrigger)
      continue;
    const Bounds b = collider->WorldBounds();
    // The first box is taken as it is; joining it with a default one could stretch the result to
    // points no collider reaches.
    bounds = bounds ? Bounds{glm::min(bounds->min, b.min), glm::max(bounds->max, b.max)} : b;
  }
  if (!bounds)
    return Bounds{};
  return Bounds{bounds->min - origin, bounds->max - origin};
}

// Moves the vehicle and stops it; the world moves its body before the next step.
void Place(SceneObject& vehicle, glm::vec3 position, std::optional<glm::quat> rotation) {
  vehicle.SetWorldPosition(position);
  // Without a rotation the vehicle keeps the heading it has.
  if (rotation)
    vehicle.SetWorldRotation(*rotation);
  // Bodies on child objects are stopped as well, or their old speed would carry on into the frame
  // that follows.
  for (RigidBody* body : vehicle.GetAllInChildren<RigidBody>()) {
    body->ZeroVelocity();
    body->ZeroAngularVelocity();
  }
}

// The pointers may be used only when fail is empty; with fail set, either may be null.
struct Target {
  SceneObject* vehicle = nullptr;
  Collider* trigger = nullptr;
  std::optional<ScriptResult> fail;
};

// Checks the vehicle, the object, its trigger and its visibility in that order, and the first one
// that fails gives the message. Nothing is moved or recorded here, so a failed command leaves the
// scene and the State as they were.
Target FindTarget(Engine& engine, const State& state, const std::string& path) {
  Target target;
  target.vehicle = FindVehicle(engine, state.tag);
  if (target.vehicle == nullptr) {
    target.fail = ScriptResult::Fail("a vehicle tagged " + state.tag, "none shown");
    return target;
  }
  const std::string expected = "a trigger collider at " + path;
  const SceneObject* object = engine.FindPath(path);
  if (object == nullptr) {
    target.fail = ScriptResult::Fail(expected, "no object at " + path);
    return target;
  }
  target.trigger = FindTrigger(*object);
  if (target.trigger == nullptr) {
    target.fail = ScriptResult::Fail(expected, "no trigger collider on " + object->path());
  } else if (!object->shown()) {
    // A hidden trigger takes no part in physics.
    target.fail = ScriptResult::Fail(expected + " shown", object->path() + " hidden");
  }
  return target;
}

ScriptResult Drive(ScriptRunner& runner, const ScriptCommand& command, const State& state) {
  SceneObject* vehicle = FindVehicle(runner.engine(), state.tag);
  if (vehicle == nullptr)
    return ScriptResult::Fail("a vehicle tagged " + state.tag, "none shown");
  VehicleController* controller = vehicle->GetInChildren<VehicleController>();
  if (controller == nullptr)
    return ScriptResult::Fail("a VehicleController on " + vehicle->path(), "none");
  // Optional arguments not given are missing from args, so its size tells what was written: `drive
  // 1 0` has two and brakes with 0.
  const float brake = command.args.size() > 2 ? static_cast<float>(command.number(2)) : 0.0f;
  controller->SetInput(static_cast<float>(command.number(0)), static_cast<float>(command.number(1)),
                       brake);
  // Unlike the brake, a handbrake that is not given keeps its last setting. Values above 0.5 pull
  // it; 0.5 itself lets go.
  if (command.args.size() > 3)
    controller->SetHandbrake(command.number(3) > 0.5);
  return ScriptResult::Ok();
}

ScriptResult Touch(ScriptRunner& runner, const ScriptCommand& command, State& state) {
  Engine& engine = runner.engine();
  const std::string& path = command.text(0);
  const Target target = FindTarget(engine, state, path);
  if (target.fail)
    return *target.fail;

  SceneObject& vehicle = *target.vehicle;
  // Copied now because the failure message is built after the frame, when the vehicle may no
  // longer exist.
  const std::string vehicle_path = vehicle.path();
  // Must come before Place, or the recorded spot would be the trigger's own centre.
  state.before_touch[path] = Spot{vehicle.world_position(), vehicle.world_rotation()};
  Place(vehicle, target.trigger->WorldCenter(), std::nullopt);

  // Only the world's own report counts.
  PhysicsWorld& world = engine.Service<PhysicsWorld>();
  const Ref<Collider> trigger = target.trigger->RefAs<Collider>();
  const Ref<SceneObject> vehicle_ref = vehicle.ref();
  bool entered = false;
  // The lambda captures locals by reference, so the listener has to be removed before this
  // function returns. Reports of leaving, of other triggers and of other objects are ignored.
  const auto listener = world.AddTriggerListener([&](Collider& t, Collider& other, bool in) {
    const SceneObject* v = vehicle_ref.get();
    if (in && trigger == &t && v != nullptr && PartOf(*v, other.object()))
      entered = true;
  });
  runner.RunFrames(1);
  world.RemoveTriggerListener(listener);
  if (!entered)
    return ScriptResult::Fail(vehicle_path + " entering " + path, "no trigger contact");
  return ScriptResult::Ok();
}

ScriptResult Leave(ScriptRunner& runner, const ScriptCommand& command, State& state) {
  Engine& engine = runner.engine();
  const std::string& path = command.text(0);
  const Target target = FindTarget(engine, state, path);
  if (target.fail)
    return *target.fail;

  SceneObject& vehicle = *target.vehicle;
  const std::string vehicle_path = vehicle.path();
  const Bounds area = target.trigger->WorldBounds();
  const Bounds extent = SolidBounds(vehicle);
  // Compares boxes, not exact shapes, so a spot may count as inside although the colliders would
  // not meet.
  const auto inside_at = [&](glm::vec3 spot) {
    return Bounds{spot + extent.min, spot + extent.max}.Overlaps(area);
  };

  glm::vec3 spot = vehicle.world_position();
  std::optional<glm::quat> rotation;
  const auto before = state.before_touch.find(path);
  // The recorded spot is used only when it is clear of the trigger; the heading comes back with
  // it.
  if (before != state.before_touch.end() && !inside_at(before->second.position)) {
    spot = before->second.position;
    rotation = before->second.rotation;
  } else if (inside_at(spot)) {
    // Puts the box's low X side kClearance past the trigger, leaving Y and Z alone. With
    // area.max.x 10 and extent.min.x -2, the origin goes to 12.5 and the box begins at 10.5.
    spot.x = area.max.x - extent.min.x + kClearance;
  }
  // The record is dropped even when its spot was rejected, so it serves one leave at most. The
  // iterator is not used after this.
  if (before != state.before_touch.end())
    state.before_touch.erase(before);
  Place(vehicle, spot, rotation);

  const Ref<Collider> trigger = target.trigger->RefAs<Collider>();
  const Ref<SceneObject> vehicle_ref = vehicle.ref();
  runner.RunFrames(1);

  const Collider* t = trigger.get();
  const SceneObject* v = vehicle_ref.get();
  // A trigger or vehicle destroyed during the frame counts as left.
  if (t == nullptr || v == nullptr)
    return ScriptResult::Ok();
  // The verdict is the world's own list of contents after the step, not the box test that chose
  // the spot.
  for (const Collider* inside : engine.Service<PhysicsWorld>().TriggerContents(*t)) {
    if (PartOf(*v, inside->object()))
      return ScriptResult::Fail(vehicle_path + " out of " + path, "still inside");
  }
  return ScriptResult::Ok();
}

}  // namespace

void RegisterPhysicsScriptCommands(ScriptCommands& commands, std::string player_tag) {
  using Arg = ScriptArg;
  // Shared rather than copied, so that what Touch records is seen by Leave, which is a separate
  // lambda.
  auto state = std::make_shared<State>();
  state->tag = std::move(player_tag);
  // Reads the tag from the State, since player_tag has been moved from by now.
  const std::string played = "the vehicle (the root tagged \"" + state->tag + "\")";
  commands.Add({"drive",
                {Arg::Axis("THROTTLE"), Arg::Axis("STEER"), Arg::Axis("BRAKE").Optional(),
                 Arg::Axis("HANDBRAKE").Optional()},
                "vehicle input, each -1..1 (HANDBRAKE 1 pulls it, 0 lets go), kept until changed"},
               [state](ScriptRunner& r, const ScriptCommand& c) { return Drive(r, c, *state); });
  commands.Add({"touch",
                {Arg::Word("PATH")},
                played + " enters the trigger volume at PATH, through the physics world"},
               [state](ScriptRunner& r, const ScriptCommand& c) { return Touch(r, c, *state); });
  commands.Add({"leave",
                {Arg::Word("PATH")},
                played + " leaves the trigger volume at PATH, through the physics world"},
               [state](ScriptRunner& r, const ScriptCommand& c) { return Leave(r, c, *state); });
  // Where the played vehicle stands and how fast it goes; null without one.
  commands.AddDumpKey("vehicle", [state](Engine& engine) -> nlohmann::ordered_json {
    const SceneObject* vehicle = FindVehicle(engine, state->tag);
    if (vehicle == nullptr)
      return nullptr;
    const glm::vec3 p = vehicle->world_position();
    const auto* controller = vehicle->Get<VehicleController>();
    // Without a controller the path and position are still given, with speed, gear and rpm at 0.
    return {{"path", vehicle->path()},
            {"position", {p.x, p.y, p.z}},
            {"speed", controller != nullptr ? controller->speed() : 0.0f},
            {"gear", controller != nullptr ? controller->gear() : 0},
            {"rpm", controller != nullptr ? controller->rpm() : 0.0f}};
  });
}

}  // namespace vd
