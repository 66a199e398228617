// The physics world on Bullet. The rules it keeps are written in physics.h.
//
// Bookkeeping: one BodyEntry per object with solid colliders or a RigidBody (its colliders are the
// children of one compound shape, so a contact's child index names the collider), one TriggerEntry
// per trigger collider (a ghost object with its own shape). Entries keep registration order, and
// everything reported is ordered by entry ids, so runs repeat exactly.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/physics/physics.h"

namespace vd {
namespace {

constexpr float kMinSize = 0.001f;
// Steps are counted on game time with this slack, so that 1/60 s frames make one step each.
constexpr double kStepSlack = 1e-9;
constexpr float kMaxSuspensionForce = 1.0e6f;

btVector3 ToBt(glm::vec3 v) {
  return btVector3(v.x, v.y, v.z);
}

glm::vec3 ToGlm(const btVector3& v) {
  return glm::vec3(v.x(), v.y(), v.z());
}

btQuaternion ToBt(glm::quat q) {
  return btQuaternion(q.x, q.y, q.z, q.w);
}

glm::quat ToGlm(const btQuaternion& q) {
  return glm::quat(q.w(), q.x(), q.y(), q.z());
}

float Finite(float value) {
  return std::isfinite(value) ? value : 0.0f;
}

// A size as Bullet may take it.
float Size(float value) {
  const float magnitude = std::fabs(value);
  return std::isfinite(magnitude) && magnitude >= kMinSize ? magnitude : kMinSize;
}

struct Pose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};

  friend bool operator==(const Pose&, const Pose&) = default;
};

Pose WorldPose(const SceneObject& object) {
  return Pose{object.world_position(), object.world_rotation()};
}

btTransform ToTransform(const Pose& pose) {
  return btTransform(ToBt(pose.rotation), ToBt(pose.position));
}

std::unique_ptr<btCollisionShape> MakeShape(const Collider& collider) {
  const glm::vec3 scale = glm::abs(collider.object().world_scale());
  if (const auto* sphere = dynamic_cast<const SphereCollider*>(&collider)) {
    const float largest = std::max({scale.x, scale.y, scale.z});
    return std::make_unique<btSphereShape>(Size(sphere->radius * largest));
  }
  if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider)) {
    const float radius = Size(capsule->radius * std::max(scale.x, scale.z));
    const float height = Size(capsule->height * scale.y);
    // Bullet's height is the distance between the centres of the caps.
    return std::make_unique<btCapsuleShape>(radius, std::max(height - 2.0f * radius, 0.0f));
  }
  const glm::vec3 half = collider.LocalHalfExtents() * scale;
  const btVector3 extents(Size(half.x), Size(half.y), Size(half.z));
  auto box = std::make_unique<btBoxShape>(extents);
  // The margin lies inside the box; a thin box needs a thinner one.
  const float thinnest = extents.minAxis() == 0   ? extents.x()
                         : extents.minAxis() == 1 ? extents.y()
                                                  : extents.z();
  if (thinnest < 2.0f * box->getMargin())
    box->setMargin(thinnest * 0.5f);
  return box;
}

// Where a collider's shape sits: its object's placement, offset by the (scaled) centre.
btTransform ChildOffset(const Collider& collider) {
  const glm::vec3 scale = collider.object().world_scale();
  btTransform offset;
  offset.setIdentity();
  offset.setOrigin(ToBt(collider.center * scale));
  return offset;
}

enum class OwnerKind { Body, Trigger };

// What a Bullet object's user pointer points at.
struct Owner {
  explicit Owner(OwnerKind k) : kind(k) {}
  OwnerKind kind;
};

enum class Motion { Static, Kinematic, Dynamic };

// What AttachVehicle asked for; the Bullet vehicle is made from it whenever the body is.
struct VehicleOrder {
  RaycastVehicleSetup setup;
  PhysicsWorld::VehicleControls controls;
};

// The vehicle's wheels look for ground only: not the car itself, not triggers.
class GroundRaycaster final : public btVehicleRaycaster {
 public:
  GroundRaycaster(btDynamicsWorld& world, const btCollisionObject& chassis)
      : world_(world), chassis_(chassis) {}

  void* castRay(const btVector3& from, const btVector3& to,
                btVehicleRaycasterResult& result) override {
    Callback callback(from, to, chassis_);
    world_.rayTest(from, to, callback);
    if (!callback.hasHit())
      return nullptr;
    const btRigidBody* ground = btRigidBody::upcast(callback.m_collisionObject);
    if (ground == nullptr)
      return nullptr;
    result.m_hitPointInWorld = callback.m_hitPointWorld;
    result.m_hitNormalInWorld = callback.m_hitNormalWorld.normalized();
    result.m_distFraction = callback.m_closestHitFraction;
    // Bullet's vehicle wants the ground body back through a void pointer and only reads it.
    return const_cast<btRigidBody*>(ground);
  }

