// The physics world's inside, shared by its sources and by nothing else: the Bullet objects, the
// bookkeeping entries and the world's Impl. The rules it keeps are written in physics.h.
//
// Bookkeeping: one BodyEntry per object with solid colliders or a RigidBody (one collider at the
// object's origin is the body's shape; several are the children of one compound shape, so that a
// contact's child index names the collider), one TriggerEntry per trigger collider (a collision
// object of its own without a response, the "ghost"). Entries keep registration order, and
// everything reported is ordered by entry ids, so runs repeat exactly.
//
// The sources, one concern each:
//   physics_world.cpp     the Bullet world, the fixed steps and what each step does in turn
//   physics_bodies.cpp    shapes, bodies made from colliders and RigidBody, placement both ways
//   physics_triggers.cpp  trigger ghosts and what each holds from one step to the next
//   physics_contacts.cpp  new contacts between bodies, the listeners and telling them
//   physics_vehicle.cpp   the raycast vehicle on a dynamic body
//   physics_queries.cpp   casts through the world
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include "platform/core/scene_object.h"
#include "platform/physics/physics.h"

namespace vd {
namespace physics_impl {

inline constexpr float kMinSize = 0.001f;

inline btVector3 ToBt(glm::vec3 v) {
  return btVector3(v.x, v.y, v.z);
}

inline glm::vec3 ToGlm(const btVector3& v) {
  return glm::vec3(v.x(), v.y(), v.z());
}

inline btQuaternion ToBt(glm::quat q) {
  return btQuaternion(q.x, q.y, q.z, q.w);
}

inline glm::quat ToGlm(const btQuaternion& q) {
  return glm::quat(q.w(), q.x(), q.y(), q.z());
}

inline float Finite(float value) {
  return std::isfinite(value) ? value : 0.0f;
}

// A size as Bullet may take it.
inline float Size(float value) {
  const float magnitude = std::fabs(value);
  return std::isfinite(magnitude) && magnitude >= kMinSize ? magnitude : kMinSize;
}

struct Pose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};

  friend bool operator==(const Pose&, const Pose&) = default;
};

inline Pose WorldPose(const SceneObject& object) {
  return Pose{object.world_position(), object.world_rotation()};
}

inline btTransform ToTransform(const Pose& pose) {
  return btTransform(ToBt(pose.rotation), ToBt(pose.position));
}

// The Bullet shape of a collider as it stands now, and where it sits on its object (the scaled
// centre). Bodies and triggers make theirs the same way; a dynamic body's mesh is a hull.
std::unique_ptr<btCollisionShape> MakeShape(const Collider& collider, bool dynamic = false);
btTransform ChildOffset(const Collider& collider);
// Bullet's callback for new contacts on bodies that ask for it (those with a triangle mesh): the
// contact normal at an edge inside a mesh is turned to the triangles' own.
bool SmoothMeshContact(btManifoldPoint& point, const btCollisionObjectWrapper* a, int part_a,
                       int index_a, const btCollisionObjectWrapper* b, int part_b, int index_b);

static_assert(sizeof(Placement) == 10 * sizeof(float) && sizeof(glm::vec3) == 3 * sizeof(float),
              "placements compare as their bytes");

// The same bits (so that -0 and 0 differ and a NaN equals itself).
template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The same placement to the bit: the basis and origin, without Bullet's unused fourth lanes.
inline bool SameBits(const btTransform& a, const btTransform& b) {
  const auto same = [](const btVector3& u, const btVector3& v) {
    return SameBits(u.x(), v.x()) && SameBits(u.y(), v.y()) && SameBits(u.z(), v.z());
  };
  return same(a.getOrigin(), b.getOrigin()) && same(a.getBasis()[0], b.getBasis()[0]) &&
         same(a.getBasis()[1], b.getBasis()[1]) && same(a.getBasis()[2], b.getBasis()[2]);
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
  // Each object of the chain notes its changes from now on (SceneObject::WatchPlacement), so that
  // a chain is looked at again only after one of them changed.
  void Take(SceneObject& object) {
    links.clear();
    for (SceneObject* o = &object; o != nullptr; o = o->parent()) {
      o->WatchPlacement();
      links.push_back(Link{o, o->local()});
    }
  }
};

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

// Where the segment from `from` to `to` (world) enters a box with Bullet's shape and placement:
// its fraction along the segment and the face's outward normal (world). A segment that starts
// inside, or never reaches it, meets nothing. Bullet's box keeps its margin inside its extents, so
// the solid is the sharp box of getHalfExtentsWithMargin().
bool RayEntersBox(const btBoxShape& box, const btTransform& placement, const btVector3& from,
                  const btVector3& to, btScalar& fraction, btVector3& normal);

