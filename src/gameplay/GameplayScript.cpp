#include "gameplay/GameplayScript.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "gameplay/ArrowPointer.h"
#include "gameplay/AutoSteer.h"
#include "gameplay/Vorlan_GameController.h"
#include "gameplay/WorldTriggers.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/physics/vehicle.h"
#include "platform/road/road.h"

namespace vorlan {
namespace {

vd::Json PathOf(const vd::SceneObject* object) {
  return object != nullptr ? vd::Json(object->path()) : vd::Json(nullptr);
}

template <class T>
T* FindInRoots(vd::Engine& engine) {
  for (const auto& root : engine.roots()) {
    if (T* found = root->GetInChildren<T>())
      return found;
  }
  return nullptr;
}

// The vehicle the player drives: the shown root tagged "Player".
vd::VehicleController* PlayedVehicle(vd::Engine& engine) {
  for (const auto& root : engine.roots()) {
    if (root->shown() && root->tag() == "Player")
      return root->GetInChildren<vd::VehicleController>();
  }
  return nullptr;
}


// The room ahead along each heading: a box as wide as the car (and a margin), at the height of its
// body, swept level from above its root (which stands on the ground under its centre), clear of
// the ground and of kerbs. Faces that turn upward (ground, ramps) are driven over.
std::vector<SteerProbe> SenseAhead(const vd::VehicleController& vehicle,
                                   const std::vector<float>& headings) {
  constexpr float kHalfWidth = 1.25f;
  constexpr float kHalfHeight = 0.4f;
  constexpr float kHalfDepth = 0.25f;
  constexpr float kDrivable = 0.7f;  // the least upward part of a face the car can climb
  constexpr float kClearance = 0.3f;  // m between the ground under the car and the box
  const vd::SceneObject& car = vehicle.object();
  auto& world = vehicle.engine().Service<vd::PhysicsWorld>();
  glm::vec3 nose = car.world_rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
  nose.y = 0.0f;
  const float yaw = glm::length(nose) > 1e-4f ? std::atan2(nose.x, nose.z) : 0.0f;
  const glm::vec3 up(0.0f, 1.0f, 0.0f);
  std::vector<SteerProbe> probes;
  for (const float heading : headings) {
    const glm::quat turn = glm::angleAxis(yaw + heading, up);
    const glm::vec3 from = car.world_position() + up * (kHalfHeight + kClearance);
    const glm::vec3 to = from + turn * glm::vec3(0.0f, 0.0f, kLookAhead);
    SteerProbe probe{heading, kLookAhead};
    for (const vd::CastHit& hit :
         world.BoxCast(from, to, glm::vec3(kHalfWidth, kHalfHeight, kHalfDepth), turn, &car)) {
      if (hit.normal.y < kDrivable) {
        probe.room = hit.distance;
        break;
      }
    }
    probes.push_back(probe);
  }
  return probes;
}

// The aim along the first road that leads from the car to the finish, if any.
std::optional<RoadAim> AimAlongRoads(vd::Engine& engine, const vd::VehicleController& vehicle,
                                     glm::vec3 finish, float from_side) {
  for (const auto& root : engine.roots()) {
    if (!root->shown())
      continue;
    for (const vd::Road* road : root->GetAllInChildren<vd::Road>()) {
      if (auto aim = AimAlongRoad(*road, vehicle.object().world_position(), finish,
                                  vehicle.speed(), from_side))
        return aim;
    }
  }
  return std::nullopt;
}

// What the current objective asks of the way the car arrives (its Objective's condition): to
// come to a stop on it, to pass it under a speed (`passSpeed`, m/s; below 0: any), or to back
// into it with its nose along the finish's +Z (`facing`).
struct Arrival {
  bool stop = false;
  float passSpeed = -1.0f;
  bool reversing = false;
  glm::vec3 facing{0.0f, 0.0f, 1.0f};
  const vd::SceneObject* finish = nullptr;
};

Arrival ArrivalAt(const vd::SceneObject& finish) {
  Arrival arrival;
  arrival.finish = &finish;
  if (const Objective* objective = finish.Get<Objective>()) {
    const ObjectiveCondition& c = objective->condition;
    // A speed limit too low to drive through is a stop; a higher one is passed under, with room
    // to spare for the car's wobble of speed.
    constexpr float kLeastPassingLimit = 2.0f;  // m/s
    arrival.stop = (c.maxSpeed >= 0.0f && c.maxSpeed < kLeastPassingLimit) ||
                   c.holdSeconds > 0.0f || c.wholly;
    if (!arrival.stop && c.maxSpeed >= 0.0f)
      arrival.passSpeed = 0.7f * c.maxSpeed;
    arrival.reversing = c.reversing;
  }
  glm::vec3 facing = finish.world_rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
  facing.y = 0.0f;
  if (glm::length(facing) > 1e-4f)
    arrival.facing = glm::normalize(facing);
  return arrival;
}

float Flat(glm::vec3 a, glm::vec3 b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

// Steers toward the target through the vehicle's input, a frame at a time, around what it senses
// in the way; as a last resort, when it stands stuck, it backs off and passes on one side. Along
// a road it aims ahead on the centre line instead, at the bends' speed. To a finish that asks for
// a stop it slows to stand on it; into one that asks to be backed into, it first drives out in
// front of it (near, then far, so that it stands lined up), then backs in.
class AutoDriver {
 public:
  void Steer(vd::VehicleController& vehicle, glm::vec3 target, std::optional<RoadAim> road,
             float dt, const Arrival& arrival) {
    if (arrival.finish != finish_) {
      finish_ = arrival.finish;
      stage_ = Stage::kNear;
    }
    const vd::SceneObject& car = vehicle.object();
    bool stop = arrival.stop;
    float reach = kStopReach;  // how near the stop counts as reached
    float beyond = 0.0f;       // m still to go past the target before the stop
    if (arrival.reversing) {
      if (stage_ == Stage::kBackIn) {
        BackIn(vehicle, target);
        return;
      }
      const glm::vec3 near = target + arrival.facing * kStageNear;
      const glm::vec3 far = target + arrival.facing * kStageFar;
      if (stage_ == Stage::kNear && Flat(car.world_position(), near) < kStageReach)
        stage_ = Stage::kFar;
      target = stage_ == Stage::kNear ? near : far;
      // Slowing all the way to the far point, where it stops to back in.
      stop = true;
      reach = kStageReach;
      beyond = stage_ == Stage::kNear ? kStageFar - kStageNear : 0.0f;
      road.reset();
      if (stage_ == Stage::kFar && Flat(car.world_position(), far) < kStageReach &&
          std::abs(vehicle.speed()) < kStandingSpeed) {
        stage_ = Stage::kBackIn;
        BackIn(vehicle, arrival.finish->world_position());
        return;
      }
    }
    if (road)
      target = road->target;
    const glm::vec3 local = glm::inverse(car.world_rotation()) * (target - car.world_position());
    // +Z is forward and +X to the car's left.
    const float angle = std::atan2(local.x, local.z);
    const float distance = std::hypot(local.x, local.z);
    const float speed = vehicle.speed();
    if (stop && beyond == 0.0f && distance < reach) {
      // Standing on it, for as long as the objective asks.
      stuck_ = 0.0f;
      vehicle.SetInput(0.0f, 0.0f, 1.0f);
      return;
    }
    if (reversing_ > 0.0f) {
      reversing_ -= dt;
      // Backing off with the wheels turned away from the target swings the nose toward it.
      vehicle.SetInput(-0.6f, angle > 0.0f ? 1.0f : -1.0f, 0.0f);
      return;
    }
    stuck_ = std::abs(speed) < 0.5f ? stuck_ + dt : 0.0f;
    if (stuck_ > 1.5f) {
      stuck_ = 0.0f;
      reversing_ = 1.2f;
      detour_ = 2.0f;
      side_ = -side_;
    }
    SteerChoice choice;
    if (detour_ > 0.0f) {
      detour_ -= dt;
      choice = ChooseSteering(angle + side_ * 0.9f, distance, {});
    } else {
      // Along a road the aim point is near; what lies in the way beyond it counts as well, so
      // that the car turns aside in time at speed.
      choice = ChooseSteering(angle, distance,
                              SenseAhead(vehicle, ProbeHeadings(angle)));
    }
    if (road)
      choice.speed = std::min(choice.speed, std::max(road->speed, kCrawlOnRoad));
    if (arrival.passSpeed >= 0.0f) {
      // Down to the passing speed by the finish: what braking at kStopBraking allows above it.
      const float room = std::max(0.0f, distance - reach);
      choice.speed = std::min(
          choice.speed, std::sqrt(arrival.passSpeed * arrival.passSpeed + 2.0f * kStopBraking * room));
    }
    if (stop) {
      // Slow enough to stop on it: what braking at kStopBraking leaves at each distance.
      const float room = std::max(0.0f, distance + beyond - reach);
      choice.speed = std::min(choice.speed, std::max(kCreep, std::sqrt(2.0f * kStopBraking * room)));
      const float throttle = speed < choice.speed ? 1.0f : 0.0f;
      const float brake = speed > choice.speed + 0.5f ? 1.0f : 0.0f;
      vehicle.SetInput(throttle, choice.steer, brake);
      return;
    }
    const float throttle = speed < choice.speed ? 1.0f : 0.0f;
    const float brake = speed > choice.speed + 3.0f ? 0.6f : 0.0f;
    vehicle.SetInput(throttle, choice.steer, brake);
  }

 private:
  // Backwards to the target, the rear leading: turning the wheels toward a side swings the rear
  // the other way, so the steering is the forward one's mirror; slowing to stand on it.
  void BackIn(vd::VehicleController& vehicle, glm::vec3 target) {
    const vd::SceneObject& car = vehicle.object();
    const glm::vec3 local = glm::inverse(car.world_rotation()) * (target - car.world_position());
    const float distance = std::hypot(local.x, local.z);
    if (distance < kStopReach) {
      vehicle.SetInput(0.0f, 0.0f, 1.0f);
      return;
    }
    // Positive: the target lies to the left of straight behind.
    const float off = std::atan2(local.x, -local.z);
    const float steer = std::clamp(-kBackSteerGain * off, -1.0f, 1.0f);
    const float want = std::clamp(std::sqrt(2.0f * kStopBraking * (distance - kStopReach)),
                                  kCreep, kBackSpeed);
    const float backwards = -vehicle.speed();
    const float throttle = backwards < want ? -0.6f : 0.0f;
    const float brake = backwards > want + 0.5f ? 1.0f : 0.0f;
    vehicle.SetInput(throttle, steer, brake);
  }

  enum class Stage { kNear, kFar, kBackIn };

  static constexpr float kCrawlOnRoad = 3.0f;  // m/s, the least a bend slows the car to
  static constexpr float kStopReach = 0.5f;    // m from a stop's centre the car stands
  static constexpr float kStopBraking = 2.5f;  // m/s² of slowing counted on toward a stop
  static constexpr float kCreep = 1.0f;        // m/s, the least kept until there
  static constexpr float kStandingSpeed = 0.3f;  // m/s
  static constexpr float kStageNear = 7.0f;    // m in front of a bay: where the car lines up
  static constexpr float kStageFar = 16.0f;    // m in front of it: where it stops to back in
  static constexpr float kStageReach = 2.0f;   // m from the near point that counts as there
  static constexpr float kBackSpeed = 2.5f;    // m/s backwards at most
  static constexpr float kBackSteerGain = 2.0f;

  const vd::SceneObject* finish_ = nullptr;
  Stage stage_ = Stage::kNear;

  float stuck_ = 0.0f;
  float reversing_ = 0.0f;
  float detour_ = 0.0f;
  float side_ = 1.0f;  // +1: the detour passes on the left
};

// autodrive [S]: AutoDrive through the script's frames; a failure is the script's.
vd::ScriptResult AutoDriveCommand(vd::ScriptRunner& runner, const vd::ScriptCommand& command,
                                  bool one_objective) {
  AutoDriveOptions options;
  options.seconds = command.args.empty() ? vd::kDaySeconds : command.number(0);
  options.one_objective = one_objective;
  const AutoDriveRun run = AutoDrive(runner.engine(), options, [&runner] { runner.RunFrames(1); });
  if (!run.expected.empty())
    return vd::ScriptResult::Fail(run.expected, run.found);
  return vd::ScriptResult::Ok();
}

}  // namespace

AutoDriveRun AutoDrive(vd::Engine& engine, const AutoDriveOptions& options,
                       const std::function<void()>& frame_step) {
  const double dt = engine.clock().frame_duration();
  const auto frames = static_cast<long long>(std::ceil(options.seconds / dt));
  AutoDriver driver;
  AutoDriveRun run;
  const vd::SceneObject* first_finish = nullptr;
  // The side of the road the finish before this one stood on (a slalom's last gate), held until
  // the way moves over to the current one's; the finish it belongs to.
  const vd::SceneObject* side_finish = nullptr;
  float finish_side = 0.0f;
  float from_side = 0.0f;
  const auto fail = [&run](std::string expected, std::string found) {
    run.expected = std::move(expected);
    run.found = std::move(found);
  };
  for (long long frame = 0; frame < frames && !engine.quit_requested(); ++frame) {
    auto* controller = FindInRoots<Vorlan_GameController>(engine);
    if (controller == nullptr) {
      fail("a gameplay controller", "none on screen " + engine.screen_name());
      return run;
    }
    if (controller->outcome_started())
      break;
    vd::VehicleController* vehicle = PlayedVehicle(engine);
    if (vehicle == nullptr) {
      fail("a vehicle tagged Player", "none shown");
      return run;
    }
    vd::SceneObject* finish = controller->current_finish();
    if (finish == nullptr) {
      fail("a current objective with a finish point", "none shown");
      return run;
    }
    if (first_finish == nullptr)
      first_finish = finish;
    else if (options.one_objective && finish != first_finish)
      break;
    const glm::vec3 target = finish->world_position();
    if (finish != side_finish) {
      from_side = side_finish != nullptr ? finish_side : 0.0f;
      side_finish = finish;
    }
    std::optional<RoadAim> road;
    if (options.follow_roads)
      road = AimAlongRoads(engine, *vehicle, target, from_side);
    finish_side = road ? road->finish_side : 0.0f;
    driver.Steer(*vehicle, target, road, static_cast<float>(dt), ArrivalAt(*finish));
    frame_step();
    run.seconds += dt;
  }
  if (auto* controller = FindInRoots<Vorlan_GameController>(engine)) {
    run.ended = controller->outcome_started();
    run.won = run.ended && controller->outcome_won();
  }
  if (vd::VehicleController* vehicle = PlayedVehicle(engine))
    vehicle->SetInput(0.0f, 0.0f, 1.0f);
  return run;
}

void RegisterGameplayScript(vd::ScriptCommands& commands) {
  using Arg = vd::ScriptArg;
  commands.Add(
      {"autodrive",
       {Arg::Seconds("S").Optional()},
       "(gameplay screen) steer the played vehicle through its input to the current "
       "objective's finish point, one after another, until the level's outcome begins or "
       "S seconds pass (default: a day)"},
      [](vd::ScriptRunner& r, const vd::ScriptCommand& c) { return AutoDriveCommand(r, c, false); });
  commands.Add(
      {"autodrive-next",
       {Arg::Seconds("S").Optional()},
       "(gameplay screen) the same, until the current objective is reached (its finish "
       "point is no longer the current one)"},
      [](vd::ScriptRunner& r, const vd::ScriptCommand& c) { return AutoDriveCommand(r, c, true); });
  commands.AddDumpKey("arrow", [](vd::Engine& engine) {
    // Hidden ones too, so that a dump says when the arrow is hidden.
    const ArrowPointer* arrow = nullptr;
    for (const auto& root : engine.roots()) {
      arrow = root->GetInChildren<ArrowPointer>(true);
      if (arrow != nullptr)
        break;
    }
    if (arrow == nullptr)
      return vd::Json(nullptr);
    vd::Json out = vd::Json::object();
    out["shown"] = arrow->shown();
    out["target"] = PathOf(arrow->Target.get());
    out["aim"] = PathOf(arrow->aim_point());
    return out;
  });
}

}  // namespace vorlan