 private:
  struct Callback final : btCollisionWorld::ClosestRayResultCallback {
    Callback(const btVector3& from, const btVector3& to, const btCollisionObject& chassis)
        : ClosestRayResultCallback(from, to), chassis_(chassis) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      if (!ClosestRayResultCallback::needsCollision(proxy))
        return false;
      const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      return object != &chassis_ && object->hasContactResponse() &&
             btRigidBody::upcast(object) != nullptr;
    }
    const btCollisionObject& chassis_;
  };

  btDynamicsWorld& world_;
  const btCollisionObject& chassis_;
};

static_assert(sizeof(Placement) == 10 * sizeof(float) && sizeof(glm::vec3) == 3 * sizeof(float),
              "placements compare as their bytes");

// The same bits (so that -0 and 0 differ and a NaN equals itself).
template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// What a world placement was last made from: the object and those above it, nearest first, with
// their local placements. Computing a world placement climbs the hierarchy twice; checking that
// none of it changed is cheap, and an unchanged chain gives the same placement to the last bit.
struct PlacementChain {
  struct Link {
    const SceneObject* object;
    Placement local;
  };
  std::vector<Link> links;  // empty: nothing taken yet

  bool Unchanged(const SceneObject& object) const {
    if (links.empty())
      return false;
    std::size_t depth = 0;
    for (const SceneObject* o = &object; o != nullptr; o = o->parent(), ++depth) {
      if (depth >= links.size() || links[depth].object != o ||
          !SameBits(links[depth].local, o->local())) {
        return false;
      }
    }
    return depth == links.size();
  }
  void Take(const SceneObject& object) {
    links.clear();
    for (const SceneObject* o = &object; o != nullptr; o = o->parent())
      links.push_back(Link{o, o->local()});
  }
};

struct BodyEntry final : Owner {
  BodyEntry(std::uint64_t entry_id, SceneObject& o)
      : Owner(OwnerKind::Body), id(entry_id), object(&o), object_ref(o.ref()) {}

  std::uint64_t id;
  SceneObject* object;
  Ref<SceneObject> object_ref;
  std::vector<Ref<Collider>> colliders;  // the compound's children, in order
  Ref<RigidBody> rigid;
  std::optional<VehicleOrder> vehicle_order;

  Motion motion = Motion::Static;
  bool dirty = true;         // the Bullet body is to be made anew before the next step
  Pose last_pose;            // the object's world placement as the world last saw or wrote it
  PlacementChain pose_from;  // static bodies: what last_pose was made from
  glm::vec3 velocity_before{0.0f};

  // Bullet objects, declared so that users go before what they use.
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<GroundRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;

  bool unused() const { return colliders.empty() && !rigid.get() && !vehicle_order; }
  Collider* ColliderAt(int index) const {
    if (index >= 0 && static_cast<std::size_t>(index) < colliders.size()) {
      if (Collider* c = colliders[static_cast<std::size_t>(index)].get())
        return c;
    }
    for (const auto& c : colliders) {
      if (Collider* found = c.get())
        return found;
    }
    return nullptr;
  }
};

struct TriggerEntry final : Owner {
  TriggerEntry(std::uint64_t entry_id, Collider& c)
      : Owner(OwnerKind::Trigger),
        id(entry_id),
        collider(&c),
        collider_ref(c.RefAs<Collider>()),
        object(&c.object()) {}

  std::uint64_t id;
  Collider* collider;
  Ref<Collider> collider_ref;
  SceneObject* object;
  std::vector<Ref<Collider>> inside;  // as of the last step, in report order

  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btPairCachingGhostObject> ghost;

  // What the ghost's placement was last made from (PlaceTrigger): the object and those above it,
  // and the collider's centre. Empty until the ghost is placed.
  PlacementChain placed_from;
  glm::vec3 placed_center{0.0f};
};

btTransform TriggerTransform(const TriggerEntry& trigger) {
  return ToTransform(WorldPose(*trigger.object)) * ChildOffset(*trigger.collider);
}

// Gives the ghost its collider's world placement, made anew only when something it is made of
// changed: the collider's centre, or the local placement or parent of the object or an object
// above it.
void PlaceTrigger(TriggerEntry& trigger) {
  if (SameBits(trigger.placed_center, trigger.collider->center) &&
      trigger.placed_from.Unchanged(*trigger.object)) {
    return;
  }
  trigger.placed_from.Take(*trigger.object);
  trigger.placed_center = trigger.collider->center;
  trigger.ghost->setWorldTransform(TriggerTransform(trigger));
}