// The vehicle's wheels look for ground only: not the car itself, not triggers. The broadphase
// names the bodies the ray passes near, and each is tested by the simplest test for its shape: a
// box by its faces (RayEntersBox), a mesh or a heightfield by Bullet's own ray walk over its
// triangles, anything else (a compound too) by Bullet's general convex test. Bullet's general
// test against a box stops early by an error that grows with the box (on a ground box
// kilometres wide, anywhere between the face and the ray's start).
class GroundRaycaster final : public btVehicleRaycaster {
 public:
  GroundRaycaster(btDynamicsWorld& world, const btCollisionObject& chassis)
      : world_(world), chassis_(chassis) {}

  void* castRay(const btVector3& from, const btVector3& to,
                btVehicleRaycasterResult& result) override;

 private:
  btDynamicsWorld& world_;
  const btCollisionObject& chassis_;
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
  // Where the Bullet body's origin (its centre of mass) sits in the object's frame, scaled; the
  // shapes and a vehicle's wheels are set off against it. Identity but for dynamic bodies.
  btTransform mass_offset = btTransform::getIdentity();
  bool mass_offset_set = false;  // not the identity
  // The Bullet body's placement for an object's placement, and back (without an offset, the same
  // bits).
  btTransform BodyTransform(const Pose& pose) const {
    return mass_offset_set ? ToTransform(pose) * mass_offset : ToTransform(pose);
  }
  btTransform ObjectTransform(const btTransform& placed) const {
    return mass_offset_set ? placed * mass_offset.inverse() : placed;
  }
  bool dirty = true;         // the Bullet body is to be made anew before the next step
  Pose last_pose;            // the object's world placement as the world last saw or wrote it
  // Static bodies: what last_pose was made from. Dynamic bodies: the objects watched for a move
  // (their own object and those above it), and whether one moved since the last step.
  PlacementChain pose_from;
  bool chain_moved = true;
  glm::vec3 velocity_before{0.0f};
  bool queued = false;  // in the world's to_place
  // Dynamic bodies: the body's placement last carried to the object, and whether the object was
  // placed anew before this step. A body that ends a step where it was carried to last (asleep, or
  // at rest) leaves its object alone: writing the same placement again gives the same bits.
  btTransform carried{btQuaternion(0.0f, 0.0f, 0.0f, 0.0f), btVector3(0.0f, 0.0f, 0.0f)};
  bool placed_anew = true;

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

// The body entry behind a Bullet object, or null for a trigger's ghost or a stranger.
inline const BodyEntry* BodyOwning(const btCollisionObject& object) {
  const auto* owner = static_cast<const Owner*>(object.getUserPointer());
  return owner != nullptr && owner->kind == OwnerKind::Body ? static_cast<const BodyEntry*>(owner)
                                                            : nullptr;
}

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
  // Bullet tests it against the bodies its bounds meet within each step, without a response
  // (the contacts are read after the step: ScanTriggers).
  std::unique_ptr<btCollisionObject> ghost;
  int mask = 0;  // the broadphase groups it is tested against (TriggerMask)
  // Scratch of ScanTriggers: the body entries and their children found in it this step.
  std::vector<std::pair<std::pair<std::uint64_t, int>, const BodyEntry*>> touched;

  // What the ghost's placement was last made from (PlaceTrigger): the object and those above it,
  // and the collider's centre. Empty until the ghost is placed.
  PlacementChain placed_from;
  glm::vec3 placed_center{0.0f};
  bool queued = false;  // to be placed again (PlaceTriggers)
};

// A collider joined since the last step. One that left and joined again before the step has its
// later arrival only: the earlier one is no longer current (PhysicsWorld::Impl::Current).
struct Arrival {
  Ref<Collider> collider;
  std::uint64_t number = 0;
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

// Who hears of the reports of a step, in the order they were added.
struct Listeners {
  using ListenerId = PhysicsWorld::ListenerId;
  struct ContactEntry {
    ListenerId id = 0;
    const SceneObject* object = nullptr;
    Ref<SceneObject> object_ref;
    PhysicsWorld::ContactListener call;
  };

  bool HasContactListener(const SceneObject& object) const;
  // Tells the trigger's components and the listeners; callbacks may hide, destroy or add anything.
  void Tell(const std::vector<TriggerReport>& trigger_reports,
            const std::vector<ContactReport>& contact_reports);

  std::vector<ContactEntry> contact;
  std::vector<std::pair<ListenerId, PhysicsWorld::TriggerListener>> trigger;
  ListenerId next = 1;

