// The physics world on Bullet: the world itself, the fixed steps and what each step does in turn.
// The rules it keeps are written in physics.h; its parts and their files in physics_world_impl.h.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world_impl.h"

namespace vd {
using namespace physics_impl;

namespace {

// Steps are counted on game time with this slack, so that 1/60 s frames make one step each.
constexpr double kStepSlack = 1e-9;

}  // namespace

PhysicsWorld::Impl::Impl() {
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  ghost_callback = std::make_unique<btGhostPairCallback>();
  broadphase = std::make_unique<btDbvtBroadphase>();
  broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(ghost_callback.get());
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                    solver.get(), config.get());
  world->setGravity(btVector3(0.0f, -9.81f, 0.0f));
  // Only bodies that can move are bounded anew at each step; a static body is bounded when it
  // joins and when it is placed anew (SyncBeforeStep).
  world->setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
  for (auto& trigger : triggers) {
    if (trigger->ghost)
      world->removeCollisionObject(trigger->ghost.get());
  }
  for (auto& entry : bodies)
    RemoveFromWorld(*entry);
  triggers.clear();
  bodies.clear();
}

void PhysicsWorld::Impl::Flush() {
  // Sorted only now, so that isTrigger may be set just after the collider was added.
  const std::vector<Arrival> joined = std::move(arriving);
  arriving.clear();
  for (const Arrival& arrival : joined) {
    Collider* collider = Current(arrival);
    if (collider == nullptr)
      continue;
    const Ref<Collider>& ref = arrival.collider;
    if (collider->isTrigger) {
      AddTrigger(*collider);
    } else {
      BodyEntry& entry = BodyOf(collider->object());
      entry.colliders.push_back(ref);
      entry.dirty = true;
      build_due = true;
    }
  }
  if (!build_due)
    return;
  build_due = false;
  for (const auto& entry : bodies) {
    if (entry->dirty)
      Build(*entry);
  }
  for (const auto& trigger : triggers) {
    if (!trigger->ghost)
      BuildTrigger(*trigger);
  }
  moving.clear();
  for (const auto& entry : bodies) {
    if (entry->body && (entry->motion != Motion::Static || entry->rigid.get() != nullptr))
      moving.push_back(entry.get());
  }
}

void PhysicsWorld::Impl::TakeMoved() {
  if (engine == nullptr)
    return;
  for (const auto& weak : engine->TakeMovedObjects()) {
    const std::shared_ptr<SceneObject> object = weak.lock();
    if (object == nullptr)
      continue;
    object->VisitSelfAndDescendants(true, [&](const SceneObject& o) {
      if (const auto body = body_of.find(&o); body != body_of.end() && !body->second->queued) {
        body->second->queued = true;
        to_place.push_back(body->second);
      }
      if (const auto found = triggers_of.find(&o); found != triggers_of.end()) {
        for (TriggerEntry* trigger : found->second)
          trigger->queued = true;
      }
      return true;
    });
  }
}

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>()) {
  impl_->engine = &engine;
  // One function for every world; it acts on bodies flagged for it only.
  gContactAddedCallback = &SmoothMeshContact;
  engine.SetPhysicsStep([this](Engine& e) { Advance(e.clock().delta()); });
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Advance(double game_delta) {
  if (!(game_delta > 0.0) || !std::isfinite(game_delta))
    return;
  accumulator_ += game_delta;
  int count = 0;
  while (accumulator_ + kStepSlack >= kStep) {
    if (count == kMaxStepsPerFrame) {
      accumulator_ = 0.0;
      break;
    }
    StepOnce();
    accumulator_ -= kStep;
    ++count;
  }
  accumulator_ = std::max(accumulator_, 0.0);
}

void PhysicsWorld::StepOnce() {
  Impl& impl = *impl_;
  impl.Flush();
  impl.SyncBeforeStep();
  // One internal step of exactly kStep (no sub-stepping, no interpolation).
  impl.world->stepSimulation(static_cast<btScalar>(kStep), 0);
  impl.SyncAfterStep();
  ++steps_;

  std::vector<TriggerReport> trigger_reports;
  std::vector<ContactReport> contact_reports;
  impl.ScanTriggers(trigger_reports);
  impl.ScanContacts(contact_reports);
  impl.listeners.Tell(trigger_reports, contact_reports);
}

std::unique_ptr<PhysicsWorld::BareCopy> PhysicsWorld::MakeBareCopy() {
  Impl& from = *impl_;
  from.Flush();
  auto copy = std::make_unique<Impl>();
  copy->world->setGravity(from.world->getGravity());
  for (const auto& entry : from.bodies) {
    if (!entry->body)
      continue;
    copy->bodies.push_back(std::make_unique<BodyEntry>(entry->id, *entry->object));
    BodyEntry& made = *copy->bodies.back();
    made.colliders = entry->colliders;
    made.rigid = entry->rigid;
    made.vehicle_order = entry->vehicle_order;
    copy->Build(made);
    if (made.vehicle)
      copy->moving.push_back(&made);
  }
  for (const auto& trigger : from.triggers) {
    if (!trigger->ghost)
      continue;
    copy->triggers.push_back(std::make_unique<TriggerEntry>(trigger->id, *trigger->collider));
    copy->BuildTrigger(*copy->triggers.back());
  }
  return std::make_unique<BareCopy>(std::move(copy));
}

PhysicsWorld::BareCopy::BareCopy(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

PhysicsWorld::BareCopy::~BareCopy() = default;

void PhysicsWorld::BareCopy::Step() {
  // Its moving list holds the vehicles only.
  for (BodyEntry* entry : impl_->moving)
    impl_->ApplyControls(*entry);
  impl_->world->stepSimulation(static_cast<btScalar>(kStep), 0);
}

std::size_t PhysicsWorld::BareCopy::body_count() const {
  return impl_->bodies.size();
}

glm::vec3 PhysicsWorld::gravity() const {
  return ToGlm(impl_->world->getGravity());
}

void PhysicsWorld::SetGravity(glm::vec3 gravity) {
  impl_->world->setGravity(ToBt(gravity));
  // Bodies take the world's gravity when they join; those already in need it too.
  for (const auto& entry : impl_->bodies) {
    if (entry->body && entry->motion == Motion::Dynamic &&
        (entry->body->getFlags() & BT_DISABLE_WORLD_GRAVITY) == 0) {
      entry->body->setGravity(ToBt(gravity));
      entry->body->activate(true);
    }
  }
}

std::size_t PhysicsWorld::body_count() const {
  return static_cast<std::size_t>(
      std::count_if(impl_->bodies.begin(), impl_->bodies.end(),
                    [](const auto& entry) { return entry->body != nullptr; }));
}

std::size_t PhysicsWorld::trigger_count() const {
  return impl_->triggers.size();
}

}  // namespace vd
