// The physics world on Bullet: the world itself, the fixed steps and what each step does in turn.
// The rules it keeps are written in physics.h; its parts and their files in physics_world_impl.h.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include "platform/core/scene_object.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world_impl.h"

namespace vd {
using namespace physics_impl;

namespace {

// Steps are counted on game time with this slack, so that 1/60 s frames make one step each.
constexpr double kStepSlack = 1e-9;

class SteppedWorld;

// Bullet's island bookkeeping, walking only the objects other than static bodies once every static
// body has been marked as outside all islands (a full walk, Bullet's own, after any object joined
// or left): what it would write to a static object each step is what that object already holds.
class MoverIslands final : public btSimulationIslandManager {
 public:
  explicit MoverIslands(SteppedWorld& world) : world_(world) {}
  void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override;
  void storeIslandActivationState(btCollisionWorld* world) override;

 private:
  SteppedWorld& world_;
};

// Bullet's world, with its walks over every object at each step narrowed to the objects other
// than static bodies, in the world's own order: bounding them anew (a step never bounds a static
// body anew; it is bounded when it joins and when it is placed anew, Build and SyncBeforeStep),
// saving the kinematic bodies' placements, and the islands (MoverIslands). The same work as
// Bullet's, without a look at each static body.
class SteppedWorld final : public btDiscreteDynamicsWorld {
 public:
  SteppedWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
               btConstraintSolver* solver, btCollisionConfiguration* config)
      : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
    // Bullet made its own island manager and would free it; this world's takes its place.
    m_islandManager->~btSimulationIslandManager();
    btAlignedFree(m_islandManager);
    m_islandManager = &islands_;
    m_ownsIslandManager = false;
  }
  SteppedWorld(const SteppedWorld&) = delete;
  SteppedWorld& operator=(const SteppedWorld&) = delete;

  void addCollisionObject(btCollisionObject* object, int group, int mask) override {
    btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
    movers_stale_ = true;
  }
  void addRigidBody(btRigidBody* body) override {
    btDiscreteDynamicsWorld::addRigidBody(body);
    movers_stale_ = true;
  }
  void addRigidBody(btRigidBody* body, int group, int mask) override {
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    movers_stale_ = true;
  }
  void removeRigidBody(btRigidBody* body) override {
    btDiscreteDynamicsWorld::removeRigidBody(body);
    movers_stale_ = true;
  }
  void removeCollisionObject(btCollisionObject* object) override {
    btDiscreteDynamicsWorld::removeCollisionObject(object);
    movers_stale_ = true;
  }

  // Every object other than a static body, asleep or not, as Bullet's walk over all objects does:
  // a sleeping body left unbounded would pass after two steps from the broadphase's tree of moving
  // bounds to its tree of fixed ones, and the pairs it forms would be found in another order.
  void updateAabbs() override {
    for (btCollisionObject* object : Movers())
      updateSingleAabb(object);
  }

  // The objects other than static bodies, in the order of the world's array (removing an object
  // moves the last one into its place, so the list is made anew after any change).
  const std::vector<btCollisionObject*>& Movers() {
    if (movers_stale_) {
      movers_stale_ = false;
      statics_marked_ = false;
      movers_.clear();
      for (int i = 0; i < m_collisionObjects.size(); ++i) {
        // Only static bodies are left out: a kinematic body has no mass, so Bullet flags it
        // static too, and so is every object that is not a body (a trigger's ghost).
        btCollisionObject* object = m_collisionObjects[i];
        const bool static_body = btRigidBody::upcast(object) != nullptr &&
                                 object->isStaticObject() && !object->isKinematicObject();
        if (!static_body)
          movers_.push_back(object);
      }
    }
    return movers_;
  }
  // Whether every static object holds what the island bookkeeping writes to it.
  bool statics_marked() {
    Movers();
    return statics_marked_;
  }
  void MarkStatics() { statics_marked_ = true; }