// Which children of one body an exact shape test finds touching the ghost.
struct OverlapTest final : btCollisionWorld::ContactResultCallback {
  explicit OverlapTest(const btCollisionObject& ghost) : ghost_(ghost) {}

  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int,
                           int index0, const btCollisionObjectWrapper*, int, int index1) override {
    if (point.getDistance() <= 0.0f)
      children.insert(wrap0->getCollisionObject() == &ghost_ ? index1 : index0);
    return 0.0f;
  }

  std::set<int> children;

 private:
  const btCollisionObject& ghost_;
};

struct TriggerReport {
  Ref<Collider> trigger;
  Ref<Collider> other;
  bool entered = false;
};

struct ContactReport {
  Ref<SceneObject> listener_object;
  CollisionInfo info;
};

// Every solid body a cast meets, each at its nearest touch. Keeps the closest fraction at 1, so
// that Bullet reports bodies behind the first one too.
struct CastCollector final : btCollisionWorld::ConvexResultCallback {
  explicit CastCollector(const SceneObject* ignore) : ignore_(ignore) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ConvexResultCallback::needsCollision(proxy))
      return false;
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const auto* owner = static_cast<const Owner*>(object->getUserPointer());
    return object->hasContactResponse() && owner != nullptr && owner->kind == OwnerKind::Body &&
           static_cast<const BodyEntry*>(owner)->object != ignore_;
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                           bool normal_in_world) override {
    const auto* entry = static_cast<const BodyEntry*>(
        static_cast<const Owner*>(result.m_hitCollisionObject->getUserPointer()));
    const btScalar fraction = result.m_hitFraction;
    auto found = nearest.find(entry->id);
    if (found != nearest.end() && found->second.fraction <= fraction)
      return fraction;
    btVector3 normal = result.m_hitNormalLocal;
    if (!normal_in_world)
      normal = result.m_hitCollisionObject->getWorldTransform().getBasis() * normal;
    const int child =
        result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : 0;
    // Bullet's convex results give the point in the world despite the field's name.
    nearest[entry->id] = Found{entry, child, fraction, ToGlm(result.m_hitPointLocal),
                               ToGlm(normal.fuzzyZero() ? normal : normal.normalized())};
    return fraction;
  }

  struct Found {
    const BodyEntry* entry = nullptr;
    int child = 0;
    btScalar fraction = 1.0f;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
  };
  std::map<std::uint64_t, Found> nearest;  // by entry id

 private:
  const SceneObject* ignore_;
};

struct Touch {
  BodyEntry* a = nullptr;  // the lower id
  BodyEntry* b = nullptr;
  int child_a = -1;
  int child_b = -1;
  std::vector<glm::vec3> points;
};

}  // namespace

