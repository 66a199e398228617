// Queries: casts through the world as the bodies stood after the last step, and shapes that reach
// into one another as their objects stand now.
#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <BulletCollision/CollisionShapes/btConcaveShape.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include "platform/core/scene_object.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world_impl.h"

namespace vd {
using namespace physics_impl;

namespace {

// Every solid body a cast meets, each at its nearest touch. Keeps the closest fraction at 1, so
// that Bullet reports bodies behind the first one too.
struct CastCollector final : btCollisionWorld::ConvexResultCallback {
  explicit CastCollector(const SceneObject* ignore) : ignore_(ignore) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ConvexResultCallback::needsCollision(proxy))
      return false;
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const BodyEntry* entry = BodyOwning(*object);
    return object->hasContactResponse() && entry != nullptr && entry->object != ignore_;
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                           bool normal_in_world) override {
    // Only bodies pass needsCollision.
    const BodyEntry* entry = BodyOwning(*result.m_hitCollisionObject);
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

// The signed distance between two convex shapes at their placements: below 0 when they overlap.
float SignedDistance(const btConvexShape& a, const btTransform& at_a, const btConvexShape& b,
                     const btTransform& at_b) {
  btVoronoiSimplexSolver simplex;
  btGjkEpaPenetrationDepthSolver depth_solver;
  btGjkPairDetector detector(&a, &b, &simplex, &depth_solver);
  btGjkPairDetector::ClosestPointInput input;
  input.m_transformA = at_a;
  input.m_transformB = at_b;
  btPointCollector result;
  detector.getClosestPoints(input, result, nullptr);
  return result.m_hasResult ? static_cast<float>(result.m_distance) : 0.0f;
}

// The deepest a convex shape reaches into the triangles of a concave one (a road's or a
// building's mesh, a terrain), each triangle taken as a convex shape of its own.
class DeepestTriangle : public btTriangleCallback {
 public:
  DeepestTriangle(const btConvexShape& convex, const btTransform& at_convex,
                  const btTransform& at_concave)
    : convex_(convex), at_convex_(at_convex), at_concave_(at_concave) {}

  void processTriangle(btVector3* corners, int, int) override {
    btTriangleShape triangle(corners[0], corners[1], corners[2]);
    triangle.setMargin(0.0f);  // the face itself, not Bullet's skin around it
    deepest = std::min(deepest, SignedDistance(convex_, at_convex_, triangle, at_concave_));
  }

  float deepest = 0.0f;

 private:
  const btConvexShape& convex_;
  btTransform at_convex_;
  btTransform at_concave_;
};

float Overlap(const Collider& a, const Pose& pose_a, const Collider& b) {
  const std::unique_ptr<btCollisionShape> shape_a = MakeShape(a);
  const std::unique_ptr<btCollisionShape> shape_b = MakeShape(b);
  btTransform at_a = ToTransform(pose_a) * ChildOffset(a);
  btTransform at_b = ToTransform(WorldPose(b.object())) * ChildOffset(b);
  const btCollisionShape* first = shape_a.get();
  const btCollisionShape* second = shape_b.get();
  if (!first->isConvex())
    std::swap(first, second), std::swap(at_a, at_b);
  if (!first->isConvex())
    return 0.0f;  // two meshes: nothing here measures how far they overlap
  const auto& convex = static_cast<const btConvexShape&>(*first);
  float distance = 0.0f;
  if (second->isConvex()) {
    distance =
        SignedDistance(convex, at_a, static_cast<const btConvexShape&>(*second), at_b);
  } else if (second->isConcave()) {
    // Only the triangles under the convex shape's box, in the concave shape's own frame.
    btVector3 low, high;
    convex.getAabb(at_b.inverse() * at_a, low, high);
    DeepestTriangle deepest(convex, at_a, at_b);
    static_cast<const btConcaveShape&>(*second).processAllTriangles(&deepest, low, high);
    distance = deepest.deepest;
  }
  return distance < 0.0f ? -distance : 0.0f;
}

}  // namespace

float ShapeOverlap(const Collider& a, const Collider& b) {
  return Overlap(a, WorldPose(a.object()), b);
}

float ShapeOverlap(const Collider& a, glm::vec3 a_position, glm::quat a_rotation,
                   const Collider& b) {
  return Overlap(a, Pose{a_position, glm::normalize(a_rotation)}, b);
}

std::vector<Collider*> PhysicsWorld::SolidsReached(const SceneObject& probe, float depth) const {
  // The solid colliders taking part: those in bodies, then those joined since the last step.
  std::vector<Collider*> solids;
  std::set<const Collider*> seen;
  const auto take = [&](const Ref<Collider>& ref) {
    Collider* collider = ref.get();
    if (collider == nullptr || !collider->joined_ || collider->isTrigger ||
        !seen.insert(collider).second) {
      return;
    }
    const SceneObject& owner = collider->object();
    if (&owner != &probe && !probe.IsAncestorOf(owner))
      solids.push_back(collider);
  };
  for (const auto& entry : impl_->bodies) {
    for (const Ref<Collider>& ref : entry->colliders)
      take(ref);
  }
  for (const Arrival& arrival : impl_->arriving) {
    if (Impl::Current(arrival) != nullptr)
      take(arrival.collider);
  }

  const std::vector<Collider*> shapes = probe.GetAllInChildren<Collider>();
  std::vector<Collider*> reached;
  for (Collider* solid : solids) {
    const Bounds around = solid->WorldBounds();
    for (const Collider* shape : shapes) {
      if (shape->WorldBounds().Overlaps(around) && ShapeOverlap(*shape, *solid) > depth) {
        reached.push_back(solid);
        break;
      }
    }
  }
  return reached;
}

namespace {

// The bodies `shape` meets on its way from `from` to `to` (turned by `turn`), nearest first.
std::vector<CastHit> Sweep(const btCollisionWorld& world, const btConvexShape& shape,
                           glm::vec3 from, glm::vec3 to, const btQuaternion& turn,
                           const SceneObject* ignore) {
  CastCollector collector(ignore);
  if (glm::length(to - from) > kMinSize) {
    world.convexSweepTest(&shape, btTransform(turn, ToBt(from)), btTransform(turn, ToBt(to)),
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

}  // namespace

std::vector<CastHit> PhysicsWorld::BoxCast(glm::vec3 from, glm::vec3 to, glm::vec3 half_extents,
                                           glm::quat rotation, const SceneObject* ignore) const {
  const glm::vec3 half = glm::abs(half_extents);
  const btBoxShape box(btVector3(Size(half.x), Size(half.y), Size(half.z)));
  return Sweep(*impl_->world, box, from, to, ToBt(glm::normalize(rotation)), ignore);
}

std::vector<CastHit> PhysicsWorld::SphereCast(glm::vec3 from, glm::vec3 to, float radius,
                                              const SceneObject* ignore) const {
  const btSphereShape sphere(Size(radius));
  return Sweep(*impl_->world, sphere, from, to, btQuaternion::getIdentity(), ignore);
}

}  // namespace vd