 protected:
  void saveKinematicState(btScalar time_step) override {
    for (btCollisionObject* object : Movers()) {
      btRigidBody* body = btRigidBody::upcast(object);
      if (body != nullptr && body->getActivationState() != ISLAND_SLEEPING &&
          body->isKinematicObject()) {
        body->saveKinematicState(time_step);
      }
    }
  }

 private:
  MoverIslands islands_{*this};
  std::vector<btCollisionObject*> movers_;
  bool movers_stale_ = true;
  bool statics_marked_ = false;
};

void MoverIslands::updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) {
  if (!world_.statics_marked()) {
    btSimulationIslandManager::updateActivationState(world, dispatcher);
    return;
  }
  int index = 0;
  for (btCollisionObject* object : world_.Movers()) {
    if (!object->isStaticOrKinematicObject())
      object->setIslandTag(index++);
    object->setCompanionId(-1);
    object->setHitFraction(btScalar(1.0));
  }
  initUnionFind(index);
  findUnions(dispatcher, world);
}

void MoverIslands::storeIslandActivationState(btCollisionWorld* world) {
  if (!world_.statics_marked()) {
    btSimulationIslandManager::storeIslandActivationState(world);
    world_.MarkStatics();
    return;
  }
  int index = 0;
  for (btCollisionObject* object : world_.Movers()) {
    if (!object->isStaticOrKinematicObject()) {
      object->setIslandTag(getUnionFind().find(index));
      getUnionFind().getElement(index).m_sz = object->getWorldArrayIndex();
      object->setCompanionId(-1);
      ++index;
    } else {
      object->setIslandTag(-1);
      object->setCompanionId(-2);
    }
  }
}

}  // namespace

PhysicsWorld::Impl::Impl(bool stock) {
  // Bullet's default pools set aside room for 4,096 contacts and as many pair algorithms (4.4 MB)
  // at the start; a level holds a few dozen, and Bullet allocates beyond a full pool, so smaller
  // pools only save memory.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = 256;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  config = std::make_unique<btDefaultCollisionConfiguration>(pools);
  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  if (stock)
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                      solver.get(), config.get());
  else
    world = std::make_unique<SteppedWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                           config.get());
  world->setGravity(btVector3(0.0f, -9.81f, 0.0f));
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
    if (!trigger->ghost) {
      BuildTrigger(*trigger);
    } else if (TriggerMask(*trigger) != trigger->mask) {
      // Its object's RigidBody came or went.
      world->removeCollisionObject(trigger->ghost.get());
      trigger->mask = TriggerMask(*trigger);
      world->addCollisionObject(trigger->ghost.get(), btBroadphaseProxy::SensorTrigger,
                                trigger->mask);
    }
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
      if (const auto body = body_of.find(&o); body != body_of.end()) {
        body->second->chain_moved = true;
        if (!body->second->queued) {
          body->second->queued = true;
          to_place.push_back(body->second);
        }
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

std::unique_ptr<PhysicsWorld::BareCopy> PhysicsWorld::MakeBareCopy(bool stock, bool wrapped) {
  Impl& from = *impl_;
  from.Flush();
  auto copy = std::make_unique<Impl>(stock);
  copy->wrapped = wrapped;
  copy->world->setGravity(from.world->getGravity());
  for (const auto& entry : from.bodies) {
    if (!entry->body)
      continue;
    copy->bodies.push_back(std::make_unique<BodyEntry>(entry->id, *entry->object));
    BodyEntry& made = *copy->bodies.back();
    copy->body_of[made.object] = &made;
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

glm::vec3 PhysicsWorld::BareCopy::position(const SceneObject& object) const {
  for (const auto& entry : impl_->bodies) {
    if (entry->object == &object && entry->body)
      return ToGlm(entry->ObjectTransform(entry->body->getWorldTransform()).getOrigin());
  }
  return glm::vec3(0.0f);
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