struct PhysicsWorld::Impl {
  Impl() {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    ghost_callback = std::make_unique<btGhostPairCallback>();
    broadphase = std::make_unique<btDbvtBroadphase>();
    broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(ghost_callback.get());
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                      solver.get(), config.get());
    world->setGravity(btVector3(0.0f, -9.81f, 0.0f));
  }

  ~Impl() {
    for (auto& trigger : triggers) {
      if (trigger->ghost)
        world->removeCollisionObject(trigger->ghost.get());
    }
    for (auto& entry : bodies)
      RemoveFromWorld(*entry);
    triggers.clear();
    bodies.clear();
  }

  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  BodyEntry* FindBody(const SceneObject& object) const {
    for (const auto& entry : bodies) {
      if (entry->object == &object)
        return entry.get();
    }
    return nullptr;
  }

  BodyEntry& BodyOf(SceneObject& object) {
    if (BodyEntry* found = FindBody(object))
      return *found;
    bodies.push_back(std::make_unique<BodyEntry>(next_id++, object));
    return *bodies.back();
  }

  void DropIfUnused(BodyEntry& entry) {
    if (!entry.unused())
      return;
    RemoveFromWorld(entry);
    std::erase_if(bodies, [&](const auto& e) { return e.get() == &entry; });
  }

  void RemoveFromWorld(BodyEntry& entry) {
    if (entry.vehicle) {
      world->removeAction(entry.vehicle.get());
      entry.vehicle.reset();
      entry.raycaster.reset();
    }
    if (entry.body) {
      world->removeRigidBody(entry.body.get());
      entry.body.reset();
    }
    entry.compound.reset();
    entry.shapes.clear();
  }

  // Takes the body out of the world now and makes it anew before the next step, so that fields
  // set right after a component was added still count.
  void Invalidate(BodyEntry& entry) {
    RemoveFromWorld(entry);
    entry.dirty = true;
  }

  void Flush() {
    // Sorted only now, so that isTrigger may be set just after the collider was added.
    const std::vector<Ref<Collider>> joined = std::move(arriving);
    arriving.clear();
    for (const Ref<Collider>& ref : joined) {
      Collider* collider = ref.get();
      if (collider == nullptr || !collider->joined_)
        continue;
      if (collider->isTrigger) {
        AddTrigger(*collider);
      } else {
        BodyEntry& entry = BodyOf(collider->object());
        entry.colliders.push_back(ref);
        entry.dirty = true;
      }
    }
    for (const auto& entry : bodies) {
      if (entry->dirty)
        Build(*entry);
    }
    for (const auto& trigger : triggers) {
      if (!trigger->ghost)
        BuildTrigger(*trigger);
    }
  }

  // Makes the Bullet body of an entry from its colliders and RigidBody.
  void Build(BodyEntry& entry) {
    RemoveFromWorld(entry);
    entry.dirty = false;
    std::erase_if(entry.colliders, [](const Ref<Collider>& c) { return c.gone(); });
    if (entry.colliders.empty())
      return;

    const int count = static_cast<int>(entry.colliders.size());
    entry.compound = std::make_unique<btCompoundShape>(true, count);
    for (const auto& ref : entry.colliders) {
      const Collider& collider = *ref.get();
      entry.shapes.push_back(MakeShape(collider));
      entry.compound->addChildShape(ChildOffset(collider), entry.shapes.back().get());
    }

    RigidBody* rigid = entry.rigid.get();
    entry.motion = rigid == nullptr     ? Motion::Static
                   : rigid->isKinematic ? Motion::Kinematic
                   : rigid->dynamic()   ? Motion::Dynamic
                                        : Motion::Static;
    const float mass = entry.motion == Motion::Dynamic ? rigid->mass : 0.0f;
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    if (entry.motion == Motion::Dynamic)
      entry.compound->calculateLocalInertia(mass, inertia);

    entry.last_pose = WorldPose(*entry.object);
    entry.pose_from.links.clear();
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, entry.compound.get(), inertia);
    info.m_startWorldTransform = ToTransform(entry.last_pose);
    entry.body = std::make_unique<btRigidBody>(info);
    btRigidBody& body = *entry.body;
    body.setUserPointer(static_cast<Owner*>(&entry));
    if (entry.motion == Motion::Kinematic) {
      body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      body.setActivationState(DISABLE_DEACTIVATION);
    }
    const bool gravity = entry.motion == Motion::Dynamic && rigid->useGravity;
    if (entry.motion == Motion::Dynamic && !gravity)
      body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    world->addRigidBody(&body);
    if (entry.motion == Motion::Dynamic) {
      if (!gravity)
        body.setGravity(btVector3(0.0f, 0.0f, 0.0f));
      body.setLinearVelocity(ToBt(rigid->velocity_));
      body.setAngularVelocity(ToBt(rigid->angular_velocity_));
      if (entry.vehicle_order)
        BuildVehicle(entry);
    }
  }

  void BuildVehicle(BodyEntry& entry) {
    const RaycastVehicleSetup& setup = entry.vehicle_order->setup;
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = Finite(setup.suspension_stiffness);
    tuning.m_suspensionDamping = Finite(setup.suspension_relaxation);
    tuning.m_suspensionCompression = Finite(setup.suspension_compression);
    tuning.m_frictionSlip = Finite(setup.friction_slip);
    tuning.m_maxSuspensionForce = kMaxSuspensionForce;
    const float rest = Size(setup.suspension_rest_length);
    tuning.m_maxSuspensionTravelCm = rest * 100.0f;

    entry.raycaster = std::make_unique<GroundRaycaster>(*world, *entry.body);
    entry.vehicle =
        std::make_unique<btRaycastVehicle>(tuning, entry.body.get(), entry.raycaster.get());
    entry.vehicle->setCoordinateSystem(0, 1, 2);
    // A parked car must still answer the throttle.
    entry.body->setActivationState(DISABLE_DEACTIVATION);
    const btVector3 down(0.0f, -1.0f, 0.0f);
    const btVector3 axle(-1.0f, 0.0f, 0.0f);  // makes +Z the rolling direction
    for (const RaycastWheelSetup& wheel : setup.wheels) {
      btWheelInfo& info = entry.vehicle->addWheel(ToBt(wheel.connection), down, axle, rest,
                                                  Size(setup.wheel_radius), tuning, wheel.steers);
      info.m_rollInfluence = Finite(setup.roll_influence);
    }
    entry.vehicle->resetSuspension();
    world->addAction(entry.vehicle.get());
  }

  // The ghost is made before the next step, like bodies.
  void AddTrigger(Collider& collider) {
    triggers.push_back(std::make_unique<TriggerEntry>(next_id++, collider));
  }

  void BuildTrigger(TriggerEntry& trigger) {
    trigger.shape = MakeShape(*trigger.collider);
    trigger.ghost = std::make_unique<btPairCachingGhostObject>();
    btPairCachingGhostObject& ghost = *trigger.ghost;
    ghost.setCollisionShape(trigger.shape.get());
    ghost.setCollisionFlags(ghost.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    trigger.placed_from.links.clear();
    PlaceTrigger(trigger);
    ghost.setUserPointer(static_cast<Owner*>(&trigger));
    // Triggers look at solid bodies only, never at each other.
    world->addCollisionObject(&ghost, btBroadphaseProxy::SensorTrigger,
                              btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::SensorTrigger);
  }

  void RemoveTrigger(const Collider& collider) {
    for (auto it = triggers.begin(); it != triggers.end(); ++it) {
      if ((*it)->collider == &collider) {
        if ((*it)->ghost)
          world->removeCollisionObject((*it)->ghost.get());
        triggers.erase(it);
        return;
      }
    }
  }

  // Object to body before a step.
  void SyncBeforeStep() {
    for (const auto& entry : bodies) {
      if (!entry->body)
        continue;
      btRigidBody& body = *entry->body;
      // A static body's placement is taken anew only when something it is made of changed.
      const bool settled =
          entry->motion == Motion::Static && entry->pose_from.Unchanged(*entry->object);
      const Pose pose = settled ? entry->last_pose : WorldPose(*entry->object);
      if (entry->motion == Motion::Static && !settled)
        entry->pose_from.Take(*entry->object);
      switch (entry->motion) {
        case Motion::Static:
          if (pose != entry->last_pose) {
            body.setWorldTransform(ToTransform(pose));
            body.setInterpolationWorldTransform(ToTransform(pose));
            world->updateSingleAabb(&body);
          }
          break;
        case Motion::Kinematic:
          // Bullet takes the velocity from the move between two steps.
          body.setWorldTransform(ToTransform(pose));
          break;
        case Motion::Dynamic:
          if (pose != entry->last_pose) {
            body.setCenterOfMassTransform(ToTransform(pose));
            body.activate(true);
          }
          break;
      }
      entry->last_pose = pose;
      entry->velocity_before = ToGlm(body.getLinearVelocity());
      if (entry->vehicle)
        ApplyControls(*entry);
    }
    for (const auto& trigger : triggers)
      PlaceTrigger(*trigger);
  }

  void ApplyControls(BodyEntry& entry) {
    std::vector<RaycastWheelControl> controls;
    if (entry.vehicle_order->controls)
      controls = entry.vehicle_order->controls();
    btRaycastVehicle& vehicle = *entry.vehicle;
    for (int i = 0; i < vehicle.getNumWheels(); ++i) {
      const auto index = static_cast<std::size_t>(i);
      const RaycastWheelControl control =
          index < controls.size() ? controls[index] : RaycastWheelControl{};
      vehicle.applyEngineForce(Finite(control.engine_force), i);
      // Bullet's brake is an impulse per step.
      const float brake = std::max(Finite(control.brake_force), 0.0f);
      vehicle.setBrake(brake * static_cast<float>(kStep), i);
      vehicle.setSteeringValue(Finite(control.steering), i);
    }
  }

  // Body to object after a step.
  void SyncAfterStep() {
    for (const auto& entry : bodies) {
      if (!entry->body)
        continue;
      const btRigidBody& body = *entry->body;
      if (entry->motion == Motion::Dynamic) {
        const btTransform& t = body.getWorldTransform();
        entry->object->SetWorldPosition(ToGlm(t.getOrigin()));
        entry->object->SetWorldRotation(ToGlm(t.getRotation()));
        entry->last_pose = WorldPose(*entry->object);
      }
      if (RigidBody* rigid = entry->rigid.get()) {
        const bool moves = entry->motion != Motion::Static;
        rigid->velocity_ = moves ? ToGlm(body.getLinearVelocity()) : glm::vec3(0.0f);
        rigid->angular_velocity_ = moves ? ToGlm(body.getAngularVelocity()) : glm::vec3(0.0f);
      }
    }
  }

  // What each trigger holds now against the step before.
  void ScanTriggers(std::vector<TriggerReport>& reports) {
    // The step left the broadphase at the placements from before it; bring it up to date, with
    // triggers on moving bodies where their bodies went.
    for (const auto& trigger : triggers)
      PlaceTrigger(*trigger);
    world->updateAabbs();
    world->computeOverlappingPairs();
    for (const auto& trigger : triggers) {
      const BodyEntry* own = FindBody(*trigger->object);
      const bool own_moves = own != nullptr && own->rigid.get() != nullptr;
      // Keyed by entry id and child, so the report order does not depend on the broadphase.
      std::map<std::pair<std::uint64_t, int>, Ref<Collider>> found;
      btAlignedObjectArray<btCollisionObject*>& pairs = trigger->ghost->getOverlappingPairs();
      for (int i = 0; i < pairs.size(); ++i) {
        btCollisionObject* candidate = pairs[i];
        const auto* owner = static_cast<const Owner*>(candidate->getUserPointer());
        if (owner == nullptr || owner->kind != OwnerKind::Body)
          continue;
        const auto& entry = static_cast<const BodyEntry&>(*owner);
        if (entry.object == trigger->object || (!own_moves && entry.rigid.get() == nullptr))
          continue;
        OverlapTest test(*trigger->ghost);
        world->contactPairTest(trigger->ghost.get(), candidate, test);
        for (int child : test.children) {
          if (Collider* collider = entry.ColliderAt(child))
            found.emplace(std::make_pair(entry.id, child), collider->RefAs<Collider>());
        }
      }

      std::vector<Ref<Collider>> now;
      for (const auto& item : found) {
        const Ref<Collider>& ref = item.second;
        const bool seen =
            std::any_of(now.begin(), now.end(), [&](const Ref<Collider>& r) { return r == ref; });
        if (!seen)
          now.push_back(ref);
      }
      const auto contains = [](const std::vector<Ref<Collider>>& list, const Collider* c) {
        return std::any_of(list.begin(), list.end(),
                           [c](const Ref<Collider>& r) { return r.get() == c; });
      };
      // Colliders hidden or destroyed since the last step drop out without a report.
      std::erase_if(trigger->inside,
                    [](const Ref<Collider>& r) { return r.gone() || !r->joined_; });
      for (const auto& before : trigger->inside) {
        if (!contains(now, before.get()))
          reports.push_back(TriggerReport{trigger->collider_ref, before, false});
      }
      for (const auto& current : now) {
        if (!contains(trigger->inside, current.get()))
          reports.push_back(TriggerReport{trigger->collider_ref, current, true});
      }
      trigger->inside = std::move(now);
    }
  }

  // New contacts between solid bodies.
  void ScanContacts(std::vector<ContactReport>& reports) {
    std::map<std::pair<std::uint64_t, std::uint64_t>, Touch> now;
    const int manifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
      const btPersistentManifold& manifold = *dispatcher->getManifoldByIndexInternal(i);
      if (manifold.getNumContacts() == 0)
        continue;
      const btCollisionObject* body0 = manifold.getBody0();
      const btCollisionObject* body1 = manifold.getBody1();
      if (!body0->hasContactResponse() || !body1->hasContactResponse())
        continue;
      const auto* owner0 = static_cast<const Owner*>(body0->getUserPointer());
      const auto* owner1 = static_cast<const Owner*>(body1->getUserPointer());
      if (owner0 == nullptr || owner1 == nullptr || owner0->kind != OwnerKind::Body ||
          owner1->kind != OwnerKind::Body) {
        continue;
      }
      auto* entry0 = const_cast<BodyEntry*>(static_cast<const BodyEntry*>(owner0));
      auto* entry1 = const_cast<BodyEntry*>(static_cast<const BodyEntry*>(owner1));
      const bool swapped = entry1->id < entry0->id;
      Touch& touch = now[swapped ? std::make_pair(entry1->id, entry0->id)
                                 : std::make_pair(entry0->id, entry1->id)];
      touch.a = swapped ? entry1 : entry0;
      touch.b = swapped ? entry0 : entry1;
      for (int j = 0; j < manifold.getNumContacts(); ++j) {
        const btManifoldPoint& point = manifold.getContactPoint(j);
        if (touch.points.empty()) {
          touch.child_a = swapped ? point.m_index1 : point.m_index0;
          touch.child_b = swapped ? point.m_index0 : point.m_index1;
        }
        touch.points.push_back(
            ToGlm((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * btScalar(0.5)));
      }
    }

    std::set<std::pair<std::uint64_t, std::uint64_t>> touching_now;
    for (const auto& item : now) {
      const auto& key = item.first;
      const Touch& touch = item.second;
      touching_now.insert(key);
      if (touching.count(key) != 0)
        continue;
      const float speed = glm::length(touch.a->velocity_before - touch.b->velocity_before);
      const auto report = [&](BodyEntry& self, int self_child, BodyEntry& other, int other_child) {
        if (!HasContactListener(*self.object))
          return;
        CollisionInfo info;
        if (Collider* c = self.ColliderAt(self_child))
          info.self = c->RefAs<Collider>();
        if (Collider* c = other.ColliderAt(other_child))
          info.other = c->RefAs<Collider>();
        info.other_layer = other.object->layer();
        info.points = touch.points;
        info.relative_speed = speed;
        reports.push_back(ContactReport{self.object_ref, std::move(info)});
      };
      report(*touch.a, touch.child_a, *touch.b, touch.child_b);
      report(*touch.b, touch.child_b, *touch.a, touch.child_a);
    }
    touching = std::move(touching_now);
  }

  bool HasContactListener(const SceneObject& object) const {
    return std::any_of(contact_listeners.begin(), contact_listeners.end(),
                       [&](const ContactListenerEntry& l) { return l.object == &object; });
  }

  void Tell(const std::vector<TriggerReport>& trigger_reports,
            const std::vector<ContactReport>& contact_reports) {
    // Callbacks may hide, destroy or add anything: every report is checked as it comes up.
    for (const TriggerReport& report : trigger_reports) {
      Collider* trigger = report.trigger.get();
      if (trigger == nullptr || report.other.gone())
        continue;
      const auto components = trigger->object().components();
      for (const auto& component : components) {
        Collider* other = report.other.get();
        if (other == nullptr)
          break;
        if (!component->alive() || !component->shown())
          continue;
        if (report.entered) {
          component->OnTriggerEntered(*other);
        } else {
          component->OnTriggerLeft(*other);
        }
      }
      const auto listeners = trigger_listeners;
      for (const auto& [id, call] : listeners) {
        Collider* t = report.trigger.get();
        Collider* other = report.other.get();
        if (t == nullptr || other == nullptr)
          break;
        if (HasTriggerListener(id))
          call(*t, *other, report.entered);
      }
    }

    std::erase_if(contact_listeners,
                  [](const ContactListenerEntry& l) { return l.object_ref.gone(); });
    for (const ContactReport& report : contact_reports) {
      const auto listeners = contact_listeners;
      for (const ContactListenerEntry& listener : listeners) {
        if (report.listener_object.gone())
          break;
        if (listener.object != report.listener_object.get() || !HasContactListener(listener.id))
          continue;
        listener.call(report.info);
      }
    }
  }

  bool HasTriggerListener(ListenerId id) const {
    return std::any_of(trigger_listeners.begin(), trigger_listeners.end(),
                       [id](const auto& l) { return l.first == id; });
  }

  bool HasContactListener(ListenerId id) const {
    return std::any_of(contact_listeners.begin(), contact_listeners.end(),
                       [id](const ContactListenerEntry& l) { return l.id == id; });
  }

  struct ContactListenerEntry {
    ListenerId id = 0;
    const SceneObject* object = nullptr;
    Ref<SceneObject> object_ref;
    ContactListener call;
  };

  // Bullet, in the order it is made; destroyed the other way round.
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btGhostPairCallback> ghost_callback;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;

  std::vector<std::unique_ptr<BodyEntry>> bodies;
  std::vector<std::unique_ptr<TriggerEntry>> triggers;
  std::vector<Ref<Collider>> arriving;  // joined since the last step
  std::uint64_t next_id = 1;
  // Pairs of body entries that touched after the last step.
  std::set<std::pair<std::uint64_t, std::uint64_t>> touching;

  std::vector<ContactListenerEntry> contact_listeners;
  std::vector<std::pair<ListenerId, TriggerListener>> trigger_listeners;
  ListenerId next_listener = 1;
};

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>()) {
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
  impl.Tell(trigger_reports, contact_reports);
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

PhysicsWorld::ListenerId PhysicsWorld::AddContactListener(SceneObject& object,
                                                          ContactListener listener) {
  const ListenerId id = impl_->next_listener++;
  impl_->contact_listeners.push_back(
      Impl::ContactListenerEntry{id, &object, object.ref(), std::move(listener)});
  return id;
}

void PhysicsWorld::RemoveContactListener(ListenerId id) {
  std::erase_if(impl_->contact_listeners,
                [id](const Impl::ContactListenerEntry& l) { return l.id == id; });
}

PhysicsWorld::ListenerId PhysicsWorld::AddTriggerListener(TriggerListener listener) {
  const ListenerId id = impl_->next_listener++;
  impl_->trigger_listeners.emplace_back(id, std::move(listener));
  return id;
}

void PhysicsWorld::RemoveTriggerListener(ListenerId id) {
  std::erase_if(impl_->trigger_listeners, [id](const auto& l) { return l.first == id; });
}

std::vector<Collider*> PhysicsWorld::TriggerContents(const Collider& trigger) const {
  std::vector<Collider*> contents;
  for (const auto& entry : impl_->triggers) {
    if (entry->collider != &trigger)
      continue;
    for (const auto& ref : entry->inside) {
      if (Collider* c = ref.get())
        contents.push_back(c);
    }
  }
  return contents;
}

std::size_t PhysicsWorld::body_count() const {
  return static_cast<std::size_t>(
      std::count_if(impl_->bodies.begin(), impl_->bodies.end(),
                    [](const auto& entry) { return entry->body != nullptr; }));
}

std::size_t PhysicsWorld::trigger_count() const {
  return impl_->triggers.size();
}

void PhysicsWorld::AttachVehicle(SceneObject& object, RaycastVehicleSetup setup,
                                 VehicleControls controls) {
  BodyEntry& entry = impl_->BodyOf(object);
  entry.vehicle_order = VehicleOrder{std::move(setup), std::move(controls)};
  impl_->Invalidate(entry);
}

void PhysicsWorld::DetachVehicle(SceneObject& object) {
  BodyEntry* entry = impl_->FindBody(object);
  if (entry == nullptr || !entry->vehicle_order)
    return;
  entry->vehicle_order.reset();
  if (entry->vehicle) {
    impl_->world->removeAction(entry->vehicle.get());
    entry->vehicle.reset();
    entry->raycaster.reset();
  }
  impl_->DropIfUnused(*entry);
}

std::vector<RaycastWheelState> PhysicsWorld::VehicleWheels(const SceneObject& object) const {
  std::vector<RaycastWheelState> wheels;
  const BodyEntry* entry = impl_->FindBody(object);
  if (entry == nullptr || !entry->vehicle)
    return wheels;
  for (int i = 0; i < entry->vehicle->getNumWheels(); ++i) {
    const btWheelInfo& info = entry->vehicle->getWheelInfo(i);
    RaycastWheelState state;
    state.on_ground = info.m_raycastInfo.m_isInContact;
    state.suspension_length = info.m_raycastInfo.m_suspensionLength;
    state.contact_point = ToGlm(info.m_raycastInfo.m_contactPointWS);
    wheels.push_back(state);
  }
  return wheels;
}

std::vector<CastHit> PhysicsWorld::BoxCast(glm::vec3 from, glm::vec3 to, glm::vec3 half_extents,
                                           glm::quat rotation, const SceneObject* ignore) const {
  const glm::vec3 half = glm::abs(half_extents);
  const btBoxShape box(btVector3(Size(half.x), Size(half.y), Size(half.z)));
  const btQuaternion turn = ToBt(glm::normalize(rotation));
  CastCollector collector(ignore);
  if (glm::length(to - from) > kMinSize) {
    impl_->world->convexSweepTest(&box, btTransform(turn, ToBt(from)), btTransform(turn, ToBt(to)),
                                  collector);
  }
  std::vector<const CastCollector::Found*> order;
  for (const auto& item : collector.nearest)
    order.push_back(&item.second);
  // The map is in entry order already; a stable sort keeps it among equal distances.
  std::stable_sort(order.begin(), order.end(),
                   [](const auto* a, const auto* b) { return a->fraction < b->fraction; });
  std::vector<CastHit> hits;
  const float length = glm::length(to - from);
  for (const CastCollector::Found* found : order) {
    CastHit hit;
    if (Collider* collider = found->entry->ColliderAt(found->child))
      hit.collider = collider->RefAs<Collider>();
    hit.point = found->point;
    hit.normal = found->normal;
    hit.distance = static_cast<float>(found->fraction) * length;
    hits.push_back(std::move(hit));
  }
  return hits;
}

void PhysicsWorld::Join(Collider& collider) {
  if (collider.joined_)
    return;
  collider.joined_ = true;
  impl_->arriving.push_back(collider.RefAs<Collider>());
}

void PhysicsWorld::Leave(Collider& collider) {
  if (!collider.joined_)
    return;
  collider.joined_ = false;
  std::erase_if(impl_->arriving, [&](const Ref<Collider>& c) { return c.get() == &collider; });
  // Looked up both ways, in case isTrigger was changed while the collider was shown.
  impl_->RemoveTrigger(collider);
  BodyEntry* entry = impl_->FindBody(collider.object());
  if (entry == nullptr)
    return;
  const auto is_this = [&](const Ref<Collider>& c) { return c.get() == &collider; };
  if (std::none_of(entry->colliders.begin(), entry->colliders.end(), is_this))
    return;
  std::erase_if(entry->colliders, is_this);
  impl_->Invalidate(*entry);
  impl_->DropIfUnused(*entry);
}

void PhysicsWorld::Join(RigidBody& body) {
  if (body.joined_)
    return;
  body.joined_ = true;
  BodyEntry& entry = impl_->BodyOf(body.object());
  entry.rigid = body.RefAs<RigidBody>();
  impl_->Invalidate(entry);
}

void PhysicsWorld::Leave(RigidBody& body) {
  if (!body.joined_)
    return;
  body.joined_ = false;
  BodyEntry* entry = impl_->FindBody(body.object());
  if (entry == nullptr)
    return;
  entry->rigid.reset();
  impl_->Invalidate(*entry);
  impl_->DropIfUnused(*entry);
}

void PhysicsWorld::PushVelocity(RigidBody& body) {
  BodyEntry* entry = impl_->FindBody(body.object());
  if (entry == nullptr || !entry->body || entry->motion != Motion::Dynamic)
    return;
  entry->body->setLinearVelocity(ToBt(body.velocity_));
  entry->body->setAngularVelocity(ToBt(body.angular_velocity_));
  entry->body->activate(true);
}

}  // namespace vd
