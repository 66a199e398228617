// Bodies and shapes: the Bullet body of each object with solid colliders or a RigidBody, made from
// them before a step, and placements carried between objects and bodies on either side of it.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/model/model.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world_impl.h"

namespace vd {
using namespace physics_impl;

namespace physics_impl {

namespace {

// The triangle shape keeps the mesh it reads: the holder is made before the shape that uses it.
struct TriangleHolder {
  std::unique_ptr<btTriangleMesh> triangles = std::make_unique<btTriangleMesh>();
};

void AddTriangles(btTriangleMesh& to, const ModelTriangles& from, glm::vec3 scale) {
  auto point = [&](std::uint32_t index) { return ToBt(from.positions[index] * scale); };
  for (std::size_t i = 0; i + 2 < from.indices.size(); i += 3)
    to.addTriangle(point(from.indices[i]), point(from.indices[i + 1]), point(from.indices[i + 2]),
                   true);
}

// With the angles between neighbouring triangles, so that a body sliding over an edge inside the
// mesh is not thrown up by it (SmoothMeshContact). The triangles of `beside` (meshes that continue
// this one: the next chunks of a road) count for the angles only, so that the edges along a seam
// are inner edges too.
class OwnedTriangleShape final : private TriangleHolder, public btBvhTriangleMeshShape {
 public:
  OwnedTriangleShape(std::unique_ptr<btTriangleMesh> mesh, const ModelTriangles& own,
                     const ModelTriangles& beside, glm::vec3 scale)
      : TriangleHolder{std::move(mesh)}, btBvhTriangleMeshShape(triangles.get(), true) {
    if (beside.indices.empty()) {
      btGenerateInternalEdgeInfo(this, &edges_);
      return;
    }
    // This mesh's triangles first, so that their indices (the keys of the angles) are the same.
    btTriangleMesh wider;
    AddTriangles(wider, own, scale);
    AddTriangles(wider, beside, scale);
    btBvhTriangleMeshShape wide(&wider, true);
    btGenerateInternalEdgeInfo(&wide, &edges_);
    setTriangleInfoMap(&edges_);
  }

