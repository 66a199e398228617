// physics/: the physics world on Bullet, colliders and bodies, the vehicle controller.
//
// Physics: colliders, rigid bodies and the physics world that steps them. The world is a
// per-engine service; Bullet does the work behind it and stays inside the platform's sources.
//
// Rules the rest of the runtime relies on:
// - Colliders and bodies take part while they are shown in the hierarchy: they join the world in
//   OnShown and leave it in OnHidden / OnDestroyed. The world makes the Bullet side before the
//   next step, so fields set just after adding a component count; after that, shape fields and
//   the object's scale are not read again until the collider is hidden and shown again.
// - The solid (non-trigger) colliders of one object form one body. With a RigidBody on the same
//   object the body is dynamic (mass > 0) or kinematic; without one, or with mass 0, it is static.
//   A collider joins the RigidBody of its own object only, never a parent's.
// - Placement: before every step, static and kinematic bodies and every trigger take their
//   object's world placement; a dynamic body takes it only when the object's world placement is
//   not what the world last wrote to it (code moved it: a teleport, velocity kept). After every
//   step, dynamic bodies write their placement back to their objects. Scale is not part of a
//   body's placement.
// - The world steps at a fixed 60 Hz on game time, from step 3 of the frame (component.h); at time
//   scale 0 nothing steps. At most kMaxStepsPerFrame steps run in one frame; a longer backlog is
//   dropped rather than run later.
// - After each step, every trigger compares the solid colliders it overlapped where they stood
//   when the step began (Bullet's exact shape test within the step, not bounding boxes) with
//   those of the step before: each new one raises OnTriggerEntered(other)
//   on every shown component of the trigger's object, each one gone raises OnTriggerLeft(other).
//   A trigger reports colliders whose object has a RigidBody, or any solid collider when its own
//   object has one, so that static scenery inside a static marker says nothing; it never reports
//   other triggers or colliders of its own object. A collider that is hidden or destroyed while
//   inside leaves silently (no OnTriggerLeft), and a trigger that is hidden forgets what was in it:
//   shown again, whatever is inside enters anew.
// - New contacts between solid bodies go to the contact listeners of both objects, once per
//   contact, with the speed along its normal (CollisionInfo).
// - All layers collide with all layers; the layer is the object's layer().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/reflection.h"

namespace vd {

class PhysicsWorld;
struct ModelAsset;

struct Bounds {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};

  glm::vec3 center() const { return (min + max) * 0.5f; }
  glm::vec3 half_size() const { return (max - min) * 0.5f; }
  bool Overlaps(const Bounds& other) const;
  bool Contains(glm::vec3 point) const;
};

// An abstract shape on an object. Sizes are taken as their magnitude, at least 1 mm, and scaled by
// the object's world scale when the collider joins the world (spheres and capsules take the
// largest axis that applies).
class Collider : public Component {
 public:
  bool isTrigger = false;
  glm::vec3 center{0.0f};  // offset from the object's origin, in its local frame

  int layer() const { return object().layer(); }
  // The shape's centre in the world (through the object's world placement and scale).
  glm::vec3 WorldCenter() const;
  // An axis-aligned box around the shape as it stands now.
  Bounds WorldBounds() const;

  void OnShown() override;
  void OnHidden() override;
  void OnDestroyed() override;

  // Half the size of a box around the shape in the object's local frame, before scale.
  virtual glm::vec3 LocalHalfExtents() const = 0;

 protected:
  template <class T>
  static void DescribeCollider(Describer<T>& d) {
    d.field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger))
        .field("center", static_cast<glm::vec3 T::*>(&Collider::center));
  }

 private:
  friend class PhysicsWorld;
  bool joined_ = false;
  std::uint64_t arrival_ = 0;  // which of the world's arrivals is this collider's latest
};

class BoxCollider : public Collider {
 public:
  glm::vec3 size{1.0f};

  glm::vec3 LocalHalfExtents() const override;
  static void Describe(Describer<BoxCollider>& d);
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;

  glm::vec3 LocalHalfExtents() const override;
  static void Describe(Describer<SphereCollider>& d);
};

// Upright along the object's Y axis; `height` is the whole length, caps included (a height below
// twice the radius makes a sphere).
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;

  glm::vec3 LocalHalfExtents() const override;
  static void Describe(Describer<CapsuleCollider>& d);
};

