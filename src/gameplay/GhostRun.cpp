/*
 * Records a timed drive frame by frame and races it against the stored one. OnFrame steps a small
 * state machine: Idle waits until a timed level is really being driven, Running samples the car,
 * and Done waits until the outcome is cleared. Begin resets the values of the last drive and loads
 * the ghost, Record feeds the recorder and the splits and moves the ghost car, and Finish writes
 * the file after a faster win. All of them share elapsed_ as the clock, so sample times, splits
 * and ghost placement agree.
 */
#include "gameplay/GhostRun.h"

#include <cmath>
#include <cstdio>
#include <functional>

#include "gameplay/Countdown.h"
#include "gameplay/Vorlan_GameController.h"
#include "platform/core/engine.h"
#include "platform/core/json.h"
#include "platform/core/log.h"
#include "platform/model/model_object.h"
#include "platform/physics/physics.h"
#include "platform/physics/vehicle.h"
#include "platform/services/settings_store.h"
#include "platform/services/sha256.h"
#include "platform/services/storage.h"

namespace vorlan {
namespace {

// Depth first, and the first match in child order wins when names repeat. The starting object
// itself is not tested.
vd::SceneObject* FindNode(vd::SceneObject& under, const std::string& name) {
  for (std::size_t i = 0; i < under.child_count(); ++i) {
    vd::SceneObject* child = under.child(i);
    if (child->name() == name)
      return child;
    if (vd::SceneObject* found = FindNode(*child, name))
      return found;
  }
  return nullptr;
}

}  // namespace

void GhostRun::Describe(vd::Describer<GhostRun>& d) {
  d.name("GhostRun")
      .field("splitText", &GhostRun::splitText)
      .field("raceButton", &GhostRun::raceButton)
      .field("opacity", &GhostRun::opacity)
      .range(0, 1)
      .field("showFor", &GhostRun::showFor)
      .min(0);
}

std::string GhostRun::FileName(const std::string& mode, int level, const std::string& vehicle) {
  return "ghosts/" + mode + "-" + std::to_string(level) + "-" + vehicle + ".ghost";
}

std::string GhostRun::SplitText(float now, float best) {
  char text[32];
  // The plus flag prints the sign for a loss as well: 11.25 against 12.50 gives "-1.25 s".
  std::snprintf(text, sizeof text, "%+.2f s", static_cast<double>(now - best));
  return text;
}

void GhostRun::OnStarted() {
  if (auto* found = engine().FindFirst<Vorlan_GameController>())
    controller = found->RefAs<Vorlan_GameController>();
  else
    vd::Log::Error("GhostRun on " + object().path() + ": no gameplay controller in the screen");
  if (vd::SceneObject* button = raceButton.get())
    button->SetShown(false);
}

void GhostRun::OnFrame() {
  const Vorlan_GameController* game = controller.get();
  if (game == nullptr)
    return;
  const vd::VehicleController* car = game->played_vehicle();
  switch (state_) {
    case State::Idle:
      // The drive begins only after the start hold is released, so that waiting at the line does
      // not count towards elapsed_.
      if (car != nullptr && game->timer_enabled() && !game->holding_start() &&
          !game->outcome_started() &&
          engine().Service<vd::SettingsStore>().GetInt(kGhostsKey, 1) != 0)
        Begin(*game, *car);
      return;
    case State::Done:
      // A retry or the next level starts the game over on this screen.
      if (!game->outcome_started())
        state_ = State::Idle;
      return;
    case State::Running:
      // A vehicle that is gone ends the recording as a loss, since there is nothing left to
      // sample; no file is written then.
      if (game->outcome_started() || car == nullptr) {
        Finish(game->outcome_started() && game->outcome_won());
        return;
      }
      Record(*game, *car);
      return;
  }
}

void GhostRun::Begin(const Vorlan_GameController& game, const vd::VehicleController& car) {
  state_ = State::Running;
  mode_ = game.currentMode;
  level_ = game.current_level();
  vehicle_ = car.object().name();
  file_ = FileName(mode_, level_, vehicle_);
  const auto& levels = game.levels();
  // Levels count from 1, so level 2 reads entry 1. Level 0 turns into a huge index here and fails
  // the bounds check below, just like a level past the end.
  const std::size_t index = static_cast<std::size_t>(level_ - 1);
  // The digest covers the level's own record, so a ghost made before that record changed no longer
  // matches and ReadGhost refuses it.
  digest_ = vd::Sha256Hex(index < levels.size() ? vd::RecordToText(levels[index]) : "");
  elapsed_ = 0.0f;
  shown_until_ = -1.0f;
  recorder_ = GhostRecorder();
  splits_.clear();
  best_.reset();
  if (vd::SceneObject* button = raceButton.get())
    button->SetShown(false);

  vd::Storage& storage = engine().Service<vd::Storage>();
  const auto path = storage.PathOf(file_);
  if (storage.Exists(path)) {
    std::string why;
    const auto bytes = storage.ReadFile(path, &why);
    GhostRead read = bytes ? ReadGhost(*bytes, digest_, vehicle_) : GhostRead{{}, why};
    if (read.ghost)
      best_ = std::move(read.ghost);
    else
      vd::Log::Warning("The ghost " + path.string() + " is left out: " + read.problem);
  }
  // Without a ghost to race, a car left over from an earlier drive has to stay hidden.
  if (best_)
    MakeGhostCar(car);
  else if (vd::SceneObject* ghost = ghost_car_.get())
    ghost->SetShown(false);
}

void GhostRun::Record(const Vorlan_GameController& game, const vd::VehicleController& car) {
  const float delta = static_cast<float>(engine().clock().delta());
  // The clock advances before the sample is taken, so the first sample carries the first frame's
  // delta, not zero.
  elapsed_ += delta;
  const vd::SceneObject& body = car.object();
  GhostSample sample;
  sample.time = elapsed_;
  sample.position = body.world_position();
  sample.rotation = body.world_rotation();
  // The wheels as the physics world turned them: the first wheel's spin, the first steering
  // wheel's angle.
  if (const auto* physics = engine().FindService<vd::PhysicsWorld>()) {
    const std::vector<vd::RaycastWheelState> states = physics->VehicleWheels(body);
    // Both lists bound the loop, as they may differ in length. It stops at the first steering
    // wheel, and by then wheel 0 has already given its spin.
    for (std::size_t i = 0; i < states.size() && i < car.wheels.size(); ++i) {
      if (i == 0)
        sample.spin = states[i].rotation;
      if (car.wheels[i].steers) {
        sample.steer = states[i].steering;
        break;
      }
    }
  }
  recorder_.Add(sample);

  // Catches up with the finish count, less one. With a count of 3 and one split stored, one more
  // is added; if the count jumps by two in a frame, both splits get the same time. The max keeps a
  // count of 0 from becoming a huge unsigned number.
  while (splits_.size() < static_cast<std::size_t>(std::max(game.finish_count() - 1, 0))) {
    splits_.push_back(elapsed_);
    const std::size_t i = splits_.size() - 1;
    vd::TextLabel* label = splitText.get();
    // Splits are compared by position, so one that the ghost has no counterpart for is recorded
    // but not shown.
    if (label != nullptr && best_ && i < best_->header.splits.size()) {
      label->SetText(SplitText(elapsed_, best_->header.splits[i]));
      label->object().SetShown(true);
      shown_until_ = elapsed_ + showFor;
    }
  }
  // A negative shown_until_ means no hiding is due. A split shown at 10 s with showFor 3
  // disappears on the first frame after 13 s.
  if (vd::TextLabel* label = splitText.get(); label && shown_until_ >= 0.0f && elapsed_ > shown_until_) {
    label->object().SetShown(false);
    shown_until_ = -1.0f;
  }
  PlaceGhostCar();
}

void GhostRun::Finish(bool won) {
  state_ = State::Done;
  if (vd::SceneObject* ghost = ghost_car_.get())
    ghost->SetShown(false);
  if (vd::TextLabel* label = splitText.get())
    label->object().SetShown(false);
  // An equal time keeps the old ghost. With no best_ loaded, any win is written.
  if (!won || (best_ && elapsed_ >= best_->header.time))
    return;
  Ghost ghost;
  ghost.header = {digest_, vehicle_, mode_, level_, elapsed_, splits_};
  ghost.samples = recorder_.Finish();
  vd::Storage& storage = engine().Service<vd::Storage>();
  const vd::IoResult written = storage.WriteFileAtomic(storage.PathOf(file_), WriteGhost(ghost));
  if (!written) {
    vd::Log::Warning("The ghost of this drive is not kept: " + written.error);
    return;
  }
  vd::Log::Info("Ghost kept: " + file_ + " (" + Countdown::ClockText(elapsed_) + ")");
  if (vd::SceneObject* button = raceButton.get())
    button->SetShown(true);
}

void GhostRun::MakeGhostCar(const vd::VehicleController& car) {
  // The copy is built only while none exists; later drives show it again. wheels_ points into this
  // copy, so the two are made together.
  if (ghost_car_.get() == nullptr) {
    const vd::Model* model = car.object().Get<vd::Model>();
    if (model == nullptr)
      return;
    vd::SceneObject& ghost = engine().CreateObject("Ghost Car");
    auto& copy = ghost.Add<vd::Model>();
    copy.model = model->model;
    copy.overrides = model->overrides;
    // The parts to fade and the wheel nodes to find come from Build, so it has to run before both
    // searches.
    copy.Build();
    for (vd::ModelPart* part : ghost.GetAllInChildren<vd::ModelPart>(true))
      part->opacity = opacity;
    wheels_.clear();
    for (const vd::VehicleWheel& wheel : car.wheels) {
      // The rest rotation is read before PlaceGhostCar first turns the node; read later, it would
      // already contain spin and steer.
      if (vd::SceneObject* node = wheel.node.empty() ? nullptr : FindNode(ghost, wheel.node))
        wheels_.push_back({node->ref(), node->local().rotation, wheel.steers});
    }
    ghost_car_ = ghost.ref();
  }
  ghost_car_.get()->SetShown(true);
  // Placed at once, so the car does not appear where it stood at the end of the last drive.
  PlaceGhostCar();
}

void GhostRun::PlaceGhostCar() {
  vd::SceneObject* ghost = ghost_car_.get();
  if (ghost == nullptr || !best_)
    return;
  const GhostSample at = best_->At(elapsed_);
  ghost->SetWorldPosition(at.position);
  ghost->SetWorldRotation(at.rotation);
  for (const Wheel& wheel : wheels_) {
    if (vd::SceneObject* node = wheel.node.get()) {
      // Read from right to left: the rest pose, then the roll about x, then the steer about y, so
      // that steering swings the axle of a rolling wheel. Starting from the rest pose each time
      // keeps the turns from adding up.
      const glm::quat steer = glm::angleAxis(wheel.steers ? at.steer : 0.0f, glm::vec3(0, 1, 0));
      node->SetLocalRotation(steer * glm::angleAxis(at.spin, glm::vec3(1, 0, 0)) * wheel.rest);
    }
  }
}

}  // namespace vorlan