 private:
  btTriangleInfoMap edges_;
};

// The contact on one triangle of a mesh that sits in a body's compound: Bullet's adjustment looks
// the edge angles up on the body's own shape, so it is shown the mesh as that shape.
// A contact on a heightfield's triangle pushes along the triangle's face: a grid of ground has no
// edge a body should catch on, and working out its edge angles (as a mesh's are) for a large grid
// costs far more than the rest of a level's build.
void GroundContact(btManifoldPoint& point, const btCollisionObjectWrapper& triangle,
                   bool triangle_is_b) {
  const auto* shape = static_cast<const btTriangleShape*>(triangle.getCollisionShape());
  const btMatrix3x3& basis = triangle.getWorldTransform().getBasis();
  btVector3 face = basis * (shape->m_vertices1[1] - shape->m_vertices1[0])
                               .cross(shape->m_vertices1[2] - shape->m_vertices1[0]);
  if (face.length2() <= SIMD_EPSILON)
    return;
  face.normalize();
  // The normal on B points toward A: out of the ground when the ground is B, into it when A.
  const btVector3 out = triangle_is_b ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
  if (face.dot(out) < 0.0f)
    face = -face;
  point.m_normalWorldOnB = triangle_is_b ? face : -face;
  if (triangle_is_b) {
    point.m_positionWorldOnB = point.m_positionWorldOnA - point.m_normalWorldOnB * point.m_distance1;
    point.m_localPointB = triangle.getWorldTransform().invXform(point.m_positionWorldOnB);
  } else {
    point.m_positionWorldOnA = point.m_positionWorldOnB + point.m_normalWorldOnB * point.m_distance1;
    point.m_localPointA = triangle.getWorldTransform().invXform(point.m_positionWorldOnA);
  }
}

void SmoothOn(btManifoldPoint& point, const btCollisionObjectWrapper* triangle,
              const btCollisionObjectWrapper* other, int part, int index, bool triangle_is_b) {
  if (triangle->getCollisionShape()->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE ||
      triangle->m_parent == nullptr)
    return;
  const btCollisionShape* mesh = triangle->m_parent->getCollisionShape();
  if (mesh->getShapeType() == TERRAIN_SHAPE_PROXYTYPE) {
    GroundContact(point, *triangle, triangle_is_b);
    return;
  }
  if (mesh->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE)
    return;
  btCollisionObject stand_in;
  stand_in.setCollisionShape(const_cast<btCollisionShape*>(mesh));
  const btCollisionObjectWrapper wrapped(triangle->m_parent, triangle->getCollisionShape(),
                                         &stand_in, triangle->getWorldTransform(), part, index);
  btAdjustInternalEdgeContacts(point, &wrapped, other, part, index);
}

std::unique_ptr<btCollisionShape> MakeMeshShape(const MeshCollider& collider, glm::vec3 scale,
                                                bool dynamic) {
  Engine& engine = collider.engine();
  ModelTriangles found;
  const auto model = collider.generated != nullptr ? collider.generated
                                                   : engine.Service<ModelLibrary>().Get(collider.model);
  const bool has_mesh = model != nullptr && CollectTriangles(*model, collider.mesh, found);
  if (model != nullptr && !has_mesh) {
    Log::Error(collider.object().path() + ": MeshCollider: " + collider.model.file +
               " has no mesh \"" + collider.mesh + "\"");
  }
  // Nothing to collide with: a compound of no children.
  if (!has_mesh || found.indices.size() < 3)
    return std::make_unique<btCompoundShape>();
  if (dynamic || collider.convex) {
    auto hull = std::make_unique<btConvexHullShape>();
    // The hull's surface lies its margin outside its points.
    const float floor = std::isfinite(collider.clearance) && collider.clearance > 0.0f
                            ? collider.clearance + hull->getMargin() / std::max(scale.y, kMinSize)
                            : 0.0f;
    for (std::uint32_t index : found.indices) {
      glm::vec3 p = found.positions[index];
      if (floor > 0.0f)
        p.y = std::max(p.y, floor);
      hull->addPoint(ToBt(p * scale), false);
    }
    hull->recalcLocalAabb();
    return hull;
  }
  auto mesh = std::make_unique<btTriangleMesh>();
  AddTriangles(*mesh, found, scale);
  ModelTriangles beside;
  for (const std::string& name : collider.continuedBy) {
    ModelTriangles more;
    if (!CollectTriangles(*model, name, more))
      continue;
    const auto base = static_cast<std::uint32_t>(beside.positions.size());
    beside.positions.insert(beside.positions.end(), more.positions.begin(), more.positions.end());
    for (std::uint32_t index : more.indices)
      beside.indices.push_back(base + index);
  }
  return std::make_unique<OwnedTriangleShape>(std::move(mesh), found, beside, scale);
}

// A height grid as Bullet's heightfield, which reads the heights where they are: the shape holds
// the grid. Bullet centres the heights between the lowest and highest it is told, so it is told a
// range symmetric about 0 and the heights stay where they are.
class GridShape final : public btHeightfieldTerrainShape {
 public:
  GridShape(std::shared_ptr<const HeightGrid> grid, glm::vec3 scale)
      : btHeightfieldTerrainShape(grid->columns, grid->rows, grid->heights.data(), -Reach(*grid),
                                  Reach(*grid), 1, false),
        grid_(std::move(grid)) {
    setLocalScaling(btVector3(grid_->spacing.x * scale.x, scale.y, grid_->spacing.y * scale.z));
  }