// The triangles of a model's mesh (model/): `mesh` names one mesh as it is; empty takes every mesh
// the model shows, placed by its nodes. On a static or kinematic body the triangles themselves
// collide (roads, ramps, buildings); a dynamic body, or `convex`, takes their convex hull. A model
// that cannot be read, or a mesh it lacks, is logged once and collides with nothing. Code that
// makes its triangles (a road's surface) gives them as `generated`, which is used in place of
// `model`.
class MeshCollider : public Collider {
 public:
  AssetPath model;
  std::string mesh;
  bool convex = false;
  // A hull's underside: no lower than this, in metres up from the model's origin before scale
  // (its points are raised to it, its margin included; 0 or below: none). A car's body hull, its
  // origin on the ground it stands on, is kept clear of a kerb its wheels climb, as the wheels
  // meet it before the body.
  float clearance = 0.0f;
  std::shared_ptr<const ModelAsset> generated;  // not authored
  // Other meshes of the same model, in the same frame, that continue this one edge to edge (the
  // chunks beside a road's chunk): the edges along the seam are smoothed as inner edges. Not
  // authored.
  std::vector<std::string> continuedBy;

  // The model the triangles come from: `generated`, or `model` as the library reads it; null when
  // it cannot be read.
  std::shared_ptr<const ModelAsset> Source() const;

  // Around the triangles and the object's origin, before scale.
  glm::vec3 LocalHalfExtents() const override;
  static void Describe(Describer<MeshCollider>& d);
};

// Heights on a regular grid, for a HeightfieldCollider: `columns` samples along X by `rows` along
// Z, row by row (the sample at column c of row r is heights[r * columns + c]), `spacing` metres
// apart, centred on the object's origin in X and Z; heights in metres up from it.
struct HeightGrid {
  int columns = 0;
  int rows = 0;
  glm::vec2 spacing{1.0f};
  std::vector<float> heights;
  float min_height = 0.0f;
  float max_height = 0.0f;
};

// Ground from a height grid (a terrain's), static: each grid cell is two triangles, split along
// the diagonal from its corner at (column + 1, row) to (column, row + 1); contacts on inner edges
// are smoothed as a mesh's are. Not authored: code that makes the heights gives them.
class HeightfieldCollider : public Collider {
 public:
  std::shared_ptr<const HeightGrid> grid;

  glm::vec3 LocalHalfExtents() const override;
  static void Describe(Describer<HeightfieldCollider>& d);
};

// Makes the solid colliders of its object one moving body. A mass that is not above 0 (or not a
// number) makes the body static. A kinematic body is moved by code through its object and pushes
// dynamic bodies; its velocity follows from those moves. Velocities are in m/s and rad/s, world
// frame; they can be set on a dynamic body only (elsewhere SetVelocity does nothing), also while
// the body is hidden, for when it is shown again.
//
// The centre of mass sits at `centerOfMass` in the object's local frame (scaled by its world scale
// like a collider's centre): the body turns about it, gravity and the body's velocity act there.
// Read when the body is made, as shape fields are.
class RigidBody : public Component {
 public:
  float mass = 1.0f;  // kg
  glm::vec3 centerOfMass{0.0f};
  bool useGravity = true;
  bool isKinematic = false;

  bool dynamic() const;

  // As of the last step, or as last set; of the centre of mass.
  glm::vec3 velocity() const { return velocity_; }
  void SetVelocity(glm::vec3 velocity);
  void ZeroVelocity() { SetVelocity(glm::vec3(0.0f)); }
  glm::vec3 angularVelocity() const { return angular_velocity_; }
  void SetAngularVelocity(glm::vec3 velocity);
  void ZeroAngularVelocity() { SetAngularVelocity(glm::vec3(0.0f)); }

  void OnShown() override;
  void OnHidden() override;
  void OnDestroyed() override;

  static void Describe(Describer<RigidBody>& d);

 private:
  friend class PhysicsWorld;
  glm::vec3 velocity_{0.0f};
  glm::vec3 angular_velocity_{0.0f};
  bool joined_ = false;
};

// A new contact between two solid bodies, as one of them sees it: from the step in which the two
// start touching. A contact lasts while they touch and ends once they have not touched for
// PhysicsWorld::kContactGraceSteps steps: a body sliding along or resting on another, whose points
// come and go, is in one contact all along.
struct CollisionInfo {
  Ref<Collider> self;   // the collider of the listening object that was touched
  Ref<Collider> other;  // the collider of the other object
  int other_layer = 0;
  std::vector<glm::vec3> points;  // world contact points
  // |velocity of this body - velocity of the other| as both were just before the step in which
  // they touched, in m/s.
  float relative_speed = 0.0f;
  // World, unit: the way the other body pushes this one (at the deepest point).
  glm::vec3 normal{0.0f};
  // How fast the two closed along the normal just before that step, m/s; 0 when parting. A body
  // sliding along a wall meets it with little of its speed, a head-on hit with all of it.
  float normal_speed = 0.0f;
  // The part of normal_speed that this body's own velocity loses as the two meet, were they to
  // move on together: all of it against a static or kinematic body, none for such a body itself,
  // and between two dynamic bodies in the share of the other's mass (a car hitting a 5 kg cone
  // at 20 m/s takes a blow of under 0.1 m/s).
  float impact_speed = 0.0f;