 private:
  bool TriggerStillListening(ListenerId id) const;
  bool ContactStillListening(ListenerId id) const;
};

}  // namespace physics_impl

struct PhysicsWorld::Impl {
  using BodyEntry = physics_impl::BodyEntry;
  using TriggerEntry = physics_impl::TriggerEntry;

  // stock: Bullet's own world, walking every object at each step (a bare copy to compare with).
  explicit Impl(bool stock = false);
  ~Impl();
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // Colliders and bodies joined since the last step take their place in the world, and what is
  // to be made anew is made (physics_world.cpp).
  void Flush();

  // Bodies (physics_bodies.cpp).
  BodyEntry* FindBody(const SceneObject& object) const;
  BodyEntry& BodyOf(SceneObject& object);
  void DropIfUnused(BodyEntry& entry);
  void RemoveFromWorld(BodyEntry& entry);
  // Takes the body out of the world now and makes it anew before the next step, so that fields
  // set right after a component was added still count.
  void Invalidate(BodyEntry& entry);
  // Makes the Bullet body of an entry from its colliders and RigidBody.
  void Build(BodyEntry& entry);
  // Adds a made body to Bullet's world; `moved_by_game`: it has a RigidBody but Bullet does not
  // move it (kinematic, or no mass).
  void AddBody(btRigidBody& body, bool moved_by_game);
  // Object to body before a step.
  void SyncBeforeStep();
  // Body to object after a step.
  void SyncAfterStep();

  // The vehicle (physics_vehicle.cpp).
  void BuildVehicle(BodyEntry& entry);
  void RemoveVehicle(BodyEntry& entry);
  void ApplyControls(BodyEntry& entry);
  // The anti-roll bars' forces for the coming step (ApplyControls applies them).
  void ApplyAntiRoll(BodyEntry& entry);

  // The static bodies and triggers whose objects, or objects above them, were placed anew or moved
  // under another parent since the last look, queued to be placed again (to_place, and the
  // triggers' own flags).
  void TakeMoved();

  // Triggers (physics_triggers.cpp). The ghost is made before the next step, like bodies.
  void AddTrigger(Collider& collider);
  void BuildTrigger(TriggerEntry& trigger);
  // A trigger on an object with a RigidBody looks at everything solid; any other looks at bodies
  // with a RigidBody only, so Bullet never tests it against the static world.
  int TriggerMask(const TriggerEntry& trigger) const;
  void RemoveTrigger(const Collider& collider);
  // Every ghost where its collider is now: those queued are looked at again.
  void PlaceTriggers();
  // What each trigger holds now against the step before.
  void ScanTriggers(std::vector<physics_impl::TriggerReport>& reports);

  // New contacts between solid bodies (physics_contacts.cpp).
  void ScanContacts(std::vector<physics_impl::ContactReport>& reports);

  // Bullet, in the order it is made; destroyed the other way round.
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;

  Engine* engine = nullptr;  // that notes moved objects; null for a bare copy
  // Every collider in a compound shape (so the wheels' rays meet the ground through the compound's
  // tree and Bullet's general test), and no collision groups of this world's own: the world as it was built before the plain shapes (a
  // bare copy to compare with).
  bool wrapped = false;

  std::vector<std::unique_ptr<BodyEntry>> bodies;
  std::vector<std::unique_ptr<TriggerEntry>> triggers;
  // Looked up by object; an object has one body entry and any number of triggers.
  std::unordered_map<const SceneObject*, BodyEntry*> body_of;
  std::unordered_map<const SceneObject*, std::vector<TriggerEntry*>> triggers_of;
  // Costs of a step that grow with what moves or changes only: the bodies carried across each
  // step (not static, or with a RigidBody), in registration order, made anew after builds; static
  // bodies to be placed again; whether Flush has bodies or triggers to build.
  std::vector<BodyEntry*> moving;
  std::vector<BodyEntry*> to_place;
  bool build_due = false;
  std::vector<physics_impl::Arrival> arriving;  // joined since the last step
  // The arrival's collider, when it is still there, joined, and this is its latest arrival.
  static Collider* Current(const physics_impl::Arrival& arrival) {
    Collider* c = arrival.collider.get();
    return c != nullptr && c->joined_ && c->arrival_ == arrival.number ? c : nullptr;
  }
  std::uint64_t arrivals = 0;
  std::uint64_t next_id = 1;            // of body and trigger entries alike
  // Pairs of body entries in contact (CollisionInfo), with the steps since they last touched.
  std::map<std::pair<std::uint64_t, std::uint64_t>, int> touching;

  physics_impl::Listeners listeners;
};

}  // namespace vd