 private:
  static float Reach(const HeightGrid& grid) {
    return std::max({std::fabs(grid.min_height), std::fabs(grid.max_height), 0.001f});
  }
  std::shared_ptr<const HeightGrid> grid_;
};

}  // namespace

bool SmoothMeshContact(btManifoldPoint& point, const btCollisionObjectWrapper* a, int part_a,
                       int index_a, const btCollisionObjectWrapper* b, int part_b, int index_b) {
  SmoothOn(point, b, a, part_b, index_b, true);
  SmoothOn(point, a, b, part_a, index_a, false);
  return true;
}

std::unique_ptr<btCollisionShape> MakeShape(const Collider& collider, bool dynamic) {
  const glm::vec3 scale = glm::abs(collider.object().world_scale());
  if (const auto* mesh = dynamic_cast<const MeshCollider*>(&collider))
    return MakeMeshShape(*mesh, scale, dynamic);
  if (const auto* ground = dynamic_cast<const HeightfieldCollider*>(&collider)) {
    const auto& grid = ground->grid;
    if (grid == nullptr || grid->columns < 2 || grid->rows < 2 ||
        grid->heights.size() !=
            static_cast<std::size_t>(grid->columns) * static_cast<std::size_t>(grid->rows))
      return std::make_unique<btCompoundShape>();
    return std::make_unique<GridShape>(grid, scale);
  }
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

}  // namespace physics_impl

PhysicsWorld::Impl::BodyEntry* PhysicsWorld::Impl::FindBody(const SceneObject& object) const {
  const auto found = body_of.find(&object);
  return found != body_of.end() ? found->second : nullptr;
}

PhysicsWorld::Impl::BodyEntry& PhysicsWorld::Impl::BodyOf(SceneObject& object) {
  if (BodyEntry* found = FindBody(object))
    return *found;
  bodies.push_back(std::make_unique<BodyEntry>(next_id++, object));
  body_of[&object] = bodies.back().get();
  build_due = true;
  return *bodies.back();
}

void PhysicsWorld::Impl::DropIfUnused(BodyEntry& entry) {
  if (!entry.unused())
    return;
  RemoveFromWorld(entry);
  body_of.erase(entry.object);
  std::erase(moving, &entry);
  std::erase(to_place, &entry);
  // Kept in the order of their ids.
  const auto at = std::lower_bound(bodies.begin(), bodies.end(), entry.id,
                                   [](const auto& e, std::uint64_t id) { return e->id < id; });
  if (at != bodies.end() && at->get() == &entry)
    bodies.erase(at);
}

void PhysicsWorld::Impl::RemoveFromWorld(BodyEntry& entry) {
  RemoveVehicle(entry);
  if (entry.body) {
    world->removeRigidBody(entry.body.get());
    entry.body.reset();
  }
  entry.compound.reset();
  entry.shapes.clear();
}

void PhysicsWorld::Impl::Invalidate(BodyEntry& entry) {
  RemoveFromWorld(entry);
  entry.dirty = true;
  build_due = true;
}

void PhysicsWorld::Impl::Build(BodyEntry& entry) {
  RemoveFromWorld(entry);
  entry.dirty = false;
  std::erase_if(entry.colliders, [](const Ref<Collider>& c) { return c.gone(); });
  if (entry.colliders.empty())
    return;

  RigidBody* rigid = entry.rigid.get();
  entry.motion = rigid == nullptr     ? Motion::Static
                 : rigid->isKinematic ? Motion::Kinematic
                 : rigid->dynamic()   ? Motion::Dynamic
                                      : Motion::Static;
  for (const auto& ref : entry.colliders)
    entry.shapes.push_back(MakeShape(*ref.get(), entry.motion == Motion::Dynamic));
  entry.mass_offset.setIdentity();
  entry.mass_offset_set = false;
  if (entry.motion == Motion::Dynamic) {
    const glm::vec3 com = rigid->centerOfMass * entry.object->world_scale();
    if (std::isfinite(com.x) && std::isfinite(com.y) && std::isfinite(com.z) &&
        com != glm::vec3(0.0f)) {
      entry.mass_offset.setOrigin(ToBt(com));
      entry.mass_offset_set = true;
    }
  }
  // One collider at its object's origin is the body's shape itself: Bullet tests a plain shape
  // (a ray against a mesh, a box against a box) without a compound's tree and child walk around
  // it. Several colliders, or one set off its origin, sit in a compound; so does a dynamic body's
  // collider, whose inertia the vehicles are tuned with (a compound takes it from its bounds'
  // box, a hull from its own).
  const Collider& first = *entry.colliders.front().get();
  const glm::vec3 none(0.0f);
  const bool plain = !wrapped && entry.motion != Motion::Dynamic && entry.colliders.size() == 1 &&
                     SameBits(first.center, none);
  btCollisionShape* body_shape = entry.shapes.front().get();
  if (!plain) {
    const int count = static_cast<int>(entry.colliders.size());
    entry.compound = std::make_unique<btCompoundShape>(true, count);
    for (std::size_t i = 0; i < entry.shapes.size(); ++i)
      entry.compound->addChildShape(
          entry.mass_offset.inverse() * ChildOffset(*entry.colliders[i].get()),
          entry.shapes[i].get());
    body_shape = entry.compound.get();
  }

  const float mass = entry.motion == Motion::Dynamic ? rigid->mass : 0.0f;
  btVector3 inertia(0.0f, 0.0f, 0.0f);
  if (entry.motion == Motion::Dynamic)
    body_shape->calculateLocalInertia(mass, inertia);

  entry.last_pose = WorldPose(*entry.object);
  entry.placed_anew = true;
  entry.pose_from.links.clear();
  entry.chain_moved = true;
  entry.velocity_before = glm::vec3(0.0f);
  // A static body's placement is looked at before the next step, then again only when its object
  // or one above it was placed anew (TakeMoved).
  if (entry.motion == Motion::Static && !entry.queued) {
    entry.queued = true;
    to_place.push_back(&entry);
  }
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, body_shape, inertia);
  info.m_startWorldTransform = entry.BodyTransform(entry.last_pose);
  entry.body = std::make_unique<btRigidBody>(info);
  btRigidBody& body = *entry.body;
  body.setUserPointer(static_cast<Owner*>(&entry));
  for (const auto& shape : entry.shapes) {
    if (shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE ||
        shape->getShapeType() == TERRAIN_SHAPE_PROXYTYPE)
      body.setCollisionFlags(body.getCollisionFlags() |
                             btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  }
  if (entry.motion == Motion::Kinematic) {
    body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setActivationState(DISABLE_DEACTIVATION);
  }
  const bool gravity = entry.motion == Motion::Dynamic && rigid->useGravity;
  if (entry.motion == Motion::Dynamic && !gravity)
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  AddBody(body, rigid != nullptr && entry.motion != Motion::Dynamic);
  // Bullet puts an object in the broadphase at its shape's bare bounds and widens them by the
  // contact threshold when a step bounds it; a step never bounds a static body (SteppedWorld), so
  // it is bounded here as a step would.
  if (entry.motion == Motion::Static)
    world->updateSingleAabb(&body);
  if (entry.motion == Motion::Dynamic) {
    if (!gravity)
      body.setGravity(btVector3(0.0f, 0.0f, 0.0f));
    body.setLinearVelocity(ToBt(rigid->velocity_));
    body.setAngularVelocity(ToBt(rigid->angular_velocity_));
    if (entry.vehicle_order)
      BuildVehicle(entry);
  }
}

void PhysicsWorld::Impl::AddBody(btRigidBody& body, bool moved_by_game) {
  // Bullet files a kinematic body, and a body of no mass, with the static ones; one with a
  // RigidBody is filed apart, so that triggers that look at moving bodies only (TriggerMask) see
  // it while Bullet still pairs it with no static body.
  if (moved_by_game && !wrapped) {
    world->addRigidBody(&body, btBroadphaseProxy::KinematicFilter,
                        btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter ^
                            btBroadphaseProxy::KinematicFilter);
  } else {
    world->addRigidBody(&body);
  }
}

void PhysicsWorld::Impl::SyncBeforeStep() {
  TakeMoved();
  // Static bodies that may have been placed anew, in the order they joined (each moved one is
  // bounded anew in the broadphase, and that order counts). The others keep their placement and
  // their bounds, and cost nothing here.
  std::sort(to_place.begin(), to_place.end(),
            [](const BodyEntry* a, const BodyEntry* b) { return a->id < b->id; });
  for (BodyEntry* entry : to_place) {
    entry->queued = false;
    if (!entry->body || entry->motion != Motion::Static)
      continue;
    btRigidBody& body = *entry->body;
    // Its placement is taken anew only when something it is made of changed.
    const bool settled = entry->pose_from.Unchanged(*entry->object);
    const Pose pose = settled ? entry->last_pose : WorldPose(*entry->object);
    if (!settled)
      entry->pose_from.Take(*entry->object);
    if (pose != entry->last_pose) {
      body.setWorldTransform(ToTransform(pose));
      body.setInterpolationWorldTransform(ToTransform(pose));
      world->updateSingleAabb(&body);
    }
    entry->last_pose = pose;
    entry->velocity_before = ToGlm(body.getLinearVelocity());
  }
  to_place.clear();
  for (BodyEntry* entry : moving) {
    if (!entry->body)
      continue;
    btRigidBody& body = *entry->body;
    switch (entry->motion) {
      case Motion::Static:
        break;  // placed above
      case Motion::Kinematic:
        // Bullet takes the velocity from the move between two steps.
        entry->last_pose = WorldPose(*entry->object);
        body.setWorldTransform(ToTransform(entry->last_pose));
        break;
      case Motion::Dynamic: {
        // Its placement is climbed to only when the object or one above it moved (by the game,
        // or by the last step carrying the body to it); otherwise it is what it was.
        const bool moved = entry->chain_moved;
        if (moved) {
          entry->chain_moved = false;
          entry->pose_from.Take(*entry->object);
        }
        const Pose pose = moved ? WorldPose(*entry->object) : entry->last_pose;
        entry->placed_anew = pose != entry->last_pose;
        if (entry->placed_anew) {
          body.setCenterOfMassTransform(entry->BodyTransform(pose));
          body.activate(true);
        }
        entry->last_pose = pose;
        break;
      }
    }
    entry->velocity_before = ToGlm(body.getLinearVelocity());
    if (entry->vehicle)
      ApplyControls(*entry);
  }
  PlaceTriggers();
}

void PhysicsWorld::Impl::SyncAfterStep() {
  for (BodyEntry* entry : moving) {
    if (!entry->body)
      continue;
    const btRigidBody& body = *entry->body;
    if (entry->motion == Motion::Dynamic) {
      const btTransform& t = body.getWorldTransform();
      if (entry->placed_anew || !SameBits(t, entry->carried)) {
        const btTransform placed = entry->ObjectTransform(t);
        entry->object->SetWorldPosition(ToGlm(placed.getOrigin()));
        entry->object->SetWorldRotation(ToGlm(placed.getRotation()));
        entry->last_pose = WorldPose(*entry->object);
        entry->carried = t;
        entry->placed_anew = false;
      }
    }
    if (RigidBody* rigid = entry->rigid.get()) {
      const bool moves = entry->motion != Motion::Static;
      rigid->velocity_ = moves ? ToGlm(body.getLinearVelocity()) : glm::vec3(0.0f);
      rigid->angular_velocity_ = moves ? ToGlm(body.getAngularVelocity()) : glm::vec3(0.0f);
    }
  }
}

void PhysicsWorld::Join(Collider& collider) {
  if (collider.joined_)
    return;
  collider.joined_ = true;
  collider.arrival_ = ++impl_->arrivals;
  impl_->arriving.push_back(physics_impl::Arrival{collider.RefAs<Collider>(), collider.arrival_});
}

void PhysicsWorld::Leave(Collider& collider) {
  if (!collider.joined_)
    return;
  collider.joined_ = false;
  // Its arrival, if not taken yet, is passed over (Arrival::Current): no search here, so that
  // many colliders leaving at once cost each one the same.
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