  std::size_t contact_count() const { return points.size(); }
};

// Raycast vehicles run inside the world; the vehicle controller describes one with these, so the
// Bullet types stay in the physics sources. Local frame of the body: +Y up, +Z forward, +X left.
struct RaycastWheelSetup {
  glm::vec3 connection{0.0f};  // where the suspension is fixed to the body, local
  float radius = 0.35f;
  bool steers = false;
};

struct RaycastVehicleSetup {
  std::vector<RaycastWheelSetup> wheels;
  float suspension_rest_length = 0.3f;
  float suspension_stiffness = 20.0f;   // per kg of body mass, as the suspension works
  float suspension_relaxation = 4.5f;   // damping while the spring extends
  float suspension_compression = 2.7f;  // damping while it compresses
  float friction_slip = 2.0f;           // grip of the tyres
  float roll_influence = 0.1f;          // below 1 keeps the body from rolling over in turns
  // Anti-roll bars, per kg of body mass as the suspension's stiffness: a wheel of an axle pressed
  // in further than its partner (wheels of an axle share their connection's Z and sit either
  // side of X = 0) holds its side of the body up by that much more and pulls the other side
  // down, so the body keeps level in turns and over a kerb.
  float anti_roll = 0.0f;
  // What holds the body back, against its velocity, each step: drag x speed^2 (N per (m/s)^2)
  // plus rolling_resistance (N while the wheels touch the ground, fading out below 0.5 m/s).
  float drag = 0.0f;
  float rolling_resistance = 0.0f;
};

struct RaycastWheelControl {
  float engine_force = 0.0f;  // N, along the wheel's forward direction
  float brake_force = 0.0f;   // N; a driven wheel ignores it while its engine force is not 0
  float steering = 0.0f;      // rad, positive turns the wheel to the left (+X)
};

struct RaycastWheelState {
  bool on_ground = false;
  // From the connection down to the hub, m: the rest length in the air, shorter as it compresses.
  float suspension_length = 0.0f;
  glm::vec3 contact_point{0.0f};  // world, when on the ground
  // rad about the axle (+X), positive as the car rolls forwards; grows without bound.
  float rotation = 0.0f;
  float steering = 0.0f;  // rad about +Y, positive to the left, as applied in the last step
  // 1 while the tyre holds the road in the last step, lower as the forces asked of it (drive,
  // brake, cornering) pass what its friction gives: a wheel that spins or locks.
  float grip = 1.0f;
};

// What a cast through the world met.
struct CastHit {
  Ref<Collider> collider;
  glm::vec3 point{0.0f};   // world, where the cast shape first touched it
  glm::vec3 normal{0.0f};  // world, unit, the face met, pointing back toward the cast
  float distance = 0.0f;   // how far the shape's centre had come from the start, m
};

class PhysicsWorld final : public EngineService {
  struct Impl;

 public:
  static constexpr double kStep = 1.0 / 60.0;
  static constexpr int kMaxStepsPerFrame = 8;
  // Steps without a contact point after which a contact has ended (CollisionInfo): 0.5 s.
  static constexpr int kContactGraceSteps = 30;

  using ListenerId = std::uint64_t;
  using ContactListener = std::function<void(const CollisionInfo&)>;
  // trigger, other, true for entered / false for left
  using TriggerListener = std::function<void(Collider&, Collider&, bool)>;
  // Asked before every step for one control per wheel.
  using VehicleControls = std::function<std::vector<RaycastWheelControl>()>;

  // Registers itself as the engine's physics step.
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Game time to spend in fixed steps (the engine calls this each frame with the scaled delta).
  void Advance(double game_delta);
  // One fixed step, with its trigger and contact reports.
  void StepOnce();
  std::int64_t steps() const { return steps_; }

  glm::vec3 gravity() const;
  void SetGravity(glm::vec3 gravity);

  // New contacts with the body of `object`. Removed with RemoveContactListener, and forgotten when
  // the object is gone.
  ListenerId AddContactListener(SceneObject& object, ContactListener listener);
  void RemoveContactListener(ListenerId id);
  // Every trigger report, after the trigger's own components were told.
  ListenerId AddTriggerListener(TriggerListener listener);
  void RemoveTriggerListener(ListenerId id);

  // The colliders inside a trigger as of the last step, in a stable order.
  std::vector<Collider*> TriggerContents(const Collider& trigger) const;
  // Bodies (objects with solid colliders) and triggers as made for the last step.
  std::size_t body_count() const;
  std::size_t trigger_count() const;

  // A Bullet world of its own made from this one's bodies, triggers and vehicles as they stand now
  // (by the same code, with the same shapes, placements, velocities and vehicle set-up), stepped
  // alone: the vehicles' controls are asked before each step, and nothing is carried back to the
  // objects or reported. It measures what this world's own bookkeeping adds to Bullet's work;
  // it must not outlive the objects it was made from.
  class BareCopy {
   public:
    explicit BareCopy(std::unique_ptr<Impl> impl);  // made by MakeBareCopy
    ~BareCopy();
    BareCopy(const BareCopy&) = delete;
    BareCopy& operator=(const BareCopy&) = delete;
    void Step();
    std::size_t body_count() const;
    // Where the copy's body made from `object` stands now (the origin when it has none).
    glm::vec3 position(const SceneObject& object) const;

   private:
    std::unique_ptr<Impl> impl_;
  };
  // On Bullet's own world (`stock`), each step walks every object as Bullet does: what this
  // world's narrowed walks must match to the bit among bodies other than static ones (a static
  // body is never bounded anew here, so it moves to the broadphase's tree of fixed bounds, where
  // Bullet's own walk keeps it among the moving ones).
  // `wrapped`: built as this world was before its bodies took plain shapes (every collider in a
  // compound shape, Bullet's own collision groups), to measure what the plain shapes save.
  std::unique_ptr<BareCopy> MakeBareCopy(bool stock = false, bool wrapped = false);

  // Turns the dynamic body of `object` into a raycast vehicle for as long as both exist (it is
  // rebuilt when the body is). Replaces an earlier vehicle of the same object.
  void AttachVehicle(SceneObject& object, RaycastVehicleSetup setup, VehicleControls controls);
  void DetachVehicle(SceneObject& object);
  // Empty when the object has no vehicle in the world right now.
  std::vector<RaycastWheelState> VehicleWheels(const SceneObject& object) const;

  // The solid bodies that a box of `half_extents` turned by `rotation` meets as its centre moves in
  // a straight line from `from` to `to`, as the bodies stood after the last step: each body once,
  // at its nearest touch, nearest first (ties by the order bodies joined). Triggers are never met,
  // nor the body of `ignore`. A box that already overlaps a body at the start may miss it.
  std::vector<CastHit> BoxCast(glm::vec3 from, glm::vec3 to, glm::vec3 half_extents,
                               glm::quat rotation, const SceneObject* ignore = nullptr) const;
  // The same with a sphere of `radius` (a camera's clearance, say).
  std::vector<CastHit> SphereCast(glm::vec3 from, glm::vec3 to, float radius,
                                  const SceneObject* ignore = nullptr) const;

  // The solid colliders taking part now that the shapes of `probe`'s colliders (those of the object
  // and its shown children, triggers taken by their shape) reach into deeper than `depth` metres
  // (ShapeOverlap), as every object stands now: also those joined since the last step, never the
  // probe's own. Each once: those of bodies in the order the bodies joined, then the others.
  std::vector<Collider*> SolidsReached(const SceneObject& probe, float depth) const;

  // Called by colliders and bodies as they are shown and hidden.
  void Join(Collider& collider);
  void Leave(Collider& collider);
  void Join(RigidBody& body);
  void Leave(RigidBody& body);
  void PushVelocity(RigidBody& body);

 private:
  std::unique_ptr<Impl> impl_;
  double accumulator_ = 0.0;
  std::int64_t steps_ = 0;
};

// How far the shapes of two colliders reach into each other, in metres; 0 when they are apart or
// only touch. Each shape is that of the collider as it joins the world (size, centre, its object's
// world scale), triggers alike; `b` stands where its object is, and `a` too or, given
// `a_position` and `a_rotation`, as if its object stood there.
float ShapeOverlap(const Collider& a, const Collider& b);
float ShapeOverlap(const Collider& a, glm::vec3 a_position, glm::quat a_rotation,
                   const Collider& b);

// Adds the colliders, the rigid body and the vehicle controller to TypeRegistry::Global(), for
// content to name.
void RegisterPhysicsTypes();

}  // namespace vd
